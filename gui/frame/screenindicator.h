// Screen indicator: a row of dots, one per screen of a set the user steps through, the current one
// (`idx`, counted from 0) drawn with the selected dot and the others with the empty dot, all in
// `color`, centred in (x, y, w, h). The owner keeps `screens` and `idx` current; with `idx` outside
// 0..screens-1 nothing is drawn. The gap between dots (5, 2 or 0 pixels) shrinks as the row fills the
// width. All of `x` `y` `w` `h` `color` `idx` `screens` are read dynamically.
//
// A release inside calls `callback` (g id type x y) when it is a procedure, with the raw position;
// the widget takes every event inside it and never changes its own properties.
#pragma once

#include "core/value.h"

namespace tavimo {

Value glgui_screenindicator(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                            const Value& colour);

namespace glgui {
void screenindicator_draw(const Value& g, const Value& id);
bool screenindicator_input(const Value& g, const Value& id, int type, const Value& x, const Value& y);

// The procedures above as the widget tables hold them.
const Value& screenindicator_draw_handle();
const Value& screenindicator_input_handle();
}  // namespace glgui

}  // namespace tavimo
