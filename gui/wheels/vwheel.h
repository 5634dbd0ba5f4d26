// The vertical value wheel: a drum showing one value in its centre and up to two neighbours above
// and below. The value is a number in a range moved in steps of `unit`, or the index of an entry of
// a value list (texts or image records). Dragging the drum moves the value while the drag lasts
// (each frame by the pointer speed of the last motion); a tap in the band just above or below the
// centre steps it by one unit; every release snaps it to a multiple of the unit and then calls
// `callback` with (container, id, 0, 0, 0).
//
// Properties, all writable with glgui_widget_set: `x` `y` `w` `h` (numbers or procedures),
// `callback`, `hidden`, `value`, `valmin`, `valmax`, `vallist`, `unit`, `cycle` (wrap from one end
// of the range to the other), `topdown` (larger values below the centre), `sprite` and `sprite2`
// (icons below and above the drum, or false), `coloricon`, `colorvalue`, `colorshade` (background,
// or false), `bigfnt` (centre value) and `smlfnt` (neighbours). The press state lives in `down`,
// `drag`, `dragy`, `dragv`, `armcenter`, `armtop`, `armbottom` and `armcb`. When a client sets an
// `update-handle`, the wheel's own writes call it too.
//
// The unit must not be zero for the wheel to step; with a zero unit the value is left where it is.
#pragma once

#include <span>

#include "core/value.h"

namespace tavimo {

namespace glgui {
// glgui_vwheel with its optional arguments gathered.
Value vwheel_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& valmin,
                 const Value& valmax, const Value& sprite, const Value& coloricon, const Value& colorvalue,
                 const Value& colorshade, const Value& bigfnt, const Value& smlfnt, const Value& sprite2,
                 std::span<const Value> optional);

// The share of a texture's width that n pixels take when the texture is as wide as the smallest
// power of two not below n (at least 1): 3 gives 0.75, 65 gives 0.5078125, 0 gives 0.0.
Value vwheel_calc_texture_width(const Value& n);

// Paints the wheel, then moves the value by the speed of the last drag motion while a drag lasts.
void vwheel_draw(const Value& g, const Value& id);
// Press, drag motion, release and reset. Returns true when the pointer is inside the box, else the
// `drag` property as it was (so the events of a drag that left the box are still taken).
Value vwheel_input(const Value& g, const Value& id, const Value& type, const Value& x, const Value& y);

// The procedures above as the widget table holds them (`draw-handle`, `input-handle`).
const Value& vwheel_draw_handle();
const Value& vwheel_input_handle();
}  // namespace glgui

// glgui_vwheel(g, x, y, w, h, valmin, valmax, sprite, coloricon, colorvalue, colorshade, bigfnt,
// smlfnt, sprite2 [, optional...]) -> widget id. A sole optional argument that is a list is the
// value list (range 0 .. length - 1, unit 1, valmin and valmax ignored); a sole other one is the
// unit. Without one (or with more than one, which are all ignored) the unit follows the range:
// 1.0 when valmax - valmin > 10, 0.5 when > 1, else 0.1. The value starts at the range's minimum.
template <class... Opt>
Value glgui_vwheel(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& valmin,
                   const Value& valmax, const Value& sprite, const Value& coloricon, const Value& colorvalue,
                   const Value& colorshade, const Value& bigfnt, const Value& smlfnt, const Value& sprite2,
                   const Opt&... optional) {
  const Value opt[] = {Value(optional)..., Value::absent()};
  return glgui::vwheel_add(g, x, y, w, h, valmin, valmax, sprite, coloricon, colorvalue, colorshade, bigfnt, smlfnt,
                           sprite2, std::span<const Value>(opt, sizeof...(Opt)));
}

}  // namespace tavimo
