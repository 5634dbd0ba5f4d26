// The trace widget: its properties and optional arguments, and real frames of the trace image, the
// limit band with its labels and the sweep dot.
#include "gui/display/trace.h"

#include <cmath>
#include <functional>

#include "core/numtext.h"
#include "display_fixture.h"
#include "gui/frame/draw.h"
#include "platform/gl_draw.h"
#include "platform/gl_trace.h"

namespace tavimo::testing {
namespace {

class Trace : public GuiFrame {
 protected:
  // A trace w x h over 0..200 with limits 50 and 150, holding `n` samples of `v` (a flat line).
  static Value flat_trace(int w, int h, int n, double v, const Value& vmin = Value(0), const Value& vmax = Value(200)) {
    Value t = make_gltrace(Value(w), Value(h), Value(GLTRACE_OVERWRITE), vmin, vmax, Value(50), Value(150));
    for (int i = 0; i < n; i++) gltrace_add(t, Value(v));
    gltrace_update(t);
    return t;
  }

  std::vector<uint8_t> frame(const Value& gui, int x = 0, int y = 0, int w = W, int h = H) {
    redraw(gui);
    return area(x, y, w, h);
  }

  // The lower left corner of the pixels that differ between two frames of the whole surface.
  static std::pair<int, int> diff_box(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int& x1, int& y1) {
    int x0 = W, y0 = H;
    x1 = -1, y1 = -1;
    for (size_t i = 0; i < a.size(); i += 4)
      if (std::abs(a[i] - b[i]) > 40 || std::abs(a[i + 1] - b[i + 1]) > 40) {
        int c = static_cast<int>((i / 4) % W), r = static_cast<int>((i / 4) / W);
        x0 = std::min(x0, c), y0 = std::min(y0, r), x1 = std::max(x1, c), y1 = std::max(y1, r);
      }
    return {x0, y0};
  }

  static Rgb pixel_at(const std::vector<uint8_t>& f, int x, int y) {
    size_t i = (static_cast<size_t>(y) * W + x) * 4;
    return {f[i], f[i + 1], f[i + 2]};
  }
};

TEST_F(Trace, PropertiesAfterConstruction) {
  Value t = flat_trace(200, 30, 0, 0);
  Value id = glgui_trace(g, 5, 396, 200, 40, t, Red);
  EXPECT_EQ(write(list({get(id, "x"), get(id, "y"), get(id, "w"), get(id, "h"), get(id, "angle"), get(id, "callback"),
                        get(id, "sperm"), get(id, "hidden"), get(id, "input-handle"), get(id, "limfnt"),
                        get(id, "limscale")})),
            "(5 396 200 40 0.0 #f #f #f #f #f #f)");
  EXPECT_TRUE(get(id, "trace").identical(t));
  EXPECT_TRUE(eqv(get(id, "color"), Red));
  EXPECT_TRUE(eqv(get(id, "limcol"), White));
  EXPECT_TRUE(get(id, "draw-handle").identical(glgui::trace_draw_handle()));
}

TEST_F(Trace, OptionalArgumentsGiveFontAndLabelColour) {
  Value t = flat_trace(200, 30, 0, 0);
  Value f = font16();
  struct Case {
    Value id;
    bool font;
    Value limcol;
  } cases[] = {
      {glgui_trace(g, 0, 0, 10, 10, t, Red), false, White},
      {glgui_trace(g, 0, 0, 10, 10, t, Red, f), true, White},
      {glgui_trace(g, 0, 0, 10, 10, t, Red, f, Yellow), true, Yellow},
      // A tenth argument makes the label colour White again; the eighth stays the font.
      {glgui_trace(g, 0, 0, 10, 10, t, Red, f, Yellow, Blue), true, White},
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    EXPECT_EQ(get(cases[i].id, "limfnt").identical(f), cases[i].font) << i;
    if (!cases[i].font) {
      EXPECT_TRUE(get(cases[i].id, "limfnt").is_false()) << i;
    }
    EXPECT_TRUE(eqv(get(cases[i].id, "limcol"), cases[i].limcol)) << i;
  }
}

TEST_F(Trace, DrawsTheTintedImageOnly) {
  // 100 on a 0..200 trace 30 rows high lands on row 14 (29 * 0.5, halves to even).
  Value t = flat_trace(200, 30, 150, 100.0);
  Value id = glgui_trace(g, 5, 396, 200, 30, t, Red);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(50, 410), {255, 0, 0}, 8));
  EXPECT_TRUE(near_rgb(rgb(150, 410), {255, 0, 0}, 8));
  // No sample beyond column 150, no band, no labels, no dot: every other pixel is black.
  EXPECT_EQ(ink_rows(0, 300, W, 180, 5), std::vector<int>{110});
  EXPECT_EQ(ink_columns(0, 300, W, 180, 5).front(), 5 + 1);  // the first sample has no step before it
  EXPECT_LT(ink_columns(0, 300, W, 180, 5).back(), 5 + 150);
  // Properties are read at every frame: a new colour and new samples show at once.
  set(id, "color", Green);
  gltrace_add(t, Value(200.0));
  gltrace_update(t);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(50, 410), {0, 255, 0}, 8));
  auto top = ink_rows(5 + 140, 396 + 20, 20, 10, 100);
  EXPECT_FALSE(top.empty());
}

