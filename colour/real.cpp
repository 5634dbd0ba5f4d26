#include "colour/real.h"

#include <bit>
#include <cfloat>
#include <cmath>

#include "core/exact.h"
#include "core/number.h"

namespace tavimo::color {

namespace {

// GMP converts toward zero; the nearest double is that one or its neighbour away from zero.
double nearest(const mpq_class& q) {
  int sign = sgn(q);
  if (sign == 0) return 0.0;
  double toward = mpq_get_d(q.get_mpq_t());
  if (std::isinf(toward)) toward = sign > 0 ? DBL_MAX : -DBL_MAX;
  mpq_class t(toward);
  if (t == q) return toward;
  double away = std::nextafter(toward, sign > 0 ? INFINITY : -INFINITY);
  mpq_class gap_toward = abs(q - t);
  mpq_class gap_away;
  if (std::isinf(away)) {
    // Past the largest double the halfway point is DBL_MAX plus half its last unit (2^970).
    mpz_class half_unit = mpz_class(1) << 970;
    gap_away = mpq_class(half_unit) * 2 - gap_toward;
  } else {
    gap_away = abs(mpq_class(away) - q);
  }
  if (gap_toward < gap_away) return toward;
  if (gap_away < gap_toward) return away;
  // A tie goes to the double whose last significand bit is 0.
  return (std::bit_cast<uint64_t>(toward) & 1) == 0 ? toward : away;
}

bool both_exact(const Value& a, const Value& b) { return a.is_exact_rational() && b.is_exact_rational(); }
bool both_real(const Value& a, const Value& b) { return a.is_real() && b.is_real(); }
bool exact_zero(const Value& v) { return v.is_fixnum() && v.as_fixnum() == 0; }

}  // namespace

double flo(const Value& x) {
  switch (x.kind()) {
    case Kind::Fixnum:
      return static_cast<double>(x.as_fixnum());
    case Kind::Flonum:
      return x.as_flonum();
    case Kind::Bignum:
    case Kind::Ratnum:
      return nearest(as_mpq(x));
    default:
      return x.to_double();  // raises the type error
  }
}

int channel(double x) {
  if (!std::isfinite(x)) inexact_to_exact(Value(x));  // raises the non-finite conversion error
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
  if (x.is_bignum()) return sgn(as_mpz(x)) < 0 ? 0 : 255;
  if (x.is_ratnum() || x.is_flonum()) return channel(flo(x));
  num_truncate(x);  // raises the type error
  raise("channel: REAL expected: " + write(x));
}

Value add(const Value& a, const Value& b) {
  if (both_exact(a, b) || !both_real(a, b)) return num_add(a, b);
  return Value(flo(a) + flo(b));
}

Value sub(const Value& a, const Value& b) {
  if (both_exact(a, b) || !both_real(a, b)) return num_sub(a, b);
  return Value(flo(a) - flo(b));
}

Value mul(const Value& a, const Value& b) {
  if (both_exact(a, b) || !both_real(a, b)) return num_mul(a, b);
  if (exact_zero(a) || exact_zero(b)) return Value(0);
  return Value(flo(a) * flo(b));
}

Value div(const Value& a, const Value& b) {
  if (both_exact(a, b) || !both_real(a, b) || exact_zero(b)) return num_div(a, b);
  if (exact_zero(a)) return Value(0);
  return Value(flo(a) / flo(b));
}

Value min(const Value& a, const Value& b) {
  if (both_exact(a, b) || !both_real(a, b) || num_is_nan(a) || num_is_nan(b)) return num_min(a, b);
  return Value(flo(num_lt(b, a) ? b : a));
}

Value max(const Value& a, const Value& b) {
  if (both_exact(a, b) || !both_real(a, b) || num_is_nan(a) || num_is_nan(b)) return num_max(a, b);
  return Value(flo(num_gt(b, a) ? b : a));
}

}  // namespace tavimo::color
