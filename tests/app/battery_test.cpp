// The battery gauge drawn offscreen and read back, and its pointer test.
#include "gui/display/battery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/offscreen_gui.h"

using namespace tavimo;
using tavimo::testing::channels;
using tavimo::testing::Rgb;

namespace {

class Battery : public tavimo::testing::OffscreenGui {
 protected:
  static constexpr int X = 100, Y = 100;

  // Draws one gauge of the given level and height at (X, Y).
  void draw(const Value& level, int h = 18) {
    Value g = make_glgui();
    glgui_battery(g, Value(X), Value(Y), Value(40), Value(h), level);
    redraw(g);
  }

  // The brightest pixel of the outline's left end (columns 0..7, clear of the bar).
  Rgb outline_colour() {
    Rgb best{0, 0, 0};
    for (int x = X; x < X + 8; ++x)
      for (int y = Y - 2; y < Y + 24; ++y) {
        Rgb c = rgb(x, y);
        if (std::max({c[0], c[1], c[2]}) > std::max({best[0], best[1], best[2]})) best = c;
      }
    return best;
  }

  // Rows (from Y - 4) of the outline's left end that hold ink.
  std::vector<int> outline_rows() {
    std::vector<int> rows;
    for (int y = Y - 4; y < Y + 28; ++y)
      for (int x = X; x < X + 8; ++x) {
        Rgb c = rgb(x, y);
        if (std::max({c[0], c[1], c[2]}) > 128) {
          rows.push_back(y - Y);
          break;
        }
      }
    return rows;
  }

