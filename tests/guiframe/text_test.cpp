/*
 * Checks text measuring on fonts built by hand. It covers glyph offsets and advances, string width
 * and height, font height, clipping a string to a width, cutting the text to be drawn at a length
 * limit, and wrapping text into lines of a given width. A font is a list of glyphs of the form
 * (code image [offsetx advancex offsety]). The image is a 7-element record whose first two
 * elements are its width and height. That is how img here and simple_font describe the glyphs.
 */
#include "gui/frame/text.h"

#include <gtest/gtest.h>

#include "core/number.h"

using namespace tavimo;
using namespace tavimo::glgui;

namespace {

// The record is (w h texture 0 0.0 1.0 1.0 0.0). Only w and h matter to the measuring code tested
// here.
Value img(double w, double h) {
  return list({Value(w), Value(h), Value(0), Value(0.0), Value(1.0), Value(1.0), Value(0.0)});
}

// A font of two-element glyphs: 'a' 5 wide, 'b' 5 wide, space 5 wide, '|' 1 wide and 12 high.
Value simple_font() {
  return list({list({Value('a'), img(5, 10)}), list({Value('b'), img(5, 10)}), list({Value(' '), img(5, 10)}),
               list({Value('|'), img(1, 12)})});
}

std::vector<std::string> lines(const Value& l) {
  std::vector<std::string> out;
  for (auto& x : list_to_vector(l)) out.push_back(x.utf8());
  return out;
}

}  // namespace

TEST(Font, GlyphAccessorsHonourOnlyFiveElements) {
  Value two = list({Value('a'), img(7, 9)});
  Value four = list({Value('a'), img(7, 9), Value(2), Value(11)});
  Value five = list({Value('a'), img(7, 9), Value(2), Value(11), Value(3)});
  // Unless a glyph has all five elements, offsetx is 0, the advance is the image width as a float
  // and offsety is the image height. Four elements are not enough.
  EXPECT_EQ(write(list({glyph_offsetx(two), glyph_advancex(two), glyph_offsety(two)})), "(0 7.0 9.0)");
  EXPECT_EQ(write(list({glyph_offsetx(four), glyph_advancex(four), glyph_offsety(four)})), "(0 7.0 9.0)");
  EXPECT_EQ(write(list({glyph_offsetx(five), glyph_advancex(five), glyph_offsety(five)})), "(2 11 3)");
}

TEST(Font, WidthRoundsUpOnceAndSkipsMissing) {
  Value font = list({list({Value('x'), img(1, 10), Value(0), Value(3.2), Value(10)}),
                     list({Value('y'), img(1, 10), Value(0), Value(4.1), Value(3)})});
  Value w = stringwidth(Value("xy"), font);
  EXPECT_TRUE(w.is_fixnum());
  // The advances 3.2 + 4.1 = 7.3 are rounded up once, to the integer 8. Rounding each glyph first
  // would give 4 + 5 = 9.
  EXPECT_EQ(write(w), "8");
  // The 'q' has no glyph and adds nothing to the width.
  EXPECT_EQ(write(stringwidth(Value("xqy"), font)), "8");
  EXPECT_EQ(write(stringwidth(Value(""), font)), "0");
  // For the single glyph 'y', the result is (offsety, offsety - height) = (3.0, 3 - 10 = -7.0).
  EXPECT_EQ(write(stringheight(Value("y"), font)), "(3.0 -7.0)");
  EXPECT_EQ(write(stringheight(Value("x"), font)), "(10.0 0.0)");
  EXPECT_EQ(write(stringheight(Value(""), font)), "(0.0 0.0)");
}

// Each code's first glyph counts, also beyond the first 256 codes and for codes that the font
// lists twice; a glyph whose measures are not numbers fails only the texts that use it.
TEST(Font, GlyphsByCode) {
  // The second 'a' is never used, and the 'z' glyph has a string where its width should be.
  Value font = list({list({Value('a'), img(5, 10)}), list({Value('a'), img(9, 10)}), list({Value(0x20AC), img(7, 10)}),
                     list({Value(0x1F600), img(11, 10)}), list({Value('z'), list({Value("wide"), Value(10)})})});
  struct {
    const char* name;
    std::u32string text;
    const char* width;
  } cases[] = {
      {"first of two", U"a", "5"},
      {"euro sign", U"\u20AC", "7"},
      {"beyond the first plane", U"\U0001F600", "11"},
      {"all three", U"a\u20AC\U0001F600", "23"},
      {"missing codes", U"bq\u20AD", "0"},
  };
  // The width of "a", the euro sign and the emoji is 5 + 7 + 11 = 23, so codes above 255 and
  // beyond the first plane are looked up too.
  for (const auto& c : cases) EXPECT_EQ(write(stringwidth(Value::string(c.text), font)), c.width) << c.name;
  // Only text containing 'z' throws. The next check shows the font keeps working for other text.
  EXPECT_THROW(stringwidth(Value("az"), font), Error);
  EXPECT_EQ(write(stringwidth(Value("a"), font)), "5") << "the font still works";
}

TEST(Font, HeightFromGlyphZeroOrFirst) {
  EXPECT_EQ(write(fontheight(simple_font())), "10.0");
  Value with0 = list({list({Value('a'), img(5, 10)}), list({Value(0), img(1, 24)})});
  // A glyph for code 0 sets the font height, 24. Without one, the first glyph's height, 10, is
  // used.
  EXPECT_EQ(write(fontheight(with0)), "24.0");
}

