#include <cmath>

#include "colour/colour.h"
#include "colour/real.h"
#include "core/number.h"

namespace tavimo {

namespace {

// The shift of the green and blue rainbow arguments back into the ramp's range.
double wrap(double v) { return v > 1.0 ? v - 2.0 : v; }

Value opaque(double r, double g, double b) {
  return color_rgb(Value(color::channel(255.0 * r)), Value(color::channel(255.0 * g)),
                   Value(color::channel(255.0 * b)));
}

}  // namespace

namespace color {
double rainbow(double h) {
  double t = (h + 1.0) / 2.0;
  if (t > 5.0 / 6.0) return 1.0;
  if (t > 2.0 / 3.0) return 6.0 * (t - 2.0 / 3.0);
  if (t > 1.0 / 3.0) return 0.0;
  if (t > 1.0 / 6.0) return 6.0 * (1.0 / 3.0 - t);
  return 1.0;
}
}  // namespace color

// Every ramp is defined to the unit by the double arithmetic below, in this order; several points
// land one below what exact arithmetic would give.
Value color_gradient(const Value& type, const Value& x) {
  int ramp = -1;
  for (int k = GRADIENT_GRAY; k <= GRADIENT_COPPER; ++k) {
    if (num_eq(type, Value(k))) {
      ramp = k;
      break;
    }
  }
  if (ramp < 0) return Value(false);
  double p = as_double(x);
  switch (ramp) {
    case GRADIENT_GRAY:
      return opaque(p, p, p);
    case GRADIENT_THERMAL:
      return opaque(3.0 * (p + 0.03), 3.0 * (p - 0.33333), 3.0 * (p - 0.66666));
    case GRADIENT_RAINBOW: {
      double h = ((1.0 - p) * 2.0) - 1.0;
      return opaque(color::rainbow(h), color::rainbow(wrap(h + 4.0 / 3.0)), color::rainbow(wrap(h + 2.0 / 3.0)));
    }
    default: {  // copper
      double r1 = p < 0.8 ? 1.25 * p : 0.0;
      double r2 = p >= 0.8 ? 1.0 : 0.0;
      return opaque(r1 + r2, (4.0 * p) / 5.0, 0.5 * p);
    }
  }
}

}  // namespace tavimo
