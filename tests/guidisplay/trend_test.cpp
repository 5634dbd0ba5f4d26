// Trend and vertical trend widgets: properties and frames of the caption and the number.
#include "gui/display/trend.h"

#include <functional>

#include "display_fixture.h"
#include "platform/gl_draw.h"
#include "platform/gl_texture.h"

namespace tavimo::testing {
namespace {

class Trend : public GuiFrame {
 protected:
  // The base set-up runs first, and only then is the container g created that every test adds its
  // widgets to.
  void SetUp() override {
    GuiFrame::SetUp();
    g = make_glgui();
  }
  Value get(const Value& id, const char* k) { return wget(g, id, k); }
  void set(const Value& id, const char* k, const Value& v) { glgui_widget_set(g, id, sym(k), v); }

  // A solid caption of w x h pixels, so that its extent and tint can be read off the frame.
  static Value caption(int w, int h) {
    // The texture is static, so it is created once and every caption record shares it. Its 64 x 32
    // bytes are all 255, so the drawn caption is solid.
    static const Value tex =
        glCoreTextureCreate(Value(64), Value(32), Value::u8vector(std::vector<uint8_t>(64 * 32, 255)));
    // The record is (w h texture 0.0 0.0 w/64 h/32). For 40 x 20 the last two are 0.625 and 0.625,
    // the part of the 64 x 32 texture that the caption uses. The reference drawings below repeat
    // these same numbers.
    return list({Value(w), Value(h), tex, Value(0.0), Value(0.0), Value(w / 64.0), Value(h / 32.0)});
  }
  // Builds a second container whose only widget draws by running the given lambda and ignores its
  // two arguments. Its frame can then be compared byte for byte with the frame of the widget under
  // test.
  static Value reference(std::function<void()> draw) {
    Value r = make_glgui();
    glgui_widget_add(r, {sym("draw-handle"), Value::procedure("reference", 2, 2, [draw](std::span<const Value>) {
                           draw();
                           return Value::void_();
                         })});
    return r;
  }
  // Redraws the container and returns the whole W x H surface as read back.
  std::vector<uint8_t> frame(const Value& gui) {
    redraw(gui);
    return area(0, 0, W, H);
  }
  static int width_of(const char* text, const Value& f) {
    return static_cast<int>(glgui::stringwidth(Value(text), f).to_int());
  }

  Value g;
};

TEST_F(Trend, PropertiesAfterConstruction) {
  Value img = caption(40, 20);
  Value a = glgui_trend(g, 275, 300, img, font16(), Yellow);
  Value b = glgui_vtrend(g, 200, 100, img, font24(), Red);
  for (const Value& id : {a, b}) {
    // After construction, label, callback, hidden and input-handle all read back as #f, and the
    // title colour starts as White whatever colour was passed.
    EXPECT_EQ(write(list({get(id, "label"), get(id, "callback"), get(id, "hidden"), get(id, "input-handle")})),
              "(#f #f #f #f)");
    EXPECT_TRUE(get(id, "image").identical(img));
    EXPECT_TRUE(eqv(get(id, "titlecolor"), White));
  }
  EXPECT_EQ(write(list({get(a, "x"), get(a, "y"), get(b, "x"), get(b, "y")})), "(275 300 200 100)");
  EXPECT_TRUE(get(a, "font").identical(font16()));
  EXPECT_TRUE(eqv(get(a, "color"), Yellow));
  EXPECT_TRUE(eqv(get(b, "color"), Red));
  EXPECT_TRUE(get(a, "draw-handle").identical(glgui::trend_draw_handle()));
  EXPECT_TRUE(get(b, "draw-handle").identical(glgui::vtrend_draw_handle()));
}

TEST_F(Trend, NumberLeftOfTheCaption) {
  Value f = font24();
  Value id = glgui_trend(g, 275, 300, caption(40, 20), f, Yellow);
  set(id, "label", Value("72"));
  auto widget = frame(g);
  // The caption covers 277..317 by 300..320 at full strength.
  EXPECT_EQ(ink_columns(276, 290, 44, 40, 250),
            (std::vector<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                              21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}));
  // Only pixels above 250 count as caption here. Twenty rows starting 10 below y = 290 put the
  // caption at 300..320, level with the widget's y.
  auto rows = ink_rows(277, 290, 40, 40, 250);
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows.front() + 290, 300);
  // The number ends at x - 2 and is centred on the caption's height.
  int sw = width_of("72", f);
  // Without a threshold any ink counts. The region stops at 277, where the caption begins, so only
  // the number is seen.
  auto cols = ink_columns(0, 280, 277, 60);
  ASSERT_FALSE(cols.empty());
  EXPECT_GE(cols.front(), 273 - sw);
  EXPECT_LT(cols.back(), 273);
  // The corner pixel stays black, so nothing is drawn outside the widget.
  EXPECT_TRUE(near_rgb(rgb(0, 0), {0, 0, 0}, 0));
  auto ref = frame(reference([&] {
    // The number's box runs from 48 to 48 + 225 = 273, which is x - 2, and it is 20 high like the
    // caption, so right-aligned text sits beside it and is centred on it.
    glgui::draw_text_right(Value(48), Value(300), Value(225), Value(20), Value("72"), f, Yellow);
    glCoreColor(White);
    glCoreTextureDraw(Value(277), Value(300), Value(40), Value(20), list_ref(caption(40, 20), 2), Value(0.0),
                      Value(0.0), Value(40 / 64.0), Value(20 / 32.0), Value(0.0));
  }));
  // The reference draws the number first and the caption second, in White. Byte equality therefore
  // also checks that order and that the caption tint is the title colour.
  EXPECT_EQ(widget, ref);
}

