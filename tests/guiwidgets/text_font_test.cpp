// Fonts made from the client's glyph strips: their records, their metrics and clipping, and a line
// of text drawn into a frame, where every glyph's ink lies where the metrics put it.
#include "core/exact.h"
#include "gui/frame/draw.h"
#include "platform/gl_texture.h"
#include "widgets_fixture.h"

namespace tavimo::testing {
namespace {

using Fonts = Widgets;

TEST_F(Fonts, GlyphRecordsDivideByTheStripSizeLessOne) {
  const FontStrip& strip = *app_font("ascii24.fnt");
  Value font = make_font(strip, Value(7));
  ASSERT_EQ(list_length(font), strip.nglyphs);
  // The first glyph, the digit 0, is 10 wide in a 2048 x 32 strip with a 28-pixel line.
  EXPECT_EQ(write(list_ref(font, 0)), "(48 (10 28 7 0.0 1.0 10/2047 3/31))");
  // A glyph further along the strip: u0 a float, u1 exact.
  const GlyphSpec* a = font_glyph(strip, 'a');
  Value ga = glgui::font_glyph(font, 'a');
  EXPECT_EQ(write(list_ref(ga, 1)), "(" + std::to_string(a->w) + " 28 7 " + write(Value(a->x / 2047.0)) + " 1.0 " +
                                        write(exact_ratio(mpq_class(a->x + a->w, 2047))) + " 3/31)");
  // num18 fills its 16-row strip: v1 lies just outside the texture.
  Value num18 = make_font(*app_font("num18.fnt"), Value(0));
  EXPECT_EQ(write(list_ref(list_ref(list_ref(num18, 0), 1), 6)), "-1/15");
}

TEST_F(Fonts, PictureRecordsAndTextures) {
  const Bitmap& logo = *app_bitmap("Tavimo-logo.raw");
  EXPECT_EQ(write(make_image(logo, Value(3))), "(248 69 3 0.0 1.0 0.96875 0.4609375)");
  Value rec = make_image(*app_bitmap("edit.raw"));
  Value tex = list_ref(rec, 2);
  ASSERT_TRUE(tex.is_fixnum());
  EXPECT_EQ(write(rec), "(40 40 " + write(tex) + " 0.0 1.0 0.625 0.375)");
  EXPECT_EQ(write(glCoreTextureWidth(tex)), "64");
  EXPECT_EQ(write(glCoreTextureHeight(tex)), "64");
  // The registry holds the bitmap's own bytes.
  Value data = glCoreTextureData(tex);
  ASSERT_EQ(data.bytes().size(), 64u * 64u);
  EXPECT_TRUE(std::equal(data.bytes().begin(), data.bytes().end(), app_bitmap("edit.raw")->data));
}

TEST_F(Fonts, MetricsOfARealFont) {
  const Value& f = font24();
  const FontStrip& strip = *app_font("ascii24.fnt");
  // No glyph for code 0: the height of the first glyph.
  EXPECT_EQ(write(glgui::fontheight(f)), "28");
  EXPECT_EQ(write(glgui::stringwidth(Value("ab e"), f)), "42");
  int w_a = font_glyph(strip, 'a')->w, w_b = font_glyph(strip, 'b')->w;
  // '<' has no glyph: it takes no room.
  EXPECT_EQ(glgui::stringwidth(Value("a<b"), f).to_int(), w_a + w_b);
  // Every glyph stands on the baseline and is one line high.
  EXPECT_EQ(write(glgui::stringheight(Value("Ag|"), f)), "(28.0 0.0)");
  // Cutting: a width that holds "ab" exactly keeps it; one pixel less keeps "a".
  EXPECT_EQ(glgui::stringclipright(Value(w_a + w_b), Value("abc"), f).utf8(), "ab");
  EXPECT_EQ(glgui::stringclipright(Value(w_a + w_b - 1), Value("abc"), f).utf8(), "a");
  int w_c = font_glyph(strip, 'c')->w;
  EXPECT_EQ(glgui::stringclipleft(Value(w_b + w_c), Value("abc"), f).utf8(), "bc");
  // Wrapping by the real advances: a width that holds "ab " and "e " exactly.
  Value two = glgui::stringwidth(Value("ab e "), f);
  EXPECT_EQ(two.to_int(), 42 + 9);
  EXPECT_EQ(write(string_split_width(Value("ab e ab"), two, f)), "(\"ab e \" \"ab \")");
  EXPECT_EQ(write(string_split_width(Value("ab e ab"), num_sub(two, Value(1)), f)), "(\"ab \" \"e \" \"ab \")");
}

TEST_F(Fonts, RenderedLineHasEachGlyphsInkWithinItsAdvance) {
  const Value& f = font24();
  const FontStrip& strip = *app_font("ascii24.fnt");
  const std::string text = "Hi W4 x";
  const int pen = 20, base = 200;
  glCoreInit();
  glgui::renderstring(Value(pen), Value(base), Value(text), f, White);
  int total = glgui::stringwidth(Value(text), f).to_int();
  // Nothing outside the line's box: pen .. pen + width, baseline .. baseline + 28.
  auto cols = ink_columns(0, base - 10, 320, 50);
  ASSERT_FALSE(cols.empty());
  EXPECT_GE(cols.front(), pen);
  EXPECT_LT(cols.back(), pen + total);
  auto rows = ink_rows(pen, 0, total, 480);
  EXPECT_GE(rows.front(), base);
  EXPECT_LT(rows.back(), base + 28);
  // Each character's ink lies within its own advance, and every character but the space has some.
  int x = pen;
  for (char c : text) {
    int adv = font_glyph(strip, c)->w;
    auto inside = ink_columns(x, base, adv, 28);
    if (c == ' ') {
      EXPECT_TRUE(inside.empty()) << "space at " << x;
    } else {
      EXPECT_FALSE(inside.empty()) << c;
      // The last column of every glyph's cell is left free, so neighbours never touch.
      EXPECT_LT(inside.back(), adv - 1) << c;
    }
    x += adv;
  }
}

TEST_F(Fonts, TextCutToItsBoxLeavesNoInkPastTheEdge) {
  const Value& f = font24();
  const Value text("Wide text here");
  int w = 70;
  glCoreInit();
  glgui::draw_text_left(Value(10), Value(100), Value(w), Value(30), text, f, White);
  auto cols = ink_columns(0, 95, 320, 40);
  ASSERT_FALSE(cols.empty());
  EXPECT_GE(cols.front(), 10);
  EXPECT_LT(cols.back(), 10 + w);
  // The kept part is the longest leading part that fits, drawn exactly as on its own.
  Value kept = glgui::stringclipright(Value(w), text, f);
  EXPECT_LE(glgui::stringwidth(kept, f).to_int(), w);
  auto left_cut = area(0, 95, 320, 40);
  glCoreInit();
  glgui::draw_text_left(Value(10), Value(100), Value(w), Value(30), kept, f, White);
  EXPECT_EQ(area(0, 95, 320, 40), left_cut);
}

}  // namespace
}  // namespace tavimo::testing
