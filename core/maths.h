// Scalar numeric procedures and descriptive statistics over the system's numbers.
//
// Everything computes with the generic arithmetic of core/number.h, step by step in a fixed
// order: exact arguments stay exact wherever every step allows it, a floating-point argument
// gives a floating-point result, and a step that leaves the reals (the square root or logarithm
// of a negative number, the arc sine of 2) continues in complex arithmetic. The order of the
// steps is part of each result, since it decides the floating-point rounding; several results
// therefore differ by a unit in the last place from a library function of the same name.
// Division by an exact zero raises; a floating-point zero divisor gives an infinity or NaN.
#pragma once

#include "core/value.h"

namespace tavimo {

// ---- statistics over lists of real numbers ----

// Right folds: x1 + (x2 + (... + (xn + 0))), the last element combined first.
Value sum(const Value& lst);      // exact 0 for the empty list
Value product(const Value& lst);  // exact 1 for the empty list
Value mean(const Value& lst);     // sum / length; the empty list divides by exact 0
// Population variance: mean squared deviation from the mean, divided by n (not n - 1).
Value variance(const Value& lst);
// The square root of the variance; exact when that is an exact square. Where `using namespace
// tavimo` meets namespace std, call it as tavimo::std.
Value std(const Value& lst);
Value sum_of_squares(const Value& lst);
// The square root of the sum of squares: the Euclidean norm of the list, with no division by n.
Value rms(const Value& lst);
// Elements of the list sorted by numeric <, returned as stored: the median is the element at
// n / 2 (the upper middle for an even n), the quartiles those at n / 4 and min(ceil(3n / 4), n - 1).
Value median(const Value& lst);
Value first_quartile(const Value& lst);
Value third_quartile(const Value& lst);
Value interquartile(const Value& lst);  // third_quartile - first_quartile
// factor * x (amount + x) for each element x, into a new list; a non-list gives the empty list.
Value scale(const Value& lst, const Value& factor);
Value offset(const Value& lst, const Value& amount);
// Hume's lean body mass in kilograms from weight (kg) and height (cm); sex "Male" (any case)
// selects the male formula, any other string the female one. False when the result is not in
// (0, 100].
Value leanbodymass(const Value& sex, const Value& weight, const Value& height);

// ---- rounding, modulo and logarithms ----

// b * (a/b - floor(a/b)): the remainder with the sign of b, computed through the quotient.
Value fmodulo(const Value& a, const Value& b);
// A procedure of one argument x that returns fmodulo(x, m).
Value lambda_fmodulo(const Value& m);
Value ffloor(const Value& x, const Value& q);    // q * floor(x/q)
Value fceiling(const Value& x, const Value& q);  // q * ceiling(x/q)
// The exact integer nearest to x (halves to even), below it, or above it; raises for an infinity
// or NaN.
Value exact_round(const Value& x);
Value exact_floor(const Value& x);
Value exact_ceiling(const Value& x);
Value sign(const Value& x);                  // exact 1 when x >= 0 (either zero), else exact -1 (NaN too)
Value square(const Value& x);                // x * x
Value inverse(const Value& x);               // exact 1 / x
Value logb(const Value& x, const Value& b);  // ln x / ln b
Value lg(const Value& x);                    // ln x / ln 2, the stored 0.6931471805599453
Value log10(const Value& x);                 // ln x / ln 10, the stored 2.302585092994046
Value _10log10(const Value& x);              // 10 * log10(x)
Value _20log10(const Value& x);              // 20 * log10(x)
// sin(p x) / (p x), 1.0 at zero, where p is the short constant 3.1415927: sinc(1.0) is about
// -1.48e-8, not zero.
Value sinc(const Value& x);
Value logsig(const Value& x);   // 1 / (1 + e^-x); exact 0 gives exact 1/2
Value pos_lin(const Value& x);  // x when x > 0, else a zero of the exactness of x

// ---- trigonometric and hyperbolic functions ----
// Textbook formulas through exponentials, without range reduction: for large |x| an exponential
// overflows, so tanh(710.0) is NaN and sech(710.0) is 0.0. cot, sec and csc compute in complex
// arithmetic and return, for a real floating-point x, a complex number with a zero imaginary part.

Value sinh(const Value& x);
Value cosh(const Value& x);
Value tanh(const Value& x);
Value coth(const Value& x);
Value sech(const Value& x);
Value csch(const Value& x);
Value asinh(const Value& x);
Value acosh(const Value& x);
Value atanh(const Value& x);
Value acoth(const Value& x);
Value asech(const Value& x);
Value acsch(const Value& x);
Value cot(const Value& x);
Value sec(const Value& x);
Value csc(const Value& x);
Value acot(const Value& x);
Value asec(const Value& x);
Value acsc(const Value& x);

}  // namespace tavimo
