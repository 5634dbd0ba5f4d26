#include "gui/display/trace.h"

#include "colour/colour.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo::glgui {

namespace {

Value tref(const Value& trace, const Value& key) { return table_ref(trace, key, Value(false)); }
Value tref(const Value& trace, const char* name) = delete;  // keys are key:: symbols

// The text printed for a limit value: three characters of its "%f" text, cut rather than
// rounded, the whole integer part kept. Between -1 and 0 the sign takes one of the three and would
// leave "-0": such a value keeps its first decimal as well ("-0.5").
Value limit_text(const Value& limit, const Value& limscale) {
  Value n = flo(limscale.is_procedure() ? limscale(limit) : limit);
  double d = n.to_double();
  return Value(float_to_ccstring(n, Value(d < 0.0 && d > -1.0 ? 4 : 3)));
}

void draw_limits(const Value& x, const Value& y, const Value& w, const Value& h, const Value& trace,
                 const Value& limfnt, const Value& limcol, const Value& limscale) {
  Value vmin = tref(trace, key::vmin), vmax = tref(trace, key::vmax);
  Value vlo = tref(trace, key::vlo), vhi = tref(trace, key::vhi);
  Value range = vmax - vmin;
  // An empty value range places no limit anywhere (and would divide by zero).
  if (num_is_zero(range)) return;
  Value ylo = y + h * ((vlo - vmin) / range);
  Value yhi = y + h * ((vhi - vmin) / range);
  draw_box(x, ylo, w, yhi - ylo, color_fade(White, Value(0.05)));
  draw_text_center(x, ylo - 15, w, Value(15), limit_text(vlo, limscale), limfnt, limcol);
  draw_text_center(x, yhi, w, Value(16), limit_text(vhi, limscale), limfnt, limcol);
}

// The dot on the newest sample, scaled from trace pixels to widget pixels.
void draw_sweep_dot(const Value& x, const Value& y, const Value& w, const Value& h, const Value& trace) {
  Value tx = tref(trace, key::x), ty = tref(trace, key::y), tw = tref(trace, key::w), th = tref(trace, key::h);
  if (ty.is_false()) return;
  if (num_is_zero(tw) || num_is_zero(th)) return;
  Value one(1.0), eight(8);
  Value dx = x + one * w * tx / tw - eight;
  Value dy = y + one * h * ty / th - eight;
  glCoreTextureDraw(dx, dy, Value(16), Value(16), glgui_builtin("glgui_sperm.raw"), Value(0.0), Value(0.0), Value(1.0),
                    Value(1.0), Value(0.0));
}

const WidgetKind& trace_kind() {
  static const WidgetKind kind("trace", trace_draw, nullptr,
                               {{key::angle, Value(0.0)},
                                {key::callback, Value(false)},
                                {key::sperm, Value(false)},
                                {key::hidden, Value(false)},
                                {key::input_handle, Value(false)},
                                {key::limscale, Value(false)}});
  return kind;
}

}  // namespace

Value trace_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& trace,
                const Value& color, std::span<const Value> optional) {
  Value limfnt = optional.empty() ? Value(false) : optional[0];
  Value limcol = optional.size() == 2 ? optional[1] : White;
  return trace_kind().add(g, {{key::x, x},
                              {key::y, y},
                              {key::w, w},
                              {key::h, h},
                              {key::trace, trace},
                              {key::color, color},
                              {key::limfnt, limfnt},
                              {key::limcol, limcol}});
}

void trace_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value angle = wdyn(g, id, key::angle);
  Value trace = wget(g, id, key::trace);
  Value image = tref(trace, key::image);
  Value sperm = wget(g, id, key::sperm);
  Value limcol = wget(g, id, key::limcol);
  Value limfnt = wget(g, id, key::limfnt);
  Value limscale = wget(g, id, key::limscale);
  Value colour = wget(g, id, key::color);
  if (limfnt.truthy()) draw_limits(x, y, w, h, trace, limfnt, limcol, limscale);
  // The labels leave their own colour current; the trace takes the widget's again.
  glCoreColor(colour);
  auto img = list_to_vector(image);
  Value iw = num_is_zero(w) ? img[0] : w;
  Value ih = num_is_zero(h) ? img[1] : h;
  glCoreTextureDraw(x, y, iw, ih, img[2], img[3], img[4], img[5], img[6], angle);
  if (sperm.truthy()) draw_sweep_dot(x, y, w, h, trace);
}

const Value& trace_draw_handle() { return trace_kind().draw_handle(); }

}  // namespace tavimo::glgui