TEST_F(Trace, ZeroSizeDrawsTheImageAtItsOwnSize) {
  Value t = flat_trace(200, 30, 200, 100.0);
  Value a = make_glgui();
  glgui_trace(a, 5, 396, 0, 0, t, White);
  Value b = make_glgui();
  glgui_trace(b, 5, 396, 200, 30, t, White);
  EXPECT_EQ(frame(a), frame(b));
  // Stretched to twice the height, the line moves with it.
  Value c = make_glgui();
  glgui_trace(c, 5, 300, 200, 60, t, White);
  redraw(c);
  auto rows = ink_rows(5, 300, 200, 60, 100);
  ASSERT_FALSE(rows.empty());
  EXPECT_NEAR(rows.front(), 28, 1);
}

TEST_F(Trace, LimitBandAndLabels) {
  Value t = flat_trace(200, 40, 0, 0);
  Value f = font16();
  glgui_trace(g, 10, 100, 200, 40, t, Red, f, Yellow);
  auto widget = frame(g);
  // The band spans y 110 to 130 at alpha 12 over black.
  for (int y = 100; y < 145; y++) {
    int v = rgb(12, y)[0];
    if (y >= 110 && y < 130)
      EXPECT_NEAR(v, 12, 2) << y;
    else
      EXPECT_EQ(v, 0) << y;
  }
  EXPECT_EQ(rgb(9, 120)[0], 0);
  EXPECT_EQ(rgb(210, 120)[0], 0);
  // The low label is centred in the strip 95..110, the high one in 130..146.
  auto ref = frame(reference([&] {
    glgui::draw_box(Value(10), Value(110), Value(200), Value(20), color_fade(White, Value(0.05)));
    glgui::draw_text_center(Value(10), Value(95), Value(200), Value(15), Value("50"), f, Yellow);
    glgui::draw_text_center(Value(10), Value(130), Value(200), Value(16), Value("150"), f, Yellow);
  }));
  EXPECT_EQ(widget, ref);
  auto label_rows = ink_rows(10, 80, 200, 80, 100);
  ASSERT_FALSE(label_rows.empty());
  EXPECT_GE(label_rows.front() + 80, 95);
  EXPECT_LT(label_rows.back() + 80, 146);
}

