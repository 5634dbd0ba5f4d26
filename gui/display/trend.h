// Trend and vertical trend widgets: a value box made of a caption image (`image`) and a number
// (`label`, a string, drawn in `font` and `color`). The application rewrites `label` as the value
// changes; false shows no number and the caption at half strength.
//
// Trend: the caption's lower left corner at (x + 2, y), at its own size; the number right-aligned
// against x - 2 in a 225-pixel column, centred on the caption's height (a wider number keeps its
// end). Vertical trend: the caption's upper right corner at (x, y); the number right-aligned
// against x in a 100-pixel strip one font height tall standing on y.
//
// The caption is tinted with `titlecolor` (White by default). `x` `y` `color` `titlecolor` are read
// dynamically, `label` `font` `image` plainly, all at every frame. Neither widget takes input.
#pragma once

#include "core/value.h"

namespace tavimo {

Value glgui_trend(const Value& g, const Value& x, const Value& y, const Value& image, const Value& font,
                  const Value& color);
Value glgui_vtrend(const Value& g, const Value& x, const Value& y, const Value& image, const Value& font,
                   const Value& color);

namespace glgui {
void trend_draw(const Value& g, const Value& id);
void vtrend_draw(const Value& g, const Value& id);
// The procedures above as the widget tables hold them (`draw-handle`).
const Value& trend_draw_handle();
const Value& vtrend_draw_handle();
}  // namespace glgui

}  // namespace tavimo
