#include "colour/real.h"

#include <cfloat>
#include <cmath>

#include "tests/colour/support.h"

using namespace tavimo;
using namespace colour_test;

namespace {

Value two_to(int n) { return num_expt(Value(2), Value(n)); }

// Exact numbers must meet floating ones as their nearest double; GMP's own conversion truncates.
TEST(ColourArithmetic, ExactNumbersBecomeTheirNearestDouble) {
  EXPECT_EQ(as_double(ratio(4, 5)), 0.8);
  EXPECT_EQ(as_double(ratio(5, 6)), 5.0 / 6.0);
  EXPECT_EQ(as_double(ratio(-5, 6)), -5.0 / 6.0);
  // Big integers: 2^64 + 2^11 + 1 lies just above the midpoint between 2^64 and 2^64 + 2^12.
  EXPECT_EQ(as_double(num_add(two_to(64), Value(2049))), std::ldexp(1.0, 64) + 4096.0);
  // Exact midpoints go to the even neighbour.
  EXPECT_EQ(as_double(num_div(num_add(two_to(53), Value(1)), two_to(53))), 1.0);
  EXPECT_EQ(as_double(num_div(num_add(two_to(53), Value(3)), two_to(53))), 1.0 + std::ldexp(1.0, -51));
  // Beyond the largest double.
  EXPECT_EQ(as_double(two_to(1024)), INFINITY);
  EXPECT_EQ(as_double(num_sub(num_sub(two_to(1024), two_to(970)), Value(1))), DBL_MAX);
  EXPECT_THROW(as_double(Value("1")), Error);
}

TEST(ColourArithmetic, ExactnessRules) {
  EXPECT_TRUE((Value(0) * Value(42.5)).is_fixnum());
  EXPECT_TRUE((Value(0) / Value(255.0)).is_fixnum());
  EXPECT_TRUE((Value(10) / Value(20)).is_ratnum());
  EXPECT_THROW(Value(1) / Value(0), Error);
  EXPECT_TRUE(color::max(Value(3), Value(2.0)).is_flonum());
  EXPECT_EQ(color::max(Value(3), Value(2.0)).as_flonum(), 3.0);
  EXPECT_TRUE(color::min(Value(3), Value(7)).is_fixnum());
  EXPECT_EQ((Value(0.5) * ratio(8, 5)).as_flonum(), 0.8);
}

}  // namespace
