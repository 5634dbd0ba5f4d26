/*
 * Statistics over lists and scalar numeric procedures, built from the generic num_ operations. The
 * list procedures first turn the list into a vector through elements, which rejects improper
 * lists, then fold from the last element. The order statistics sort a copy with sort_values and
 * pick one index. The scalar procedures chain num_ calls in the order written, and the hyperbolic
 * and circular functions go through the exponential helpers ex, ex_neg, e_ix and e_neg_ix.
 */
#include "core/maths.h"

#include <string>
#include <vector>

#include "core/list.h"
#include "core/number.h"

namespace tavimo {

namespace {

// who names the calling procedure in the error text, as in "sum: not a proper list: ...".
std::vector<Value> elements(const char* who, const Value& lst) {
  if (!is_list(lst)) raise(std::string(who) + ": not a proper list: " + write(lst));
  return list_to_vector(lst);
}

// x1 + (x2 + (... + (xn + 0))), element as left operand, last element first.
Value fold_add(const std::vector<Value>& v) {
  Value acc(0);
  // The element is the left operand of num_add and the running sum the right one.
  for (auto it = v.rbegin(); it != v.rend(); ++it) acc = num_add(*it, acc);
  return acc;
}

// The count is an exact integer, so mean and variance divide by an exact count, and an empty list
// raises through division by exact 0.
Value length_of(const std::vector<Value>& v) { return Value(static_cast<long long>(v.size())); }

// The element at position k of the list sorted by numeric <.
Value sorted_at(const std::vector<Value>& v0, int64_t k) {
  // A copy is sorted, so the caller's order is kept. For an empty vector every k is out of range,
  // so the median of the empty list raises with index 0.
  std::vector<Value> v = v0;
  sort_values(v, num_lt);
  if (k < 0 || static_cast<size_t>(k) >= v.size()) raise("index out of range: " + std::to_string(k));
  return v[static_cast<size_t>(k)];
}

bool is_male(const Value& sex) {
  if (!sex.is_string()) raise("(Argument 1) STRING expected: " + write(sex));
  const std::u32string& s = sex.str();
  static const char32_t male[] = U"male";
  if (s.size() != 4) return false;
  for (size_t i = 0; i < 4; i++) {
    char32_t c = s[i];
    // Only ASCII A to Z are folded, so "MALE" and "Male" match, while a string of any other
    // length, such as "males", does not.
    if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
    if (c != male[i]) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Statistics

Value sum(const Value& lst) { return fold_add(elements("sum", lst)); }

Value product(const Value& lst) {
  std::vector<Value> v = elements("product", lst);
  Value acc(1);
  // This is the same right fold as fold_add, with num_mul and a start of exact 1.
  for (auto it = v.rbegin(); it != v.rend(); ++it) acc = num_mul(*it, acc);
  return acc;
}

Value mean(const Value& lst) {
  std::vector<Value> v = elements("mean", lst);
  return num_div(fold_add(v), length_of(v));
}

Value variance(const Value& lst) {
  std::vector<Value> v = elements("variance", lst);
  Value m = num_div(fold_add(v), length_of(v));
  std::vector<Value> sq;
  sq.reserve(v.size());
  // The deviations use the mean m computed above. For (1 2 3), m is 2, the squares are 1, 0 and 1,
  // and the variance is 2/3.
  for (auto& x : v) sq.push_back(square(num_sub(x, m)));
  return num_div(fold_add(sq), length_of(sq));
}

Value std(const Value& lst) { return num_sqrt(variance(lst)); }

Value sum_of_squares(const Value& lst) {
  std::vector<Value> v = elements("sum-of-squares", lst);
  for (auto& x : v) x = square(x);
  return fold_add(v);
}

Value rms(const Value& lst) { return num_sqrt(sum_of_squares(lst)); }

Value median(const Value& lst) {
  std::vector<Value> v = elements("median", lst);
  // For n = 4 the index is 2, the upper of the two middle elements.
  return sorted_at(v, static_cast<int64_t>(v.size() / 2));
}

Value first_quartile(const Value& lst) {
  std::vector<Value> v = elements("first-quartile", lst);
  return sorted_at(v, static_cast<int64_t>(v.size() / 4));
}

Value third_quartile(const Value& lst) {
  std::vector<Value> v = elements("third-quartile", lst);
  int64_t n = static_cast<int64_t>(v.size());
  // For n = 4 this is (12 + 3) / 4 = 3. For n = 1 it is 1, which the min below clamps to 0. For n
  // = 0 the min gives -1 and sorted_at raises.
  int64_t t = (3 * n + 3) / 4;  // ceiling of 3n/4
  return sorted_at(v, std::min(t, n - 1));
}

Value interquartile(const Value& lst) {
  // Each quartile converts and sorts the list separately. q1 is computed first, so an improper
  // list is reported as a first-quartile error.
  Value q1 = first_quartile(lst);
  Value q3 = third_quartile(lst);
  return num_sub(q3, q1);
}

Value scale(const Value& lst, const Value& factor) {
  ListBuilder out;
  // The walk stops at the first non-pair, so the tail of an improper list is ignored; factor is
  // the left operand of each product.
  for (const Value* p = &lst; p->is_pair(); p = &p->cdr()) out.push(num_mul(factor, p->car()));
  return out.finish();
}

Value offset(const Value& lst, const Value& amount) {
  ListBuilder out;
  for (const Value* p = &lst; p->is_pair(); p = &p->cdr()) out.push(num_add(amount, p->car()));
  return out.finish();
}

Value leanbodymass(const Value& sex, const Value& weight, const Value& height) {
  // For a male of 70 kg and 175 cm: 0.3281 * 70 + 0.33929 * 175 - 29.5336 is about 52.81.
  Value r = is_male(sex)
                ? num_sub(num_add(num_mul(Value(0.3281), weight), num_mul(Value(0.33929), height)), Value(29.5336))
                : num_sub(num_add(num_mul(Value(0.29569), weight), num_mul(Value(0.41813), height)), Value(43.2933));
  // A result above 100 or at most 0 gives false instead of a number.
  if (num_gt(r, Value(100))) return Value(false);
  if (num_le(r, Value(0))) return Value(false);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Rounding, modulo and logarithms

Value fmodulo(const Value& a, const Value& b) {
  // For a = -7 and b = 3: q = -7/3, floor(q) = -3, r = 2/3 and the result is 2. An exact zero b
  // raises in the division.
  Value q = num_div(a, b);
  Value r = num_sub(q, num_floor(q));
  return num_mul(b, r);
}

Value lambda_fmodulo(const Value& m) {
  // The procedure reads only args[0], its single argument, and uses the m given here as the
  // divisor.
  return Value::procedure("lambda-fmodulo", 1, 1, [m](std::span<const Value> args) { return fmodulo(args[0], m); });
}

// For x = 7 and q = 2: floor(7/2) = 3 and the result is 6.
Value ffloor(const Value& x, const Value& q) { return num_mul(q, num_floor(num_div(x, q))); }
Value fceiling(const Value& x, const Value& q) { return num_mul(q, num_ceiling(num_div(x, q))); }

Value exact_round(const Value& x) { return inexact_to_exact(num_round(x)); }
Value exact_floor(const Value& x) { return inexact_to_exact(num_floor(x)); }
Value exact_ceiling(const Value& x) { return inexact_to_exact(num_ceiling(x)); }

Value sign(const Value& x) { return num_ge(x, Value(0)) ? Value(1) : Value(-1); }
Value square(const Value& x) { return num_mul(x, x); }
Value inverse(const Value& x) { return num_div(Value(1), x); }

namespace {
// Stored logarithms: dividing by them is part of the results (log10 of 1000.0 is
// 2.9999999999999996).
constexpr double kLn2 = 0.6931471805599453;
constexpr double kLn10 = 2.302585092994046;
// sinc's short pi: 3.14159269999999990475 as a double, not 3.141592653589793.
constexpr double kSincPi = 3.1415927;
}  // namespace

Value logb(const Value& x, const Value& b) {
  Value l1 = num_log(x);
  Value l2 = num_log(b);
  return num_div(l1, l2);
}

Value lg(const Value& x) { return num_div(num_log(x), Value(kLn2)); }
Value log10(const Value& x) { return num_div(num_log(x), Value(kLn10)); }
Value _10log10(const Value& x) { return num_mul(Value(10), log10(x)); }
Value _20log10(const Value& x) { return num_mul(Value(20), log10(x)); }

Value sinc(const Value& x) {
  // Zero is caught before the division, which would otherwise be 0 / 0.
  if (num_eq(x, Value(0.0))) return Value(1.0);
  Value s = num_sin(num_mul(Value(kSincPi), x));
  return num_div(s, num_mul(Value(kSincPi), x));
}

Value logsig(const Value& x) {
  Value e = num_exp(num_neg(x));
  return num_div(Value(1), num_add(Value(1), e));
}

Value pos_lin(const Value& x) {
  if (num_gt(x, Value(0))) return x;
  return x.is_exact() ? Value(0) : Value(0.0);
}

// ---------------------------------------------------------------------------------------------
// Trigonometric and hyperbolic functions
//
// Every e^... is its own call, in the order written, and e^-x is the negation followed by the
// exponential: tanh and coth compute four exponentials.

namespace {
Value ex(const Value& x) { return num_exp(x); }
Value ex_neg(const Value& x) { return num_exp(num_neg(x)); }
// The imaginary unit: exact 0 real part, 1.0 imaginary part.
Value unit_i() { return Value::complex(Value(0), Value(1.0)); }
Value e_ix(const Value& x) { return num_exp(num_mul(unit_i(), x)); }
// e^-ix multiplies i·x by -1.0 instead of going through num_neg.
Value e_neg_ix(const Value& x) { return num_exp(num_mul(num_mul(unit_i(), x), Value(-1.0))); }
}  // namespace

Value sinh(const Value& x) { return num_div(num_sub(ex(x), ex_neg(x)), Value(2.0)); }
Value cosh(const Value& x) { return num_div(num_add(ex(x), ex_neg(x)), Value(2.0)); }

Value tanh(const Value& x) {
  Value n = num_sub(ex(x), ex_neg(x));
  Value d = num_add(ex(x), ex_neg(x));
  return num_div(n, d);
}

Value coth(const Value& x) {
  Value n = num_add(ex(x), ex_neg(x));
  Value d = num_sub(ex(x), ex_neg(x));
  return num_div(n, d);
}

Value sech(const Value& x) { return num_div(Value(2.0), num_add(ex(x), ex_neg(x))); }
Value csch(const Value& x) { return num_div(Value(2.0), num_sub(ex(x), ex_neg(x))); }

Value asinh(const Value& x) { return num_log(num_add(x, num_sqrt(num_add(num_mul(x, x), Value(1.0))))); }
// For |x| < 1, x^2 - 1 is negative and the square root continues in complex arithmetic.
Value acosh(const Value& x) { return num_log(num_add(x, num_sqrt(num_sub(num_mul(x, x), Value(1.0))))); }

Value atanh(const Value& x) {
  // For x = 1.0 the divisor is 0.0, so the logarithm receives an infinity rather than raising.
  return num_mul(Value(0.5), num_log(num_div(num_add(Value(1.0), x), num_sub(Value(1.0), x))));
}

Value acoth(const Value& x) {
  return num_mul(Value(0.5), num_log(num_div(num_add(x, Value(1.0)), num_sub(x, Value(1.0)))));
}

Value asech(const Value& x) {
  Value r = num_div(Value(1.0), x);
  Value r2 = num_div(Value(1.0), num_mul(x, x));
  // This is ln(1/x + sqrt(1/x^2 - 1)), with 1/x^2 computed from x * x and not by squaring r.
  return num_log(num_add(r, num_sqrt(num_sub(r2, Value(1.0)))));
}

Value acsch(const Value& x) {
  Value r = num_div(Value(1.0), x);
  Value r2 = num_div(Value(1.0), num_mul(x, x));
  return num_log(num_add(r, num_sqrt(num_add(r2, Value(1.0)))));
}

// The denominator is 2 cos x, so this is 1 / cos x.
Value sec(const Value& x) { return num_div(Value(2.0), num_add(e_ix(x), e_neg_ix(x))); }

// 2 / (e^ix - e^-ix) is 1 / (i sin x), and multiplying by i gives 1 / sin x.
Value csc(const Value& x) { return num_mul(unit_i(), num_div(Value(2.0), num_sub(e_ix(x), e_neg_ix(x)))); }

Value cot(const Value& x) {
  Value s = num_add(e_ix(x), e_neg_ix(x));
  Value d = num_sub(e_ix(x), e_neg_ix(x));
  // s / d is cos x / (i sin x), and the factor i turns it into cos x / sin x.
  return num_mul(unit_i(), num_div(s, d));
}

// An exact 0 argument raises in the division, while 0.0 passes an infinity to num_atan.
Value acot(const Value& x) { return num_atan(num_div(Value(1.0), x)); }
Value asec(const Value& x) { return num_acos(num_div(Value(1.0), x)); }
Value acsc(const Value& x) { return num_asin(num_div(Value(1.0), x)); }

}  // namespace tavimo
