// The horizontal number wheel: a drum of fixed size (the toolkit's `glgui_numberwheel` image,
// centred in the widget box) showing a number, or an entry of a value list, with up to two
// neighbours on each side; larger values lie to the right. Dragging sideways moves the value while
// the drag lasts; a tap left or right of the centre steps it by one unit within valmin .. valmax;
// every release snaps it to a multiple of the unit and then calls `callback` with
// (container, id, 0, 0, 0). It never wraps.
//
// Properties, all writable with glgui_widget_set: `x` `y` `w` `h` (numbers or procedures),
// `callback`, `hidden`, `value`, `valmin`, `valmax`, `vallist`, `unit`, `sprite` and `sprite2`
// (icons at the left and right ends, or false), `coloricon`, `colorvalue`, `colorshade`
// (background, or false), `bigfnt` and `smlfnt`. The press state lives in `down`, `drag`,
// `dragx`, `dragv`, `armcenter`, `armleft`, `armright` and `armcb`. When a client sets an
// `update-handle`, the wheel's own writes call it too.
#pragma once

#include <span>

#include "core/value.h"

namespace tavimo {

namespace glgui {
// glgui_numberwheel with its optional arguments gathered.
Value numberwheel_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                      const Value& valmin, const Value& valmax, const Value& sprite, const Value& coloricon,
                      const Value& colorvalue, const Value& colorshade, const Value& bigfnt, const Value& smlfnt,
                      const Value& sprite2, std::span<const Value> optional);

// Paints the wheel, then moves the value by the speed of the last drag motion while a drag lasts.
void numberwheel_draw(const Value& g, const Value& id);
// Press, drag motion, release and reset. Returns true when the pointer is inside the box, else the
// `drag` property as it was.
Value numberwheel_input(const Value& g, const Value& id, const Value& type, const Value& x, const Value& y);

const Value& numberwheel_draw_handle();
const Value& numberwheel_input_handle();
}  // namespace glgui

// glgui_numberwheel(g, x, y, w, h, valmin, valmax, sprite, coloricon, colorvalue, colorshade,
// bigfnt, smlfnt, sprite2 [, optional...]) -> widget id. The optional arguments work as for
// glgui_vwheel: a sole list is the value list, a sole number the unit, otherwise the unit follows
// the range.
template <class... Opt>
Value glgui_numberwheel(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                        const Value& valmin, const Value& valmax, const Value& sprite, const Value& coloricon,
                        const Value& colorvalue, const Value& colorshade, const Value& bigfnt, const Value& smlfnt,
                        const Value& sprite2, const Opt&... optional) {
  const Value opt[] = {Value(optional)..., Value::absent()};
  return glgui::numberwheel_add(g, x, y, w, h, valmin, valmax, sprite, coloricon, colorvalue, colorshade, bigfnt,
                                smlfnt, sprite2, std::span<const Value>(opt, sizeof...(Opt)));
}

}  // namespace tavimo
