// The scrolling list: offsets after drags, the row a tap picks, the rows and stripes drawn for an
// offset, and dragging without inertia whether the motions arrive one by one or merged.
#include "gui/buttons/list.h"

#include "buttons_fixture.h"
#include "gui/frame/draw.h"

namespace tavimo::testing::list_test {
namespace {

using ListTest = Buttons;

// Rows that record their calls as "index:x,y,w,h,selected".
Value recording_rows(int n, std::vector<std::string>& log) {
  ListBuilder lb;
  for (int i = 0; i < n; i++)
    lb.push(Value::procedure("row", 7, 7, [i, &log](std::span<const Value> a) {
      log.push_back(std::to_string(i) + ":" + write(a[2]) + "," + write(a[3]) + "," + write(a[4]) + "," + write(a[5]) +
                    "," + write(a[6]));
      return Value::void_();
    }));
  return lb.finish();
}

// The colour of row i: its index in the red channel.
Value row_colour(int i) { return color_rgb(Value(20 + 10 * i), Value(0), Value(200)); }

// Rows that fill their content box in their own colour.
Value coloured_rows(int n) {
  ListBuilder lb;
  for (int i = 0; i < n; i++)
    lb.push(Value::procedure("row", 7, 7, [i](std::span<const Value> a) {
      glgui::draw_box(a[2], a[3], a[4], a[5], row_colour(i));
      return Value::void_();
    }));
  return lb.finish();
}

// The row index shown at a pixel of a coloured list, or -1.
int row_at(int x, int y) {
  auto p = Buttons::rgb(x, y);
  if (p[2] != 200 || p[1] != 0) return -1;
  return (p[0] - 20) / 10;
}

TEST_F(ListTest, ConstructorDefaultsAndKeyCallbackArgument) {
  Value g = make_glgui();
  Value rows = plain_rows(3);
  Value kcb = Value::procedure("k", 2, 2, [](std::span<const Value>) { return Value::void_(); });
  Value a = glgui_list(g, Value(1), Value(2), Value(3), Value(4), Value(40), rows, Value(false));
  Value b = glgui_list(g, Value(1), Value(2), Value(3), Value(4), Value(40), rows, Value(false), kcb);
  Value c = glgui_list(g, Value(1), Value(2), Value(3), Value(4), Value(40), rows, Value(false), kcb, kcb);
  struct {
    const char* key;
    Value want;
  } cases[] = {
      {"offset", Value(0.0)},
      {"fxoffset", Value(0)},
      {"current", Value(-1)},
      {"focus", Value(true)},
      {"dh", Value(40)},
      {"old", Value(false)},
      {"drag", Value(false)},
      {"autohidebar", Value(false)},
      {"oldy", Value(0)},
      {"fsty", Value(0)},
      {"bordercolor", Value(false)},
      {"hidden", Value(false)},
      {"bgcol1", color_shade(White, Value(0.2))},
      {"bgcol2", color_shade(White, Value(0.25))},
      {"draw-handle", glgui::list_draw_handle()},
      {"input-handle", glgui::list_input_handle()},
  };
  for (auto& k : cases) EXPECT_TRUE(equal(wget(g, a, k.key), k.want)) << k.key << " " << prop(g, a, k.key);
  EXPECT_TRUE(eq(wget(g, a, "list"), rows));
  EXPECT_EQ(prop(g, a, "key_callback"), "#f");
  EXPECT_TRUE(eq(wget(g, b, "key_callback"), kcb));
  EXPECT_EQ(prop(g, c, "key_callback"), "#f");
}

TEST_F(ListTest, ResetInstallsRowsAtTheTopWithNothingSelected) {
  Value g = make_glgui();
  Value id = glgui_list(g, Value(0), Value(0), Value(100), Value(100), Value(20), plain_rows(9), Value(false));
  glgui_widget_set(g, id, sym("offset"), Value(3.0));
  glgui_widget_set(g, id, sym("current"), Value(4));
  glgui_widget_set(g, id, sym("old"), Value(true));
  std::vector<std::string> seen;
  glgui_widget_set(g, id, sym("update-handle"), Value::procedure("u", 4, 4, [&](std::span<const Value> a) {
                     seen.push_back(write(a[2]));
                     return Value::void_();
                   }));
  seen.clear();
  Value rows = plain_rows(2);
  EXPECT_TRUE(glgui_list_reset(g, id, rows));
  EXPECT_EQ(seen, (std::vector<std::string>{"list", "current", "offset"}));
  EXPECT_TRUE(eq(wget(g, id, "list"), rows));
  EXPECT_EQ(prop(g, id, "current"), "-1");
  EXPECT_EQ(prop(g, id, "offset"), "0");  // exact
  EXPECT_EQ(prop(g, id, "old"), "#t");    // untouched
}

// List at (20, 40), 200 x 200 with rows of 40: five rows on screen, twenty rows, offsets 0..15.
TEST_F(ListTest, OffsetAfterDrags) {
  struct {
    const char* what;
    double start;
    int rows;
    std::vector<double> motions;  // pointer y after a press at y = 100
    const char* offset;
    const char* drag;
  } cases[] = {
      {"15 down: fine step", 5, 20, {85}, "4.625", "#t"},
      {"30 down: the coarse step goes further", 5, 20, {70}, "3.875", "#t"},
      {"30 up: the coarse step goes further", 5, 20, {130}, "6.125", "#t"},
      {"19 down: below half a row, fine only", 5, 20, {81}, "4.525", "#t"},
      {"stops at the top", 0, 20, {85}, "0.0", "#t"},
      {"stops at the bottom", 15, 20, {130}, "15.0", "#t"},
      {"4 down: dead zone", 5, 20, {96}, "5", "#f"},
      {"5 up: dead zone", 5, 20, {105}, "5", "#f"},
      {"back into the dead zone keeps oldy", 5, 20, {94, 97, 90}, "4.75", "#t"},
      {"all rows fit: nothing to scroll", 0, 3, {40}, "0.0", "#t"},
  };
  for (auto& c : cases) {
    Value g = make_glgui();
    Value id = glgui_list(g, Value(20), Value(40), Value(200), Value(200), Value(40), plain_rows(c.rows), Value(false));
    glgui_widget_set(g, id, sym("offset"),
                     c.start == static_cast<int>(c.start) ? Value(static_cast<int>(c.start)) : Value(c.start));
    press(g, 100, 100);
    for (double y : c.motions) motion(g, 100, y);
    EXPECT_EQ(prop(g, id, "offset"), c.offset) << c.what;
    EXPECT_EQ(prop(g, id, "drag"), c.drag) << c.what;
  }
}

TEST_F(ListTest, ReleaseRoundsToAWholeRow) {
  struct {
    Value offset;
    const char* after;
  } cases[] = {{Value(3.5), "4.0"},
               {Value(3.49), "3.0"},
               {Value(2.0), "2.0"},
               {Value(3), "3"},
               {num_div(Value(7), Value(2)), "4.0"}};
  for (auto& c : cases) {
    Value g = make_glgui();
    Value id = glgui_list(g, Value(20), Value(40), Value(200), Value(200), Value(40), plain_rows(20), Value(false));
    glgui_widget_set(g, id, sym("offset"), c.offset);
    press(g, 100, 100);
    release(g, 300, 300);  // outside: still lets go and rounds
    EXPECT_EQ(prop(g, id, "offset"), c.after) << write(c.offset);
    EXPECT_EQ(prop(g, id, "old"), "#f");
  }
}

// List at (20, 40), 200 x 420 with rows of 40: ten rows and a strip of 10 pixels above and below.
TEST_F(ListTest, TapPicksTheRowUnderTheFinger) {
  struct {
    const char* what;
    int offset, rows;
    double y;
    int picked;  // -1: nothing selected, no callback
  } cases[] = {
      {"top row", 0, 20, 449, 0},
      {"top row scrolled", 3, 20, 449, 3},
      {"bottom edge of the top row", 3, 20, 410.5, 3},
      {"middle row", 3, 20, 250, 8},
      {"lowest row", 0, 20, 51, 9},
      {"lowest row scrolled", 3, 20, 51, 12},
      {"top strip", 0, 20, 455, -1},
      {"top strip scrolled", 3, 20, 455, -1},
      {"bottom strip", 0, 20, 45, -1},
      {"bottom edge of the rows", 0, 20, 50, -1},
      {"slot past the last row", 0, 5, 150, -1},
  };
  for (auto& c : cases) {
    Value g = make_glgui();
    Calls calls;
    Value id;
    std::string current_during;
    id = glgui_list(g, Value(20), Value(40), Value(200), Value(420), Value(40), plain_rows(c.rows),
                    calls.proc(5, [&] { current_during = prop(g, id, "current"); }));
    glgui_widget_set(g, id, sym("offset"), Value(c.offset));
    tap(g, 100, c.y);
    EXPECT_EQ(prop(g, id, "current"), std::to_string(c.picked)) << c.what;
    EXPECT_EQ(calls.size(), c.picked < 0 ? 0u : 1u) << c.what;
    if (c.picked >= 0) {
      EXPECT_EQ(current_during, std::to_string(c.picked)) << c.what;
      EXPECT_EQ(write(list_from(calls.args[0])), write(list({g, id, Value(EVENT_BUTTON1UP), Value(100.0), Value(c.y)})))
          << c.what;
    }
  }
}

TEST_F(ListTest, TapSelectsNothingWithoutCallbackOrAfterADrag) {
  Value g = make_glgui();
  Value id = glgui_list(g, Value(20), Value(40), Value(200), Value(200), Value(40), plain_rows(20), Value(false));
  tap(g, 100, 220);
  EXPECT_EQ(prop(g, id, "current"), "-1");
  Calls calls;
  glgui_widget_set(g, id, sym("callback"), calls.proc(5));
  press(g, 100, 220);
  motion(g, 100, 224);  // within the dead zone: still a tap
  release(g, 100, 224);
  EXPECT_EQ(prop(g, id, "current"), "0");
  press(g, 100, 100);
  motion(g, 100, 110);
  release(g, 100, 110);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(prop(g, id, "drag"), "#f");
}

TEST_F(ListTest, KeyReleasesReachTheKeyCallbackWhileFocused) {
  Value g = make_glgui();
  Calls keys;
  Value id =
      glgui_list(g, Value(20), Value(40), Value(200), Value(200), Value(40), plain_rows(5), Value(false), keys.proc(2));
  glgui_event(g, EVENT_KEYRELEASE, Value(97), Value(0));
  glgui_event(g, EVENT_KEYPRESS, Value(98), Value(0));
  glgui_widget_set(g, id, sym("current"), Value(2));
  glgui_event(g, EVENT_KEYRELEASE, Value(EVENT_KEYENTER), Value(0));
  glgui_widget_set(g, id, sym("focus"), Value(false));
  glgui_event(g, EVENT_KEYRELEASE, Value(99), Value(0));
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(write(list_from(keys.args[0])), "(97 -1)");
  EXPECT_EQ(write(list_from(keys.args[1])), "(1 2)");
}

TEST_F(ListTest, PressOutsideLetsGoOfAHeldList) {
  Value g = make_glgui();
  Value id = glgui_list(g, Value(20), Value(40), Value(200), Value(200), Value(40), plain_rows(20), Value(false));
  EXPECT_TRUE(glgui::list_input(g, id, Value(EVENT_BUTTON1DOWN), Value(100), Value(100)).truthy());
  EXPECT_EQ(prop(g, id, "old"), "#t");
  EXPECT_FALSE(glgui::list_input(g, id, Value(EVENT_BUTTON1DOWN), Value(300), Value(100)).truthy());
  EXPECT_EQ(prop(g, id, "old"), "#f");
  // A motion of a held list outside the box still scrolls, and reports outside.
  glgui::list_input(g, id, Value(EVENT_BUTTON1DOWN), Value(100), Value(100));
  EXPECT_FALSE(glgui::list_input(g, id, Value(EVENT_MOTION), Value(300), Value(130)).truthy());
  EXPECT_EQ(prop(g, id, "offset"), "1.125");  // 30 up from the top: the coarse step
  EXPECT_THROW(glgui::list_input_handle()(g, id, Value(EVENT_MOTION), Value(1)), Error);
}

// ---- drawing ----

TEST_F(ListTest, RowsAreCalledWithTheirBoxes) {
  struct {
    const char* what;
    double offset;
    int rows;
    bool autohide;
    std::vector<std::string> calls;
  } cases[] = {
      // 10.5 rows of 40: n = 10, the rows start rem / 2 = 10 above the bottom; bar shown, width 192.
      {"top of the list",
       0,
       12,
       false,
       {"9:20.0,51.0,192.0,38.0,#f", "8:20.0,91.0,192.0,38.0,#f", "7:20.0,131.0,192.0,38.0,#f",
        "6:20.0,171.0,192.0,38.0,#f", "5:20.0,211.0,192.0,38.0,#f", "4:20.0,251.0,192.0,38.0,#f",
        "3:20.0,291.0,192.0,38.0,#f", "2:20.0,331.0,192.0,38.0,#t", "1:20.0,371.0,192.0,38.0,#f",
        "0:20.0,411.0,192.0,38.0,#f"}},
      // Half a row down: every row 20 higher, one partly visible slot below (12) and above (1).
      {"offset 2.5",
       2.5,
       20,
       false,
       {"12:20.0,31.0,192.0,38.0,#f", "11:20.0,71.0,192.0,38.0,#f", "10:20.0,111.0,192.0,38.0,#f",
        "9:20.0,151.0,192.0,38.0,#f", "8:20.0,191.0,192.0,38.0,#f", "7:20.0,231.0,192.0,38.0,#f",
        "6:20.0,271.0,192.0,38.0,#f", "5:20.0,311.0,192.0,38.0,#f", "4:20.0,351.0,192.0,38.0,#f",
        "3:20.0,391.0,192.0,38.0,#f", "2:20.0,431.0,192.0,38.0,#t", "1:20.0,471.0,192.0,38.0,#f"}},
      // Rows that all fit, bar hidden: full width.
      {"autohidden bar", 0, 2, true, {"1:20.0,371.0,200.0,38.0,#f", "0:20.0,411.0,200.0,38.0,#f"}},
      {"autohide with more rows than fit", 0, 11, true, {"9:20.0,51.0,192.0,38.0,#f"}},
  };
  for (auto& c : cases) {
    Value g = make_glgui();
    std::vector<std::string> log;
    Value id = glgui_list(g, Value(20), Value(40), Value(200), Value(420), Value(40), recording_rows(c.rows, log),
                          Value(false));
    glgui_widget_set(g, id, sym("offset"), Value(c.offset));
    glgui_widget_set(g, id, sym("current"), Value(2));
    glgui_widget_set(g, id, sym("autohidebar"), Value(c.autohide));
    redraw(g);
    if (c.calls.size() == 1)
      EXPECT_EQ(log.at(0), c.calls[0]) << c.what;
    else
      EXPECT_EQ(log, c.calls) << c.what;
  }
}

TEST_F(ListTest, StripesBorderAndBar) {
  Value g = make_glgui();
  Value id = glgui_list(g, Value(20), Value(40), Value(200), Value(420), Value(40), plain_rows(20), Value(false));
  glgui_widget_set(g, id, sym("bgcol1"), Red);
  glgui_widget_set(g, id, sym("bgcol2"), Blue);
  glgui_widget_set(g, id, sym("bordercolor"), Green);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(100, 430), channels(Red)));    // row 0
  EXPECT_TRUE(near_rgb(rgb(100, 390), channels(Blue)));   // row 1
  EXPECT_TRUE(near_rgb(rgb(100, 410), channels(Green)));  // the gap between them
  EXPECT_TRUE(near_rgb(rgb(100, 455), channels(Green)));  // top leftover strip
  EXPECT_TRUE(near_rgb(rgb(100, 45), channels(Green)));   // bottom leftover strip
  EXPECT_TRUE(near_rgb(rgb(100, 461), {0, 0, 0}));        // clipped to the box
  EXPECT_TRUE(near_rgb(rgb(213, 430), channels(Green)));  // right of the rows
  EXPECT_TRUE(near_rgb(rgb(216, 200), channels(Green)));  // bar column, below the bar
  // Bar: 10 / 20 of the height, at the top for offset 0 and at the bottom for offset 10.
  EXPECT_TRUE(near_rgb(rgb(216, 455), channels(DimGray)));
  EXPECT_TRUE(near_rgb(rgb(216, 252), channels(DimGray)));
  EXPECT_TRUE(near_rgb(rgb(216, 248), channels(Green)));
  glgui_widget_set(g, id, sym("offset"), Value(10));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(216, 45), channels(DimGray)));
  EXPECT_TRUE(near_rgb(rgb(216, 455), channels(Green)));
  EXPECT_TRUE(near_rgb(rgb(100, 430), channels(Red)));  // row 10 is even
}

