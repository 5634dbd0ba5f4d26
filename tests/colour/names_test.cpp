/*
 * Checks the named colour globals that the TAVIMO_NAMED_COLOURS row macro produces: their count,
 * that each is an exact opaque integer, their alphabetical order, sample channel values and second
 * spellings. It also checks that calling colour_init again leaves both the values and the
 * registered keys in place.
 */
#include <cstring>
#include <string>
#include <vector>

#include "tests/colour/support.h"

using namespace tavimo;
using namespace colour_test;

namespace {

struct Named {
  const char* name;
  const Value* value;
};

// Each macro row expands to {"Name", &Name}, so the vector keeps the macro's row order, and that
// order is what the alphabetical check tests.
std::vector<Named> all_named() {
  return {
#define TAVIMO_ROW(name, literal) {#name, &name},
      TAVIMO_NAMED_COLOURS(TAVIMO_ROW)
#undef TAVIMO_ROW
  };
}

TEST_F(Colours, AllNamesAreBoundOpaqueAndAlphabetical) {
  auto named = all_named();
  ASSERT_EQ(named.size(), 144u);
  for (size_t i = 0; i < named.size(); ++i) {
    SCOPED_TRACE(named[i].name);
    ASSERT_TRUE(named[i].value->is_integer_exact());
    EXPECT_EQ(color_alpha(*named[i].value), 255);
    if (i > 0) {
      // A strict strcmp order also rejects a name listed twice. Because strcmp compares bytes,
      // capital letters sort before small ones.
      EXPECT_LT(std::strcmp(named[i - 1].name, named[i].name), 0);
    }
  }
}

TEST_F(Colours, NamesHoldTheirChannels) {
  struct Case {
    const Value& c;
    Rgba want;
  } cases[] = {
      {AliceBlue, {240, 248, 255, 255}},
      {Orange, {255, 165, 0, 255}},
      {Red, {255, 0, 0, 255}},
      {Blue, {0, 0, 255, 255}},
      {Navy, {0, 0, 128, 255}},
      {Gray, {190, 190, 190, 255}},
      {Green, {0, 255, 0, 255}},
      {Maroon, {176, 48, 96, 255}},
      {Purple, {160, 32, 240, 255}},
      {DarkGray, {169, 169, 169, 255}},
      {DarkSlateGray, {47, 79, 79, 255}},
      {DimGray, {105, 105, 105, 255}},
      {LightGoldenrodYellow, {250, 250, 210, 255}},
      {YellowGreen, {154, 205, 50, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(channels(c.c), c.want) << write(c.c);
  // White has all 32 bits set, giving 2^32 − 1. Black has only the alpha byte set, giving 255 ×
  // 2^24.
  EXPECT_EQ(White.to_int(), 4294967295LL);
  EXPECT_EQ(Black.to_int(), 255LL << 24);
  EXPECT_TRUE(num_eq(Orange, color_rgb(Value(255), Value(165), Value(0))));
}

TEST_F(Colours, SecondSpellingsNameTheSameColour) {
  const std::pair<const Value*, const Value*> pairs[] = {
      {&DarkGray, &DarkGrey},   {&DarkSlateGray, &DarkSlateGrey},   {&DimGray, &DimGrey},     {&Gray, &Grey},
      {&LightGray, &LightGrey}, {&LightSlateGray, &LightSlateGrey}, {&SlateGray, &SlateGrey}, {&Navy, &NavyBlue},
  };
  for (const auto& [a, b] : pairs) EXPECT_TRUE(num_eq(*a, *b)) << write(*a) << " " << write(*b);
  // Gray (190) and DarkGray (169) differ, so the spelling pairs above are not equal merely because
  // every grey collapses to one value.
  EXPECT_FALSE(num_eq(Gray, DarkGray));
}

// The key is made before the second colour_init, so finding it afterwards shows that the restart
// keeps fluttercolors' entries.
TEST_F(Colours, StartingAgainChangesNothing) {
  Value before = Orange;
  Value key = make_colorflutter(Red, Blue, Value(3));
  colour_init();
  EXPECT_TRUE(eqv(Orange, before));
  EXPECT_TRUE(table_has(fluttercolors, key));
}

}  // namespace