TEST_F(Trace, LimitLabelTexts) {
  // Three characters of the "%f" text, cut and never rounded; an integer part longer than that is
  // kept whole; between -1 and 0 the sign comes with the first decimal.
  struct Case {
    double limit;
    const char* text;
  } cases[] = {{120, "120"},  {12.5, "12"},  {0.25, "0.2"},  {0.96, "0.9"},   {0.05, "0.0"},
               {0.0, "0.0"},  {1.96, "1.9"}, {-0.5, "-0.5"}, {-0.96, "-0.9"}, {-0.04, "-0.0"},
               {-1.96, "-1"}, {-1.5, "-1"},  {1500, "1500"}, {123.45, "123"}, {-150, "-150"}};
  Value f = font16();
  for (auto& c : cases) {
    Value t = make_gltrace(Value(200), Value(40), Value(GLTRACE_OVERWRITE), Value(-1000), Value(2000), Value(c.limit),
                           Value(1900));
    Value gui = make_glgui();
    glgui_trace(gui, 10, 200, 200, 40, t, Red, f);
    auto widget = frame(gui);
    auto place = [](const Value& v) {
      return num_add(Value(200), num_mul(Value(40), num_div(num_sub(v, Value(-1000)), Value(3000))));
    };
    Value ylo = place(Value(c.limit)), yhi = place(Value(1900));
    auto ref = frame(reference([&] {
      glgui::draw_box(Value(10), ylo, Value(200), num_sub(yhi, ylo), color_fade(White, Value(0.05)));
      glgui::draw_text_center(Value(10), num_sub(ylo, Value(15)), Value(200), Value(15), Value(c.text), f, White);
      glgui::draw_text_center(Value(10), yhi, Value(200), Value(16), Value("1900"), f, White);
    }));
    EXPECT_EQ(widget, ref) << c.text;
  }
}

TEST_F(Trace, LimitScaleChangesTheTextNotThePlace) {
  Value t = flat_trace(200, 40, 0, 0);
  Value f = font16();
  Value id = glgui_trace(g, 10, 100, 200, 40, t, Red, f);
  auto plain = frame(g);
  set(id, "limscale",
      Value::procedure("double", 1, 1, [](std::span<const Value> a) { return num_mul(a[0], Value(2)); }));
  auto scaled = frame(g);
  auto ref = frame(reference([&] {
    glgui::draw_box(Value(10), Value(110), Value(200), Value(20), color_fade(White, Value(0.05)));
    glgui::draw_text_center(Value(10), Value(95), Value(200), Value(15), Value("100"), f, White);
    glgui::draw_text_center(Value(10), Value(130), Value(200), Value(16), Value("300"), f, White);
  }));
  EXPECT_EQ(scaled, ref);
  // Anything but a procedure is ignored.
  for (const Value& v : {Value(3), Value("x")}) {
    set(id, "limscale", v);
    EXPECT_EQ(frame(g), plain) << write(v);
  }
}

TEST_F(Trace, EmptyValueRangeDrawsNoLimits) {
  Value t = flat_trace(200, 40, 0, 0, Value(100), Value(100));
  glgui_trace(g, 10, 100, 200, 40, t, Red, font16());
  redraw(g);
  EXPECT_TRUE(ink_rows(0, 0, W, H, 0).empty());
}

TEST_F(Trace, SweepDotSitsOnTheNewestSample) {
  // 200 samples wide, 30 rows high, in a widget 200 by 40 at (5, 396): write column 100, last row 15.
  Value t = make_gltrace(Value(200), Value(30), Value(GLTRACE_OVERWRITE), Value(0), Value(29), Value(0), Value(29));
  for (int i = 0; i < 100; i++) gltrace_add(t, Value(15.0));
  gltrace_update(t);
  ASSERT_EQ(table_ref(t, sym("x")).to_int(), 100);
  ASSERT_EQ(table_ref(t, sym("y")).to_int(), 15);
  Value id = glgui_trace(g, 5, 396, 200, 40, t, White);
  auto without = frame(g);
  set(id, "sperm", Value(true));
  auto with = frame(g);
  int x1, y1;
  auto [x0, y0] = diff_box(without, with, x1, y1);
  // The dot's box is (97.0, 408.0) to (113, 424); its ink centres on (105, 416).
  ASSERT_LE(x0, x1);
  EXPECT_GE(x0, 97);
  EXPECT_LT(x1, 113);
  EXPECT_GE(y0, 408);
  EXPECT_LT(y1, 424);
  EXPECT_NEAR((x0 + x1) / 2.0, 105, 1.0);
  EXPECT_NEAR((y0 + y1) / 2.0, 416, 1.0);
  // After a gap there is no dot; the next sample brings it back.
  gltrace_add(t, Value(false));
  gltrace_update(t);
  auto gap_plain = [&] {
    set(id, "sperm", Value(false));
    auto f = frame(g);
    set(id, "sperm", Value(true));
    return f;
  }();
  EXPECT_EQ(frame(g), gap_plain);
  gltrace_add(t, Value(15.0));
  gltrace_update(t);
  EXPECT_NE(frame(g), [&] {
    set(id, "sperm", Value(false));
    auto f = frame(g);
    set(id, "sperm", Value(true));
    return f;
  }());
}

