#include "colour/colour.h"
#include "colour/real.h"
#include "core/number.h"

namespace tavimo {

// Hue, saturation and value use the generic number rules throughout: exact channels keep the
// quotients exact until a floating constant takes part, so the kinds of the results (an exact hue
// of 0 for pure red, an exact value) and their last bits follow from the order of the steps.

namespace {

const Value& nth(const Value& lst, int i) { return list_ref(lst, i); }
}  // namespace

Value rgb_to_hsv(const Value& rgb) {
  Value r = num_floor(nth(rgb, 0)), g = num_floor(nth(rgb, 1)), b = num_floor(nth(rgb, 2));
  Value mn = color::min(r, color::min(g, b));
  Value mx = color::max(r, color::max(g, b));
  Value h(0.0), s;
  if (num_eq(mx, Value(0))) {
    s = Value(0.0);
  } else {
    s = (mx - mn) * 255.0 / mx;
    if (!num_eq(s, Value(0))) {
      Value d = mx - mn;
      if (num_eq(mx, r)) {
        h = 42.5 * ((g - b) / d);
      } else if (num_eq(mx, g)) {
        h = 42.5 * (2.0 + (b - r) / d);
      } else {
        h = 42.5 * (4.0 + (r - g) / d);
      }
      if (num_lt(h, Value(0.0))) h = h + 255.0;
    }
  }
  return list({num_floor(h), num_floor(s), num_floor(mx)});
}

Value hsv_to_rgb(const Value& hsv) {
  const Value& h = nth(hsv, 0);
  const Value& s = nth(hsv, 1);
  const Value& v = nth(hsv, 2);
  if (num_eq(s, Value(0))) return list({v, v, v});
  // With an exact hue the sector and its fraction are exact; they turn floating only when they
  // meet S below.
  Value x = 6 * h / 255;
  if (num_eq(x, Value(6))) x = Value(0.0);
  Value S = s / 255.0;
  Value V = v / 255.0;
  Value i = num_floor(x);
  Value f = x - i;
  Value one(1.0);
  Value p = V * (one - S);
  Value q = V * (one - S * f);
  Value t = V * (one - S * (one - f));
  auto rgb = [](const Value& r, const Value& g, const Value& b) { return list({r * 255, g * 255, b * 255}); };
  if (num_eq(i, Value(0))) return rgb(V, t, p);
  if (num_eq(i, Value(1))) return rgb(q, V, p);
  if (num_eq(i, Value(2))) return rgb(p, V, t);
  if (num_eq(i, Value(3))) return rgb(p, q, V);
  if (num_eq(i, Value(4))) return rgb(t, p, V);
  if (num_eq(i, Value(5))) return rgb(V, p, q);
  return list({h, s, v});
}

namespace {
// Truncation toward zero to an exact integer; an exact ratio first becomes its nearest double.
Value fix(const Value& x) {
  if (x.is_integer_exact()) return x;
  return inexact_to_exact(num_truncate(Value(as_double(x))));
}
}  // namespace

Value color_mixhsv(const Value& c1, const Value& c2, const Value& w) {
  Value wt = w;
  if (num_lt(wt, Value(0.0))) wt = Value(0.0);
  if (num_gt(wt, Value(1.0))) wt = Value(1.0);
  Value a = rgb_to_hsv(list({Value(color_red(c1)), Value(color_green(c1)), Value(color_blue(c1))}));
  Value b = rgb_to_hsv(list({Value(color_red(c2)), Value(color_green(c2)), Value(color_blue(c2))}));
  Value rest = 1.0 - wt;
  ListBuilder hsv;
  for (int k = 0; k < 3; ++k) hsv.push(wt * nth(b, k) + rest * nth(a, k));
  Value rgb = hsv_to_rgb(hsv.finish());
  return color_rgb(fix(nth(rgb, 0)), fix(nth(rgb, 1)), fix(nth(rgb, 2)));
}

}  // namespace tavimo