TEST_F(Trend, CaptionDimmedWithoutANumber) {
  Value id = glgui_trend(g, 275, 300, caption(40, 20), font24(), Yellow);
  redraw(g);
  // With no label the caption is drawn at half strength, so 255 becomes 127, within 1.
  EXPECT_TRUE(near_rgb(rgb(290, 310), {127, 127, 127}, 1));
  EXPECT_TRUE(ink_columns(0, 280, 276, 60, 0).empty());
  // An empty text counts as a number: full strength, nothing written.
  set(id, "label", Value(""));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(290, 310), {255, 255, 255}, 0));
  EXPECT_TRUE(ink_columns(0, 280, 276, 60, 0).empty());
  set(id, "label", Value(false));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(290, 310), {127, 127, 127}, 1));
}

TEST_F(Trend, WideNumberKeepsItsEnd) {
  Value f = font24();
  const char* text = "1234567890123456789012";
  // The text must be wider than the 225-pixel box, otherwise nothing would be clipped.
  ASSERT_GT(width_of(text, f), 225);
  Value id = glgui_trend(g, 275, 300, caption(40, 20), f, White);
  set(id, "label", Value(text));
  redraw(g);
  auto cols = ink_columns(0, 280, 277, 60);
  ASSERT_FALSE(cols.empty());
  // When cut, the number is left-aligned, starting within 4 pixels of 48, and still ends before
  // 273.
  EXPECT_GE(cols.front(), 48);
  EXPECT_LT(cols.back(), 273);
  EXPECT_LT(cols.front(), 48 + 4);
  // Only the characters at the end that fit in 225 pixels, drawn from x - 227.
  Value tail = glgui::stringclipleft(Value(225), Value(text), f);
  // The tail must be shorter than the text, yet it keeps the final '2', so the cut removes
  // characters from the front.
  ASSERT_NE(tail.utf8(), text);
  ASSERT_EQ(tail.utf8().back(), '2');
  // The widget's pixels are saved before the reference redraw overwrites the same surface.
  auto widget = area(0, 280, 277, 60);
  redraw(reference([&] { glgui::draw_text_left(Value(48), Value(300), Value(225), Value(20), tail, f, White); }));
  EXPECT_EQ(widget, area(0, 280, 277, 60));
}

