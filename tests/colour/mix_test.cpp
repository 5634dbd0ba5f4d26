/*
 * Checks color_mix, which blends two packed colours by a fraction, and color_shade, which scales
 * one colour toward black. The hand-traced cases pin truncation rather than rounding, clamping of
 * the fraction to 0..1 even at the infinities, and a result alpha of 255 whatever the input
 * alphas.
 */
#include <limits>

#include "tests/colour/support.h"

using namespace tavimo;
using namespace colour_test;

namespace {

struct MixCase {
  const char* what;
  Value c1, c2, f;
  Rgba want;
};

TEST_F(Colours, MixBlendsByTheSecondColoursWeight) {
  Value blue = colour(0, 0, 255, 0), green = colour(0, 255, 0, 0);
  // At 0.25 the green channel is 255 × 0.25 = 63.75, kept as 63, and the blue channel is 255 ×
  // 0.75 = 191.25, kept as 191. Blending a colour with itself at 0.3 or 0.7 comes back one unit
  // low, while 0.5 keeps it.
  const MixCase cases[] = {
      {"quarter", blue, green, Value(0.25), {0, 63, 191, 255}},
      {"exact third", blue, green, ratio(1, 3), {0, 85, 170, 255}},
      {"double third", blue, green, Value(0.3333333333333333), {0, 85, 170, 255}},
      {"above one", blue, green, Value(1.5), {0, 255, 0, 255}},
      {"exact two", blue, green, Value(2), {0, 255, 0, 255}},
      {"plus infinity", blue, green, Value(kInf), {0, 255, 0, 255}},
      {"below zero", blue, green, Value(-0.5), {0, 0, 255, 255}},
      {"exact minus one", blue, green, Value(-1), {0, 0, 255, 255}},
      {"minus infinity", blue, green, Value(-kInf), {0, 0, 255, 255}},
      {"alphas ignored", colour(0, 0, 255, 128), colour(255, 0, 0, 64), Value(0.3), {76, 0, 178, 255}},
      {"white and black truncate", White, Black, Value(0.5), {127, 127, 127, 255}},
      {"self blend loses a unit", colour(3, 3, 3, 255), colour(3, 3, 3, 255), Value(0.3), {2, 2, 2, 255}},
      {"self blend loses a unit", colour(23, 23, 23, 255), colour(23, 23, 23, 255), Value(0.7), {22, 22, 22, 255}},
      {"self blend at a half", colour(23, 23, 23, 255), colour(23, 23, 23, 255), Value(0.5), {23, 23, 23, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(channels(color_mix(c.c1, c.c2, c.f)), c.want) << c.what;
}

// Each channel is multiplied by the clamped fraction and truncated: 255 × 0.3 = 76.5 gives 76, and
// 64, 128 and 255 at 0.7 give 44, 89 and 178. Red 10 and green 20 at 0.7, exact or floating, are
// pinned at 6 and 13.
TEST_F(Colours, ShadeDarkensTowardBlack) {
  const MixCase cases[] = {
      {"grey by half", colour(128, 128, 128, 255), {}, Value(0.5), {64, 64, 64, 255}},
      {"white", White, {}, Value(0.3), {76, 76, 76, 255}},
      {"per channel", colour(64, 128, 255, 255), {}, Value(0.7), {44, 89, 178, 255}},
      {"one below the product", colour(10, 20, 30, 40), {}, Value(0.7), {6, 13, 21, 255}},
      {"exact 7/10", colour(10, 20, 30, 40), {}, ratio(7, 10), {6, 13, 21, 255}},
      {"exact one makes opaque", colour(255, 255, 255, 0), {}, Value(1), {255, 255, 255, 255}},
      {"never brightens", colour(255, 255, 255, 0), {}, Value(1.5), {255, 255, 255, 255}},
      {"below zero is black", colour(255, 255, 255, 0), {}, Value(-1), {0, 0, 0, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(channels(color_shade(c.c1, c.f)), c.want) << c.what;
}

// Sweeping v over 0..255 puts every byte value into each channel position. At f = 0 and f = 1 each
// byte must come back unchanged, with only alpha forced to 255.
TEST_F(Colours, MixAtTheEndsGivesEveryChannelBack) {
  for (int v = 0; v < 256; ++v) {
    Value a = colour(v, 255 - v, v / 2, 9), b = colour(255 - v, v, 3, 0);
    EXPECT_EQ(channels(color_mix(a, b, Value(0))), (Rgba{v, 255 - v, v / 2, 255}));
    EXPECT_EQ(channels(color_mix(a, b, Value(1.0))), (Rgba{255 - v, v, 3, 255}));
  }
}

// A NaN or non-numeric fraction throws, and so does a colour that is not an exact integer, such as
// 0.5.
TEST_F(Colours, NaNOrNonNumberFractionIsAnError) {
  EXPECT_THROW(color_mix(White, Black, Value(kNaN)), Error);
  EXPECT_THROW(color_shade(White, Value(kNaN)), Error);
  EXPECT_THROW(color_mix(White, Black, Value("half")), Error);
  EXPECT_THROW(color_mix(Value(0.5), Black, Value(0.5)), Error);
}

}  // namespace