TEST(Font, ClippingToAWidth) {
  Value f = simple_font();
  struct {
    double w;
    const char* right;
    const char* left;
  } cases[] = {
      {10, "ab", "ba"},
      {9.99, "a", "a"},
      {4, "", ""},
      {15, "aba", "aba"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(stringclipright(Value(c.w), Value("aba"), f).utf8(), c.right) << c.w;
    EXPECT_EQ(stringclipleft(Value(c.w), Value("aba"), f).utf8(), c.left) << c.w;
  }
  EXPECT_EQ(stringclipleft(Value(10), Value("abb"), f).utf8(), "bb");
}

TEST(DrawnText, AtMostTheLimitEndingInAMarkWhereCut) {
  const std::u32string limit(DRAWN_TEXT_LIMIT, U'x');
  struct Case {
    Value text;
    size_t limit;
    Value drawn;
  } cases[] = {
      {Value("short"), DRAWN_TEXT_LIMIT, Value("short")},
      {Value::string(limit), DRAWN_TEXT_LIMIT, Value::string(limit)},
      {Value::string(limit + U"y"), DRAWN_TEXT_LIMIT, Value::string(limit.substr(0, DRAWN_TEXT_LIMIT - 3) + U"...")},
      {Value::string(std::u32string(250000, U'z')), DRAWN_TEXT_LIMIT,
       Value::string(std::u32string(DRAWN_TEXT_LIMIT - 3, U'z') + U"...")},
      {Value("abcdefgh"), 5, Value("ab...")},
      {Value("abcde"), 5, Value("abcde")},
      {Value(""), 5, Value("")},
      {Value(42), 5, Value(42)},
      {Value(false), 5, Value(false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(write(c.text).substr(0, 40));
    EXPECT_TRUE(equal(drawn_text(c.text, c.limit), c.drawn)) << write(drawn_text(c.text, c.limit)).substr(0, 40);
  }
}

TEST(DrawnText, APieceIsCopiedAsFarAsItIsDrawn) {
  const std::u32string text = U"ab;" + std::u32string(DRAWN_TEXT_LIMIT + 1, U'z') + U";cd";
  const std::u32string_view view(text);
  struct Case {
    std::u32string_view piece;
    size_t limit;
    Value drawn;
  } cases[] = {
      {view.substr(0, 2), DRAWN_TEXT_LIMIT, Value("ab")},
      {view.substr(3, DRAWN_TEXT_LIMIT), DRAWN_TEXT_LIMIT, Value::string(std::u32string(DRAWN_TEXT_LIMIT, U'z'))},
      {view.substr(3, DRAWN_TEXT_LIMIT + 1), DRAWN_TEXT_LIMIT,
       Value::string(std::u32string(DRAWN_TEXT_LIMIT - 3, U'z') + U"...")},
      {view.substr(3), 5, Value("zz...")},
      {view.substr(text.size() - 2), 5, Value("cd")},
      {view.substr(2, 0), 5, Value("")},
  };
  for (const Case& c : cases) {
    const Value drawn = drawn_piece(c.piece, c.limit);
    EXPECT_TRUE(equal(drawn, c.drawn)) << write(drawn).substr(0, 40);
    EXPECT_TRUE(equal(drawn, drawn_text(Value::string(std::u32string(c.piece)), c.limit)));
  }
}

TEST(Wrap, WordsFollowedBySpaces) {
  Value f = simple_font();
  // "ab ab" with its space is 15 wide; two such pieces fit in 30.
  EXPECT_EQ(lines(string_split_width(Value("ab ab ab"), Value(30), f)), (std::vector<std::string>{"ab ab ", "ab "}));
  EXPECT_TRUE(string_split_width(Value(""), Value(30), f).is_null());
  EXPECT_EQ(lines(string_split_width(Value(" "), Value(30), f)), (std::vector<std::string>{" "}));
  // Each newline ends a part. An empty part gives an empty line, while a trailing newline adds no
  // line.
  EXPECT_EQ(lines(string_split_width(Value("ab\n\nba"), Value(30), f)), (std::vector<std::string>{"ab ", "", "ba "}));
  EXPECT_EQ(lines(string_split_width(Value("ab\n"), Value(30), f)), (std::vector<std::string>{"ab "}));
  // A font without glyphs for the text: every piece is 0 wide, no line at all.
  Value no_space = list({list({Value('a'), img(5, 10)})});
  EXPECT_TRUE(string_split_width(Value("zz zz"), Value(30), no_space).is_null());
}

TEST(Wrap, LongFirstWordComesAfterAnEmptyLine) {
  Value f = simple_font();
  // A first word wider than the width, 45 against 20, still gets a line of its own, preceded by an
  // empty line.
  EXPECT_EQ(lines(string_split_width(Value("abababab ab"), Value(20), f)),
            (std::vector<std::string>{"", "abababab ", "ab "}));
  EXPECT_EQ(lines(string_split_width(Value("abababab"), Value(20), f)), (std::vector<std::string>{"", "abababab "}));
  // Each part of a text with newlines is wrapped on its own.
  EXPECT_EQ(lines(string_split_width(Value("ab\nabababab"), Value(20), f)),
            (std::vector<std::string>{"ab ", "", "abababab "}));
  // A long word after others ends their line and leaves no empty one.
  EXPECT_EQ(lines(string_split_width(Value("ab abababab ab"), Value(20), f)),
            (std::vector<std::string>{"ab ", "abababab ", "ab "}));
}
