/*
 * Tests numeric procedures by calling them through function pointers over tables of arguments and
 * expected written results. One loop thus covers many procedures, and the written form shows
 * whether a result stayed exact. Separate tests cover the procedure lambda_fmodulo returns,
 * complex results from logarithms of negative reals, and the error each bad argument raises.
 * error_of returns "no error" when nothing was raised.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/maths.h"
#include "core/number.h"
#include "read.h"

using namespace tavimo;
using tavimo::testing::error_of;
using tavimo::testing::V;

namespace {
using Fn1 = Value (*)(const Value&);
using Fn2 = Value (*)(const Value&, const Value&);
}  // namespace

// fmodulo's result takes the divisor's sign: −7 by 2 gives 1 and 7 by −2 gives −1. Exact inputs
// stay exact, so 7/2 by 1 gives 1/2, while a float zero divisor gives NaN instead of raising.
// ffloor and fceiling go down or up to a multiple of the second argument: 7.3 by 0.5 gives 7.0 and
// 7.5, and 1/3 by 1/4 rounds up to 1/2.
TEST(Rounding, TwoArgumentResults) {
  struct {
    const char* name;
    Fn2 f;
    Value a, b;
    const char* want;
  } cases[] = {
      {"fmodulo", fmodulo, Value(5.5), Value(2), "1.5"},
      {"fmodulo", fmodulo, Value(-1.5), Value(1.0), "0.5"},
      {"fmodulo", fmodulo, Value(0.3), Value(0.1), "0.09999999999999996"},
      {"fmodulo", fmodulo, Value(370.0), Value(360.0), "9.999999999999964"},
      {"fmodulo", fmodulo, Value(1.0), Value(0.1), "0.0"},
      {"fmodulo", fmodulo, Value(370), Value(360), "10"},
      {"fmodulo", fmodulo, Value(7), Value(2), "1"},
      {"fmodulo", fmodulo, Value(-7), Value(2), "1"},
      {"fmodulo", fmodulo, Value(7), Value(-2), "-1"},
      {"fmodulo", fmodulo, V("7/2"), Value(1), "1/2"},
      {"fmodulo", fmodulo, Value(1.0), Value(0.0), "+nan.0"},
      {"ffloor", ffloor, Value(0.7), Value(0.1), "0.6000000000000001"},
      {"ffloor", ffloor, Value(7.3), Value(0.5), "7.0"},
      {"fceiling", fceiling, Value(7.3), Value(0.5), "7.5"},
      {"ffloor", ffloor, Value(7), Value(2), "6"},
      {"fceiling", fceiling, Value(7), Value(2), "8"},
      {"fceiling", fceiling, V("1/3"), V("1/4"), "1/2"},
      {"logb", logb, Value(8.0), Value(2.0), "3.0"},
      {"logb", logb, Value(1), Value(10), "0"},
  };
  for (auto& c : cases) EXPECT_EQ(write(c.f(c.a, c.b)), c.want) << c.name << " " << write(c.a) << " " << write(c.b);
}

TEST(Rounding, OneArgumentResults) {
  struct {
    const char* name;
    Fn1 f;
    Value x;
    const char* want;
  } cases[] = {
      {"exact-round", exact_round, Value(2.5), "2"},
      {"exact-round", exact_round, Value(3.5), "4"},
      {"exact-round", exact_round, Value(-2.5), "-2"},
      {"exact-round", exact_round, V("5/2"), "2"},
      {"exact-round", exact_round, V("7/2"), "4"},
      {"exact-round", exact_round, Value(1e20), "100000000000000000000"},
      {"exact-floor", exact_floor, Value(-0.5), "-1"},
      {"exact-floor", exact_floor, V("-1/3"), "-1"},
      {"exact-ceiling", exact_ceiling, Value(2.1), "3"},
      {"exact-ceiling", exact_ceiling, Value(7), "7"},
      {"sign", sign, Value(0), "1"},
      {"sign", sign, Value(-0.0), "1"},
      {"sign", sign, Value(0.5), "1"},
      {"sign", sign, V("-1/2"), "-1"},
      {"sign", sign, Value(std::nan("")), "-1"},
      {"square", square, Value(3), "9"},
      {"square", square, V("-2/3"), "4/9"},
      {"square", square, Value(4294967296LL), "18446744073709551616"},
      {"square", square, Value(1.5), "2.25"},
      {"inverse", inverse, Value(4), "1/4"},
      {"inverse", inverse, Value(0.5), "2.0"},
      {"inverse", inverse, Value(0.0), "+inf.0"},
      {"lg", lg, Value(8.0), "3.0"},
      {"lg", lg, Value(1), "0"},
      {"log10", log10, Value(1000.0), "2.9999999999999996"},
      {"log10", log10, Value(100.0), "2.0"},
      {"log10", log10, Value(0.0), "-inf.0"},
      {"10log10", _10log10, Value(2.0), "3.0102999566398116"},
      {"20log10", _20log10, Value(10.0), "20.0"},
      {"sinc", sinc, Value(0), "1.0"},
      {"sinc", sinc, Value(0.0), "1.0"},
      {"sinc", sinc, Value(-0.0), "1.0"},
      {"sinc", sinc, Value(1.0), "-1.4772827383474892e-8"},
      {"sinc", sinc, Value(2.0), "1.4772827383474877e-8"},
      {"sinc", sinc, Value(0.5), "0.6366197629629072"},
      {"logsig", logsig, Value(0), "1/2"},
      {"logsig", logsig, Value(0.0), "0.5"},
      {"logsig", logsig, Value(1.0), "0.7310585786300049"},
      {"pos-lin", pos_lin, Value(-3), "0"},
      {"pos-lin", pos_lin, Value(-2.5), "0.0"},
      {"pos-lin", pos_lin, Value(-0.0), "0.0"},
      {"pos-lin", pos_lin, Value(std::nan("")), "0.0"},
      {"pos-lin", pos_lin, Value(2.5), "2.5"},
      {"pos-lin", pos_lin, V("1/3"), "1/3"},
  };
  for (auto& c : cases) EXPECT_EQ(write(c.f(c.x)), c.want) << c.name << " " << write(c.x);
}

// The returned procedure keeps 360 as its modulus and takes exactly one argument. A zero modulus
// is reported only when the procedure is called, as Divide by zero.
TEST(Rounding, LambdaFmoduloKeepsItsModulus) {
  Value wrap = lambda_fmodulo(Value(360));
  EXPECT_EQ(write(wrap(Value(-10))), "350");
  EXPECT_EQ(write(wrap(Value(370.0))), "9.999999999999964");
  EXPECT_EQ(write(wrap(Value(725))), "5");
  EXPECT_NE(error_of([&] { wrap(Value(1), Value(2)); }).find("wrong number of arguments"), std::string::npos);
  EXPECT_EQ(error_of([&] { lambda_fmodulo(Value(0))(Value(5)); }), "Divide by zero");
}

// Negative reals, including negative zero, give complex results rather than errors. log10's real
// and imaginary parts are checked as std::log(100) and pi, each over the same constant. logb of
// −0.0 in base e gives −inf plus pi i.
TEST(Rounding, LogarithmsOfNegativesAreComplex) {
  Value l = log10(Value(-100.0));
  ASSERT_TRUE(l.is_cpxnum());
  EXPECT_EQ(l.complex_re().as_flonum(), std::log(100.0) / 2.302585092994046);
  EXPECT_EQ(l.complex_im().as_flonum(), M_PI / 2.302585092994046);
  // Negative zero is a negative real: -inf + pi i.
  Value z = logb(Value(-0.0), Value(std::exp(1.0)));
  ASSERT_TRUE(z.is_cpxnum());
  EXPECT_EQ(z.complex_re().as_flonum(), -HUGE_VAL);
  EXPECT_EQ(z.complex_im().as_flonum(), M_PI);
  EXPECT_TRUE(lg(V("-1/2")).is_cpxnum());
}

// An exact zero where a division or logarithm needs a nonzero value raises with a fixed message: a
// zero divisor, logb in base 1, or a zero argument to a log procedure. Infinite or NaN floats
// cannot become exact integers, and a wrong type raises, including a complex given to pos-lin; for
// these cases any message is accepted.
TEST(Rounding, Errors) {
  struct {
    const char* name;
    std::function<Value()> f;
    const char* want;  // exact text, or nullptr for any error
  } cases[] = {
      {"inverse 0", [] { return inverse(Value(0)); }, "Divide by zero"},
      {"fmodulo by 0", [] { return fmodulo(Value(5), Value(0)); }, "Divide by zero"},
      {"ffloor by 0", [] { return ffloor(Value(5.0), Value(0)); }, "Divide by zero"},
      {"fceiling by 0", [] { return fceiling(Value(5), Value(0)); }, "Divide by zero"},
      {"logb base 1", [] { return logb(Value(8), Value(1)); }, "Divide by zero"},
      {"log10 of 0", [] { return log10(Value(0)); }, "(Argument 1) Out of range: 0"},
      {"lg of 0", [] { return lg(Value(0)); }, "(Argument 1) Out of range: 0"},
      {"10log10 of 0", [] { return _10log10(Value(0)); }, "(Argument 1) Out of range: 0"},
      {"20log10 of 0", [] { return _20log10(Value(0)); }, "(Argument 1) Out of range: 0"},
      {"logb of 0", [] { return logb(Value(0), Value(2.0)); }, "(Argument 1) Out of range: 0"},
      {"exact-round inf", [] { return exact_round(Value(HUGE_VAL)); }, nullptr},
      {"exact-floor nan", [] { return exact_floor(Value(std::nan(""))); }, nullptr},
      {"exact-ceiling -inf", [] { return exact_ceiling(Value(-HUGE_VAL)); }, nullptr},
      {"square of a string", [] { return square(Value("2")); }, nullptr},
      {"sign of a symbol", [] { return sign(sym("x")); }, nullptr},
      {"sinc of a string", [] { return sinc(Value("x")); }, nullptr},
      {"pos-lin of a complex", [] { return pos_lin(make_rectangular(Value(1), Value(1))); }, nullptr},
  };
  for (auto& c : cases) {
    std::string text = error_of(c.f);
    if (c.want)
      EXPECT_EQ(text, c.want) << c.name;
    else
      EXPECT_NE(text, "no error") << c.name;
  }
}
