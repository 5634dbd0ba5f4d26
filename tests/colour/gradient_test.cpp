/*
 * Checks color_gradient, which maps a ramp type and a position to a colour, and color::rainbow,
 * the curve behind the rainbow ramp. Tables give each position's expected channels, so a change to
 * any ramp formula shows up as a mismatched row. Both spellings of grey must give the same ramp.
 * Grey and thermal clamp positions outside 0..1, while rainbow and copper keep changing past the
 * ends and reach white further out.
 */
#include <cmath>
#include <limits>

#include "tests/colour/support.h"

using namespace tavimo;
using namespace colour_test;

namespace {

struct RampRow {
  Value x;
  Rgba grey, thermal, rainbow, copper;
};

TEST(Gradients, FourRampsAtTheirPoints) {
  // Grey floors x*255, so 0.25 gives 63. Copper scales x by 1.25, 0.8 and 0.5 for red, green and
  // blue, caps each at 1 and floors: 0.25 gives 79.69, 51 and 31.88, so {79, 51, 31}. Thermal red
  // is already 22 at 0.
  const RampRow rows[] = {
      {Value(0), {0, 0, 0, 255}, {22, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}},
      {Value(0.25), {63, 63, 63, 255}, {214, 0, 0, 255}, {127, 0, 255, 255}, {79, 51, 31, 255}},
      {Value(0.5), {127, 127, 127, 255}, {255, 127, 0, 255}, {0, 255, 254, 255}, {159, 102, 63, 255}},
      {Value(0.75), {191, 191, 191, 255}, {255, 255, 63, 255}, {127, 255, 0, 255}, {239, 153, 95, 255}},
      {Value(1), {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 0, 0, 255}, {255, 204, 127, 255}},
      {Value(-0.5), {0, 0, 0, 255}, {0, 0, 0, 255}, {255, 255, 254, 255}, {0, 0, 0, 255}},
      {Value(1.5), {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 191, 255}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(write(r.x));
    EXPECT_EQ(channels(color_gradient(Value(GRADIENT_GRAY), r.x)), r.grey);
    EXPECT_EQ(channels(color_gradient(Value(GRADIENT_GREY), r.x)), r.grey);
    EXPECT_EQ(channels(color_gradient(Value(GRADIENT_THERMAL), r.x)), r.thermal);
    EXPECT_EQ(channels(color_gradient(Value(GRADIENT_RAINBOW), r.x)), r.rainbow);
    EXPECT_EQ(channels(color_gradient(Value(GRADIENT_COPPER), r.x)), r.copper);
  }
}

struct Point {
  int type;
  Value x;
  Rgba want;
};

TEST(Gradients, ExactRatiosAndRampBoundaries) {
  // Points around 0.8 show copper's red cap: 0.79 gives 251, while 0.8 reaches 255 with green at
  // 163. Thermal turns on only just below 0, with 7 at -0.02 and 0 at -0.03.
  const Point points[] = {
      {GRADIENT_RAINBOW, ratio(1, 6), {255, 0, 254, 255}},  {GRADIENT_RAINBOW, ratio(1, 2), {0, 255, 254, 255}},
      {GRADIENT_RAINBOW, ratio(5, 6), {255, 254, 0, 255}},  {GRADIENT_RAINBOW, ratio(1, 3), {0, 0, 255, 255}},
      {GRADIENT_RAINBOW, ratio(2, 3), {0, 255, 0, 255}},    {GRADIENT_RAINBOW, Value(-1), {255, 255, 255, 255}},
      {GRADIENT_RAINBOW, Value(2), {255, 255, 255, 255}},   {GRADIENT_THERMAL, Value(0.66666), {255, 254, 0, 255}},
      {GRADIENT_THERMAL, Value(-0.03), {0, 0, 0, 255}},     {GRADIENT_THERMAL, Value(-0.02), {7, 0, 0, 255}},
      {GRADIENT_COPPER, Value(0.79), {251, 161, 100, 255}}, {GRADIENT_COPPER, Value(0.8), {255, 163, 102, 255}},
      {GRADIENT_COPPER, ratio(4, 5), {255, 163, 102, 255}}, {GRADIENT_COPPER, Value(1.25), {255, 255, 159, 255}},
      {GRADIENT_COPPER, Value(2), {255, 255, 255, 255}},
  };
  for (const auto& p : points)
    EXPECT_EQ(channels(color_gradient(Value(p.type), p.x)), p.want) << p.type << " at " << write(p.x);
  // Exact ratios give the colour of their nearest double.
  EXPECT_TRUE(eqv(color_gradient(Value(GRADIENT_RAINBOW), ratio(5, 6)),
                  color_gradient(Value(GRADIENT_RAINBOW), Value(5.0 / 6.0))));
}

TEST(Gradients, TypeIsComparedNumerically) {
  // The type is matched by numeric value, so 2.0 and 2 choose the same ramp. A number that matches
  // no ramp returns false, and only a non-number type throws.
  EXPECT_TRUE(eqv(color_gradient(Value(2.0), Value(0.25)), color_gradient(Value(2), Value(0.25))));
  EXPECT_TRUE(eqv(color_gradient(Value(1.0), Value(0.25)), color_gradient(Value(1), Value(0.25))));
  for (Value t : {Value(4), Value(-1), Value(2.5), Value(kNaN)}) {
    Value none = color_gradient(t, Value(0.5));
    EXPECT_TRUE(none.is_false()) << write(t);
  }
  EXPECT_THROW(color_gradient(Value("rainbow"), Value(0.5)), Error);
}

TEST(Gradients, NonFinitePositions) {
  // Rainbow gives white for NaN and infinity, as it does far outside 0..1, while grey, thermal and
  // copper throw.
  EXPECT_EQ(channels(color_gradient(Value(GRADIENT_RAINBOW), Value(kNaN))), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(channels(color_gradient(Value(GRADIENT_RAINBOW), Value(kInf))), (Rgba{255, 255, 255, 255}));
  for (int type : {GRADIENT_GRAY, GRADIENT_THERMAL, GRADIENT_COPPER}) {
    EXPECT_THROW(color_gradient(Value(type), Value(kNaN)), Error) << type;
    EXPECT_THROW(color_gradient(Value(type), Value(kInf)), Error) << type;
  }
}

TEST(Gradients, RainbowShape) {
  // The curve is 0 at 0 and at ±1/3, about 0.5 at ±0.5, and 1 from ±0.8 outward. Last-bit values
  // are compared exactly, so any reordering of its arithmetic fails here.
  const std::pair<double, double> points[] = {
      {-1, 1.0},
      {-0.8, 1.0},
      {0.8, 1.0},
      {1, 1.0},
      {2, 1.0},
      {-2, 1.0},
      {-1.0 / 3.0, 0.0},
      {0, 0.0},
      {1.0 / 3.0, 0.0},
      {0.5, 0.5000000000000002},
      {-0.5, 0.4999999999999999},
      {2.0 / 3.0, 0.9999999999999998},
      {-2.0 / 3.0, 0.9999999999999998},
  };
  for (const auto& [h, want] : points) EXPECT_EQ(color::rainbow(h), want) << "h = " << h;
  // NaN yields 1, matching the white the rainbow ramp gives for a NaN position.
  EXPECT_EQ(color::rainbow(kNaN), 1.0);
}

}  // namespace
