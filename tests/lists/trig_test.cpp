/*
 * Checks the hyperbolic functions, their inverses, and the reciprocal and inverse reciprocal
 * circular functions of core/maths through their written results. Flonum inputs are compared digit
 * for digit, including overflow to infinities and NaN. Exact inputs show which results stay exact.
 * Inputs outside a function's real domain must give complex numbers. Exact zero divisions and text
 * arguments must raise.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/maths.h"
#include "core/number.h"
#include "read.h"

using namespace tavimo;
using tavimo::testing::error_of;

namespace {
using Fn1 = Value (*)(const Value&);
}  // namespace

// Real results of the formulas, digit for digit (written form shows the shortest exact digits).
TEST(Trig, RealResults) {
  // An exact 0 stays exact for tanh and sinh, but cosh and sech give 1.0. At ±710, sinh and cosh
  // overflow to infinities, so sech and csch read 0.0, and the NaN expected of tanh and coth
  // matches infinity divided by infinity.
  struct {
    const char* name;
    Fn1 f;
    Value x;
    const char* want;
  } cases[] = {
      {"sinh", sinh, Value(1.0), "1.1752011936438014"},
      {"cosh", cosh, Value(1.0), "1.5430806348152437"},
      {"tanh", tanh, Value(1.0), "0.7615941559557649"},
      {"coth", coth, Value(1.0), "1.3130352854993312"},
      {"sech", sech, Value(1.0), "0.6480542736638855"},
      {"csch", csch, Value(1.0), "0.8509181282393216"},
      {"tanh", tanh, Value(710.0), "+nan.0"},
      {"tanh", tanh, Value(-710.0), "+nan.0"},
      {"coth", coth, Value(710.0), "+nan.0"},
      {"sinh", sinh, Value(710.0), "+inf.0"},
      {"sinh", sinh, Value(-710.0), "-inf.0"},
      {"cosh", cosh, Value(-710.0), "+inf.0"},
      {"sech", sech, Value(710.0), "0.0"},
      {"csch", csch, Value(710.0), "0.0"},
      {"coth", coth, Value(0.0), "+inf.0"},
      {"csch", csch, Value(0.0), "+inf.0"},
      {"tanh", tanh, Value(0), "0"},
      {"sinh", sinh, Value(0), "0"},
      {"cosh", cosh, Value(0), "1.0"},
      {"sech", sech, Value(0), "1.0"},
      {"asinh", asinh, Value(1.0), "0.8813735870195429"},
      {"asinh", asinh, Value(-1e9), "-inf.0"},
      {"acosh", acosh, Value(2.0), "1.3169578969248166"},
      {"atanh", atanh, Value(0.5), "0.5493061443340549"},
      {"atanh", atanh, Value(1.0), "+inf.0"},
      {"atanh", atanh, Value(-1.0), "-inf.0"},
      {"acoth", acoth, Value(2.0), "0.5493061443340549"},
      {"acoth", acoth, Value(1.0), "+inf.0"},
      {"asech", asech, Value(0.5), "1.3169578969248166"},
      {"asech", asech, Value(0.0), "+inf.0"},
      {"acsch", acsch, Value(2.0), "0.48121182505960347"},
      {"acsch", acsch, Value(-2.0), "-0.48121182505960336"},
      {"acsch", acsch, Value(-1e-9), "-inf.0"},
      {"acsch", acsch, Value(0.0), "+inf.0"},
      {"acot", acot, Value(2.0), "0.4636476090008061"},
      {"acot", acot, Value(-2.0), "-0.4636476090008061"},
      {"acot", acot, Value(0.0), "1.5707963267948966"},
      {"acot", acot, Value(2), "0.4636476090008061"},
      {"asec", asec, Value(2.0), "1.0471975511965979"},
      {"acsc", acsc, Value(2.0), "0.5235987755982989"},
      {"sec", sec, Value(0), "1.0"},
  };
  // asinh(-1e9) reads -inf.0, which matches ln(x + sqrt(x*x + 1)): 1e18 + 1 rounds to 1e18, its
  // root 1e9 cancels x, and ln 0 is -inf. acsch(-1e-9) ends the same way, and acsch(2.0) and
  // acsch(-2.0) differ in their last digits, so the sign is not taken by symmetry.
  for (auto& c : cases) EXPECT_EQ(write(c.f(c.x)), c.want) << c.name << " " << write(c.x);
}

// Where a step leaves the reals, the rest of the formula runs in complex arithmetic.
TEST(Trig, ComplexResults) {
  // Each input lies outside the real domain of its function. The loop checks only that the result
  // is complex; the two values worked below are checked more closely.
  struct {
    const char* name;
    Fn1 f;
    Value x;
  } cases[] = {
      {"acosh", acosh, Value(0.5)},  {"acosh", acosh, Value(-2.0)}, {"atanh", atanh, Value(2.0)},
      {"acoth", acoth, Value(0.5)},  {"acoth", acoth, Value(-1.0)}, {"asech", asech, Value(2.0)},
      {"asech", asech, Value(-0.5)}, {"asec", asec, Value(0.5)},    {"acsc", acsc, Value(0.5)},
  };
  for (auto& c : cases) EXPECT_TRUE(c.f(c.x).is_cpxnum()) << c.name << " " << write(c.x);

  // acosh(0.5) = ln(0.5 + i sqrt(0.75)), a point on the unit circle: pure imaginary acos(0.5).
  Value a = acosh(Value(0.5));
  EXPECT_NEAR(a.complex_re().to_double(), 0.0, 1e-15);
  EXPECT_NEAR(a.complex_im().to_double(), std::acos(0.5), 1e-15);
  // acoth(-1.0): the quotient is -0.0, whose logarithm is -inf + pi i.
  Value b = acoth(Value(-1.0));
  // The expected imaginary part π/2 is half of the logarithm's π, so acoth takes one half of that
  // logarithm.
  EXPECT_EQ(b.complex_re().as_flonum(), -HUGE_VAL);
  EXPECT_DOUBLE_EQ(b.complex_im().as_flonum(), M_PI / 2);
}

// cot, sec and csc compute through e^(ix) and keep a floating-point zero imaginary part.
TEST(Trig, ReciprocalFunctionsAreComplex) {
  // Real parts must lie within 1e-14 of the reciprocal of the C library value. The imaginary part
  // must be the flonum 0.0, not an exact 0.
  struct {
    const char* name;
    Fn1 f;
    double x, want;
  } cases[] = {
      {"sec", sec, 1.0, 1 / std::cos(1.0)}, {"cot", cot, 1.0, 1 / std::tan(1.0)},
      {"csc", csc, 1.0, 1 / std::sin(1.0)}, {"sec", sec, -2.5, 1 / std::cos(-2.5)},
      {"cot", cot, 0.3, 1 / std::tan(0.3)}, {"csc", csc, -0.3, 1 / std::sin(-0.3)},
  };
  for (auto& c : cases) {
    Value r = c.f(Value(c.x));
    ASSERT_TRUE(r.is_cpxnum()) << c.name << " " << c.x;
    EXPECT_NEAR(r.complex_re().as_flonum(), c.want, 1e-14) << c.name << " " << c.x;
    ASSERT_TRUE(r.complex_im().is_flonum()) << c.name << " " << c.x;
    EXPECT_EQ(r.complex_im().as_flonum(), 0.0) << c.name << " " << c.x;
  }
}

// Each of these nine raises for an exact 0 argument, although acot of the flonum 0.0 gave π/2
// above. All eighteen functions reject a text argument.
TEST(Trig, ExactZeroDivisions) {
  Fn1 raising[] = {coth, csch, cot, csc, asech, acsch, acsc, asec, acot};
  for (Fn1 f : raising) EXPECT_EQ(error_of([&] { f(Value(0)); }), "Divide by zero");
  Fn1 all[] = {sinh,  cosh,  tanh,  coth, sech, csch, asinh, acosh, atanh,
               acoth, asech, acsch, cot,  sec,  csc,  acot,  asec,  acsc};
  for (Fn1 f : all) EXPECT_THROW(f(Value("1")), Error);
}
