#include "gui/panes/slider.h"

#include <cmath>
#include <vector>

#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"
#include "gui/frame/widget.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo {

namespace {

void set(const Value& g, const Value& id, const Value& key, const Value& v) { glgui_widget_set(g, id, key, v); }
void set(const Value& g, const Value& id, const char* name, const Value& v) = delete;  // keys are key:: symbols

bool finite(const Value& v) { return v.is_real() && std::isfinite(v.to_double()); }

// A number nearest to v that is a whole multiple of unit, halves to the even multiple. A unit of
// zero (exact or not), or one so small that the multiple overflows, has no steps to snap to: v
// comes back as it is, as a floating-point number.
Value snap(const Value& v, const Value& unit) {
  if (!finite(unit) || num_is_zero(unit)) return flo(v);
  Value q = v / unit;
  if (!finite(q)) return flo(v);
  Value r = flo(num_round(q) * unit * 1.0);
  return finite(r) ? r : flo(v);
}

Value clamp(const Value& v, const Value& lo, const Value& hi) { return num_min(hi, num_max(lo, v)); }

// The most unit steps that get a label each. Every label is formatted and drawn on every frame
// (some microseconds each): a unit that is tiny against the range would ask for millions.
constexpr int kMostLabelSteps = 1000;

// Draws an image record at its own size with its bottom-left corner at (x, y), tinted.
void draw_icon(const Value& x, const Value& y, const Value& img, const Value& tint) {
  glCoreColor(tint);
  glCoreTextureDraw(x, y, list_ref(img, 0), list_ref(img, 1), list_ref(img, 2), list_ref(img, 3), list_ref(img, 4),
                    list_ref(img, 5), list_ref(img, 6), Value(0.0));
}

}  // namespace

namespace glgui {
namespace {

const WidgetKind& slider_kind() {
  static const WidgetKind kind(
      "slider", slider_draw, slider_input,
      {{key::callback, Value(false)},  {key::hidden, Value(false)},    {key::down, Value(false)},
       {key::drag, Value(false)},      {key::dragx, Value(0)},         {key::dragv, Value(0)},
       {key::handleimg, Value(false)}, {key::showvalue, Value(false)}, {key::showlabels, Value(true)},
       {key::showticks, Value(true)},  {key::barh, Value(6)},          {key::barrounded, Value(false)},
       {key::handlew, Value(8)},       {key::handleh, Value(20)},      {key::handlex, Value(0)},
       {key::handley, Value(0)},       {key::barx, Value(0)},          {key::bary, Value(0)},
       {key::barw, Value(0)},          {key::scale, Value(1.0)},       {key::xmin, Value(0)},
       {key::xrange, Value(0)}});
  return kind;
}

}  // namespace
}  // namespace glgui

Value glgui_slider(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& valmin,
                   const Value& valmax, const Value& sprite, const Value& coloricon, const Value& colorvalue,
                   const Value& colorhandle, const Value& bgcolor, const Value& valfnt, const Value& labelfnt,
                   const Value& sprite2, const Value& coloricon2) {
  Value range = valmax - valmin;
  Value unit = range > 10 ? Value(1.0) : range > 1 ? Value(0.5) : Value(0.1);
  return glgui::slider_kind().add(g, {{key::x, x},
                                      {key::y, y},
                                      {key::w, w},
                                      {key::h, h},
                                      {key::value, valmin},
                                      {key::valmin, valmin},
                                      {key::valmax, valmax},
                                      {key::sprite, sprite},
                                      {key::sprite2, sprite2},
                                      {key::coloricon, coloricon},
                                      {key::coloricon2, coloricon2},
                                      {key::colorvalue, colorvalue},
                                      {key::colorhandle, colorhandle},
                                      {key::colorbarleft, colorvalue},
                                      {key::colorbarright, colorvalue},
                                      {key::bgcolor, bgcolor},
                                      {key::valfnt, valfnt},
                                      {key::labelfnt, labelfnt},
                                      {key::unit, unit}});
}

