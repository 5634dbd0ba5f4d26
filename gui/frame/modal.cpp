/*
 * Creates and serves the modal backdrop widget. modal_draw dims the whole logical screen and
 * centres the built-in panel and the caller's image. modal_input forwards presses to the callback
 * without taking the event.
 */
#include "gui/frame/modal.h"

#include "colour/colour.h"
#include "colour/names.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "platform/events.h"

namespace tavimo {

namespace glgui {
namespace {

const WidgetKind& modal_kind() {
  static const WidgetKind kind("modal", modal_draw, modal_input,
                               {{key::callback, Value(false)}, {key::hidden, Value(false)}, {key::modal, Value(true)}});
  return kind;
}

}  // namespace
}  // namespace glgui

Value glgui_modal(const Value& g, const Value& image, const Value& colour) {
  return glgui::modal_kind().add(g, {{key::image, image}, {key::color, colour}});
}

namespace glgui {

void modal_draw(const Value& g, const Value& id) {
  Value W(glgui_width_get()), H(glgui_height_get());
  Value image = wget(g, id, key::image);
  Value colour = wget(g, id, key::color);
  Value zero(0);
  // Half-transparent black over the full logical size, from the origin, dims whatever was drawn
  // before it.
  draw_box(zero, zero, W, H, color_fade(Black, Value(0.5)));
  draw_pixmap_center(zero, zero, W, H, glgui_builtin("glgui_modal.img"), DimGray);
  // The caller's image goes on top of the panel, tinted by its colour; a false image shows only
  // the panel.
  if (image.truthy()) draw_pixmap_center(zero, zero, W, H, image, colour);
}

bool modal_input(const Value& g, const Value& id, int type, const Value& x, const Value& y) {
  Value callback = wget(g, id, key::callback);
  // Only a button-1 press calls back, and returning false leaves the event to the widgets beneath.
  if (type == EVENT_BUTTON1DOWN && callback.truthy()) callback(g, id, type, x, y);
  return false;
}

const Value& modal_draw_handle() { return modal_kind().draw_handle(); }

const Value& modal_input_handle() { return modal_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