TEST_F(ListTest, EmptyListStillDrawsStripesAndAFullBar) {
  Value g = make_glgui();
  Value id = glgui_list(g, Value(20), Value(40), Value(200), Value(200), Value(40), Value(), Value(false));
  glgui_widget_set(g, id, sym("bgcol1"), Red);
  glgui_widget_set(g, id, sym("bgcol2"), Blue);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(100, 220), channels(Red)));
  EXPECT_TRUE(near_rgb(rgb(100, 180), channels(Blue)));
  EXPECT_TRUE(near_rgb(rgb(216, 45), channels(DimGray)));
  EXPECT_TRUE(near_rgb(rgb(216, 235), channels(DimGray)));
}

// The rows follow the finger: the row pressed stays under the finger on every frame of a slow
// drag, whether frames come after every motion or only at the end, and nothing moves on its own
// after the release.
TEST_F(ListTest, DraggingFollowsTheFingerWithoutInertia) {
  for (bool frame_per_motion : {true, false}) {
    Value g = make_glgui();
    Value id = glgui_list(g, Value(20), Value(40), Value(200), Value(200), Value(40), coloured_rows(20), Value(false));
    glgui_widget_set(g, id, sym("offset"), Value(5));
    redraw(g);
    ASSERT_EQ(row_at(100, 220), 5);
    press(g, 100, 220);
    for (int y = 217; y >= 100; y -= 3) {
      motion(g, 100, y);
      if (frame_per_motion && y <= 214) {  // beyond the dead zone
        redraw(g);
        EXPECT_EQ(row_at(100, y), 5) << "finger at " << y;
      }
    }
    // 120 pixels down is three rows, give or take the rounding of the steps.
    EXPECT_NEAR(wget(g, id, "offset").to_double(), 2.0, 1e-9);
    release(g, 100, 100);
    for (int i = 0; i < 3; i++) redraw(g);
    EXPECT_EQ(prop(g, id, "offset"), "2.0");
    EXPECT_EQ(row_at(100, 100), 5);
    EXPECT_EQ(prop(g, id, "current"), "-1");  // a drag selects nothing
  }
}

