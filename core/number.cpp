/*
 * Implements the generic arithmetic declared in number.h. Each operation first checks its
 * operands' kinds, then dispatches by kind: complex numbers, 64-bit fixnums with overflow checks,
 * floating point, and finally GMP integers and rationals. Fixnum sums, differences, products and
 * negations that overflow are redone in GMP, so exact results never wrap. Complex arithmetic
 * recurses on the real and imaginary parts through these same functions, which keeps each part's
 * exactness. The transcendental functions go through std::complex<double> and come back inexact,
 * and the text conversions at the end print and parse one shared notation.
 */
#include "core/number.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "core/exact.h"

namespace tavimo {

namespace {

using cplx = std::complex<double>;

// Marked noreturn so it can end a path that must not fall through.
[[noreturn]] void not_number(const char* op, const Value& v) {
  raise(std::string("(Argument ") + op + ") NUMBER expected: " + write(v));
}

void need_number(const char* op, const Value& v) {
  if (!v.is_number()) not_number(op, v);
}

// Rejects complex numbers as well as non-numbers, and names REAL in the message.
void need_real(const char* op, const Value& v) {
  if (!v.is_real()) raise(std::string("(Argument ") + op + ") REAL expected: " + write(v));
}

// True only for the fixnum 0; the floats 0.0 and -0.0 do not count, which lets the identity and
// absorbing shortcuts below keep float signs and exactness intact.
bool exact_zero(const Value& v) { return v.is_fixnum() && v.as_fixnum() == 0; }

// Collapses any number to std::complex<double>, so exact parts lose their exactness; the
// transcendental paths use it, and their results are inexact anyway.
cplx to_cplx(const Value& v) {
  if (v.is_cpxnum()) return {v.complex_re().to_double(), v.complex_im().to_double()};
  return {v.to_double(), 0.0};
}

// Both double parts become flonums, so anything built from the complex library is inexact.
Value from_cplx(cplx c) { return Value::complex(Value(c.real()), Value(c.imag())); }

}  // namespace

double to_double(const Value& a) { return a.to_double(); }

// ---------------------------------------------------------------------------------------------
// + - * /

Value num_add(const Value& a, const Value& b) {
  need_number("+", a);
  need_number("+", b);
  // The exact zero is the identity: -0.0 + 0 stays -0.0.
  if (exact_zero(b)) return a;
  if (exact_zero(a)) return b;
  // A real operand contributes its own value as real part and the exact 0 as imaginary part, so
  // exact parts stay exact.
  if (a.is_cpxnum() || b.is_cpxnum())
    return Value::complex(num_add(real_part(a), real_part(b)), num_add(imag_part(a), imag_part(b)));
  // Fast path for two fixnums; on overflow the sum is redone in GMP, e.g. INT64_MAX + 1 becomes
  // 2^63.
  if (a.is_fixnum() && b.is_fixnum()) {
    long long r;
    if (!__builtin_add_overflow(a.as_fixnum(), b.as_fixnum(), &r)) return Value(r);
    return exact_integer(mpz_class(as_mpz(a) + as_mpz(b)));
  }
  // Any flonum operand makes the result a double, e.g. 1/2 + 0.25 gives 0.75.
  if (a.is_flonum() || b.is_flonum()) return Value(a.to_double() + b.to_double());
  // The remaining exact cases: integers add in mpz, anything with a ratio in mpq, e.g. 1/2 + 1/3
  // gives 5/6.
  if (a.is_integer_exact() && b.is_integer_exact()) return exact_integer(mpz_class(as_mpz(a) + as_mpz(b)));
  return exact_ratio(mpq_class(as_mpq(a) + as_mpq(b)));
}

Value num_neg(const Value& a) {
  need_number("-", a);
  if (a.is_cpxnum()) return Value::complex(num_neg(a.complex_re()), num_neg(a.complex_im()));
  // Negating INT64_MIN would overflow, so that one value falls through to GMP and becomes 2^63.
  if (a.is_fixnum() && a.as_fixnum() != INT64_MIN) return Value(static_cast<long long>(-a.as_fixnum()));
  if (a.is_flonum()) return Value(-a.as_flonum());
  if (a.is_integer_exact()) return exact_integer(mpz_class(-as_mpz(a)));
  return exact_ratio(mpq_class(-as_mpq(a)));
}

Value num_sub(const Value& a, const Value& b) {
  need_number("-", a);
  need_number("-", b);
  // Fixnum pairs are tried before the complex check; a fixnum pair is never complex, so the order
  // changes no result.
  if (a.is_fixnum() && b.is_fixnum()) {
    long long r;
    if (!__builtin_sub_overflow(a.as_fixnum(), b.as_fixnum(), &r)) return Value(r);
    return exact_integer(mpz_class(as_mpz(a) - as_mpz(b)));
  }
  if (a.is_cpxnum() || b.is_cpxnum())
    return Value::complex(num_sub(real_part(a), real_part(b)), num_sub(imag_part(a), imag_part(b)));
  if (a.is_flonum() || b.is_flonum()) return Value(a.to_double() - b.to_double());
  if (a.is_integer_exact() && b.is_integer_exact()) return exact_integer(mpz_class(as_mpz(a) - as_mpz(b)));
  return exact_ratio(mpq_class(as_mpq(a) - as_mpq(b)));
}

Value num_mul(const Value& a, const Value& b) {
  need_number("*", a);
  need_number("*", b);
  // An exact zero absorbs anything, even a float or complex: 0 * 2.5 is the exact 0, not 0.0.
  if (exact_zero(a) || exact_zero(b)) return Value(0);
  if (a.is_cpxnum() || b.is_cpxnum()) {
    // (ar + ai i)(br + bi i) = (ar br - ai bi) + (ar bi + ai br) i, built from the generic
    // operations so exact parts stay exact, e.g. (1+2i)(3+4i) = -5+10i.
    Value ar = real_part(a), ai = imag_part(a), br = real_part(b), bi = imag_part(b);
    return Value::complex(num_sub(num_mul(ar, br), num_mul(ai, bi)), num_add(num_mul(ar, bi), num_mul(ai, br)));
  }
  if (a.is_fixnum() && b.is_fixnum()) {
    long long r;
    if (!__builtin_mul_overflow(a.as_fixnum(), b.as_fixnum(), &r)) return Value(r);
    return exact_integer(mpz_class(as_mpz(a) * as_mpz(b)));
  }
  if (a.is_flonum() || b.is_flonum()) return Value(a.to_double() * b.to_double());
  if (a.is_integer_exact() && b.is_integer_exact()) return exact_integer(mpz_class(as_mpz(a) * as_mpz(b)));
  return exact_ratio(mpq_class(as_mpq(a) * as_mpq(b)));
}

Value num_div(const Value& a, const Value& b) {
  need_number("/", a);
  need_number("/", b);
  // Only an exact zero divisor is an error; a float zero falls through to IEEE division, e.g. 1 /
  // 0.0 gives +inf.
  if (b.is_exact() && num_is_zero(b)) raise("Divide by zero");
  // A real divisor divides each part; the general formula below would square it and overflow.
  if (a.is_cpxnum() && !b.is_cpxnum()) return Value::complex(num_div(a.complex_re(), b), num_div(a.complex_im(), b));
  if (a.is_cpxnum() || b.is_cpxnum()) {
    // (a+bi)/(c+di) = ((ac+bd) + (bc-ad)i) / (c^2+d^2)
    Value ar = real_part(a), ai = imag_part(a), br = real_part(b), bi = imag_part(b);
    // The denominator is the divisor's squared magnitude, and num_div divides each part by it,
    // e.g. 1/(1+i): den 2, re 1, im -1, giving 1/2-1/2i.
    Value den = num_add(num_mul(br, br), num_mul(bi, bi));
    Value re = num_add(num_mul(ar, br), num_mul(ai, bi));
    Value im = num_sub(num_mul(ai, br), num_mul(ar, bi));
    return Value::complex(num_div(re, den), num_div(im, den));
  }
  // Placed after the zero-divisor test so 0 / 0 still raises, and before the float path so 0 / 2.5
  // stays the exact 0.
  if (exact_zero(a)) return Value(0);
  if (a.is_flonum() || b.is_flonum()) return Value(a.to_double() / b.to_double());
  // Two exact operands always divide as rationals, e.g. 6 / 4 gives 3/2 in lowest terms.
  return exact_ratio(mpq_class(as_mpq(a) / as_mpq(b)));
}

// Folds left from the exact 0, so an empty span gives 0 and a single operand comes back unchanged
// through the identity shortcut.
Value num_add(std::span<const Value> xs) {
  Value r(0);
  for (auto& x : xs) r = num_add(r, x);
  return r;
}

// Folds left from the exact 1, so an empty span gives 1, and an exact 0 anywhere makes the whole
// product the exact 0 even with float operands.
Value num_mul(std::span<const Value> xs) {
  Value r(1);
  for (auto& x : xs) r = num_mul(r, x);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Comparison

bool num_is_nan(const Value& a) { return a.is_flonum() && std::isnan(a.as_flonum()); }

namespace {
// Compares two real numbers exactly; a and b are not NaN.
int compare_real(const Value& a, const Value& b) {
  // Same-kind fixnum or flonum pairs compare natively; the ternary yields -1, 0 or 1.
  if (a.is_fixnum() && b.is_fixnum()) return a.as_fixnum() < b.as_fixnum() ? -1 : a.as_fixnum() > b.as_fixnum();
  if (a.is_flonum() && b.is_flonum()) return a.as_flonum() < b.as_flonum() ? -1 : a.as_flonum() > b.as_flonum();
  // An infinity cannot become an mpq, so it is decided first: -inf is below and +inf above every
  // other real.
  if (a.is_flonum() && std::isinf(a.as_flonum())) return a.as_flonum() < 0 ? -1 : 1;
  if (b.is_flonum() && std::isinf(b.as_flonum())) return b.as_flonum() < 0 ? 1 : -1;
  // Mixed kinds compare as exact rationals because a double conversion could merge distinct
  // values, e.g. the fixnum 2^53+1 is greater than the double 2^53 here.
  mpq_class x = a.is_flonum() ? mpq_class(a.as_flonum()) : as_mpq(a);
  mpq_class y = b.is_flonum() ? mpq_class(b.as_flonum()) : as_mpq(b);
  int c = cmp(x, y);
  return c < 0 ? -1 : c > 0;
}
}  // namespace

// Unlike num_lt and the others, NaN here is an error, since an ordering must return -1, 0 or 1.
int num_compare(const Value& a, const Value& b) {
  need_real("<", a);
  need_real("<", b);
  if (num_is_nan(a) || num_is_nan(b)) raise("cannot compare NaN");
  return compare_real(a, b);
}

bool num_eq(const Value& a, const Value& b) {
  need_number("=", a);
  need_number("=", b);
  // Complex numbers are equal part by part; a real operand takes part with an imaginary part of
  // exact 0.
  if (a.is_cpxnum() || b.is_cpxnum()) return num_eq(real_part(a), real_part(b)) && num_eq(imag_part(a), imag_part(b));
  // NaN is unequal to everything, itself included.
  if (num_is_nan(a) || num_is_nan(b)) return false;
  return compare_real(a, b) == 0;
}

bool num_lt(const Value& a, const Value& b) {
  need_real("<", a);
  need_real("<", b);
  if (num_is_nan(a) || num_is_nan(b)) return false;
  return compare_real(a, b) < 0;
}
// Delegates to num_lt with swapped operands, so NaN gives false here too, and a type error names <
// rather than >.
bool num_gt(const Value& a, const Value& b) { return num_lt(b, a); }
bool num_le(const Value& a, const Value& b) {
  need_real("<=", a);
  need_real("<=", b);
  if (num_is_nan(a) || num_is_nan(b)) return false;
  return compare_real(a, b) <= 0;
}
bool num_ge(const Value& a, const Value& b) { return num_le(b, a); }

Value num_min(const Value& a, const Value& b) {
  need_real("min", a);
  need_real("min", b);
  // Exactness is noted before the NaN checks and applied to the chosen operand afterwards, so
  // min(1, 2.0) gives 1.0, not 1.
  bool inexact = a.is_flonum() || b.is_flonum();
  if (num_is_nan(a)) return a;
  if (num_is_nan(b)) return b;
  // On a tie the first operand wins, e.g. a = 0 and b = -0.0 keeps a, which then becomes 0.0.
  Value r = compare_real(b, a) < 0 ? b : a;
  return inexact ? exact_to_inexact(r) : r;
}

Value num_max(const Value& a, const Value& b) {
  need_real("max", a);
  need_real("max", b);
  bool inexact = a.is_flonum() || b.is_flonum();
  if (num_is_nan(a)) return a;
  if (num_is_nan(b)) return b;
  Value r = compare_real(b, a) > 0 ? b : a;
  return inexact ? exact_to_inexact(r) : r;
}

bool num_is_zero(const Value& a) {
  need_number("zero?", a);
  if (a.is_fixnum()) return a.as_fixnum() == 0;
  if (a.is_flonum()) return a.as_flonum() == 0.0;
  if (a.is_cpxnum()) return num_is_zero(a.complex_re()) && num_is_zero(a.complex_im());
  return false;  // bignums and ratnums are never zero
}

bool num_is_negative(const Value& a) {
  need_real("negative?", a);
  if (a.is_fixnum()) return a.as_fixnum() < 0;
  if (a.is_flonum()) return a.as_flonum() < 0;
  if (a.is_bignum()) return sgn(as_mpz(a)) < 0;
  return sgn(as_mpq(a)) < 0;
}

bool num_is_positive(const Value& a) {
  need_real("positive?", a);
  if (a.is_fixnum()) return a.as_fixnum() > 0;
  if (a.is_flonum()) return a.as_flonum() > 0;
  if (a.is_bignum()) return sgn(as_mpz(a)) > 0;
  return sgn(as_mpq(a)) > 0;
}

bool num_is_integer(const Value& a) {
  if (a.is_integer_exact()) return true;
  // Infinities and NaN are not integers; a finite float counts when truncation leaves it
  // unchanged, so 3.0 does and 3.5 does not.
  if (a.is_flonum()) return std::isfinite(a.as_flonum()) && std::trunc(a.as_flonum()) == a.as_flonum();
  return false;
}

// ---------------------------------------------------------------------------------------------
// Exactness and rounding

Value exact_to_inexact(const Value& a) {
  need_number("exact->inexact", a);
  if (a.is_cpxnum()) return Value::complex(exact_to_inexact(a.complex_re()), exact_to_inexact(a.complex_im()));
  // Each complex part converts separately; a real becomes the double from to_double, e.g. 1/3
  // becomes 0.3333333333333333.
  return Value(a.to_double());
}

Value inexact_to_exact(const Value& a) {
  need_number("inexact->exact", a);
  if (a.is_cpxnum()) return Value::complex(inexact_to_exact(a.complex_re()), inexact_to_exact(a.complex_im()));
  // Exact numbers come back as they are.
  if (!a.is_flonum()) return a;
  double d = a.as_flonum();
  if (!std::isfinite(d)) raise("(Argument 1) Finite REAL expected: " + write(a));
  // The double's value is taken bit for bit, so 0.1 becomes 3602879701896397/36028797018963968,
  // not 1/10.
  return exact_ratio(mpq_class(d));
}

Value num_abs(const Value& a) {
  need_real("abs", a);
  // Negation goes through num_neg, so the abs of INT64_MIN becomes a bignum; -0.0 is not negative
  // and comes back as -0.0.
  return num_is_negative(a) ? num_neg(a) : a;
}

Value num_floor(const Value& a) {
  need_real("floor", a);
  if (a.is_integer_exact()) return a;
  if (a.is_flonum()) return Value(std::floor(a.as_flonum()));
  mpz_class r;
  // The floor of a ratio is the floor quotient of numerator by denominator, e.g. -7/2 gives -4.
  mpz_fdiv_q(r.get_mpz_t(), as_mpq(a).get_num_mpz_t(), as_mpq(a).get_den_mpz_t());
  return exact_integer(r);
}

Value num_ceiling(const Value& a) {
  need_real("ceiling", a);
  if (a.is_integer_exact()) return a;
  if (a.is_flonum()) return Value(std::ceil(a.as_flonum()));
  mpz_class r;
  // The quotient rounds up, e.g. -7/2 gives -3 and 7/2 gives 4.
  mpz_cdiv_q(r.get_mpz_t(), as_mpq(a).get_num_mpz_t(), as_mpq(a).get_den_mpz_t());
  return exact_integer(r);
}

Value num_truncate(const Value& a) {
  need_real("truncate", a);
  if (a.is_integer_exact()) return a;
  if (a.is_flonum()) return Value(std::trunc(a.as_flonum()));
  mpz_class r;
  // The fraction is dropped toward zero, e.g. -7/2 gives -3.
  mpz_tdiv_q(r.get_mpz_t(), as_mpq(a).get_num_mpz_t(), as_mpq(a).get_den_mpz_t());
  return exact_integer(r);
}

Value num_round(const Value& a) {
  need_real("round", a);
  if (a.is_integer_exact()) return a;
  if (a.is_flonum()) return Value(std::nearbyint(a.as_flonum()));  // default mode: ties to even
  mpq_class q = as_mpq(a);
  mpz_class fl;
  // Ties go to even: one is added to the floor when the fraction left over is above 1/2, or
  // exactly 1/2 with an odd floor. For 5/2 the floor 2 stays; for 7/2 the floor 3 becomes 4; for
  // -5/2 the floor -3 becomes -2.
  mpz_fdiv_q(fl.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  mpq_class frac = q - mpq_class(fl);
  int c = cmp(frac, mpq_class(1, 2));
  if (c > 0 || (c == 0 && mpz_odd_p(fl.get_mpz_t()))) fl += 1;
  return exact_integer(fl);
}

namespace {
// Accepts exact integers and integral floats alike, so quotient, remainder and modulo also work on
// values such as 7.0.
void need_integer(const char* op, const Value& v) {
  if (!num_is_integer(v)) raise(std::string("(Argument ") + op + ") INTEGER expected: " + write(v));
}
}  // namespace

Value num_quotient(const Value& a, const Value& b) {
  need_integer("quotient", a);
  need_integer("quotient", b);
  if (num_is_zero(b)) raise("Divide by zero");
  // An integral float operand makes the result a float truncated toward zero, e.g. 7.0 by 2 gives
  // 3.0.
  if (a.is_flonum() || b.is_flonum()) return Value(std::trunc(a.to_double() / b.to_double()));
  // INT64_MIN / -1 overflows in C++, so that one pair goes to GMP and gives 2^63.
  if (a.is_fixnum() && b.is_fixnum() && !(a.as_fixnum() == INT64_MIN && b.as_fixnum() == -1))
    return Value(static_cast<long long>(a.as_fixnum() / b.as_fixnum()));
  mpz_class r;
  mpz_tdiv_q(r.get_mpz_t(), as_mpz(a).get_mpz_t(), as_mpz(b).get_mpz_t());
  return exact_integer(r);
}

Value num_remainder(const Value& a, const Value& b) {
  need_integer("remainder", a);
  need_integer("remainder", b);
  if (num_is_zero(b)) raise("Divide by zero");
  // fmod keeps the dividend's sign, as remainder must, e.g. -7.0 and 2 give -1.0.
  if (a.is_flonum() || b.is_flonum()) return Value(std::fmod(a.to_double(), b.to_double()));
  if (a.is_fixnum() && b.is_fixnum()) {
    // Any remainder by -1 is 0; returning early keeps INT64_MIN % -1, which overflows in C++, from
    // running.
    if (b.as_fixnum() == -1) return Value(0);
    return Value(static_cast<long long>(a.as_fixnum() % b.as_fixnum()));
  }
  mpz_class r;
  mpz_tdiv_r(r.get_mpz_t(), as_mpz(a).get_mpz_t(), as_mpz(b).get_mpz_t());
  return exact_integer(r);
}

Value num_modulo(const Value& a, const Value& b) {
  need_integer("modulo", a);
  need_integer("modulo", b);
  if (num_is_zero(b)) raise("Divide by zero");
  if (a.is_flonum() || b.is_flonum()) {
    double x = a.to_double(), y = b.to_double();
    double r = std::fmod(x, y);
    // fmod follows the dividend's sign but modulo follows the divisor's, so a nonzero result of
    // the other sign is shifted by y, e.g. -7.0 mod 3 gives -1.0 + 3 = 2.0.
    if (r != 0 && ((r < 0) != (y < 0))) r += y;
    return Value(r);
  }
  if (a.is_fixnum() && b.is_fixnum()) {
    if (b.as_fixnum() == -1) return Value(0);
    int64_t r = a.as_fixnum() % b.as_fixnum();
    // The same correction on fixnums: -7 % 3 is -1 in C++ and becomes 2; 7 % -3 is 1 and becomes
    // -2.
    if (r != 0 && ((r < 0) != (b.as_fixnum() < 0))) r += b.as_fixnum();
    return Value(static_cast<long long>(r));
  }
  mpz_class r;
  // GMP's floor remainder already takes the divisor's sign.
  mpz_fdiv_r(r.get_mpz_t(), as_mpz(a).get_mpz_t(), as_mpz(b).get_mpz_t());
  return exact_integer(r);
}

// ---------------------------------------------------------------------------------------------
// Parts of complex numbers

Value make_rectangular(const Value& re, const Value& im) { return Value::complex(re, im); }
Value real_part(const Value& a) {
  need_number("real-part", a);
  return a.is_cpxnum() ? a.complex_re() : a;
}
Value imag_part(const Value& a) {
  need_number("imag-part", a);
  // The imaginary part of any real, even a float, is the exact 0.
  return a.is_cpxnum() ? a.complex_im() : Value(0);
}
Value magnitude(const Value& a) {
  need_number("magnitude", a);
  // A real's magnitude is its absolute value and keeps its exactness.
  if (!a.is_cpxnum()) return num_abs(a);
  return Value(std::abs(to_cplx(a)));
}
Value angle(const Value& a) {
  need_number("angle", a);
  if (!a.is_cpxnum()) {
    // For a real, the angle is the float pi when negative and otherwise 0 in the argument's
    // exactness: -1 gives 3.141592653589793, 5 gives the exact 0.
    if (num_is_negative(a)) return Value(M_PI);
    return a.is_flonum() ? Value(0.0) : Value(0);
  }
  return Value(std::arg(to_cplx(a)));
}

Value num_numerator(const Value& a) {
  // A float is made exact, its numerator taken and the result made inexact again, e.g. 0.5 becomes
  // 1/2 and gives 1.0; infinities and NaN raise inside inexact_to_exact.
  if (a.is_flonum()) return exact_to_inexact(num_numerator(inexact_to_exact(a)));
  if (a.is_ratnum()) return exact_integer(mpz_class(as_mpq(a).get_num()));
  if (a.is_integer_exact()) return a;
  raise("(Argument 1) RATIONAL expected: " + write(a));
}

Value num_denominator(const Value& a) {
  if (a.is_flonum()) return exact_to_inexact(num_denominator(inexact_to_exact(a)));
  if (a.is_ratnum()) return exact_integer(mpz_class(as_mpq(a).get_den()));
  // An exact integer is its own numerator and has the denominator 1.
  if (a.is_integer_exact()) return Value(1);
  raise("(Argument 1) RATIONAL expected: " + write(a));
}

// ---------------------------------------------------------------------------------------------
// Transcendental functions

namespace {
// The exact square root of a non-negative exact rational, or false.
Value exact_sqrt(const mpq_class& q) {
  // Both numerator and denominator must be perfect squares for an exact root, e.g. 9/4 gives 3/2,
  // while 2 gives false and the caller falls back to a double.
  mpz_class n = q.get_num(), d = q.get_den();
  if (!mpz_perfect_square_p(n.get_mpz_t()) || !mpz_perfect_square_p(d.get_mpz_t())) return Value(false);
  mpz_class rn, rd;
  mpz_sqrt(rn.get_mpz_t(), n.get_mpz_t());
  mpz_sqrt(rd.get_mpz_t(), d.get_mpz_t());
  return exact_ratio(mpq_class(rn, rd));
}
}  // namespace

Value num_sqrt(const Value& a) {
  need_number("sqrt", a);
  if (a.is_cpxnum()) return from_cplx(std::sqrt(to_cplx(a)));
  // An exact negative is rooted as its absolute value and the root placed on the imaginary axis,
  // e.g. -4 gives the exact 0+2i.
  if (a.is_exact()) {
    mpq_class q = as_mpq(a);
    bool neg = sgn(q) < 0;
    if (neg) q = -q;
    Value r = exact_sqrt(q);
    if (!r.is_false()) return neg ? Value::complex(Value(0), r) : r;
    double d = std::sqrt(q.get_d());
    return neg ? Value::complex(Value(0), Value(d)) : Value(d);
  }
  double d = a.as_flonum();
  // A negative float gives a complex with float parts; -0.0 is not below 0 and stays on the real
  // path.
  if (d < 0) return Value::complex(Value(0.0), Value(std::sqrt(-d)));
  return Value(std::sqrt(d));
}

Value num_exp(const Value& a) {
  need_number("exp", a);
  // exp of the exact 0 is the exact 1; every other argument goes through doubles.
  if (exact_zero(a)) return Value(1);
  if (a.is_cpxnum()) return from_cplx(std::exp(to_cplx(a)));
  return Value(std::exp(a.to_double()));
}

Value num_log(const Value& a) {
  need_number("log", a);
  // Only an exact zero raises; the float 0.0 falls through and gives -inf.
  if (a.is_exact() && num_is_zero(a)) raise("(Argument 1) Out of range: 0");
  // log of the exact 1 is the exact 0.
  if (a.is_fixnum() && a.as_fixnum() == 1) return Value(0);
  if (a.is_cpxnum()) return from_cplx(std::log(to_cplx(a)));
  double d = a.to_double();
  // Negative zero too: its logarithm is -inf + pi i.
  if (d < 0 || (a.is_flonum() && std::signbit(d) && !std::isnan(d))) return from_cplx(std::log(cplx(d, 0.0)));
  if (a.is_bignum() && std::isinf(d)) {
    // Too large for a double: log(m * 2^e) = log m + e log 2.
    long e;
    // GMP returns m in [0.5, 1) and sets e so the integer is about m * 2^e, and both fit a double.
    double m = mpz_get_d_2exp(&e, as_mpz(a).get_mpz_t());
    return Value(std::log(m) + static_cast<double>(e) * std::log(2.0));
  }
  return Value(std::log(d));
}

Value num_log(const Value& a, const Value& base) { return num_div(num_log(a), num_log(base)); }

Value num_expt(const Value& a, const Value& b) {
  need_number("expt", a);
  need_number("expt", b);
  // An exact base with an exact integer exponent gives an exact result.
  if (b.is_integer_exact() && a.is_exact()) {
    if (b.is_bignum()) {
      // A bignum exponent is computed only for the bases 1, 0 and -1, whose powers stay bounded;
      // -1 alternates with the exponent's parity.
      if (a.is_fixnum() && (a.as_fixnum() == 1 || a.as_fixnum() == 0)) return a;
      if (a.is_fixnum() && a.as_fixnum() == -1) return mpz_odd_p(as_mpz(b).get_mpz_t()) ? a : Value(1);
      raise("expt: exponent too large");
    }
    int64_t e = b.as_fixnum();
    if (e == 0) return Value(1);
    Value base = a;
    // A negative exponent inverts the base first, e.g. (2/3)^-2 becomes (3/2)^2.
    if (e < 0) {
      if (num_is_zero(a)) raise("Divide by zero");
      base = num_div(Value(1), a);
      e = -e;
    }
    // Exact complex bases are multiplied out e times through num_mul, which keeps the parts exact,
    // e.g. (1+i)^2 = 2i.
    if (base.is_cpxnum()) {
      Value r(1);
      for (int64_t i = 0; i < e; i++) r = num_mul(r, base);
      return r;
    }
    // A rational's power is its numerator and denominator raised separately in GMP, e.g. (3/2)^2 =
    // 9/4.
    mpq_class q = as_mpq(base);
    mpz_class n, d;
    mpz_pow_ui(n.get_mpz_t(), q.get_num_mpz_t(), static_cast<unsigned long>(e));
    mpz_pow_ui(d.get_mpz_t(), q.get_den_mpz_t(), static_cast<unsigned long>(e));
    return exact_ratio(mpq_class(n, d));
  }
  // Any base to the exact 0 is the exact 1, even a float base.
  if (exact_zero(b)) return Value(1);
  if (a.is_cpxnum() || b.is_cpxnum()) return from_cplx(std::pow(to_cplx(a), to_cplx(b)));
  double x = a.to_double(), y = b.to_double();
  // A negative real to a non-integral power has no real value, so the principal complex value is
  // taken, e.g. -8 to 1/3 gives about 1+1.732i.
  if (x < 0 && std::trunc(y) != y) return from_cplx(std::pow(cplx(x, 0), cplx(y, 0)));
  return Value(std::pow(x, y));
}

Value num_sin(const Value& a) {
  need_number("sin", a);
  // Exact-zero shortcuts keep sin, tan, asin and atan of 0 exact, and cos of 0 the exact 1.
  if (exact_zero(a)) return Value(0);
  if (a.is_cpxnum()) return from_cplx(std::sin(to_cplx(a)));
  return Value(std::sin(a.to_double()));
}

Value num_cos(const Value& a) {
  need_number("cos", a);
  if (exact_zero(a)) return Value(1);
  if (a.is_cpxnum()) return from_cplx(std::cos(to_cplx(a)));
  return Value(std::cos(a.to_double()));
}

Value num_tan(const Value& a) {
  need_number("tan", a);
  if (exact_zero(a)) return Value(0);
  if (a.is_cpxnum()) return from_cplx(std::tan(to_cplx(a)));
  return Value(std::tan(a.to_double()));
}

Value num_asin(const Value& a) {
  need_number("asin", a);
  if (exact_zero(a)) return Value(0);
  if (a.is_cpxnum()) return from_cplx(std::asin(to_cplx(a)));
  double d = a.to_double();
  // Outside [-1, 1] there is no real asin, so the complex library gives the principal value.
  if (d > 1 || d < -1) return from_cplx(std::asin(cplx(d, 0.0)));
  return Value(std::asin(d));
}

Value num_acos(const Value& a) {
  need_number("acos", a);
  // acos of the exact 1 is the exact 0; acos of 0 has no shortcut because its value is pi/2.
  if (a.is_fixnum() && a.as_fixnum() == 1) return Value(0);
  if (a.is_cpxnum()) return from_cplx(std::acos(to_cplx(a)));
  double d = a.to_double();
  if (d > 1 || d < -1) return from_cplx(std::acos(cplx(d, 0.0)));
  return Value(std::acos(d));
}

Value num_atan(const Value& a) {
  need_number("atan", a);
  if (exact_zero(a)) return Value(0);
  if (a.is_cpxnum()) return from_cplx(std::atan(to_cplx(a)));
  return Value(std::atan(a.to_double()));
}

Value num_atan2(const Value& y, const Value& x) {
  need_real("atan", y);
  need_real("atan", x);
  // Only an exact 0 over a positive exact x gives the exact 0; any other pair, including y = 0
  // with x = 2.0, gives a float.
  if (exact_zero(y) && x.is_exact() && num_is_positive(x)) return Value(0);
  return Value(std::atan2(y.to_double(), x.to_double()));
}

// ---------------------------------------------------------------------------------------------
// Number text

namespace {

std::string flonum_to_string(double d) {
  // Infinities and NaN are written in the notation string_to_number reads back.
  if (std::isnan(d)) return "+nan.0";
  if (std::isinf(d)) return d > 0 ? "+inf.0" : "-inf.0";
  // The fewest significant digits that read back as the same double.
  char buf[64];
  int prec = 1;
  // Precision rises one digit at a time until strtod returns the same double; 17 significant
  // digits always suffice, and 0.1 stops at "1e-01" with prec 1.
  for (; prec <= 17; prec++) {
    snprintf(buf, sizeof buf, "%.*e", prec - 1, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  std::string e = buf;
  int exp10 = std::stoi(e.substr(e.find('e') + 1));
  // The scientific form's exponent picks the layout: positional from 1e-7 up to below 1e21,
  // scientific beyond.
  if (exp10 >= -7 && exp10 < 21) {
    // Positional notation: 170.0, 0.001, 1.5
    int decimals = std::max(prec - 1 - exp10, 1);
    snprintf(buf, sizeof buf, "%.*f", decimals, d);
    std::string s = buf;
    while (s.size() > 2 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s;
  }
  // Trailing mantissa zeros and a bare point are dropped, and the exponent loses its sign padding
  // and leading zeros: 1.5e-08 becomes 1.5e-8, 1e+21 becomes 1e21.
  std::string mant = e.substr(0, e.find('e'));
  if (mant.find('.') != std::string::npos) {
    while (mant.back() == '0') mant.pop_back();
    if (mant.back() == '.') mant.pop_back();
  }
  return mant + "e" + std::to_string(exp10);
}

}  // namespace

std::string number_to_string(const Value& a, int radix) {
  need_number("number->string", a);
  switch (a.kind()) {
    case Kind::Fixnum:
      // Base-10 fixnums use std::to_string; other radixes go through GMP.
      if (radix == 10) return std::to_string(a.as_fixnum());
      return as_mpz(a).get_str(radix);
    case Kind::Bignum:
      return as_mpz(a).get_str(radix);
    case Kind::Ratnum:
      return as_mpq(a).get_str(radix);
    case Kind::Flonum:
      return flonum_to_string(a.as_flonum());
    case Kind::Cpxnum: {
      std::string re =
          num_is_zero(a.complex_re()) && a.complex_re().is_exact() ? "" : number_to_string(a.complex_re(), radix);
      std::string im = number_to_string(a.complex_im(), radix);
      if (im[0] != '-' && im[0] != '+') im = "+" + im;
      if (im == "+1") im = "+";
      if (im == "-1") im = "-";
      return re + im + "i";
    }
    default:
      return "";
  }
}

Value string_to_number(std::string_view s0, int radix) {
  std::string s(s0);
  // Empty text is not a number.
  if (s.empty()) return Value(false);
  // The special float spellings must match the whole text and are accepted in any radix.
  if (s == "+inf.0") return Value(HUGE_VAL);
  if (s == "-inf.0") return Value(-HUGE_VAL);
  if (s == "+nan.0" || s == "-nan.0") return Value(std::nan(""));
  // Exact integer or ratio.
  auto valid_int = [&](const std::string& t) {
    size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i >= t.size()) return false;
    for (; i < t.size(); i++) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i])));
      int dv = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c >= 'a' && c <= 'z') ? c - 'a' + 10 : 99;
      if (dv >= radix) return false;
    }
    return true;
  };
  auto slash = s.find('/');
  if (slash != std::string::npos) {
    std::string n = s.substr(0, slash), d = s.substr(slash + 1);
    // The denominator may not carry its own sign, and a zero denominator makes the text not a
    // number rather than an error.
    if (!valid_int(n) || d.empty() || d[0] == '+' || d[0] == '-' || !valid_int(d)) return Value(false);
    // A leading plus is stripped before GMP parses the digits; a minus is left for GMP.
    mpz_class zn(n[0] == '+' ? n.substr(1) : n, radix), zd(d, radix);
    if (zd == 0) return Value(false);
    return exact_ratio(mpq_class(zn, zd));
  }
  if (valid_int(s)) return exact_integer(mpz_class(s[0] == '+' ? s.substr(1) : s, radix));
  // Decimal points and exponents are read only in radix 10.
  if (radix != 10) return Value(false);
  // Decimal float: digits, one point, optional exponent.
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') i++;
  bool digits = false, point = false;
  // Scans digits with at most one point; a second point or any other character stops the scan, so
  // "1.2.3" stops at its second point and is then rejected.
  for (; i < s.size(); i++) {
    if (std::isdigit(static_cast<unsigned char>(s[i])))
      digits = true;
    else if (s[i] == '.' && !point)
      point = true;
    else
      break;
  }
  if (!digits) return Value(false);
  // Whatever remains must be an exponent marker, an optional sign and at least one digit reaching
  // the end: "1e" and "1.5x" are rejected, "1.", ".5" and "2E-3" pass.
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E') return Value(false);
    i++;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) i++;
    bool ed = false;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); i++) ed = true;
    if (!ed || i != s.size()) return Value(false);
  }
  // By now the text matches the checked grammar, so strtod converts all of it.
  return Value(std::strtod(s.c_str(), nullptr));
}

}  // namespace tavimo