TEST_F(Trend, VerticalTrendStacksTheNumberOnTheCaption) {
  Value f = font24();
  // For the vertical kind, x and y are the caption's lower right corner. The 60 x 30 caption
  // covers 140..200 by 70..100, and the number sits in the strip above y.
  Value id = glgui_vtrend(g, 200, 100, caption(60, 30), f, Yellow);
  set(id, "label", Value("98"));
  auto widget = frame(g);
  // The caption covers 140..200 by 70..100.
  auto cap_cols = ink_columns(130, 60, 80, 40, 250);
  ASSERT_EQ(cap_cols.size(), 60u);
  EXPECT_EQ(cap_cols.front() + 130, 140);
  auto cap_rows = ink_rows(140, 60, 60, 40, 250);
  ASSERT_EQ(cap_rows.size(), 30u);
  EXPECT_EQ(cap_rows.front() + 60, 70);
  // The number ends at 200 in the strip 100 .. 100 + font height.
  int fh = static_cast<int>(glgui::fontheight(f).to_int());
  auto num_cols = ink_columns(90, 100, 130, fh);
  ASSERT_FALSE(num_cols.empty());
  EXPECT_LT(num_cols.back() + 90, 200);
  EXPECT_GE(num_cols.front() + 90, 200 - width_of("98", f));
  auto ref = frame(reference([&] {
    // The number's box spans 100..200 and starts at y = 100 with the font's height, right-aligned
    // so that it ends at x.
    glgui::draw_text_right(Value(100), Value(100), Value(100), Value(fh), Value("98"), f, Yellow);
    glCoreColor(White);
    glCoreTextureDraw(Value(140), Value(70), Value(60), Value(30), list_ref(caption(60, 30), 2), Value(0.0), Value(0.0),
                      Value(60 / 64.0), Value(30 / 32.0), Value(0.0));
  }));
  EXPECT_EQ(widget, ref);
}

TEST_F(Trend, ColourAndTitleColourAreSeparate) {
  for (bool vertical : {false, true}) {
    Value gui = make_glgui();
    Value id = vertical ? glgui_vtrend(gui, 200, 100, caption(60, 30), font24(), White)
                        : glgui_trend(gui, 200, 100, caption(60, 30), font24(), White);
    glgui_widget_set(gui, id, sym("label"), Value("88"));
    // Where the caption and the number lie in each kind.
    int cx = vertical ? 170 : 230, cy = 85 + (vertical ? 0 : 30);
    int nx = vertical ? 100 : 0, ny = vertical ? 100 : 95, nw = vertical ? 100 : 198;
    // Returns the brightest pixel in the number's strip, judged by its channel sum. The area is
    // RGBA, hence the stride of 4. On a tie the first pixel found is kept.
    auto number_ink = [&] {
      auto p = area(nx, ny, nw, 40);
      int best = 0;
      Rgb c{};
      for (size_t i = 0; i < p.size(); i += 4)
        if (p[i] + p[i + 1] + p[i + 2] > best) best = p[i] + p[i + 1] + p[i + 2], c = {p[i], p[i + 1], p[i + 2]};
      return c;
    };
    glgui_widget_set(gui, id, sym("color"), Red);
    redraw(gui);
    EXPECT_TRUE(near_rgb(number_ink(), {255, 0, 0}, 8)) << vertical;
    // Changing color tints only the number. The caption stays White.
    EXPECT_TRUE(near_rgb(rgb(cx, cy), {255, 255, 255}, 0)) << vertical;
    glgui_widget_set(gui, id, sym("titlecolor"), Green);
    redraw(gui);
    EXPECT_TRUE(near_rgb(number_ink(), {255, 0, 0}, 8)) << vertical;
    EXPECT_TRUE(near_rgb(rgb(cx, cy), {0, 255, 0}, 0)) << vertical;
    // Dimmed, the title colour keeps its hue at half strength.
    glgui_widget_set(gui, id, sym("label"), Value(false));
    redraw(gui);
    // Dimming halves each channel of the title colour: 255 green becomes 127.
    EXPECT_TRUE(near_rgb(rgb(cx, cy), {0, 127, 0}, 1)) << vertical;
  }
}

TEST_F(Trend, PositionMayBeAProcedure) {
  Value id = glgui_trend(g, 0, 0, caption(40, 20), font24(), White);
  int left = 100;
  set(id, "x", Value::procedure("x", 4, 4, [&left](std::span<const Value>) { return Value(left); }));
  set(id, "y", Value::procedure("y", 4, 4, [](std::span<const Value> a) { return num_div(a[3], Value(2)); }));
  redraw(g);
  EXPECT_EQ(ink_columns(0, 240, W, 20, 100).front(), 102);
  EXPECT_EQ(ink_rows(0, 200, W, 80, 100).front() + 200, 240);
  // Only the captured variable changes and x is never set again. The next redraw moves the caption
  // to 152, so the procedure is called again on each draw.
  left = 150;
  redraw(g);
  EXPECT_EQ(ink_columns(0, 240, W, 20, 100).front(), 152);
}

}  // namespace
}  // namespace tavimo::testing
