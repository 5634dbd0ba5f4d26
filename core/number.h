// Generic arithmetic over the system's numbers: exact integers of any size, exact fractions,
// floating point and complex numbers. A result stays exact while every operand is exact and turns
// floating as soon as a floating operand takes part, except that an exact zero times any number
// is the exact zero. Division by an exact zero and the logarithm of an exact zero are errors.
#pragma once

#include <span>
#include <string>

#include "core/value.h"

namespace tavimo {

Value num_add(const Value& a, const Value& b);
Value num_sub(const Value& a, const Value& b);
Value num_mul(const Value& a, const Value& b);
Value num_div(const Value& a, const Value& b);
Value num_neg(const Value& a);

// Variadic forms of + - * / over a span, as the procedures `+` etc. behave.
Value num_add(std::span<const Value> xs);
Value num_mul(std::span<const Value> xs);

// Comparison of real numbers (exact compared exactly; NaN compares false with everything).
int num_compare(const Value& a, const Value& b);  // -1, 0, 1; raises on NaN or complex
bool num_eq(const Value& a, const Value& b);      // `=`; works on complex numbers too
bool num_lt(const Value& a, const Value& b);
bool num_gt(const Value& a, const Value& b);
bool num_le(const Value& a, const Value& b);
bool num_ge(const Value& a, const Value& b);
Value num_min(const Value& a, const Value& b);  // inexact when either is inexact
Value num_max(const Value& a, const Value& b);

bool num_is_zero(const Value& a);
bool num_is_negative(const Value& a);
bool num_is_positive(const Value& a);
bool num_is_integer(const Value& a);  // exact integer or a float with an integral value
bool num_is_nan(const Value& a);

Value exact_to_inexact(const Value& a);
Value inexact_to_exact(const Value& a);  // a float becomes the exact ratio of its bits
Value num_abs(const Value& a);

// Rounding; floats stay floats, exact stays exact; `num_round` takes halves to the even integer.
Value num_floor(const Value& a);
Value num_ceiling(const Value& a);
Value num_truncate(const Value& a);
Value num_round(const Value& a);

// Integer division family (exact or integral floats).
Value num_quotient(const Value& a, const Value& b);
Value num_remainder(const Value& a, const Value& b);
Value num_modulo(const Value& a, const Value& b);

// Transcendental functions: complex principal values where no real result exists.
Value num_sqrt(const Value& a);  // exact for exact perfect squares
Value num_exp(const Value& a);
Value num_log(const Value& a);
Value num_log(const Value& a, const Value& base);
Value num_expt(const Value& a, const Value& b);
Value num_sin(const Value& a);
Value num_cos(const Value& a);
Value num_tan(const Value& a);
Value num_asin(const Value& a);
Value num_acos(const Value& a);
Value num_atan(const Value& a);
Value num_atan2(const Value& y, const Value& x);

Value num_numerator(const Value& a);
Value num_denominator(const Value& a);
Value make_rectangular(const Value& re, const Value& im);
Value real_part(const Value& a);
Value imag_part(const Value& a);
Value magnitude(const Value& a);
Value angle(const Value& a);

// Number text in the system's own notation (decimal, fractions as n/d, floats shortest round-trip).
std::string number_to_string(const Value& a, int radix = 10);
// Parses the system's number notation; false when the text is not a number.
Value string_to_number(std::string_view s, int radix = 10);

// Convenience: the checked C++ values of a real number.
double to_double(const Value& a);

// The nearest double of any real number (ties to even); raises for anything else.
inline double as_double(const Value& a) { return a.to_double(); }

// Operators over the generic arithmetic above, so that exact operands stay exact. Equality has
// several meanings in this model (`eq`, `eqv`, `equal`, `num_eq`), so there is no operator== and
// a comparison reads as the one it is.
inline Value operator+(const Value& a, const Value& b) { return num_add(a, b); }
inline Value operator-(const Value& a, const Value& b) { return num_sub(a, b); }
inline Value operator*(const Value& a, const Value& b) { return num_mul(a, b); }
inline Value operator/(const Value& a, const Value& b) { return num_div(a, b); }
inline Value operator-(const Value& a) { return num_neg(a); }
inline Value& operator+=(Value& a, const Value& b) { return a = num_add(a, b); }
inline Value& operator-=(Value& a, const Value& b) { return a = num_sub(a, b); }
inline Value& operator*=(Value& a, const Value& b) { return a = num_mul(a, b); }
inline Value& operator/=(Value& a, const Value& b) { return a = num_div(a, b); }
inline bool operator<(const Value& a, const Value& b) { return num_lt(a, b); }
inline bool operator>(const Value& a, const Value& b) { return num_gt(a, b); }
inline bool operator<=(const Value& a, const Value& b) { return num_le(a, b); }
inline bool operator>=(const Value& a, const Value& b) { return num_ge(a, b); }

}  // namespace tavimo
