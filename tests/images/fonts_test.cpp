/*
 * Checks the seven bitmap fonts built from the glyph strips. app_fonts must list them in the order
 * of fonts(), each with its strip bitmap, line height and exactly its expected characters in strip
 * order, and each glyph advance must match widths(). Rules on the ink come next: strips keep empty
 * columns between glyphs, glyphs set side by side never touch, strokes are crisp, and digits and
 * capitals share one baseline. Glyphs are found with font_glyph and read through pix on the font's
 * strip, so the strip's top picture row is row 0 of the line. The two tables are function-local
 * statics, built once on first use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/resources/app_images.h"
#include "tests/images/support.h"

using namespace tavimo;
using namespace images_test;

namespace {

// The 83 characters of the four text fonts, in strip order.
std::vector<int> text_set() {
  // Digits, capitals, lower case, then 21 marks ending in the space: 10 + 26 + 26 + 21 = 83. Later
  // tests treat a font with 83 glyphs as a text font and any other as numeric.
  std::vector<int> c;
  for (int d = '0'; d <= '9'; ++d) c.push_back(d);
  for (int u = 'A'; u <= 'Z'; ++u) c.push_back(u);
  for (int l = 'a'; l <= 'z'; ++l) c.push_back(l);
  for (char p : std::string("@#$%&*-+()!\"':;/?.,| ")) c.push_back(p);
  return c;
}

// The ten digits followed by each character of more up to its terminator, e.g. digits_and(":.")
// gives 12 codes, the set of num18.fnt.
std::vector<int> digits_and(const char* more) {
  std::vector<int> c;
  for (int d = '0'; d <= '9'; ++d) c.push_back(d);
  for (const char* p = more; *p; ++p) c.push_back(*p);
  return c;
}

// One expected entry of app_fonts. The line height is also checked against the strip's picture
// height, so a strip is exactly one line tall.
struct FontSpec {
  const char* name;
  const char* texture;
  int tw, th, line_height;
  std::vector<int> codes;
};

// The order here must match app_fonts, because the first test compares the two by index.
const std::vector<FontSpec>& fonts() {
  static const std::vector<FontSpec> f = {
      {"ascii24.fnt", "ascii24.raw", 2048, 32, 28, text_set()},
      {"ascii20.fnt", "ascii20.raw", 2048, 32, 24, text_set()},
      {"ascii16.fnt", "ascii16.raw", 1024, 32, 23, text_set()},
      {"ascii12.fnt", "ascii12.raw", 1024, 32, 22, text_set()},
      {"num24.fnt", "num24.raw", 512, 32, 26, digits_and(":.()/")},
      {"num18.fnt", "num18.raw", 256, 16, 16, digits_and(":.")},
      {"num40.fnt", "num40.raw", 1024, 64, 43, digits_and(":.()/ ")},
  };
  return f;
}

// The widths that are fixed: space, digits, the narrowest and widest glyphs and a few more.
struct Widths {
  const char* font;
  // A value of -1 makes FixedAdvances skip the space check; num24 and num18 have no space glyph.
  int space;  // -1: the font has no space
  // Indexed by digit value: digits[3] is the width of '3'.
  int digits[10];
  int narrowest;
  // Every glyph whose code is in this string must have exactly the narrowest width, and every
  // other glyph must be strictly wider; widest_chars works the same way from above.
  const char* narrowest_chars;
  int widest;
  const char* widest_chars;
  // Exact widths for further characters, checked after the digits.
  std::map<char, int> more;
};

// Entries are found through the font name in FixedAdvances, not by position against app_fonts.
const std::vector<Widths>& widths() {
  static const std::vector<Widths> w = {
      {"ascii24.fnt", 9, {10, 11, 11, 11, 13, 12, 11, 11, 11, 12}, 4, "!':;.,", 23, "W", {}},
      {"ascii20.fnt", 9, {9, 9, 9, 10, 11, 10, 11, 11, 11, 11}, 4, "i!':;.,", 20, "W", {}},
      {"ascii16.fnt", 9, {7, 8, 8, 8, 8, 8, 8, 8, 8, 8}, 3, "';.", 16, "W", {}},
      {"ascii12.fnt", 9, {5, 6, 6, 7, 8, 6, 7, 7, 7, 7}, 3, "Iil!':,", 13, "W", {}},
      {"num24.fnt",
       -1,
       {10, 11, 11, 11, 13, 12, 12, 12, 11, 12},
       4,
       ":",
       13,
       "4",
       {{'.', 5}, {'(', 8}, {')', 8}, {'/', 11}}},
      {"num18.fnt", -1, {8, 8, 9, 9, 10, 9, 9, 10, 9, 9}, 4, ":.", 10, "47", {}},
      {"num40.fnt", 14, {17, 16, 18, 19, 19, 18, 18, 18, 18, 18}, 7, ":.", 19, "34", {{'(', 12}, {')', 12}, {'/', 18}}},
  };
  return w;
}

const FontStrip& font(const char* name) {
  const FontStrip* f = app_font(name);
  // Throwing makes a missing font fail the test with its name instead of dereferencing a null
  // pointer.
  if (!f) throw std::runtime_error(std::string("no font ") + name);
  return *f;
}

int width_of(const FontStrip& f, int code) {
  const GlyphSpec* g = font_glyph(f, code);
  // A code without a glyph counts as width 0, which is how text_width lets missing characters take
  // no room.
  return g ? g->w : 0;
}

// Width of a text: missing characters take no room.
int text_width(const FontStrip& f, const std::string& text) {
  int w = 0;
  // The cast makes bytes above 127 codes 128 to 255 rather than negative numbers.
  for (char c : text) w += width_of(f, static_cast<unsigned char>(c));
  return w;
}

// Coverage of a glyph's texel: column x of the glyph, row y from the top of the line.
int glyph_pix(const FontStrip& f, const GlyphSpec& g, int x, int y) { return pix(*f.strip, g.x + x, y); }

// Fonts are compared by position, and each one must also be found again by name as the very same
// element.
TEST(Fonts, SevenFontsWithTheirStripsAndLineHeights) {
  auto all = app_fonts();
  ASSERT_EQ(all.size(), fonts().size());
  for (size_t i = 0; i < all.size(); ++i) {
    const FontSpec& want = fonts()[i];
    const FontStrip& f = all[i];
    SCOPED_TRACE(want.name);
    EXPECT_STREQ(f.name, want.name);
    EXPECT_EQ(f.strip, app_bitmap(want.texture));
    ASSERT_NE(f.strip, nullptr);
    EXPECT_EQ(f.strip->tw, want.tw);
    EXPECT_EQ(f.strip->th, want.th);
    EXPECT_EQ(f.line_height, want.line_height);
    EXPECT_EQ(f.strip->h, want.line_height);
    EXPECT_EQ(app_font(want.name), &f);
  }
  // Lookup takes font names only: a strip name or an unknown font gives nothing.
  EXPECT_EQ(app_font("ascii24.raw"), nullptr);
  EXPECT_EQ(app_font("num32.fnt"), nullptr);
}

TEST(Fonts, GlyphSetsAreCompleteAndInOrder) {
  for (const FontSpec& want : fonts()) {
    SCOPED_TRACE(want.name);
    const FontStrip& f = font(want.name);
    // This is an assertion so that the loop below never reads past the glyphs when the count is
    // wrong.
    ASSERT_EQ(f.nglyphs, static_cast<int>(want.codes.size()));
    for (int i = 0; i < f.nglyphs; ++i) EXPECT_EQ(f.glyphs[i].code, want.codes[i]) << "glyph " << i;
  }
  EXPECT_EQ(font("ascii12.fnt").nglyphs, 83);
}

TEST(Fonts, CharactersOutsideTheSetHaveNoGlyph) {
  for (const char* name : {"ascii24.fnt", "ascii20.fnt", "ascii16.fnt", "ascii12.fnt"}) {
    const FontStrip& f = font(name);
    // ASCII codes missing from text_set, e.g. 60 to 62 are '<', '=' and '>'; 124 '|' is left out
    // because it has a glyph.
    for (int code : {0, 1, 9, 10, 31, 60, 61, 62, 91, 92, 93, 94, 95, 96, 123, 125, 126, 127, 128, 169, 255})
      EXPECT_EQ(font_glyph(f, code), nullptr) << name << " code " << code;
    EXPECT_EQ(text_width(f, "a<b"), text_width(f, "ab"));
  }
  for (const char* name : {"num24.fnt", "num18.fnt", "num40.fnt"}) {
    const FontStrip& f = font(name);
    for (int code : {'a', 'Z', '-', '+', ',', '%'}) EXPECT_EQ(font_glyph(f, code), nullptr) << name << " " << code;
  }
  // num40.fnt is not checked here because digits_and(":.()/ ") gives it a space.
  EXPECT_EQ(font_glyph(font("num24.fnt"), ' '), nullptr);
  EXPECT_EQ(font_glyph(font("num18.fnt"), ' '), nullptr);
  EXPECT_EQ(text_width(font("num18.fnt"), "1 2"), text_width(font("num18.fnt"), "12"));
}

TEST(Fonts, FixedAdvances) {
  for (const Widths& want : widths()) {
    SCOPED_TRACE(want.font);
    const FontStrip& f = font(want.font);
    if (want.space >= 0) {
      EXPECT_EQ(width_of(f, ' '), want.space);
    }
    for (int d = 0; d < 10; ++d) EXPECT_EQ(width_of(f, '0' + d), want.digits[d]) << "digit " << d;
    for (const auto& [c, w] : want.more) EXPECT_EQ(width_of(f, c), w) << c;
    for (int i = 0; i < f.nglyphs; ++i) {
      const GlyphSpec& g = f.glyphs[i];
      // The test of code 0 guards strchr, which matches the string's terminator when asked for
      // code 0.
      bool narrow = g.code != 0 && std::strchr(want.narrowest_chars, g.code);
      bool wide = g.code != 0 && std::strchr(want.widest_chars, g.code);
      if (narrow)
        EXPECT_EQ(g.w, want.narrowest) << "narrowest " << static_cast<char>(g.code);
      else
        EXPECT_GT(g.w, want.narrowest) << static_cast<char>(g.code);
      if (wide)
        EXPECT_EQ(g.w, want.widest) << "widest " << static_cast<char>(g.code);
      else
        EXPECT_LT(g.w, want.widest) << static_cast<char>(g.code);
    }
  }
}

TEST(Fonts, SpaceIsNinePixelsInEveryTextFontAndWidthsAddUp) {
  for (const char* name : {"ascii24.fnt", "ascii20.fnt", "ascii16.fnt", "ascii12.fnt"})
    EXPECT_EQ(width_of(font(name), ' '), 9) << name;
  // A space of 9 leaves a + b + e at 33 in ascii24 and 20 in ascii12.
  EXPECT_EQ(text_width(font("ascii24.fnt"), "ab e"), 42);
  EXPECT_EQ(text_width(font("ascii12.fnt"), "ab e"), 29);
}

TEST(Fonts, GlyphsLieSideBySideWithEmptyColumnsBetween) {
  for (const FontStrip& f : app_fonts()) {
    SCOPED_TRACE(f.name);
    const Bitmap& s = *f.strip;
    EXPECT_EQ(f.glyphs[0].x, 0);
    for (int i = 0; i < f.nglyphs; ++i) {
      const GlyphSpec& g = f.glyphs[i];
      ASSERT_GT(g.w, 0);
      ASSERT_LE(g.x + g.w, s.w);
      // Past the last glyph, the strip's picture width stands in for the next glyph's start, so
      // the columns up to the picture's edge must be empty as well.
      int next = i + 1 < f.nglyphs ? f.glyphs[i + 1].x : s.w;
      if (i + 1 < f.nglyphs) {
        ASSERT_GE(next, g.x + g.w + 1) << "glyph " << i;
      }
      // Nothing between this glyph and the next, so that filtering never pulls in a neighbour.
      for (int x = g.x + g.w; x < next; ++x)
        for (int y = 0; y < s.h; ++y) ASSERT_EQ(pix(s, x, y), 0) << "column " << x;
    }
  }
}

// Highest coverage over the glyph's columns and every row of the line; 0 means the glyph has no
// ink.
int peak(const FontStrip& f, const GlyphSpec& g) {
  int p = 0;
  for (int y = 0; y < f.line_height; ++y)
    for (int x = 0; x < g.w; ++x) p = std::max(p, glyph_pix(f, g, x, y));
  return p;
}

TEST(Fonts, GlyphsAreDrawnCrisply) {
  // Every glyph but the space shows clearly; straight strokes are snapped to whole texels, so glyphs made
  // of them hold fully covered texels.
  for (const FontStrip& f : app_fonts()) {
    SCOPED_TRACE(f.name);
    for (int i = 0; i < f.nglyphs; ++i) {
      const GlyphSpec& g = f.glyphs[i];
      if (g.code == ' ') {
        EXPECT_EQ(peak(f, g), 0);
      } else {
        EXPECT_GE(peak(f, g), 180) << "glyph " << static_cast<char>(g.code);
      }
    }
    // Glyphs built only from straight strokes must reach full coverage; a numeric font only has
    // "14" from this list.
    std::string straight = f.nglyphs == 83 ? "14EFHILTbdhlmnpqu|" : "14";
    for (char c : straight) EXPECT_GE(peak(f, *font_glyph(f, c)), 250) << c;
  }
}

TEST(Fonts, NeighbouringGlyphsNeverTouch) {
  // Set side by side at their advances, no two glyphs have ink in adjacent columns of the same row.
  for (const FontStrip& f : app_fonts()) {
    SCOPED_TRACE(f.name);
    // One bit per line row of a glyph's first and last column, inked above 64. A 64-bit word holds
    // every line height here, the tallest being 43.
    std::vector<uint64_t> first(f.nglyphs), last(f.nglyphs);
    for (int i = 0; i < f.nglyphs; ++i)
      for (int y = 0; y < f.line_height; ++y) {
        if (glyph_pix(f, f.glyphs[i], 0, y) > 64) first[i] |= uint64_t{1} << y;
        if (glyph_pix(f, f.glyphs[i], f.glyphs[i].w - 1, y) > 64) last[i] |= uint64_t{1} << y;
      }
    // Every ordered pair is tested, a glyph with itself included, since any two may stand next to
    // each other; ink in a's last column and b's first column on the same row would touch.
    for (int a = 0; a < f.nglyphs; ++a)
      for (int b = 0; b < f.nglyphs; ++b)
        EXPECT_EQ(last[a] & first[b], 0u) << static_cast<char>(f.glyphs[a].code) << static_cast<char>(f.glyphs[b].code);
  }
}

// The lowest row (from the top of the line) in which the glyph has a texel over half covered.
int bottom_row(const FontStrip& f, int code) {
  const GlyphSpec* g = font_glyph(f, code);
  // Stays -1 if no texel is over half covered.
  int row = -1;
  for (int y = 0; y < f.line_height; ++y)
    for (int x = 0; x < g->w; ++x)
      if (glyph_pix(f, *g, x, y) > 128) row = y;
  return row;
}

int top_row(const FontStrip& f, int code) {
  const GlyphSpec* g = font_glyph(f, code);
  for (int y = 0; y < f.line_height; ++y)
    for (int x = 0; x < g->w; ++x)
      if (glyph_pix(f, *g, x, y) > 128) return y;
  return -1;
}

TEST(Fonts, DigitsAndCapitalsStandOnOneBaselineWithRoomForDescenders) {
  for (const FontStrip& f : app_fonts()) {
    SCOPED_TRACE(f.name);
    // The baseline is taken from '1'. The flat-bottomed '2', '4' and '7' must match it exactly,
    // while digits with round bottoms may overshoot by one row.
    int base = bottom_row(f, '1');
    for (char c : std::string("247")) EXPECT_EQ(bottom_row(f, c), base) << c;
    for (char c : std::string("0356789")) EXPECT_NEAR(bottom_row(f, c), base, 1) << c;
    // The last check wants the digit band centred on the line: with a line height of 28, top +
    // base must lie within 4 of 27, e.g. top 6 and base 21.
    int top = top_row(f, '1');
    for (char c : std::string("0123456789")) EXPECT_NEAR(top_row(f, c), top, 1) << c;
    if (f.nglyphs == 83) {
      for (char c : std::string("EFHIKLMNTZ")) EXPECT_EQ(bottom_row(f, c), base) << c;
      for (char c : std::string("gjpqy")) EXPECT_GT(bottom_row(f, c), base + 1) << c;
      // Lower-case letters without ascenders start below the digits' top row.
      for (char c : std::string("acemnorsuvwxz")) EXPECT_GT(top_row(f, c), top) << c;  // x-height
    }
    // Digits sit roughly in the middle of the line.
    EXPECT_NEAR(top + base, f.line_height - 1, 4);
  }
}

}  // namespace
