/*
 * Two widget kinds that draw an image and, given a callback, act as buttons. Each kind is a static
 * WidgetKind built on first call from its defaults and its draw and input procedures. The add
 * functions store the caller's properties over those defaults, and the handle functions give the
 * kind's procedures to the widget tables. Both input procedures share the click rule, which keeps
 * the armed flag in the widget between a press and the release after it.
 */
#include "gui/frame/pixmap.h"

#include "colour/names.h"
#include "core/number.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo::glgui {

namespace {

bool within(const Value& x, const Value& y, const Value& w, const Value& h, const Value& ex, const Value& ey) {
  return glgui::Rect{x, y, w, h}.contains(ex, ey);
}

// The click rule shared by both kinds: a press inside arms, every release disarms, and a release
// inside while armed completes the click. Returns whether the click completed.
bool click(const Value& g, const Value& id, int type, bool inside, bool can_arm, const Value& armed) {
  // can_arm is checked again on release, so a callback removed between press and release disarms
  // the widget without completing the click. For example, a press inside arms; a release outside
  // disarms and returns false; a later release inside finds armed false and also returns false.
  if (type == EVENT_BUTTON1DOWN && inside && can_arm) {
    glgui_widget_set(g, id, key::armed, Value(true));
    return false;
  }
  if (type != EVENT_BUTTON1UP || !armed.truthy()) return false;
  glgui_widget_set(g, id, key::armed, Value(false));
  return inside && can_arm;
}

const WidgetKind& pixmap_kind() {
  // Built on the first call: the pixmap is left-aligned, tinted White and not armed by default.
  static const WidgetKind kind("pixmap", pixmap_draw, pixmap_input,
                               {{key::angle, Value(0.0)},
                                {key::callback, Value(false)},
                                {key::color, White},
                                {key::hidden, Value(false)},
                                {key::armed, Value(false)},
                                {key::align, Value(GUI_ALIGNLEFT)}});
  return kind;
}

const WidgetKind& image_kind() {
  static const WidgetKind kind("image", image_draw, image_input,
                               {{key::callback, Value(false)},
                                {key::hidden, Value(false)},
                                {key::align, Value(GUI_ALIGNCENTER)},
                                {key::armed, Value(false)}});
  return kind;
}

}  // namespace

Value pixmap_add(const Value& g, const Value& x, const Value& y, const Value& image, std::span<const Value> optional) {
  // Only exactly two optional values give the drawn size. Any other count stores false, which draw
  // and input then read as the image's own size.
  bool sized = optional.size() == 2;
  return pixmap_kind().add(g, {{key::x, x},
                               {key::y, y},
                               {key::sw, sized ? optional[0] : Value(false)},
                               {key::sh, sized ? optional[1] : Value(false)},
                               {key::image, image}});
}

void pixmap_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y);
  Value image = wget(g, id, key::image);
  Value sw = wdyn(g, id, key::sw), sh = wdyn(g, id, key::sh);
  // The image record keeps its width and height at 0 and 1; the next five values go to the texture
  // draw unchanged.
  auto r = list_to_vector(image);
  Value W = sw.truthy() ? sw : r[0];
  Value H = sh.truthy() ? sh : r[1];
  Value angle = wdyn(g, id, key::angle);
  glCoreColor(wget(g, id, key::color));
  // A size stored as 0 falls back to the image's own only here, after the truthiness test. So with
  // sw 0 the pixmap draws at full width but is hit-tested with width 0.
  if (num_is_zero(W)) W = r[0];
  if (num_is_zero(H)) H = r[1];
  glCoreTextureDraw(x, y, W, H, r[2], r[3], r[4], r[5], r[6], angle);
}

bool pixmap_input(const Value& g, const Value& id, int type, const Value& ex, const Value& ey) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y);
  Value image = wget(g, id, key::image);
  Value sw = wdyn(g, id, key::sw), sh = wdyn(g, id, key::sh);
  Value callback = wget(g, id, key::callback);
  Value armed = wget(g, id, key::armed);
  // The hit area is the unrotated rectangle; a stored size of 0 is taken as it is.
  Value W = sw.truthy() ? sw : list_ref(image, 0);
  Value H = sh.truthy() ? sh : list_ref(image, 1);
  bool inside = within(x, y, W, H, ex, ey);
  // Only a procedure counts as a callback here. image_input instead arms for any truthy callback
  // value.
  if (click(g, id, type, inside, callback.is_procedure(), armed)) callback(g, id);
  return inside;
}

Value image_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                const Value& colour, std::span<const Value> optional) {
  return image_kind().add(g, {{key::x, x},
                              {key::y, y},
                              {key::w, w},
                              {key::h, h},
                              {key::image, image},
                              {key::color, colour},
                              {key::bgcolor, optional.size() == 1 ? optional[0] : Value(false)}});
}

void image_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value colour = wdyn(g, id, key::color), bgcolor = wdyn(g, id, key::bgcolor);
  Value image = wget(g, id, key::image);
  Value align = wget(g, id, key::align);
  // The background is drawn before the image check, so a widget whose image is false still shows
  // its box.
  if (bgcolor.truthy()) draw_box(x, y, w, h, bgcolor);
  if (!image.truthy()) return;
  // align picks a side only when it is a real number equal to left or right. Any other value,
  // including a non-number, centres the image.
  if (align.is_real() && num_eq(align, Value(GUI_ALIGNLEFT)))
    draw_pixmap_left(x, y, w, h, image, colour);
  else if (align.is_real() && num_eq(align, Value(GUI_ALIGNRIGHT)))
    draw_pixmap_right(x, y, w, h, image, colour);
  else
    draw_pixmap_center(x, y, w, h, image, colour);
}

bool image_input(const Value& g, const Value& id, int type, const Value& ex, const Value& ey) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value callback = wget(g, id, key::callback);
  Value armed = wget(g, id, key::armed);
  bool inside = within(x, y, w, h, ex, ey);
  if (click(g, id, type, inside, callback.truthy(), armed)) callback(g, id);
  return inside;
}

const Value& pixmap_draw_handle() { return pixmap_kind().draw_handle(); }

const Value& pixmap_input_handle() { return pixmap_kind().input_handle(); }

const Value& image_draw_handle() { return image_kind().draw_handle(); }

const Value& image_input_handle() { return image_kind().input_handle(); }

}  // namespace tavimo::glgui
