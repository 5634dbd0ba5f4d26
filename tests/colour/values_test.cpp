/*
 * Checks the constructors, accessors and helpers on packed 32-bit colours, with red in the low
 * byte and alpha in the high byte. Channel arguments are truncated toward zero and then clamped to
 * 0..255, and fractions are first scaled by 255. Non-finite or non-numeric arguments throw Error.
 * Tests that read named colours use the Colours fixture, so colour_init has run before them.
 */
#include <cmath>
#include <limits>

#include "tests/colour/support.h"

using namespace tavimo;
using namespace colour_test;

namespace {

TEST(ColourValues, RgbaPacksRedLowAndAlphaHigh) {
  Value c = color_rgba(Value(1), Value(2), Value(3), Value(4));
  EXPECT_TRUE(c.is_fixnum());
  EXPECT_EQ(c.as_fixnum(), 1 + 2 * 256 + 3 * 65536 + 4 * 16777216LL);
  // Alpha 128 and up must stay a positive number.
  Value high = color_rgba(Value(0), Value(0), Value(0), Value(200));
  // 200 × 2^24 = 3355443200 is above 2^31, so a result sign-extended from 32 bits would fail here.
  EXPECT_EQ(high.as_fixnum(), 200LL * 16777216);
  EXPECT_EQ(color_rgba(Value(255), Value(255), Value(255), Value(255)).as_fixnum(), 4294967295LL);
}

struct ChannelCase {
  const char* what;
  Value r, g, b, a;
  Rgba want;
};

// Truncation comes first, so −0.9 becomes 0 and 255.9 becomes 255, and 7/2 becomes 3. Integers
// beyond 64 bits, ±2^80, clamp to 255 and 0.
TEST(ColourValues, ChannelsTruncateThenClamp) {
  const ChannelCase cases[] = {
      {"clamped integers", Value(300), Value(-5), Value(128), Value(200), {255, 0, 128, 200}},
      {"truncated floats", Value(0.5), Value(1.9), Value(-0.7), Value(254.99), {0, 1, 0, 254}},
      {"exact ratio 7/2", Value(10), Value(20), Value(30), ratio(7, 2), {10, 20, 30, 3}},
      {"truncation before clamping", Value(-0.9), Value(255.9), Value(256), Value(-1), {0, 255, 255, 0}},
      {"big integers",
       num_expt(Value(2), Value(80)),
       num_neg(num_expt(Value(2), Value(80))),
       Value(7),
       Value(9),
       {255, 0, 7, 9}},
  };
  for (const auto& c : cases) EXPECT_EQ(channels(color_rgba(c.r, c.g, c.b, c.a)), c.want) << c.what;
  EXPECT_EQ(channels(color_rgb(Value(300.7), Value(-2), Value(17.9))), (Rgba{255, 0, 17, 255}));
}

// Each fraction is multiplied by 255 and truncated: 0.999 gives 254.745, kept as 254, 0.1 gives
// 25.5, kept as 25, and 1/3 gives exactly 85. Values of 2 and −0.5 clamp to 255 and 0. color_rgbf
// takes three channels, so each case's alpha field goes unused and alpha comes out 255.
TEST(ColourValues, FractionsScaleBy255AndTruncate) {
  const ChannelCase cases[] = {
      {"halves truncate", Value(0.5), Value(1.0), Value(0.0), Value(1), {127, 255, 0, 255}},
      {"exact and clamped", Value(1), Value(0), Value(2), Value(1), {255, 0, 255, 255}},
      {"no rounding", Value(0.999), Value(0.1), Value(-0.5), Value(1), {254, 25, 0, 255}},
      {"exact third", ratio(1, 3), Value(0.2), Value(0.3), Value(1), {85, 51, 76, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(channels(color_rgbf(c.r, c.g, c.b)), c.want) << c.what;
  EXPECT_EQ(channels(color_rgbaf(Value(0.1), Value(0.2), Value(0.3), Value(0.4))), (Rgba{25, 51, 76, 102}));
  EXPECT_EQ(channels(color_rgbaf(Value(0.5), Value(1.0), Value(0.0), Value(0.5))), (Rgba{127, 255, 0, 127}));
  // 0.004 × 255 = 1.02 truncates to 1, and an alpha of 1.01 clamps to 255.
  EXPECT_EQ(channels(color_rgbaf(Value(2.0), Value(-1.0), Value(0.004), Value(1.01))), (Rgba{255, 0, 1, 255}));
}

TEST(ColourValues, NonFiniteAndNonNumbersAreErrors) {
  EXPECT_THROW(color_rgba(Value(kNaN), Value(0), Value(0), Value(0)), Error);
  EXPECT_THROW(color_rgb(Value(0), Value(kInf), Value(0)), Error);
  EXPECT_THROW(color_rgbf(Value(0), Value(0), Value(-kInf)), Error);
  EXPECT_THROW(color_rgba(Value("red"), Value(0), Value(0), Value(0)), Error);
  EXPECT_THROW(color_fade(Value(0), Value(kNaN)), Error);
  EXPECT_THROW(color_red(Value(1.5)), Error);
  EXPECT_THROW(color::shuffle(Value("FF0000FF")), Error);
}

// The literal is read as 0xRRGGBBAA, so its highest byte becomes red. 0xFFA500FF therefore gives
// (255, 165, 0, 255), and 0x12345678 packs as 0x78563412.
TEST(ColourValues, ShuffleReversesTheLiteralsBytes) {
  EXPECT_EQ(color::shuffle(Value(0)).as_fixnum(), 0);
  EXPECT_EQ(channels(color::shuffle(Value(0x12345678))), (Rgba{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(channels(color::shuffle(Value(0x021C4DFF))), (Rgba{2, 28, 77, 255}));
  EXPECT_EQ(channels(color::shuffle(Value(0xFFA500FFLL))), (Rgba{255, 165, 0, 255}));
  // Bits above 31 are ignored, in fixnums and in big integers alike.
  EXPECT_EQ(color::shuffle(Value(0x1FFFFFFFFLL)).as_fixnum(), 4294967295LL);
  Value big = num_add(num_expt(Value(2), Value(100)), Value(0xFFA500FFLL));
  EXPECT_EQ(channels(color::shuffle(big)), (Rgba{255, 165, 0, 255}));
}

// Each accessor takes the eight bits at its channel's offset and ignores everything above bit 31.
// So 0x1AB000000 has alpha 0xAB, and 2^70 plus a colour reads as that colour.
TEST(ColourValues, AccessorsReadTheirEightBits) {
  Value c = colour(1, 127, 255, 128);
  EXPECT_EQ(color_red(c), 1);
  EXPECT_EQ(color_green(c), 127);
  EXPECT_EQ(color_blue(c), 255);
  EXPECT_EQ(color_alpha(c), 128);
  EXPECT_EQ(color_alpha(Value(0x1AB000000LL)), 0xAB);
  Value big = num_add(num_expt(Value(2), Value(70)), colour(9, 8, 7, 6));
  EXPECT_EQ(color_red(big), 9);
  EXPECT_EQ(color_alpha(big), 6);
  // A negative integer reads as its two's-complement bits: -1 has every channel at 255.
  EXPECT_EQ(color_red(Value(-1)), 255);
  EXPECT_EQ(color_alpha(Value(-1)), 255);
}

// Fade sets alpha to the fraction times 255, truncated and clamped, and leaves red, green and blue
// as they were. For example, 0.75 gives 191.25, kept as 191, while 1.5 gives 255 and −0.3 gives 0.
TEST_F(Colours, FadeReplacesOnlyTheAlpha) {
  Value half = color_fade(White, Value(0.5));
  EXPECT_EQ(channels(half), (Rgba{255, 255, 255, 127}));
  EXPECT_EQ(half.as_fixnum(), 0x7FFFFFFFLL);
  Value c = colour(68, 51, 34, 17);
  EXPECT_EQ(channels(color_fade(c, Value(1.5))), (Rgba{68, 51, 34, 255}));
  EXPECT_EQ(channels(color_fade(c, Value(-0.3))), (Rgba{68, 51, 34, 0}));
  EXPECT_EQ(channels(color_fade(c, ratio(1, 3))), (Rgba{68, 51, 34, 85}));
  EXPECT_EQ(channels(color_fade(c, Value(0.75))), (Rgba{68, 51, 34, 191}));
  EXPECT_EQ(channels(color_fade(c, Value(0.2))), (Rgba{68, 51, 34, 51}));
}

TEST_F(Colours, BuiltColoursEqualNamedOnesByNumber) {
  EXPECT_TRUE(num_eq(color_rgb(Value(255), Value(165), Value(0)), Orange));
  EXPECT_TRUE(num_eq(color_rgbf(Value(1), Value(0), Value(0)), Red));
  // A blue of 128.9 truncates to 128, which matches Navy's (0, 0, 128).
  EXPECT_TRUE(num_eq(color_rgba(Value(0.0), Value(0), Value(128.9), Value(255)), Navy));
}

}  // namespace
