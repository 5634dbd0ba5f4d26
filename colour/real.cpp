/*
 * Implements the channel conversion and the real min and max declared in real.h. channel sorts a
 * number by representation and clamps it to 0..255. min and max pass exact pairs, non-reals and
 * NaN to num_min and num_max, and otherwise return the chosen operand as a double.
 */
#include "colour/real.h"

#include <cmath>

#include "core/exact.h"
#include "core/number.h"

namespace tavimo::color {

namespace {

bool both_exact(const Value& a, const Value& b) { return a.is_exact_rational() && b.is_exact_rational(); }
bool both_real(const Value& a, const Value& b) { return a.is_real() && b.is_real(); }

}  // namespace

int channel(double x) {
  if (!std::isfinite(x)) inexact_to_exact(Value(x));  // raises the non-finite conversion error
  // Truncation comes before clamping, so 255.9 gives 255 and -0.7 gives 0 (trunc gives -0.0, which
  // is not below 0.0).
  double t = std::trunc(x);
  if (t < 0.0) return 0;
  if (t > 255.0) return 255;
  return static_cast<int>(t);
}

int channel(const Value& x) {
  if (x.is_fixnum()) {
    int64_t i = x.as_fixnum();
    return i < 0 ? 0 : i > 255 ? 255 : static_cast<int>(i);
  }
  // A bignum lies outside fixnum range, so its sign alone decides between 0 and 255.
  if (x.is_bignum()) return sgn(as_mpz(x)) < 0 ? 0 : 255;
  if (x.is_ratnum() || x.is_flonum()) return channel(as_double(x));
  num_truncate(x);  // raises the type error
  raise("channel: REAL expected: " + write(x));
}

Value min(const Value& a, const Value& b) {
  if (both_exact(a, b) || !both_real(a, b) || num_is_nan(a) || num_is_nan(b)) return num_min(a, b);
  // With mixed exactness the winner is converted, so min(1, 2.5) gives 1.0; on equality a is
  // taken.
  return Value(as_double(num_lt(b, a) ? b : a));
}

Value max(const Value& a, const Value& b) {
  if (both_exact(a, b) || !both_real(a, b) || num_is_nan(a) || num_is_nan(b)) return num_max(a, b);
  return Value(as_double(num_gt(b, a) ? b : a));
}

}  // namespace tavimo::color
