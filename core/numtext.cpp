#include "core/numtext.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/exact.h"

namespace tavimo {

namespace {

// The number text area holds 15 characters, more only when the integer part needs them.
constexpr size_t kArea = 15;

// Decimals beyond 1100 never change any visible character: every double's exact decimal
// expansion ends by then, so a larger count is clamped (which keeps "%.*f" cheap).
constexpr int kMaxDecimals = 1100;

// Room for the longest text: 309 integer digits, sign, point and kMaxDecimals decimals.
thread_local char fixed_text[1500];

// Nearest double to an exact rational, halves to the even neighbour. GMP's own conversion
// truncates toward zero, so it gives one candidate and the next double away from zero the other.
double nearest_double(const mpq_class& q) {
  if (sgn(q) == 0) return 0.0;
  mpq_class a = abs(q);
  // Values from DBL_MAX + half an ulp up round to infinity.
  static const mpq_class limit = [] {
    mpz_class l = 1;
    l <<= 1024;
    mpz_class half_ulp = 1;
    half_ulp <<= 970;
    return mpq_class(l - half_ulp);
  }();
  double r;
  if (a >= limit) {
    r = HUGE_VAL;
  } else {
    double d = mpq_get_d(a.get_mpq_t());
    if (d < DBL_MAX) {
      double up = std::nextafter(d, HUGE_VAL);
      mpq_class lo(d), hi(up);
      int c = cmp(a - lo, hi - a);
      if (c > 0)
        d = up;
      else if (c == 0) {
        // A tie: the neighbour with an even last bit of the significand.
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        if (bits & 1) d = up;
      }
    }
    r = d;
  }
  return sgn(q) < 0 ? -r : r;
}

[[noreturn]] void not_a_number(const char* proc, int arg, const Value& x) {
  raise(std::string(proc) + ": (Argument " + std::to_string(arg) + ") NUMBER expected: " + write(x));
}

double real_double(const char* proc, const Value& x) {
  if (x.is_flonum()) return x.as_flonum();
  if (!x.is_number()) not_a_number(proc, 1, x);
  Value f = flo(x);
  if (!f.is_flonum()) raise(std::string(proc) + ": (Argument 1) REAL expected: " + write(x));
  return f.as_flonum();
}

int count_arg(const char* proc, const Value& n) {
  if (!n.is_fixnum() || n.as_fixnum() < INT32_MIN || n.as_fixnum() > INT32_MAX)
    raise(std::string(proc) + ": (Argument 2) Out of range or not an INTEGER: " + write(n));
  return static_cast<int>(n.as_fixnum());
}

// The fixed-point text of d with the given decimals, laid into the area.
struct Area {
  const char* s;
  size_t len;     // characters in the area
  size_t intlen;  // sign and integer digits of a finite number's text; 0 for inf and nan
};

Area fill(double d, int decimals) {
  if (std::isnan(d)) {
    std::strcpy(fixed_text, "nan");  // glibc would write "-nan" for a NaN with its sign bit set
    return {fixed_text, 3, 0};
  }
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  int n = std::snprintf(fixed_text, sizeof fixed_text, "%.*f", decimals, d);
  size_t full = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof fixed_text - 1);
  size_t intlen = 0;
  if (std::isfinite(d)) {
    const char* dot = static_cast<const char*>(std::memchr(fixed_text, '.', full));
    intlen = dot ? static_cast<size_t>(dot - fixed_text) : full;
  }
  size_t len = std::min(full, std::max(kArea, intlen));
  return {fixed_text, len, intlen};
}

// Position of the first "." among the first `within` characters of the area, or npos.
size_t find_dot(const Area& a, size_t within) {
  size_t lim = std::min(within, a.len);
  for (size_t i = 0; i < lim; i++)
    if (a.s[i] == '.') return i;
  return std::string::npos;
}

}  // namespace

Value fix(const Value& x) {
  if (x.is_integer_exact()) return x;
  if (x.is_flonum()) {
    double d = x.as_flonum();
    if (!std::isfinite(d)) raise("fix: (Argument 1) Finite REAL expected: " + write(x));
    double t = std::trunc(d);
    if (std::fabs(t) < 9.2e18) return Value(static_cast<long long>(t));
    return exact_integer(mpz_class(t));
  }
  if (x.is_ratnum()) return fix(Value(nearest_double(as_mpq(x))));
  if (!x.is_number()) not_a_number("fix", 1, x);
  raise("fix: (Argument 1) REAL expected: " + write(x));
}

Value flo(const Value& x) {
  switch (x.kind()) {
    case Kind::Fixnum:
      return Value(static_cast<double>(x.as_fixnum()));
    case Kind::Flonum:
      return x;
    case Kind::Bignum:
    case Kind::Ratnum:
      return Value(nearest_double(as_mpq(x)));
    case Kind::Cpxnum:
      if (!x.is_exact()) return x;
      return Value::complex(flo(x.complex_re()), flo(x.complex_im()));
    default:
      not_a_number("flo", 1, x);
  }
}

std::string float_to_string(const Value& x, const Value& count) {
  double d = real_double("float->string", x);
  int n = std::max(0, count_arg("float->string", count));
  Area a = fill(d, 6);
  int k = n != 0 ? 1 : 0;
  int within = static_cast<int>(kArea) - n - k;
  if (within <= 0) return std::string(a.s, a.len);
  size_t p = find_dot(a, static_cast<size_t>(within));
  if (p == std::string::npos) return std::string(a.s, a.len);
  return std::string(a.s, std::min(a.len, p + n + k));
}

std::string float_to_autostring(const Value& x, const Value& count) {
  double d = real_double("float->autostring", x);
  int n = count_arg("float->autostring", count);
  Area a = fill(d, 6);
  size_t p = find_dot(a, a.len);
  if (p == std::string::npos) return std::string(a.s, a.len);
  if (n <= 0) return std::string(a.s, p);
  // Only the decimals inside the area are looked at and kept.
  size_t end = std::min(a.len, p + 1 + static_cast<size_t>(n));
  for (size_t i = p + 1; i < end; i++)
    if (a.s[i] >= '1' && a.s[i] <= '9') return std::string(a.s, end);
  return std::string(a.s, p);
}

std::string float_to_ccstring(const Value& x, const Value& count) {
  double d = real_double("float->ccstring", x);
  int n = count_arg("float->ccstring", count);
  Area a = fill(d, 6);
  size_t end = std::min(a.len, std::max(static_cast<size_t>(std::max(n, 0)), a.intlen));
  if (end > 0 && a.s[end - 1] == '.') end--;
  return std::string(a.s, end);
}

std::string float_to_sdstring(const Value& x, const Value& count) {
  double d = real_double("float->sdstring", x);
  int n = std::max(0, count_arg("float->sdstring", count));
  Area a = fill(d, n);
  return std::string(a.s, a.len);
}

}  // namespace tavimo
