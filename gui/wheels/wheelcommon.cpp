/*
 * Implements the helpers that the wheel widgets share. `setup` turns the constructor's optional
 * arguments into a start value, range, value list and unit, and `add` hands these, with the
 * caller's box, sprites, colours and fonts, to the widget kind's own `add`. `snap`,
 * `wrap_past_end` and `speed` are plain number helpers. `entry` and `draw_entry` find and paint
 * the value-list entries that a wheel shows.
 */
#include "gui/wheels/wheelcommon.h"

#include <cmath>

#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/draw.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"

namespace tavimo::glgui::wheel {

bool same(const Value& a, const Value& b) { return a.is_number() && b.is_number() && num_eq(a, b); }

Setup setup(const Value& valmin, const Value& valmax, std::span<const Value> optional) {
  // Only exactly one optional argument counts. With two or more, all are ignored and the unit
  // comes from the range width.
  bool sole = optional.size() == 1;
  bool with_list = sole && is_list(optional[0]);
  Setup s;
  if (with_list) {
    s.unit = Value(1);
  } else if (sole) {
    s.unit = optional[0];
  } else {
    // The thresholds are strict. Range 0..5 gives d 5 and a unit of 0.5, and range 0..10 gives d
    // 10, which is not above 10, so the unit is also 0.5. Range 0..11 gives a unit of 1.0.
    Value d = valmax - valmin;
    s.unit = d > 10.0 ? Value(1.0) : d > 1.0 ? Value(0.5) : Value(0.1);
  }
  if (with_list) {
    s.vallist = optional[0];
    s.value = Value(0);
    s.valmin = Value(0);
    // The index range runs over the list's entries, so a three-entry list gives 0..2.
    s.valmax = Value(static_cast<long long>(list_length(optional[0]) - 1));
  } else {
    s.vallist = Value(false);
    // A numeric wheel starts at its minimum, whatever the range.
    s.value = valmin;
    s.valmin = valmin;
    s.valmax = valmax;
  }
  return s;
}

Value add(const WidgetKind& kind, const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
          const Value& valmin, const Value& valmax, const Value& sprite, const Value& coloricon,
          const Value& colorvalue, const Value& colorshade, const Value& bigfnt, const Value& smlfnt,
          const Value& sprite2, std::span<const Value> optional) {
  Setup s = setup(valmin, valmax, optional);
  // The unit, value and range stored here come from `setup`, not straight from the caller's valmin
  // and valmax.
  return kind.add(g, {{key::x, x},
                      {key::y, y},
                      {key::w, w},
                      {key::h, h},
                      {key::value, s.value},
                      {key::valmin, s.valmin},
                      {key::valmax, s.valmax},
                      {key::vallist, s.vallist},
                      {key::sprite, sprite},
                      {key::sprite2, sprite2},
                      {key::coloricon, coloricon},
                      {key::colorvalue, colorvalue},
                      {key::colorshade, colorshade},
                      {key::bigfnt, bigfnt},
                      {key::smlfnt, smlfnt},
                      {key::unit, s.unit}});
}

Value snap(const Value& value, const Value& unit) {
  if (num_is_zero(unit)) return value;
  // Example: value 0.74 with unit 0.5 gives 1.48, which rounds to 1, so the result is 0.5.
  return num_round(value / unit) * unit;
}

Value wrap_past_end(const Value& snapped, const Value& valmin, const Value& valmax, const Value& unit) {
  // Any non-real argument, such as false, returns the snapped value untouched.
  if (!snapped.is_real() || !valmin.is_real() || !valmax.is_real() || !unit.is_real()) return snapped;
  // The absolute value lets a negative unit wrap like a positive one. With range 0..10 and unit 1,
  // a snapped 11 exceeds valmax by 1 > 0.5 and gives 0, and -1 gives 10.
  Value half = num_abs(unit) / 2;
  if (half < snapped - valmax) return valmin;
  if (half < valmin - snapped) return valmax;
  return snapped;
}

Value speed(const Value& travel, double now, const Value& then) {
  double dt = now - then.to_double();
  // Written as !(dt > 0) so that a NaN time difference also yields false.
  if (!(dt > 0.0)) return Value(false);
  // Example: 12 pixels of travel over 0.02 s gives 600.
  return travel / Value(dt);
}

Value entry(const Value& vallist, const Value& x) {
  // Rejects NaN and infinities before `fix`, which could not turn them into an index.
  if (!x.is_real() || (x.is_flonum() && !std::isfinite(x.as_flonum()))) return Value(false);
  Value i = fix(x);
  if (!i.is_fixnum() || i.as_fixnum() < 0) return Value(false);
  const Value* p = &vallist;
  // The walk stops early when the list runs out, so a too-large index ends on a non-pair and
  // yields false.
  for (int64_t k = i.as_fixnum(); k > 0 && p->is_pair(); --k) p = &p->cdr();
  return p->is_pair() ? p->car() : Value(false);
}

void draw_entry(const Value& x, const Value& y, const Value& w, const Value& h, const Value& e, const Value& font,
                const Value& colour) {
  if (e.is_string())
    draw_text_center(x, y, w, h, e, font, colour);
  else if (e.is_pair())
    draw_pixmap_center(x, y, w, h, e, colour);
}

}  // namespace tavimo::glgui::wheel
