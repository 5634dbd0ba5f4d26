// Syringe gauge: the outline of a syringe lying on its side, stretched over the box (x, y, w, h)
// and tinted with `color`, filled with liquid from the nozzle end by `fillfactor` (0 empty .. 1
// full, clamped), with `label` centred over it in `font`. An empty syringe still shows its nozzle
// filled: the liquid spans from 22 % of the way at 0 to the whole barrel at 1. Below `emptyfactor`
// (0.2 by default, compared with the clamped fill) the liquid and the label turn `emptycolor`;
// otherwise the liquid is `fullcolor` and the label white. A box whose width or height is less
// than one pixel shows no picture.
//
// A release strictly inside calls `callback` (when a procedure) as (g, id, type, x, y); every
// event strictly inside is taken. The drawing reads all its properties dynamically; the input
// reads `x` `y` `w` `h` dynamically and `callback` plainly.
#pragma once

#include "core/value.h"

namespace tavimo {

Value glgui_syringe(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                    const Value& fillfactor, const Value& font, const Value& label);

namespace glgui {
void syringe_draw(const Value& g, const Value& id);
bool syringe_input(const Value& g, const Value& id, int type, const Value& mx, const Value& my);
// The procedures above as the widget table holds them.
const Value& syringe_draw_handle();
const Value& syringe_input_handle();
}  // namespace glgui

}  // namespace tavimo
