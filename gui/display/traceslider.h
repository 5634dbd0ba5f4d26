// Trace slider: a trace widget (gui/display/trace.h) that a value can be read off. A press inside
// shows a white cursor line at the pointer, from 5 pixels below the widget to its top; motion
// inside moves it; every release hides it. With a `popup-font` the sample of the trace under the
// line is printed beside it (one decimal, cut, or none when it is zero), white on a black box, at
// the sample's height in the widget: right of the line up to 50 pixels before the widget's right
// edge, left of it beyond. A gap in the trace, or a cursor outside the trace's columns, shows the
// line alone.
//
// `sx` holds the cursor (pixels from the left edge, false while hidden). `callback`, when a
// procedure, is called at a press and at a release inside as (g, id, type, x - left edge, y),
// before `sx` changes. Every event strictly inside the widget is taken.
//
// `x` `y` `w` `h` are read dynamically, `sx` `trace` `popup-font` `callback` plainly.
#pragma once

#include <span>

#include "core/value.h"

namespace tavimo {

namespace glgui {
// glgui_trace_slider with its optional arguments gathered; only the first two are passed on to
// the trace widget.
Value trace_slider_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                       const Value& trace, const Value& color, const Value& popup_font,
                       std::span<const Value> optional);
void trace_slider_draw(const Value& g, const Value& id);
bool trace_slider_input(const Value& g, const Value& id, int type, const Value& mx, const Value& my);
// The procedures above as the widget table holds them.
const Value& trace_slider_draw_handle();
const Value& trace_slider_input_handle();
}  // namespace glgui

// glgui_trace_slider(g, x, y, w, h, trace, color, popup_font [, limfnt [, limcol]]) -> widget id.
template <class... Opt>
Value glgui_trace_slider(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                         const Value& trace, const Value& color, const Value& popup_font, const Opt&... optional) {
  const Value opt[] = {Value(optional)..., Value::absent()};
  return glgui::trace_slider_add(g, x, y, w, h, trace, color, popup_font, std::span<const Value>(opt, sizeof...(Opt)));
}

}  // namespace tavimo