// A fast stroke whose motions the host merged into one: the list moves in the stroke's direction,
// at least as far as the finger, by the coarse rule, never past the ends, and rests on a row.
TEST_F(ListTest, OneMergedMotion) {
  struct {
    double start, to;
    const char* moved;
    const char* rest;
  } cases[] = {
      {5, 100, "0.5", "1.0"},     // fine 2.0, coarse 5 - 0.5 * 15 * 120 / 200 = 0.5
      {5, 380, "11.0", "11.0"},   // up 160: fine 9.0, coarse 5 + 0.5 * 15 * 160 / 200 = 11.0
      {5, -200, "0.0", "0.0"},    // far below the list: clamped at the top
      {12, 460, "15.0", "15.0"},  // clamped at the bottom
  };
  for (auto& c : cases) {
    Value g = make_glgui();
    Value id = glgui_list(g, Value(20), Value(40), Value(200), Value(200), Value(40), coloured_rows(20), Value(false));
    glgui_widget_set(g, id, sym("offset"), Value(c.start));
    press(g, 100, 220);
    motion(g, 100, c.to);
    EXPECT_EQ(prop(g, id, "offset"), c.moved) << c.to;
    release(g, 100, c.to);
    redraw(g);
    redraw(g);
    EXPECT_EQ(prop(g, id, "offset"), c.rest) << c.to;
    // The frame shows the resting offset: its top row at the top.
    int top = static_cast<int>(std::stod(c.rest));
    EXPECT_EQ(row_at(100, 230), top) << c.to;
  }
}

}  // namespace
}  // namespace tavimo::testing::list_test