  // Columns of the bar row (Y + 9) inside the bar area that are lit.
  std::vector<int> bar_columns() {
    std::vector<int> cols;
    for (int x = X + 8; x < X + 37; ++x) {
      Rgb c = rgb(x, Y + 9);
      if (std::max({c[0], c[1], c[2]}) > 40) cols.push_back(x - X);
    }
    return cols;
  }
};

// Battery colours are compared a little more loosely than the toolkit's default.
::testing::AssertionResult near_battery(const Rgb& got, const Rgb& want, int tol = 3) {
  return tavimo::testing::near_rgb(got, want, tol);
}

// The hue of the brightest outline pixel: its channels scaled to the strongest one.
Rgb hue(const Rgb& c) {
  int m = std::max({c[0], c[1], c[2], 1});
  return {c[0] * 255 / m, c[1] * 255 / m, c[2] * 255 / m};
}

TEST_F(Battery, BarLengthAndColourByLevel) {
  struct Case {
    int level;
    int fill;      // lit pixels of the bar, which ends at X + 36.5
    Value colour;  // bar colour
    Value outline;
  } cases[] = {
      {100, 28, LightGray, White},
      {150, 28, LightGray, White},
      {51, 15, LightGray, White},
      {50, 14, color_shade(Yellow, Value(0.8)), White},
      {26, 8, color_shade(Yellow, Value(0.8)), White},
      {25, 7, Red, White},
      {11, 4, Red, White},
      {10, 3, Red, Red},
      {5, 2, Red, Red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    draw(Value(c.level));
    std::vector<int> cols = bar_columns();
    // The pixels whose centres lie on the bar: from its left edge (on a centre) to column 35.
    ASSERT_FALSE(cols.empty());
    EXPECT_EQ(cols.back(), 35);
    EXPECT_EQ(static_cast<int>(cols.size()), c.fill);
    EXPECT_TRUE(near_battery(rgb(X + 35, Y + 9), channels(c.colour)));
    EXPECT_TRUE(near_battery(hue(outline_colour()), hue(channels(c.outline)), 12));
  }
}

TEST_F(Battery, LowAndUnknownLevelsShowNoBar) {
  struct Case {
    int level;
    Value outline;
  } cases[] = {{4, Red}, {0, Red}, {-1, DarkGray}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    draw(Value(c.level));
    EXPECT_TRUE(bar_columns().empty());
    EXPECT_TRUE(near_battery(hue(outline_colour()), hue(channels(c.outline)), 12));
  }
  draw(Value(-1));
  // Dark grey, not white: the outline itself is dimmer.
  EXPECT_LT(std::max({outline_colour()[0], outline_colour()[1]}), 180);
}

TEST_F(Battery, OutlineCentresVerticallyButTheBarStays) {
  draw(Value(100), 18);
  std::vector<int> rows18 = outline_rows();
  std::vector<int> bar18 = bar_columns();
  draw(Value(100), 22);
  std::vector<int> rows22 = outline_rows();
  ASSERT_FALSE(rows18.empty());
  ASSERT_EQ(rows18.size(), rows22.size());
  for (size_t i = 0; i < rows18.size(); ++i) EXPECT_EQ(rows22[i], rows18[i] + 2);
  // The bar is drawn at Y + 3 whatever the height.
  EXPECT_EQ(bar_columns(), bar18);
  EXPECT_TRUE(near_battery(rgb(X + 30, Y + 3), channels(LightGray)));
  EXPECT_TRUE(near_battery(rgb(X + 30, Y + 14), channels(LightGray)));
}

TEST_F(Battery, FloatingLevelKeepsFloatingGeometry) {
  draw(Value(57.0));
  std::vector<int> cols = bar_columns();
  EXPECT_EQ(static_cast<int>(cols.size()), 16);
}

TEST_F(Battery, ReleaseStrictlyInsideCallsBack) {
  Value g = make_glgui();
  Value id = glgui_battery(g, Value(10), Value(20), Value(40), Value(18), Value(100));
  std::vector<std::vector<Value>> calls;
  glgui_widget_set(g, id, sym("callback"), Value::procedure("cb", 5, 5, [&calls](std::span<const Value> a) {
                     calls.emplace_back(a.begin(), a.end());
                     return Value::void_();
                   }));
  struct Case {
    int type, x, y;
    bool inside, called;
  } cases[] = {
      {EVENT_BUTTON1UP, 30, 30, true, true},    {EVENT_BUTTON1UP, 10, 30, false, false},
      {EVENT_BUTTON1UP, 30, 20, false, false},  {EVENT_BUTTON1UP, 50, 30, false, false},
      {EVENT_BUTTON1UP, 30, 38, false, false},  {EVENT_BUTTON1UP, 49, 37, true, true},
      {EVENT_BUTTON1DOWN, 30, 30, true, false}, {EVENT_MOTION, 30, 30, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << " " << c.x << "," << c.y);
    calls.clear();
    EXPECT_EQ(glgui::battery_input(g, id, c.type, Value(c.x), Value(c.y)), c.inside);
    ASSERT_EQ(calls.size(), c.called ? 1u : 0u);
    if (c.called) {
      EXPECT_TRUE(eq(calls[0][0], g));
      EXPECT_EQ(calls[0][2].as_fixnum(), EVENT_BUTTON1UP);
      EXPECT_EQ(calls[0][3].as_fixnum(), c.x);
    }
  }
  // Without a callback a release inside is still taken.
  glgui_widget_set(g, id, sym("callback"), Value(false));
  EXPECT_TRUE(glgui::battery_input(g, id, EVENT_BUTTON1UP, Value(30), Value(30)));
}

TEST_F(Battery, ConstructorDefaults) {
  Value g = make_glgui();
  Value id = glgui_battery(g, Value(1), Value(2), Value(40), Value(18), Value(100));
  EXPECT_EQ(glgui_widget_get(g, id, sym("warning-level")).as_fixnum(), 10);
  EXPECT_EQ(glgui_widget_get(g, id, sym("red-level")).as_fixnum(), 25);
  EXPECT_EQ(glgui_widget_get(g, id, sym("yellow-level")).as_fixnum(), 50);
  EXPECT_FALSE(glgui_widget_get(g, id, sym("callback")).truthy());
  EXPECT_FALSE(glgui_widget_get(g, id, sym("hidden")).truthy());
  EXPECT_EQ(glgui_widget_get(g, id, sym("value")).as_fixnum(), 100);
}

}  // namespace
