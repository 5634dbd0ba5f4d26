#include "gui/frame/modal.h"

#include "colour/colour.h"
#include "colour/names.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/theme.h"
#include "platform/events.h"

namespace tavimo {

Value glgui_modal(const Value& g, const Value& image, const Value& colour) {
  // clang-format off
  return glgui_widget_add(g, {key::callback,     Value(false),
                              key::draw_handle,  glgui::modal_draw_handle(),
                              key::input_handle, glgui::modal_input_handle(),
                              key::hidden,       Value(false),
                              key::modal,        Value(true),
                              key::image,        image,
                              key::color,        colour});
  // clang-format on
}

namespace glgui {

void modal_draw(const Value& g, const Value& id) {
  Value W(glgui_width_get()), H(glgui_height_get());
  Value image = wget(g, id, key::image);
  Value colour = wget(g, id, key::color);
  Value zero(0);
  draw_box(zero, zero, W, H, color_fade(Black, Value(0.5)));
  draw_pixmap_center(zero, zero, W, H, glgui_builtin("glgui_modal.img"), DimGray);
  if (image.truthy()) draw_pixmap_center(zero, zero, W, H, image, colour);
}

bool modal_input(const Value& g, const Value& id, int type, const Value& x, const Value& y) {
  Value callback = wget(g, id, key::callback);
  if (type == EVENT_BUTTON1DOWN && callback.truthy()) callback(g, id, type, x, y);
  return false;
}

const Value& modal_draw_handle() {
  static const Value p = Value::procedure("glgui:modal-draw", 2, 2, [](std::span<const Value> a) {
    modal_draw(a[0], a[1]);
    return Value::void_();
  });
  return p;
}

const Value& modal_input_handle() {
  static const Value p = Value::procedure("glgui:modal-input", 5, 5, [](std::span<const Value> a) {
    return Value(modal_input(a[0], a[1], static_cast<int>(a[2].to_int()), a[3], a[4]));
  });
  return p;
}

}  // namespace glgui

}  // namespace tavimo
