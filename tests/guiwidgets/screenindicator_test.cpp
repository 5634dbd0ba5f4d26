// The screen indicator: its row of dots in real frames, the gap rule, and taps.
#include "gui/frame/screenindicator.h"

#include "widgets_fixture.h"

namespace tavimo::testing {
namespace {

class Indicator : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    g = make_glgui();
  }
  void set(const Value& id, const char* k, const Value& v) { glgui_widget_set(g, id, sym(k), v); }
  // Left edges of the dots drawn in the band y .. y + 20: the columns where ink starts after a gap.
  std::vector<int> dot_starts(int y, int level = 60) {
    auto cols = ink_columns(0, y, W, 20, level);
    std::vector<int> starts;
    for (size_t i = 0; i < cols.size(); ++i)
      if (i == 0 || cols[i] != cols[i - 1] + 1) starts.push_back(cols[i]);
    return starts;
  }
  Value g;
};

TEST_F(Indicator, Defaults) {
  Value s = glgui_screenindicator(g, 0, 100, 320, 20, White);
  EXPECT_EQ(write(list({wget(g, s, "callback"), wget(g, s, "hidden"), wget(g, s, "idx"), wget(g, s, "screens")})),
            "(#f #f 0 0)");
  EXPECT_TRUE(wget(g, s, "draw-handle").identical(glgui::screenindicator_draw_handle()));
  EXPECT_TRUE(wget(g, s, "input-handle").identical(glgui::screenindicator_input_handle()));
}

TEST_F(Indicator, ThreeScreensCentredWithTheCurrentOneFilled) {
  Value s = glgui_screenindicator(g, 0, 100, 320, 20, Orange);
  set(s, "screens", Value(3));
  set(s, "idx", Value(1));
  redraw(g);
  // Gap 5, step 20, row 60 wide, offset 130: dots at 130, 150 and 170, 2.5 above y.
  for (int i = 0; i < 3; ++i) {
    int cx = 130 + 20 * i + 7;
    Rgb centre = rgb(cx, 110);
    if (i == 1)
      EXPECT_TRUE(near_rgb(centre, channels(Orange), 6)) << i;
    else
      EXPECT_LT(brightness(centre), 40) << i;  // an empty ring
    // Each dot's ring is drawn in the colour on its left edge.
    EXPECT_GT(rgb(130 + 20 * i + 1, 110)[0], 80) << i;
  }
  auto cols = ink_columns(0, 100, W, 20);
  ASSERT_FALSE(cols.empty());
  EXPECT_GE(cols.front(), 130);
  EXPECT_LE(cols.back(), 130 + 40 + 14);
  auto rows = ink_rows(0, 95, W, 30);
  EXPECT_GE(rows.front() + 95, 102);
  EXPECT_LE(rows.back() + 95, 117);
}

TEST_F(Indicator, GapShrinksAsTheRowFills) {
  struct Case {
    int screens, step, offset;
  } cases[] = {{11, 20, 50}, {12, 17, 58}, {14, 17, 41}, {16, 15, 40}, {22, 15, -5}};
  for (auto& c : cases) {
    Value gg = make_glgui();
    Value s = glgui_screenindicator(gg, 0, 100, 320, 20, White);
    glgui_widget_set(gg, s, sym("screens"), Value(c.screens));
    glgui_widget_set(gg, s, sym("idx"), Value(c.screens - 1));
    redraw(gg);
    // The filled last dot sits at offset + (screens - 1) * step; its centre pixel is lit.
    int last = c.offset + (c.screens - 1) * c.step;
    EXPECT_GT(rgb(last + 7, 110)[0], 200) << c.screens;
    // The empty second dot: lit on its left rim, dark in its middle, nothing in the gap before it.
    int second = c.offset + c.step;
    EXPECT_GT(rgb(second + 1, 110)[0], 80) << c.screens;
    EXPECT_LT(rgb(second + 7, 110)[0], 40) << c.screens;
    if (c.step > 15) {
      EXPECT_LT(rgb(second - 2, 110)[0], 10) << c.screens;
    }
  }
}

TEST_F(Indicator, IndexOutsideTheRowDrawsNothing) {
  Value s = glgui_screenindicator(g, 0, 100, 320, 20, White);
  for (auto [screens, idx] : {std::pair{0, 0}, {3, 3}, {3, -1}, {3, 7}}) {
    set(s, "screens", Value(screens));
    set(s, "idx", Value(idx));
    redraw(g);
    EXPECT_TRUE(ink_columns(0, 95, W, 30).empty()) << screens << "/" << idx;
  }
}

TEST_F(Indicator, OddWidthPutsTheRowOnAHalfPixel) {
  Value s = glgui_screenindicator(g, 0, 100, 321, 20, White);
  set(s, "screens", Value(3));
  set(s, "idx", Value(0));
  redraw(g);
  // Offset 130.5: the filled disc straddles pixel columns, so its centre is two equal columns.
  Rgb a = rgb(137, 110), b = rgb(138, 110);
  EXPECT_NEAR(a[0], b[0], 3);
  EXPECT_GT(a[0], 200);
}

TEST_F(Indicator, ReleaseInsideCallsBackWithThePosition) {
  Calls cb;
  Value s = glgui_screenindicator(g, 0, 100, 320, 20, White);
  set(s, "callback", cb.proc(5));
  // No screens: still taken, and the release calls back.
  EXPECT_TRUE(glgui::screenindicator_input(g, s, EVENT_BUTTON1DOWN, Value(160), Value(110)));
  EXPECT_EQ(cb.size(), 0u);
  press(g, 10, 10);
  release(g, 160, 110);
  ASSERT_EQ(cb.size(), 1u);
  EXPECT_EQ(write(list({cb.args[0][2], cb.args[0][3], cb.args[0][4]})), "(4 160 110)");
  // The border is outside.
  for (auto [x, y] : {std::pair{0, 110}, {320, 110}, {160, 100}, {160, 120}}) {
    EXPECT_FALSE(glgui::screenindicator_input(g, s, EVENT_BUTTON1UP, Value(x), Value(y)));
  }
  EXPECT_EQ(cb.size(), 1u);
  // A callback that is not a procedure is not called.
  set(s, "callback", Value(12));
  EXPECT_TRUE(glgui::screenindicator_input(g, s, EVENT_BUTTON1UP, Value(160), Value(110)));
}

}  // namespace
}  // namespace tavimo::testing
