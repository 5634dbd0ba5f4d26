#include "gui/frame/sprite.h"

#include "colour/names.h"
#include "core/number.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo {

namespace {

// The drawn and hit-tested size: `w` and `h` when set, else the image's own.
void size_of(const Value& g, const Value& id, const Value& image, Value& W, Value& H) {
  Value w = wget(g, id, key::w), h = wget(g, id, key::h);
  W = w.truthy() ? w : list_ref(image, 0);
  H = h.truthy() ? h : list_ref(image, 1);
}

}  // namespace

Value glgui_sprite(const Value& g, std::span<const Value> settings) {
  if (settings.size() % 2 != 0) raise("glgui-sprite: settings must come in key/value pairs");
  // clang-format off
  Value id = glgui_widget_add(g, {key::image,           Value(false),
                                  key::x,               Value(0),
                                  key::y,               Value(0),
                                  key::angle,           Value(0.0),
                                  key::presscallback,   Value(false),
                                  key::releasecallback, Value(false),
                                  key::rendercallback,  Value(false),
                                  key::color,           White,
                                  key::hidden,          Value(false),
                                  key::draw_handle,     glgui::sprite_draw_handle(),
                                  key::input_handle,    glgui::sprite_input_handle()});
  // clang-format on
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
  if (!image.truthy()) return;
  Value W, H;
  size_of(g, id, image, W, H);
  Value angle = wget(g, id, key::angle);
  Value rendercallback = wget(g, id, key::rendercallback);
  glCoreColor(wget(g, id, key::color));
  auto r = list_to_vector(image);
  glCoreTextureDraw(x, y, W, H, r[2], r[3], r[4], r[5], r[6], angle);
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
  bool inside = x < ex && ex < x + W && y < ey && ey < y + H;
  if (!inside) return false;
  if (presscallback.truthy() && type == EVENT_BUTTON1DOWN)
    presscallback(g, id);
  else if (releasecallback.truthy() && type == EVENT_BUTTON1UP)
    releasecallback(g, id);
  return true;
}

const Value& sprite_draw_handle() {
  static const Value p = Value::procedure("glgui:sprite-draw", 2, 2, [](std::span<const Value> a) {
    sprite_draw(a[0], a[1]);
    return Value::void_();
  });
  return p;
}

const Value& sprite_input_handle() {
  static const Value p = Value::procedure("glgui:sprite-input", 5, 5, [](std::span<const Value> a) {
    return Value(sprite_input(a[0], a[1], static_cast<int>(a[2].to_int()), a[3], a[4]));
  });
  return p;
}

}  // namespace glgui

}  // namespace tavimo