TEST_F(Trace, AngleTurnsTheImageButNotTheDot) {
  Value t = make_gltrace(Value(200), Value(30), Value(GLTRACE_OVERWRITE), Value(0), Value(29), Value(0), Value(29));
  for (int i = 0; i < 100; i++) gltrace_add(t, Value(15.0));
  gltrace_update(t);
  Value id = glgui_trace(g, 60, 200, 200, 30, t, White);
  set(id, "sperm", Value(true));
  auto upright = frame(g);
  set(id, "sperm", Value(false));
  auto upright_plain = frame(g);
  set(id, "angle", Value(90));
  auto turned_plain = frame(g);
  set(id, "sperm", Value(true));
  auto turned = frame(g);
  // The horizontal line (row 215, columns 60..159) now stands upright through the centre (160, 215),
  // from y 115 up.
  EXPECT_GT(brightness(pixel_at(upright_plain, 100, 215)), 100);
  EXPECT_EQ(brightness(rgb(100, 215)), 0);
  auto upright_line = ink_columns(100, 130, 120, 50, 100);
  ASSERT_FALSE(upright_line.empty());
  EXPECT_NEAR(upright_line.front() + 100, 160, 1);
  EXPECT_LE(upright_line.back() - upright_line.front(), 1);
  EXPECT_EQ(ink_rows(100, 100, 120, 60, 100).front() + 100, 116);
  EXPECT_NE(upright_plain, turned_plain);
  // The dot is the same in both: the same pixels differ from the plain frames.
  int ux1, uy1, tx1, ty1;
  auto u0 = diff_box(upright_plain, upright, ux1, uy1);
  auto t0 = diff_box(turned_plain, turned, tx1, ty1);
  ASSERT_LE(u0.first, ux1);
  EXPECT_NEAR(u0.first, t0.first, 1);
  EXPECT_NEAR(u0.second, t0.second, 1);
  EXPECT_NEAR(ux1, tx1, 1);
  EXPECT_NEAR(uy1, ty1, 1);
  // (60 + 200 * 100 / 200 - 8, 200 + 30 * 15 / 30 - 8) = (152, 207).
  EXPECT_GE(u0.first, 152);
  EXPECT_LT(ux1, 168);
}

TEST_F(Trace, DynamicPosition) {
  Value t = flat_trace(100, 20, 100, 100.0);
  Value id = glgui_trace(g, 0, 0, 100, 20, t, White);
  int left = 30;
  set(id, "x", Value::procedure("left", 4, 4, [&left](std::span<const Value>) { return Value(left); }));
  set(id, "y", Value::procedure("bottom", 4, 4, [](std::span<const Value> a) { return num_sub(a[3], Value(100)); }));
  redraw(g);
  auto cols = ink_columns(0, 380, W, 20);
  ASSERT_FALSE(cols.empty());
  EXPECT_EQ(cols.front(), 30 + 1);
  left = 70;
  redraw(g);
  EXPECT_EQ(ink_columns(0, 380, W, 20).front(), 70 + 1);
}

}  // namespace
}  // namespace tavimo::testing
