#include "tests/colour/support.h"

using namespace tavimo;
using namespace colour_test;

namespace {

// Triples are compared as text that shows both the values to the last bit and their kinds: 255
// is exact, 255.0 floating.
struct Conversion {
  Value in;
  const char* want;
};

Value ints(long a, long b, long c) { return list({Value(a), Value(b), Value(c)}); }

TEST(Hsv, RgbToHsv) {
  const Conversion cases[] = {
      {ints(255, 0, 0), "(0 255.0 255)"},  // green equals blue: the hue is an exact 0
      {ints(0, 255, 0), "(85.0 255.0 255)"},
      {ints(0, 0, 255), "(170.0 255.0 255)"},
      {ints(255, 255, 0), "(42.0 255.0 255)"},
      {ints(255, 0, 255), "(212.0 255.0 255)"},  // -42.5 raised by 255.0
      {ints(30, 10, 20), "(233.0 170.0 30)"},    // -21.25 raised by 255.0
      {ints(10, 20, 30), "(148.0 170.0 30)"},
      {ints(255, 254, 253), "(21.0 2.0 255)"},
      {ints(128, 128, 128), "(0.0 0 128)"},  // a grey's saturation is an exact 0
      {ints(0, 0, 0), "(0.0 0.0 0)"},
      {list({Value(10.7), Value(20.2), Value(30.9)}), "(148.0 170.0 30.0)"},
      {list({Value(10), Value(20), Value(30), Value(40)}), "(148.0 170.0 30)"},
  };
  for (const auto& c : cases) EXPECT_EQ(numbers(rgb_to_hsv(c.in)), c.want) << write(c.in);
}

TEST(Hsv, HsvToRgb) {
  const Conversion cases[] = {
      {ints(0, 255, 255), "(255.0 0.0 0.0)"},
      {ints(42, 255, 255), "(255.0 252.0 0.0)"},
      {ints(85, 255, 255), "(0.0 255.0 0.0)"},
      {ints(255, 255, 255), "(255.0 0.0 0.0)"},  // hue 255 is red again
      {list({Value(127.5), Value(255), Value(255)}), "(0.0 255.0 255.0)"},
      {list({Value(212.5), Value(255), Value(255)}), "(255.0 0.0 255.0)"},
      {ints(0, 0, 100), "(100 100 100)"},  // no saturation: v comes back unscaled
      {list({Value(100), Value(0.0), Value(77)}), "(77 77 77)"},
      {ints(100, 100, 0), "(0 0 0)"},      // an exact 0 value gives exact zeros
      {ints(300, 10, 10), "(300 10 10)"},  // hues outside 0..255 come back unchanged
      {ints(-5, 10, 10), "(-5 10 10)"},
      {list({Value(255.1), Value(100), Value(100)}), "(255.1 100 100)"},
      {ints(148, 170, 30), "(10.000000000000002 20.35294117647059 30.0)"},  // not rounded
      // An exact hue keeps its sector fraction exact (200/255 of six sectors is 4 and 58/85) until
      // it meets the saturation; working it out in floating point ends in ...045 instead.
      {ints(200, 100, 250), "(221.16493656286042 151.9607843137255 250.0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(numbers(hsv_to_rgb(c.in)), c.want) << write(c.in);
}

TEST(Hsv, ConversionsReturnNewLists) {
  Value hsv = ints(300, 10, 10);
  EXPECT_FALSE(hsv_to_rgb(hsv).identical(hsv));
  Value grey = ints(0, 0, 100);
  EXPECT_FALSE(hsv_to_rgb(grey).identical(grey));
}

TEST(Hsv, RoundTrips) {
  // The primaries and black survive the trip to hsv and back.
  const long pure[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
  for (const auto& p : pure) {
    Value rgb = hsv_to_rgb(rgb_to_hsv(ints(p[0], p[1], p[2])));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(num_eq(list_ref(rgb, k), Value(p[k]))) << write(rgb);
  }
  // Other colours do not: the hue is floored and the channels are not rounded.
  EXPECT_EQ(numbers(hsv_to_rgb(rgb_to_hsv(ints(255, 255, 0)))), "(255.0 252.0 0.0)");
  EXPECT_EQ(numbers(hsv_to_rgb(rgb_to_hsv(ints(0, 255, 255)))), "(0.0 255.0 252.0)");
  EXPECT_EQ(numbers(hsv_to_rgb(rgb_to_hsv(ints(128, 128, 128)))), "(128 128 128)");
  EXPECT_EQ(numbers(hsv_to_rgb(rgb_to_hsv(ints(10, 20, 30)))), "(10.000000000000002 20.35294117647059 30.0)");
}

struct HsvMixCase {
  const char* what;
  Value c1, c2, w;
  Rgba want;
};

TEST(Hsv, MixInterpolatesHueSaturationAndValue) {
  Value red = colour(255, 0, 0, 255), blue = colour(0, 0, 255, 255);
  const HsvMixCase cases[] = {
      {"red-blue at half is green", red, blue, Value(0.5), {0, 255, 0, 255}},
      {"red-blue at quarter is yellow", red, blue, Value(0.25), {255, 255, 0, 255}},
      {"weight 0", red, blue, Value(0), {255, 0, 0, 255}},
      {"weight below 0", red, blue, Value(-1), {255, 0, 0, 255}},
      {"weight 1", red, blue, Value(1), {0, 0, 255, 255}},
      {"weight above 1", red, blue, Value(2), {0, 0, 255, 255}},
      {"white and black", colour(255, 255, 255, 255), colour(0, 0, 0, 255), Value(0.5), {127, 127, 127, 255}},
      {"alphas ignored", colour(255, 0, 0, 128), colour(0, 255, 0, 0), Value(0.5), {255, 255, 0, 255}},
      {"transparent black", colour(0, 0, 0, 0), colour(0, 0, 0, 0), Value(0.5), {0, 0, 0, 255}},
      {"grey pulls the hue to red", colour(128, 128, 128, 255), blue, Value(0.5), {95, 191, 95, 255}},
      {"hue does not wrap", colour(255, 0, 40, 255), colour(255, 40, 0, 255), Value(0.5), {0, 255, 252, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(channels(color_mixhsv(c.c1, c.c2, c.w)), c.want) << c.what;
}

TEST(Hsv, MixOfAColourWithItself) {
  const std::pair<Rgba, Rgba> cases[] = {
      {{255, 254, 253, 255}, {255, 253, 253, 255}},
      {{200, 100, 50, 255}, {200, 99, 50, 255}},
      {{10, 20, 30, 255}, {10, 20, 30, 255}},
  };
  for (const auto& [in, want] : cases) {
    Value c = colour(in.r, in.g, in.b, in.a);
    for (Value w : {Value(0), Value(0.5), Value(1)}) EXPECT_EQ(channels(color_mixhsv(c, c, w)), want) << in;
  }
}

}  // namespace