namespace glgui {

SliderLayout slider_layout(const Value& g, const Value& id) {
  SliderLayout l;
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  l.x = x;
  l.y = y;
  l.w = w;
  l.h = h;
  Value barh = wget(g, id, key::barh);
  Value handlew = wget(g, id, key::handlew), handleh = wget(g, id, key::handleh);
  Value showvalue = wget(g, id, key::showvalue), showlabels = wget(g, id, key::showlabels);
  Value sprite = wget(g, id, key::sprite), sprite2 = wget(g, id, key::sprite2);
  Value valmin = flo(wget(g, id, key::valmin)), valmax = flo(wget(g, id, key::valmax));
  Value value = flo(wget(g, id, key::value));
  Value unit = wget(g, id, key::unit);
  Value hw = handlew / 2;

  // The value as shown: snapped to the unit, not limited to the bounds.
  l.shown = snap(value, unit);

  // From the right: the value text, the right icon; then from the left: the handle's half width
  // and the left icon. What is left is the bar.
  if (showvalue.truthy()) {
    l.valuex = x + (w - 54);
    w = w - 56;
  }
  if (sprite2.truthy()) {
    Value iw = list_ref(sprite2, 0), ih = list_ref(sprite2, 1);
    l.icon2x = x + w - 5 - iw;
    l.icon2y = y + (h - ih) / 2;
    w = w - iw - 12;
  }
  x = x + (3 + hw);
  w = w - (3 + hw);
  if (sprite.truthy()) {
    Value iw = list_ref(sprite, 0), ih = list_ref(sprite, 1);
    l.iconx = x;
    l.icony = y + (h - ih) / 2;
    x = x + iw + 7;
    w = w - iw - 12;
  }
  l.xmin = x;
  l.xrange = w - 3 - hw;
  // A bar of no length maps no pixels to values.
  Value quotient = (valmax - valmin) / flo(l.xrange);
  l.scale = finite(quotient) ? inexact_to_exact(quotient) : Value(0);

  // An empty range has no position for the value: the handle stands at the left end.
  Value frac = (l.shown - valmin) / (valmax - valmin);
  if (!finite(frac)) frac = Value(0.0);
  l.lw = l.xrange * frac;
  l.handlex = l.xmin + l.lw - hw;

  // Upwards: the label row, a 7-pixel gap and the handle, centred together in the height.
  if (showlabels.truthy()) {
    Value ext = stringheight(Value("1"), wget(g, id, key::labelfnt));
    l.labelh = list_ref(ext, 0) + list_ref(ext, 1);
    Value off = (h - (handleh + 7 + l.labelh)) / 2;
    l.labely = y + off;
    l.handley = y + off + l.labelh + 7;
  } else {
    l.handley = y + (h - handleh) / 2;
  }
  l.bary = l.handley + (handleh - barh) / 2;
  return l;
}

void slider_draw(const Value& g, const Value& id) {
  SliderLayout l = slider_layout(g, id);
  Value barh = wget(g, id, key::barh), barrounded = wget(g, id, key::barrounded);
  Value handlew = wget(g, id, key::handlew), handleh = wget(g, id, key::handleh);
  Value colorvalue = wget(g, id, key::colorvalue);
  Value colorbarleft = wget(g, id, key::colorbarleft), colorbarright = wget(g, id, key::colorbarright);
  Value colorhandle = wget(g, id, key::colorhandle), handleimg = wget(g, id, key::handleimg);
  Value bgcolor = wget(g, id, key::bgcolor);
  Value showvalue = wget(g, id, key::showvalue), showlabels = wget(g, id, key::showlabels);
  Value coloricon = wget(g, id, key::coloricon), coloricon2 = wget(g, id, key::coloricon2);
  Value sprite = wget(g, id, key::sprite), sprite2 = wget(g, id, key::sprite2);
  Value valmin = flo(wget(g, id, key::valmin)), valmax = flo(wget(g, id, key::valmax));
  Value unit = wget(g, id, key::unit);
  const Value &xmin = l.xmin, &xrange = l.xrange, &lw = l.lw, &bary = l.bary;
  const Value &handlex = l.handlex, &handley = l.handley;

  if (bgcolor.truthy()) draw_box(l.x, l.y, l.w, l.h, bgcolor);
  if (showvalue.truthy())
    draw_text_center(l.valuex, l.y, Value(54), l.h, Value(float_to_autostring(l.shown, Value(1))),
                     wget(g, id, key::valfnt), colorvalue);
  if (sprite2.truthy()) draw_icon(l.icon2x, l.icon2y, sprite2, coloricon2);
  if (sprite.truthy()) draw_icon(l.iconx, l.icony, sprite, coloricon);
  set(g, id, key::xmin, xmin);
  set(g, id, key::xrange, xrange);
  set(g, id, key::scale, l.scale);
  set(g, id, key::barx, xmin);
  set(g, id, key::bary, bary);
  set(g, id, key::barw, xrange);

  if (showlabels.truthy()) {
    Value labelfnt = wget(g, id, key::labelfnt);
    Value showticks = wget(g, id, key::showticks);
    for (const SliderTick& tick : slider_ticks(xmin, xrange, valmin, valmax, unit)) {
      draw_text_center(tick.t - tick.dx / 2, l.labely, tick.dx, l.labelh,
                       Value(float_to_autostring(tick.value, Value(1))), labelfnt, colorvalue);
      if (showticks.truthy()) draw_box(tick.t, bary, Value(2), handley - bary, colorvalue);
    }
  }

  if (barrounded.truthy()) {
    draw_rounded_box(xmin, bary, xrange - 6, barh, colorbarleft);
    draw_rounded_box(xmin + 6, bary, xrange - 6, barh, colorbarright);
    draw_box(xmin + 5, bary - 1, lw - 5, barh, colorbarleft);
    draw_box(xmin + lw, bary - 1, xrange - lw - 5, barh, colorbarright);
  } else {
    draw_box(xmin, bary, lw, barh, colorbarleft);
    draw_box(xmin + lw, bary, xrange - lw, barh, colorbarright);
  }

  if (handleimg.truthy())
    draw_pixmap_center(handlex, handley, handlew, handleh, handleimg, colorhandle);
  else
    draw_box(handlex, handley, handlew, handleh, colorhandle);

  set(g, id, key::handlex, handlex);
  set(g, id, key::handley, handley);
}

std::vector<SliderTick> slider_ticks(const Value& xmin, const Value& xrange, const Value& valmin, const Value& valmax,
                                     const Value& unit) {
  std::vector<SliderTick> ticks;
  // Labels need a positive count of whole units and a positive spacing; anything else (a range
  // below one unit, a reversed range, no bar, a zero unit) draws none rather than dividing by zero
  // or stepping backwards for ever.
  if (!finite(unit)) return ticks;
  double q = (valmax - valmin).to_double() / flo(unit).to_double();
  Value n = std::isfinite(q) ? fix(Value(q)) : Value(0);
  if (!(n > 0)) return ticks;
  Value dx = xrange / n;
  if (!(dx > 0)) return ticks;
  // Beyond the budget, every k-th label only, k the smallest whole number that keeps to it.
  Value k = n > kMostLabelSteps ? num_ceiling(n / kMostLabelSteps) : Value(1);
  Value box = dx * k;
  // By index, so that the last label stands at the maximum whatever the rounding of the steps.
  for (Value i(0); i < n; i = i + k) ticks.push_back({xmin + i * dx, box, valmin + i * unit});
  ticks.push_back({xmin + xrange, box, valmin + n * unit});
  return ticks;
}

bool slider_input(const Value& g, const Value& id, int type, const Value& ex0, const Value& ey) {
  Value x = fix(wdyn(g, id, key::x)), y = fix(wdyn(g, id, key::y)), w = fix(wdyn(g, id, key::w)),
        h = fix(wdyn(g, id, key::h));
  // The layout of the last frame, the one the user sees and points at.
  Value handlex = fix(wget(g, id, key::handlex)), barx = fix(wget(g, id, key::barx)),
        barw = fix(wget(g, id, key::barw));
  Value handlew = wget(g, id, key::handlew), callback = wget(g, id, key::callback);
  Value value = wget(g, id, key::value), valmin = wget(g, id, key::valmin), valmax = wget(g, id, key::valmax);
  Value scale = wget(g, id, key::scale), unit = wget(g, id, key::unit);
  Value downx = wget(g, id, key::downx), downval = wget(g, id, key::downval);
  Value ex = ex0;
  Value fx = fix(ex), fy = fix(ey);
  bool in_rows = y < fy && fy < y + h;
  bool on_handle = handlex < fx && fx < handlex + handlew && in_rows;
  bool inside = x < fx && fx < x + w && in_rows;
  if (inside) {
    if (ex < barx) ex = barx;
    if (ex > barx + barw) ex = barx + barw;
  }
  if (inside && type == EVENT_BUTTON1DOWN) {
    if (on_handle) {
      set(g, id, key::downval, value);
      set(g, id, key::downx, ex);
    } else {
      Value v = snap(clamp(valmin + (ex - barx) * scale, valmin, valmax), unit);
      set(g, id, key::value, v);
      set(g, id, key::downval, v);
      set(g, id, key::downx, ex);
    }
  } else if (downval.truthy() && type == EVENT_MOTION) {
    set(g, id, key::value, snap(clamp(downval + (ex - downx) * scale, valmin, valmax), unit));
  } else if ((downval.truthy() || inside) && type == EVENT_BUTTON1UP) {
    set(g, id, key::downval, Value(false));
    set(g, id, key::downx, Value(false));
    if (callback.truthy()) callback(g, id, type, ex, ey);
  } else {
    set(g, id, key::downval, Value(false));
    set(g, id, key::downx, Value(false));
  }
  return inside;
}

const Value& slider_draw_handle() { return slider_kind().draw_handle(); }

const Value& slider_input_handle() { return slider_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
