// The push button: one widget kind for plain image buttons, plain text buttons, text buttons with
// an icon, and segmented toggles (a row of equal segments, one of them selected, whose tapped index
// goes to `value`). A press inside arms the button; the next release disarms it and, when it is
// inside, fires the callback (g id type x y).
//
// The shape of `image` selects the form: when its first element is a list, every element is one
// segment (an image, or with a font a one-element list holding the segment's text); otherwise the
// button is plain (an image, or with a font a one-element list holding the text).
#pragma once

#include "core/value.h"

namespace tavimo {

// An image button; `image` is an image record, or a list of them for a segmented toggle.
Value glgui_button(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                   const Value& callback);

// A text button in `font`; a non-empty list of strings as `text` makes a segmented text toggle.
// `icon` (an image, or a list of images for a toggle) is drawn beside the text; absent means none.
Value glgui_button_string(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                          const Value& text, const Value& font, const Value& callback,
                          const Value& icon = Value::absent());
// With two or more arguments after the callback they are all ignored and there is no icon.
template <class... A>
requires(sizeof...(A) >= 2) Value
    glgui_button_string(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                        const Value& text, const Value& font, const Value& callback, A&&...) {
  return glgui_button_string(g, x, y, w, h, text, font, callback);
}

namespace glgui {

// The draw and input handles, and the procedure values the constructors install for them.
void button_draw(const Value& g, const Value& id);
// Returns the inside test (strict on all four edges) for every event type.
Value button_input(const Value& g, const Value& id, const Value& type, const Value& x, const Value& y);
const Value& button_draw_handle();
const Value& button_input_handle();

// Where a text button with an icon puts its icon (bottom-left corner) and its text box, in the
// box (bx, by, bw, bh), for an icon iw x ih, a text tw wide, a font fh high, a gap s and an
// alignment: 1 icon left of the text, 2 right of it, 5 below it, any other value above it.
struct IconLayout {
  double icon_x, icon_y;
  double text_x, text_y, text_w, text_h;
};
IconLayout button_icon_layout(double bx, double by, double bw, double bh, double iw, double ih, double tw, double fh,
                              double s, const Value& align);

}  // namespace glgui

}  // namespace tavimo
