/*
 * Draws a trace widget with a movable read-off cursor. The draw procedure first renders the whole
 * trace through trace_draw using this widget's own properties, then adds the cursor line and, when
 * a font is set, the value label. The input procedure is the only writer of `sx`: it sets it to
 * the pointer's offset from the left edge at a press inside, moves it on motion only while it is
 * set, and clears it at a release. The draw procedure reads it back at the next frame.
 */
#include "gui/display/traceslider.h"

#include <algorithm>
#include <cmath>

#include "colour/colour.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/display/trace.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"
#include "gui/frame/widget.h"
#include "platform/events.h"

namespace tavimo::glgui {

namespace {

Value tref(const Value& trace, const Value& key) { return table_ref(trace, key, Value(false)); }
Value tref(const Value& trace, const char* name) = delete;  // keys are key:: symbols

// The value label of the cursor at sx: the sample under it, white on black, beside the line.
void draw_value_label(const Value& x, const Value& y, const Value& w, const Value& h, const Value& sx,
                      const Value& trace, const Value& font) {
  Value values = tref(trace, key::values);
  // Without a sample vector there is nothing to read, and a zero width would divide by zero in the
  // column index below.
  if (!values.is_hvector() || num_is_zero(w)) return;
  Value n(static_cast<long long>(values.hlength()));
  // A cursor outside the trace's columns has no sample to show.
  int64_t index = num_floor(num_div(num_mul(n, sx), w)).to_int();
  if (index < 0 || index >= n.to_int()) return;
  double v = values.href(static_cast<size_t>(index)).to_double();
  // A NaN sample marks a gap in the trace, so only the cursor line stays.
  if (std::isnan(v)) return;
  double vmin = tref(trace, key::vmin).to_double(), vmax = tref(trace, key::vmax).to_double();
  // A sample outside vmin..vmax gives an r beyond 0..1, and an empty range with a different sample
  // gives an infinity; the clamp below pins both to the widget's bottom or top.
  double r = (v - vmin) / (vmax - vmin);
  if (std::isnan(r)) r = 0.0;  // an empty value range: the sample sits at the bottom
  r = std::min(std::max(r, 0.0), 1.0);
  // The label's height in pixels: with vmin 0, vmax 10, a sample of 2.5 and h 80, r is 0.25 and yy
  // is 20.
  Value yy = inexact_to_exact(num_round(num_mul(h, Value(r))));
  yy = num_min(num_max(yy, Value(0)), h);
  Value text(float_to_autostring(Value(v), Value(1)));
  Value sw = stringwidth(text, font);
  Value ascent = list_ref(stringheight(text, font), 0);
  // The label flips sides near the right edge: with w 300 it sits right of the line for sx up to
  // 250, and beyond that it ends 2 pixels left of the line.
  Value lx = num_le(sx, num_sub(w, Value(50))) ? num_add(num_add(x, sx), Value(2))
                                               : num_sub(num_sub(num_add(x, sx), sw), Value(2));
  Value ly = num_sub(num_add(y, yy), Value(10));
  // The black backing box is the text's width by its ascent, the first element of stringheight.
  draw_box(lx, ly, sw, ascent, Black);
  renderstring(lx, ly, text, font, White);
}

// A trace that shows the sample under a finger: drawn as a trace with a cursor line and label.
const WidgetKind& trace_slider_kind() {
  static const WidgetKind kind("trace-slider", trace_slider_draw, trace_slider_input,
                               {{key::angle, Value(0.0)},
                                {key::callback, Value(false)},
                                {key::sperm, Value(false)},
                                {key::hidden, Value(false)},
                                {key::limscale, Value(false)},
                                {key::sx, Value(false)}});
  return kind;
}

}  // namespace

Value trace_slider_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                       const Value& trace, const Value& color, const Value& popup_font,
                       std::span<const Value> optional) {
  // The limit font and colour as a trace takes them.
  Value limfnt = optional.empty() ? Value(false) : optional[0];
  // Two or more optional arguments set limcol from the second; any after it are dropped.
  Value limcol = optional.size() >= 2 ? optional[1] : White;
  return trace_slider_kind().add(g, {{key::x, x},
                                     {key::y, y},
                                     {key::w, w},
                                     {key::h, h},
                                     {key::trace, trace},
                                     {key::color, color},
                                     {key::limfnt, limfnt},
                                     {key::limcol, limcol},
                                     {key::popup_font, popup_font}});
}

void trace_slider_draw(const Value& g, const Value& id) {
  trace_draw(g, id);
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value sx = wget(g, id, key::sx);
  Value trace = wget(g, id, key::trace);
  Value font = wget(g, id, key::popup_font);
  if (sx.is_false()) return;
  draw_box(num_sub(num_add(x, sx), Value(1)), num_sub(y, Value(5)), Value(2), num_add(h, Value(5)), White);
  if (font.is_false()) return;
  draw_value_label(x, y, w, h, sx, trace, font);
}

bool trace_slider_input(const Value& g, const Value& id, int type, const Value& mx, const Value& my) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value callback = wget(g, id, key::callback);
  bool inside = num_lt(x, mx) && num_lt(mx, num_add(x, w)) && num_lt(y, my) && num_lt(my, num_add(y, h));
  if (!inside) {
    // A release outside still hides the cursor but is not taken, so widgets beneath see it.
    if (type == EVENT_BUTTON1UP) glgui_widget_set(g, id, key::sx, Value(false));
    return false;
  }
  Value rx = num_sub(mx, x);
  switch (type) {
    case EVENT_BUTTON1DOWN:
      if (callback.is_procedure()) callback(g, id, type, rx, my);
      glgui_widget_set(g, id, key::sx, rx);
      break;
    case EVENT_MOTION:
      if (wget(g, id, key::sx).truthy()) glgui_widget_set(g, id, key::sx, rx);
      break;
    case EVENT_BUTTON1UP:
      if (callback.is_procedure()) callback(g, id, type, rx, my);
      glgui_widget_set(g, id, key::sx, Value(false));
      break;
    default:
      break;
  }
  return true;
}

const Value& trace_slider_draw_handle() { return trace_slider_kind().draw_handle(); }

const Value& trace_slider_input_handle() { return trace_slider_kind().input_handle(); }

}  // namespace tavimo::glgui
