// Pixmap and image widgets.
//
// A pixmap draws an image record with its bottom-left corner at (x, y), at its own size or stretched
// to (sw, sh), turned by `angle` degrees about its centre and tinted by `color`; with a procedure in
// `callback` it is a button: a press inside arms it, and the next release calls (callback g id) when
// it lies inside. Every release disarms, so a release inside after a press elsewhere does nothing.
// `x` `y` `sw` `sh` `angle` are read dynamically.
//
// An image widget fills a box (x, y, w, h): an optional background (`bgcolor`, one colour or four
// corner colours) and the image at its own size aligned by `align` (1 left, 2 right, else centred),
// centred vertically. Its callback follows the same press-then-release rule as the pixmap's.
// `x` `y` `w` `h` `color` `bgcolor` are read dynamically.
#pragma once

#include <span>

#include "core/value.h"

namespace tavimo {

namespace glgui {
// The constructors with their optional arguments gathered (see glgui_pixmap and glgui_image).
Value pixmap_add(const Value& g, const Value& x, const Value& y, const Value& image, std::span<const Value> optional);
Value image_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                const Value& colour, std::span<const Value> optional);

void pixmap_draw(const Value& g, const Value& id);
bool pixmap_input(const Value& g, const Value& id, int type, const Value& x, const Value& y);
void image_draw(const Value& g, const Value& id);
bool image_input(const Value& g, const Value& id, int type, const Value& x, const Value& y);

// The procedures above as the widget tables hold them.
const Value& pixmap_draw_handle();
const Value& pixmap_input_handle();
const Value& image_draw_handle();
const Value& image_input_handle();
}  // namespace glgui

// glgui_pixmap(g, x, y, image [, sw, sh]) -> widget id. The drawn size counts only as a pair: with
// any other number of optional arguments the image keeps its own size.
template <class... Opt>
Value glgui_pixmap(const Value& g, const Value& x, const Value& y, const Value& image, const Opt&... optional) {
  const Value opt[] = {Value(optional)..., Value::absent()};
  return glgui::pixmap_add(g, x, y, image, std::span<const Value>(opt, sizeof...(Opt)));
}

// glgui_image(g, x, y, w, h, image, colour [, bgcolor]) -> widget id; image may be false.
template <class... Opt>
Value glgui_image(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                  const Value& colour, const Opt&... optional) {
  const Value opt[] = {Value(optional)..., Value::absent()};
  return glgui::image_add(g, x, y, w, h, image, colour, std::span<const Value>(opt, sizeof...(Opt)));
}

}  // namespace tavimo
