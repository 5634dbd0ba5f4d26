/*
 * Sprite widgets. glgui_sprite adds one with the kind's defaults plus a White colour, then applies
 * the caller's key/value settings. Draw and input read those settings back on every call. One size
 * helper serves both, so drawing and hit testing use the same rectangle.
 */
#include "gui/frame/sprite.h"

#include "colour/names.h"
#include "core/number.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/widget.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo {

namespace {

// The drawn and hit-tested size: `w` and `h` when set, else the image's own.
void size_of(const Value& g, const Value& id, const Value& image, Value& W, Value& H) {
  // w and h are read with wget, while x and y are read with wdyn.
  Value w = wget(g, id, key::w), h = wget(g, id, key::h);
  W = w.truthy() ? w : list_ref(image, 0);
  H = h.truthy() ? h : list_ref(image, 1);
}

}  // namespace

namespace glgui {
namespace {

const WidgetKind& sprite_kind() {
  static const WidgetKind kind("sprite", sprite_draw, sprite_input,
                               {{key::image, Value(false)},
                                {key::x, Value(0)},
                                {key::y, Value(0)},
                                {key::angle, Value(0.0)},
                                {key::presscallback, Value(false)},
                                {key::releasecallback, Value(false)},
                                {key::rendercallback, Value(false)},
                                {key::hidden, Value(false)}});
  return kind;
}

}  // namespace
}  // namespace glgui

Value glgui_sprite(const Value& g, std::span<const Value> settings) {
  if (settings.size() % 2 != 0) raise("glgui-sprite: settings must come in key/value pairs");
  Value id = glgui::sprite_kind().add(g, {{key::color, White}});
  // The settings go through glgui_widget_set after add, so they override both the kind's defaults
  // and the White colour.
  for (size_t i = 0; i + 1 < settings.size(); i += 2) glgui_widget_set(g, id, settings[i], settings[i + 1]);
  return id;
}

Value glgui_sprite(const Value& g, std::initializer_list<Value> settings) {
  return glgui_sprite(g, std::span<const Value>(settings.begin(), settings.size()));
}

namespace glgui {

void sprite_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y);
  Value image = wget(g, id, key::image);
  // With image false, the default, nothing is drawn and the render callback is not called.
  if (!image.truthy()) return;
  Value W, H;
  size_of(g, id, image, W, H);
  Value angle = wget(g, id, key::angle);
  Value rendercallback = wget(g, id, key::rendercallback);
  glCoreColor(wget(g, id, key::color));
  auto r = list_to_vector(image);
  glCoreTextureDraw(x, y, W, H, r[2], r[3], r[4], r[5], r[6], angle);
  // The render callback runs after the texture draw and is called with (g id) only.
  if (rendercallback.truthy()) rendercallback(g, id);
}

bool sprite_input(const Value& g, const Value& id, int type, const Value& ex, const Value& ey) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y);
  Value image = wget(g, id, key::image);
  if (!image.truthy()) return false;
  Value W, H;
  size_of(g, id, image, W, H);
  Value presscallback = wget(g, id, key::presscallback);
  Value releasecallback = wget(g, id, key::releasecallback);
  // Strict comparisons put a point on the edge outside.
  bool inside = x < ex && ex < x + W && y < ey && ey < y + H;
  if (!inside) return false;
  // One event calls at most one callback: a press only presscallback, a release only
  // releasecallback.
  if (presscallback.truthy() && type == EVENT_BUTTON1DOWN)
    presscallback(g, id);
  else if (releasecallback.truthy() && type == EVENT_BUTTON1UP)
    releasecallback(g, id);
  // Every event inside is taken, whether or not a callback ran.
  return true;
}

const Value& sprite_draw_handle() { return sprite_kind().draw_handle(); }

const Value& sprite_input_handle() { return sprite_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
