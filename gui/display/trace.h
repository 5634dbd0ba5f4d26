// Trace widget: shows a trace (platform/gl_trace.h) in a box of a container, its image tinted with
// `color` and turned by `angle` degrees about the box's centre. A `w` or `h` of 0 draws the image
// at its own width or height.
//
// Two additions are off by default:
// - `limfnt` set to a font: a faint white band across the box between the trace's limit values
//   `vlo` and `vhi`, with each limit printed (three characters of its "%f" text) in `limcol`, the
//   low one in the 15-pixel strip under the band and the high one in the 16-pixel strip above it.
//   A procedure in `limscale` turns each limit into the number printed; the band stays where the
//   limit lies. A trace whose `vmin` equals its `vmax` has no place for limits: nothing is drawn.
// - `sperm` true: a 16 x 16 dot on the trace's newest sample, in `color`, never turned; none after
//   a gap.
//
// `x` `y` `w` `h` `angle` are read dynamically, the rest plainly, and everything (the trace object
// included) is read again at every frame. The widget takes no input.
#pragma once

#include <span>

#include "core/value.h"

namespace tavimo {

namespace glgui {
// glgui_trace with its optional arguments gathered: the first is `limfnt`; the second is `limcol`
// only when there are exactly two (otherwise `limcol` is White).
Value trace_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& trace,
                const Value& color, std::span<const Value> optional);
void trace_draw(const Value& g, const Value& id);
// trace_draw as the widget table holds it (`draw-handle`).
const Value& trace_draw_handle();
}  // namespace glgui

// glgui_trace(g, x, y, w, h, trace, color [, limfnt [, limcol]]) -> widget id.
template <class... Opt>
Value glgui_trace(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& trace,
                  const Value& color, const Opt&... optional) {
  const Value opt[] = {Value(optional)..., Value::absent()};
  return glgui::trace_add(g, x, y, w, h, trace, color, std::span<const Value>(opt, sizeof...(Opt)));
}

}  // namespace tavimo
