// Box and draggable box widgets: a filled rectangle (x, y, w, h) in `color`, one colour or four
// corner colours, with square or `rounded` corners. `x` `y` `w` `h` are read dynamically.
//
// A box with a procedure in `callback` is a click area: a press inside arms it and the next release
// calls (callback g id type x y) when it lies inside; every release disarms, so a release inside
// after a press elsewhere does nothing. Any box takes every event inside it, so one without a
// callback is a backdrop that keeps taps from the widgets beneath.
//
// A draggable box is a swipe area: between a press inside and the release it watches the motion
// events; once one came more than 5 pixels from the press point on either axis, a release inside
// stores the travel (release point minus the truncated press point) in `offsetx` and `offsety`
// before calling the callback. Every release inside after a press inside calls the callback; the
// box itself never moves.
#pragma once

#include "core/value.h"

namespace tavimo {

Value glgui_box(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& colour);
// Note the colour before the callback.
Value glgui_box_dragable(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                         const Value& colour, const Value& callback);

namespace glgui {
void box_draw(const Value& g, const Value& id);
bool box_input(const Value& g, const Value& id, int type, const Value& x, const Value& y);
bool box_input_drag(const Value& g, const Value& id, int type, const Value& x, const Value& y);

// The procedures above as the widget tables hold them.
const Value& box_draw_handle();
const Value& box_input_handle();
const Value& box_input_drag_handle();
}  // namespace glgui

}  // namespace tavimo
