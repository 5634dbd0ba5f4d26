#include "colour/colour.h"
#include "colour/real.h"
#include "core/number.h"

namespace tavimo {

// The order of the double operations is part of the result: each channel must come out to the
// unit, truncation included (half of White and Black is 127, not 128).
Value color_mix(const Value& c1, const Value& c2, const Value& f) {
  const int a[3] = {color_red(c1), color_green(c1), color_blue(c1)};
  const int b[3] = {color_red(c2), color_green(c2), color_blue(c2)};
  double w = as_double(f);
  if (w < 0.0) {
    w = 0.0;
  } else if (w > 1.0) {
    w = 1.0;
  }  // NaN stays NaN and fails in the channel conversion
  int m[3];
  for (int i = 0; i < 3; ++i) {
    double fa = a[i] / 255.0, fb = b[i] / 255.0;
    m[i] = color::channel(255.0 * ((w * fb) + ((1.0 - w) * fa)));
  }
  return color_rgb(Value(m[0]), Value(m[1]), Value(m[2]));
}

Value color_shade(const Value& col, const Value& x) { return color_mix(Black, col, x); }

}  // namespace tavimo
