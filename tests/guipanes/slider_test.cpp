// The slider: its unit, snapping and drag handling through glgui_event, and the layout and
// pixels of its drawn frames.
#include "gui/panes/slider.h"

#include <cmath>

#include "core/exact.h"
#include "core/numtext.h"
#include "gui/frame/draw.h"
#include "panes_fixture.h"

namespace tavimo::testing {
namespace {

class Slider : public Panes {
 protected:
  Value g;
  Calls catcher, callback;

  void SetUp() override {
    Panes::SetUp();
    g = make_glgui();
    add_catcher(g, catcher);
  }

  // The slider of the layout cases: box (10, 20, 200, 40), range 0..10, value 3, label font
  // whose "1" has ascent 16 and descent 0; bar colours, handle and ticks told apart.
  Value standard(const Value& valmin = Value(0), const Value& valmax = Value(10)) {
    Value id = glgui_slider(g, Value(10), Value(20), Value(200), Value(40), valmin, valmax, Value(false), White, Yellow,
                            Red, Value(false), blocks(), blocks(), Value(false), White);
    glgui_widget_set(g, id, sym("colorbarleft"), Green);
    glgui_widget_set(g, id, sym("colorbarright"), Blue);
    glgui_widget_set(g, id, sym("unit"), Value(1.0));
    glgui_widget_set(g, id, sym("value"), Value(3));
    glgui_widget_set(g, id, sym("callback"), callback.proc(5));
    return id;
  }
  double num(const Value& id, const char* key) { return wget(g, id, key).to_double(); }
};

TEST_F(Slider, UnitFollowsTheRange) {
  struct Case {
    Value valmin, valmax;
    double unit;
  } cases[] = {
      {Value(0), Value(100), 1.0},  {Value(0), Value(11), 1.0},
      {Value(0), Value(10), 0.5},   {Value(0), Value(5), 0.5},
      {Value(0), Value(1), 0.1},    {Value(0), Value(0.5), 0.1},
      {Value(-20), Value(-9), 1.0}, {Value(0.0), Value(std::nan("")), 0.1},
  };
  for (auto& c : cases) {
    Value id = glgui_slider(g, Value(0), Value(0), Value(100), Value(40), c.valmin, c.valmax, Value(false), White,
                            White, White, Value(false), blocks(), blocks(), Value(false), White);
    Value unit = wget(g, id, "unit");
    EXPECT_TRUE(unit.is_flonum());
    EXPECT_EQ(unit.to_double(), c.unit) << write(c.valmin) << ".." << write(c.valmax);
  }
}

TEST_F(Slider, ConstructorProperties) {
  Value img = glgui_builtin("glgui_keypad_shift.img");
  Value id = glgui_slider(g, Value(1), Value(2), Value(300), Value(50), Value(3), Value(9), img, Orange, Yellow, Red,
                          Black, font16(), blocks(), Value(false), Purple);
  EXPECT_EQ(id.to_int(), 2);  // after the catcher
  EXPECT_EQ(prop(g, id, "value"), "3");
  EXPECT_TRUE(wget(g, id, "value").is_fixnum());  // exact until input changes it
  EXPECT_EQ(prop(g, id, "valmin"), "3");
  EXPECT_EQ(prop(g, id, "valmax"), "9");
  EXPECT_TRUE(eq(wget(g, id, "sprite"), img));
  EXPECT_EQ(prop(g, id, "sprite2"), "#f");
  EXPECT_TRUE(equal(wget(g, id, "coloricon"), Orange));
  EXPECT_TRUE(equal(wget(g, id, "coloricon2"), Purple));
  for (const char* k : {"colorvalue", "colorbarleft", "colorbarright"}) EXPECT_TRUE(equal(wget(g, id, k), Yellow)) << k;
  EXPECT_TRUE(equal(wget(g, id, "colorhandle"), Red));
  EXPECT_TRUE(equal(wget(g, id, "bgcolor"), Black));
  EXPECT_TRUE(eq(wget(g, id, "valfnt"), font16()));
  EXPECT_TRUE(eq(wget(g, id, "labelfnt"), blocks()));
  const char* defaults[][2] = {
      {"callback", "#f"}, {"hidden", "#f"},    {"down", "#f"},       {"drag", "#f"},       {"dragx", "0"},
      {"dragv", "0"},     {"handleimg", "#f"}, {"showvalue", "#f"},  {"showlabels", "#t"}, {"showticks", "#t"},
      {"unit", "0.5"},    {"barh", "6"},       {"barrounded", "#f"}, {"handlew", "8"},     {"handleh", "20"},
      {"handlex", "0"},   {"handley", "0"},    {"barx", "0"},        {"bary", "0"},        {"barw", "0"},
      {"scale", "1.0"},   {"xmin", "0"},       {"xrange", "0"},      {"downval", "#f"},    {"downx", "#f"}};
  for (auto& d : defaults) EXPECT_EQ(prop(g, id, d[0]), d[1]) << d[0];
}

// ---- drawing: the stored layout ----

TEST_F(Slider, LayoutOfTheStandardSlider) {
  Value id = standard();
  redraw(g);
  EXPECT_EQ(prop(g, id, "xmin"), "17");
  EXPECT_EQ(prop(g, id, "xrange"), "186");
  EXPECT_EQ(prop(g, id, "barx"), "17");
  EXPECT_EQ(prop(g, id, "barw"), "186");
  EXPECT_TRUE(equal(wget(g, id, "scale"), inexact_to_exact(Value(10.0 / 186.0))));
  EXPECT_TRUE(wget(g, id, "scale").is_exact());
  EXPECT_DOUBLE_EQ(num(id, "bary"), 48.5);
  EXPECT_DOUBLE_EQ(num(id, "handley"), 41.5);
  EXPECT_NEAR(num(id, "handlex"), 68.8, 1e-9);
  EXPECT_TRUE(wget(g, id, "handlex").is_flonum());
  EXPECT_EQ(prop(g, id, "value"), "3");  // drawing never changes the value
}

TEST_F(Slider, LayoutVariants) {
  struct Case {
    const char* name;
    std::function<void(Value)> setup;
    double xmin, xrange, handlex, handley, bary;
  } cases[] = {
      {"standard", [](Value) {}, 17, 186, 68.8, 41.5, 48.5},
      {"no labels", [&](Value id) { glgui_widget_set(g, id, sym("showlabels"), Value(false)); }, 17, 186, 68.8, 30, 37},
      {"value text", [&](Value id) { glgui_widget_set(g, id, sym("showvalue"), Value(true)); }, 17, 130,
       17 + 130 * 0.3 - 4, 41.5, 48.5},
      {"both icons",
       [&](Value id) {
         glgui_widget_set(g, id, sym("sprite2"), list({30, 16, glgui_builtin("glgui:box"), 0.0, 0.0, 1.0, 1.0}));
         glgui_widget_set(g, id, sym("sprite"), list({24, 20, glgui_builtin("glgui:box"), 0.0, 0.0, 1.0, 1.0}));
       },
       48, 108, 48 + 108 * 0.3 - 4, 41.5, 48.5},
      {"odd handle", [&](Value id) { glgui_widget_set(g, id, sym("handlew"), Value(9)); }, 17.5, 185, 68.5, 41.5, 48.5},
      {"value 2.5 shows 2", [&](Value id) { glgui_widget_set(g, id, sym("value"), Value(2.5)); }, 17, 186,
       17 + 186 * 0.2 - 4, 41.5, 48.5},
      {"value 3.5 shows 4", [&](Value id) { glgui_widget_set(g, id, sym("value"), Value(3.5)); }, 17, 186,
       17 + 186 * 0.4 - 4, 41.5, 48.5},
      {"value 3.4 shows 3", [&](Value id) { glgui_widget_set(g, id, sym("value"), Value(3.4)); }, 17, 186, 68.8, 41.5,
       48.5},
      {"value -3 not clamped", [&](Value id) { glgui_widget_set(g, id, sym("value"), Value(-3)); }, 17, 186,
       17 - 186 * 0.3 - 4, 41.5, 48.5},
  };
  for (auto& c : cases) {
    g = make_glgui();
    Value id = standard();
    c.setup(id);
    Value before = wget(g, id, "value");
    redraw(g);
    EXPECT_DOUBLE_EQ(num(id, "xmin"), c.xmin) << c.name;
    EXPECT_DOUBLE_EQ(num(id, "xrange"), c.xrange) << c.name;
    EXPECT_NEAR(num(id, "handlex"), c.handlex, 1e-9) << c.name;
    EXPECT_DOUBLE_EQ(num(id, "handley"), c.handley) << c.name;
    EXPECT_DOUBLE_EQ(num(id, "bary"), c.bary) << c.name;
    EXPECT_TRUE(equal(wget(g, id, "scale"), inexact_to_exact(Value(10.0 / c.xrange)))) << c.name;
    EXPECT_TRUE(equal(wget(g, id, "value"), before)) << c.name;
  }
}

TEST_F(Slider, LayoutReadsDynamicGeometryAndReportsEveryWrite) {
  Value id = standard();
  glgui_widget_set(g, id, sym("x"), Value::procedure("x", 4, 4, [](std::span<const Value>) { return Value(110); }));
  Calls writes;
  glgui_widget_set(g, id, sym("update-handle"), writes.proc(4));
  writes.args.clear();
  redraw(g);
  EXPECT_EQ(prop(g, id, "xmin"), "117");
  std::vector<std::string> keys;
  for (auto& a : writes.args) keys.push_back(a[2].symbol_name());
  EXPECT_EQ(keys, (std::vector<std::string>{"xmin", "xrange", "scale", "barx", "bary", "barw", "handlex", "handley"}));
}

TEST_F(Slider, DegenerateRangesDrawWithoutFailing) {
  // An empty range, one below a unit, a reversed one and a bar without length: the frame is drawn,
  // the handle stands at the left end of the bar and scale stays a finite exact number.
  struct Case {
    Value valmin, valmax, w;
  } cases[] = {{Value(5), Value(5), Value(200)},
               {Value(0), Value(0.5), Value(200)},
               {Value(10), Value(0), Value(200)},
               {Value(0), Value(10), Value(14)}};
  for (auto& c : cases) {
    g = make_glgui();
    Value id = standard(c.valmin, c.valmax);
    glgui_widget_set(g, id, sym("w"), c.w);
    glgui_widget_set(g, id, sym("value"), c.valmin);
    redraw(g);
    EXPECT_TRUE(wget(g, id, "scale").is_exact()) << write(c.valmin) << " " << write(c.valmax);
    EXPECT_NEAR(num(id, "handlex"), num(id, "xmin") - 4, 1e-9);
  }
}

TEST_F(Slider, ZeroAndTinyUnitsDrawBoundedFramesAndTakePresses) {
  // Each frame labels at most 1000 steps of a tiny unit, and the maximum: every 100th of the 100000
  // units of 1e-4, 1001 labels; without a unit, none. A press in the middle of the bar gives 5
  // snapped to the unit, or 5 itself without a unit; a drag follows the pointer the same way.
  struct Case {
    const char* name;
    Value unit;
    size_t labels;
  } cases[] = {
      {"exact 0", Value(0), 0}, {"0.0", Value(0.0), 0}, {"1e-4", Value(1e-4), 1001}, {"1e-20", Value(1e-20), 1001}};
  for (auto& c : cases) {
    g = make_glgui();
    Value id = standard();
    glgui_widget_set(g, id, sym("unit"), c.unit);
    glgui_widget_set(g, id, sym("value"), Value(15));  // the handle beyond the bar's end, off the ticks
    ASSERT_NO_THROW(redraw(g)) << c.name;
    auto ticks = glgui::slider_ticks(wget(g, id, "xmin"), wget(g, id, "xrange"), Value(0.0), Value(10.0), c.unit);
    EXPECT_EQ(ticks.size(), c.labels) << c.name;
    // The marks drawn in the row below the bar, 0.186 pixels apart: one band from the first mark at
    // 17 to the last at 203, or nothing.
    int runs = 0, lit_from = -1, lit_to = -1;
    bool in_run = false;
    for (int x = 0; x < 215; x++) {
      bool lit = near_rgb(rgb(x, 45), channels(Yellow));
      runs += lit && !in_run;
      in_run = lit;
      if (lit && lit_from < 0) lit_from = x;
      if (lit) lit_to = x;
    }
    EXPECT_EQ(runs, c.labels > 0 ? 1 : 0) << c.name;
    if (c.labels > 0) {
      EXPECT_EQ(lit_from, 17) << c.name;
      EXPECT_EQ(lit_to, 204) << c.name;
      EXPECT_EQ(write(ticks.front().value), "0.0") << c.name;
      EXPECT_EQ(write(ticks.back().t), "203") << c.name;
      EXPECT_NEAR(ticks.back().value.to_double(), 10.0, 1e-9) << c.name;
    }
    ASSERT_NO_THROW(press(g, 110, 30)) << c.name;  // 93 of 186 pixels: 5
    Value v = wget(g, id, "value");
    EXPECT_TRUE(v.is_flonum()) << c.name;
    EXPECT_NEAR(v.to_double(), 5.0, 1e-9) << c.name;
    ASSERT_NO_THROW(motion(g, 129, 30)) << c.name;  // 19 pixels more
    EXPECT_NEAR(num(id, "value"), 5.0 + 19 * 10.0 / 186, 1e-4) << c.name;
    ASSERT_NO_THROW(release(g, 129, 30)) << c.name;
    ASSERT_NO_THROW(redraw(g)) << c.name;
  }
}

// ---- drawing: pixels ----

TEST_F(Slider, FrameShowsBarHandleTicksAndLabels) {
  standard();
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(40, 51), channels(Green)));   // bar left of the value: 17 .. 72.8
  EXPECT_TRUE(near_rgb(rgb(150, 51), channels(Blue)));   // bar right of it: 72.8 .. 203
  EXPECT_TRUE(near_rgb(rgb(72, 45), channels(Red)));     // handle: 68.8 .. 76.8 by 41.5 .. 61.5
  EXPECT_TRUE(near_rgb(rgb(72, 58), channels(Red)));     // the handle covers the bar
  EXPECT_TRUE(near_rgb(rgb(36, 45), channels(Yellow)));  // tick mark at 35.6, from the bar down to 41.5
  EXPECT_TRUE(near_rgb(rgb(17, 45), channels(Yellow)));  // the first tick, at xmin
  EXPECT_TRUE(near_rgb(rgb(45, 45), {0, 0, 0}));         // between two ticks
  EXPECT_TRUE(near_rgb(rgb(36, 40), {0, 0, 0}));         // marks stop at the handle's bottom edge
  // 11 labels of solid 8-pixel-wide digits centred on the ticks in the row 18.5 .. 34.5: "0" on
  // 17 spans 13..21, "10" on 203 spans 195..211.
  EXPECT_TRUE(near_rgb(rgb(17, 26), channels(Yellow)));
  EXPECT_TRUE(near_rgb(rgb(14, 26), channels(Yellow)));
  EXPECT_TRUE(near_rgb(rgb(23, 26), {0, 0, 0}));
  EXPECT_TRUE(near_rgb(rgb(197, 26), channels(Yellow)));
  EXPECT_TRUE(near_rgb(rgb(209, 26), channels(Yellow)));
  EXPECT_FALSE(any_lit(0, 0, 320, 17));  // nothing below the label row
}

TEST_F(Slider, EveryUnitIsLabelledUpToTheMaximum) {
  // 0..100 by 1 on the bar from xmin, 186 long: 101 labels 1.86 apart, the last one and its mark
  // at the bar's end, showing 100. A box from a fractional x gives an inexact layout, where adding
  // up the steps falls short of the end.
  for (const Value& x : {Value(10), Value(10.1)}) {
    g = make_glgui();
    Value id = standard(Value(0), Value(100));
    glgui_widget_set(g, id, sym("x"), x);
    redraw(g);
    Value xmin = wget(g, id, "xmin"), xrange = wget(g, id, "xrange");
    auto ticks = glgui::slider_ticks(xmin, xrange, Value(0.0), Value(100.0), wget(g, id, "unit"));
    ASSERT_EQ(ticks.size(), 101u) << write(x);
    for (size_t i = 0; i < ticks.size(); i++) {
      EXPECT_NEAR(ticks[i].t.to_double(), xmin.to_double() + 1.86 * i, 1e-9) << write(x) << " " << i;
      EXPECT_EQ(float_to_autostring(ticks[i].value, Value(1)), std::to_string(i)) << write(x);
    }
    EXPECT_TRUE(equal(ticks.back().t, xmin + xrange)) << write(x);
    // The mark at the maximum: 2 pixels from the bar's end, below the bar.
    int end = static_cast<int>(std::floor((xmin + xrange).to_double()));
    EXPECT_TRUE(near_rgb(rgb(end + 1, 45), channels(Yellow))) << write(x);
    EXPECT_TRUE(near_rgb(rgb(end + 3, 45), {0, 0, 0})) << write(x);
  }
}

TEST_F(Slider, TicksFollowShowticksAndShowlabels) {
  Value id = standard();
  glgui_widget_set(g, id, sym("showticks"), Value(false));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(36, 45), {0, 0, 0}));
  EXPECT_TRUE(near_rgb(rgb(17, 26), channels(Yellow)));  // labels still drawn
  glgui_widget_set(g, id, sym("showticks"), Value(true));
  glgui_widget_set(g, id, sym("showlabels"), Value(false));
  redraw(g);
  EXPECT_FALSE(any_lit(0, 0, 320, 30));  // no labels, no marks: bar at 37, handle from 30
  EXPECT_TRUE(near_rgb(rgb(40, 40), channels(Green)));
}

TEST_F(Slider, LabelTextsStepByTheUnit) {
  // Labels drawn in the solid font: count the 8-pixel digit blocks and the points between them.
  struct Case {
    double valmax, unit;
    std::vector<std::string> texts;
  } cases[] = {
      {3, 0.5, {"0", "0.5", "1", "1.5", "2", "2.5", "3"}},
      {8, 2, {"1", "3", "5", "7"}},
  };
  for (auto& c : cases) {
    g = make_glgui();
    Value valmin = c.unit == 2 ? Value(1) : Value(0);
    Value id = standard(valmin, Value(c.valmax));
    glgui_widget_set(g, id, sym("unit"), Value(c.unit));
    glgui_widget_set(g, id, sym("w"), Value(300));  // room for the widest label
    glgui_widget_set(g, id, sym("showticks"), Value(false));
    redraw(g);
    double xmin = num(id, "xmin"), xrange = num(id, "xrange");
    double dx = xrange / (c.texts.size() - 1);
    for (size_t i = 0; i < c.texts.size(); i++) {
      double t = xmin + dx * i;
      double width = 8.0 * c.texts[i].size();
      // the label is centred on its tick: lit just inside both ends, dark just outside
      EXPECT_TRUE(near_rgb(rgb(static_cast<int>(t - width / 2 + 1), 26), channels(Yellow))) << c.texts[i];
      EXPECT_TRUE(near_rgb(rgb(static_cast<int>(t + width / 2 - 2), 26), channels(Yellow))) << c.texts[i];
      EXPECT_TRUE(near_rgb(rgb(static_cast<int>(t + width / 2 + 2), 26), {0, 0, 0})) << c.texts[i];
    }
  }
}

TEST_F(Slider, ValueTextIconsAndBackground) {
  Value id = standard();
  glgui_widget_set(g, id, sym("showvalue"), Value(true));
  glgui_widget_set(g, id, sym("bgcolor"), DarkBlue);
  redraw(g);
  // "3" is one block centred in (156, 20, 54, 40): x 179..187, y 32..48.
  EXPECT_TRUE(near_rgb(rgb(183, 40), channels(Yellow)));
  EXPECT_TRUE(near_rgb(rgb(175, 40), channels(DarkBlue)));
  EXPECT_TRUE(near_rgb(rgb(12, 22), channels(DarkBlue)));  // background over the whole box
  EXPECT_TRUE(near_rgb(rgb(8, 22), {0, 0, 0}));

  g = make_glgui();
  id = standard();
  Value box = glgui_builtin("glgui:box");
  glgui_widget_set(g, id, sym("sprite2"), list({30, 16, box, 0.1, 0.1, 0.9, 0.9}));
  glgui_widget_set(g, id, sym("sprite"), list({24, 20, box, 0.1, 0.1, 0.9, 0.9}));
  glgui_widget_set(g, id, sym("coloricon"), Orange);
  glgui_widget_set(g, id, sym("coloricon2"), Purple);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(176, 33), channels(Purple)));  // right icon at (175, 32), 30 x 16
  EXPECT_TRUE(near_rgb(rgb(204, 47), channels(Purple)));
  EXPECT_TRUE(near_rgb(rgb(18, 31), channels(Orange)));  // left icon at (17, 30), 24 x 20
  EXPECT_TRUE(near_rgb(rgb(40, 49), channels(Orange)));
}

TEST_F(Slider, HandleImageAndRoundedBar) {
  Value id = standard();
  Value box = glgui_builtin("glgui:box");
  glgui_widget_set(g, id, sym("handleimg"), list({16, 24, box, 0.1, 0.1, 0.9, 0.9}));
  glgui_widget_set(g, id, sym("colorhandle"), Cyan);
  glgui_widget_set(g, id, sym("barrounded"), Value(true));
  redraw(g);
  // the image 16 x 24 at (64.8, 39.5), the stored handle box unchanged
  EXPECT_TRUE(near_rgb(rgb(66, 41), channels(Cyan)));
  EXPECT_TRUE(near_rgb(rgb(79, 62), channels(Cyan)));
  EXPECT_TRUE(near_rgb(rgb(82, 50), channels(Blue)));
  EXPECT_NEAR(num(id, "handlex"), 68.8, 1e-9);
  EXPECT_DOUBLE_EQ(num(id, "handley"), 41.5);
  // the flat parts lie one pixel lower than the bar: 47.5 .. 53.5
  EXPECT_TRUE(near_rgb(rgb(40, 48), channels(Green)));
  EXPECT_TRUE(near_rgb(rgb(150, 48), channels(Blue)));
}

TEST_F(Slider, GradientBackgroundIsDrawnFirst) {
  Value id = standard();
  glgui_widget_set(g, id, sym("bgcolor"), list({Red, Red, Blue, Blue}));
  redraw(g);
  Rgb top = rgb(12, 58), bottom = rgb(12, 21);
  EXPECT_GT(top[0], 200);
  EXPECT_GT(bottom[2], 200);
  EXPECT_TRUE(near_rgb(rgb(40, 51), channels(Green)));  // the bar covers it
}

// ---- input ----

TEST_F(Slider, PressOnTheBarSetsTheValueShownThere) {
  struct Case {
    Value valmin, valmax;
    double want;
  } cases[] = {{Value(0), Value(10), 5.0},
               {Value(-5), Value(5), 0.0},
               {Value(-20), Value(-10), -15.0},
               {Value(2), Value(4), 3.0}};
  for (auto& c : cases) {
    g = make_glgui();
    Value id = standard(c.valmin, c.valmax);
    glgui_widget_set(g, id, sym("value"), c.valmin);
    redraw(g);
    // where the drawing shows `want`
    double frac = (c.want - c.valmin.to_double()) / (c.valmax.to_double() - c.valmin.to_double());
    double px = num(id, "xmin") + num(id, "xrange") * frac;
    press(g, px, 30);
    Value v = wget(g, id, "value");
    EXPECT_TRUE(v.is_flonum());
    EXPECT_DOUBLE_EQ(v.to_double(), c.want) << write(c.valmin);
    EXPECT_EQ(prop(g, id, "downval"), prop(g, id, "value"));
    EXPECT_EQ(prop(g, id, "downx"), write(Value(px)));
  }
}

TEST_F(Slider, ValuesSnapToTheUnitWithHalvesToEven) {
  // Box from x -7, 54 wide: the bar starts at 0 and is 40 long, a quarter unit per pixel, so a
  // press at x gives x / 4 before snapping. The handle stands far left, at the value -20.
  struct Case {
    double x, unit, want;
  } cases[] = {{9, 0.5, 2.0},  {11, 0.5, 3.0},  {13, 0.5, 3.0}, {10, 1.0, 2.0},
               {14, 1.0, 4.0}, {1.2, 0.1, 0.3}, {45, 1.0, 10.0} /* clamped to the bar's end */};
  for (auto& c : cases) {
    g = make_glgui();
    Value id = standard();
    for (auto [k, v] : {std::pair<const char*, Value>{"x", Value(-7)},
                        {"w", Value(54)},
                        {"value", Value(-20)},
                        {"unit", Value(c.unit)}})
      glgui_widget_set(g, id, sym(k), v);
    redraw(g);
    ASSERT_EQ(prop(g, id, "barx") + " " + prop(g, id, "barw") + " " + prop(g, id, "scale"), "0 40 1/4");
    ASSERT_LT(num(id, "handlex"), -50);
    press(g, c.x, 30);
    EXPECT_DOUBLE_EQ(num(id, "value"), c.want) << c.x << " by " << c.unit;
  }
}

TEST_F(Slider, DragPastTheEndSnapsBeyondAnOddBound) {
  Value id = standard(Value(0), Value(9.75));
  glgui_widget_set(g, id, sym("unit"), Value(0.5));
  redraw(g);
  press(g, 20, 30);
  motion(g, 300, 30);
  EXPECT_DOUBLE_EQ(num(id, "value"), 10.0);
  motion(g, -300, 30);
  EXPECT_DOUBLE_EQ(num(id, "value"), 0.0);
}

TEST_F(Slider, DragFollowsTheTravelSinceThePressAndEndsWithTheCallback) {
  Value id = standard();
  redraw(g);
  double hx = num(id, "handlex") + 4;  // the handle's middle: value 3
  press(g, hx, 50);
  EXPECT_EQ(prop(g, id, "value"), "3");  // a press on the handle keeps the value
  EXPECT_EQ(prop(g, id, "downval"), "3");
  double step = 186.0 / 10;  // pixels per unit
  motion(g, hx + 2 * step, 50);
  EXPECT_DOUBLE_EQ(num(id, "value"), 5.0);
  motion(g, hx + 3 * step, 50);  // from the press point, not from the last motion
  EXPECT_DOUBLE_EQ(num(id, "value"), 6.0);
  motion(g, hx + 3 * step, 300);  // leaving the box still drags
  EXPECT_DOUBLE_EQ(num(id, "value"), 6.0);
  EXPECT_EQ(catcher.size(), 1u);  // the outside motion was not taken
  motion(g, 400, 300);
  EXPECT_DOUBLE_EQ(num(id, "value"), 10.0);
  release(g, 400, 300);
  ASSERT_EQ(callback.size(), 1u);
  auto& a = callback.args[0];
  EXPECT_TRUE(eq(a[0], g));
  EXPECT_EQ(write(a[1]), write(id));
  EXPECT_EQ(write(a[2]), "4");
  EXPECT_EQ(write(a[3]), "400.0");  // outside: not clamped to the bar
  EXPECT_EQ(write(a[4]), "300.0");
  EXPECT_EQ(prop(g, id, "downval"), "#f");
  EXPECT_EQ(prop(g, id, "downx"), "#f");
  motion(g, 50, 50);  // no drag any more
  EXPECT_DOUBLE_EQ(num(id, "value"), 10.0);
}

TEST_F(Slider, ReleaseInsideIsClampedToTheBarAndAlwaysCalls) {
  Value id = standard();
  redraw(g);
  release(g, 12, 30);  // no drag in progress; inside, left of the bar
  ASSERT_EQ(callback.size(), 1u);
  EXPECT_EQ(write(callback.args[0][3]), "17");
  EXPECT_EQ(prop(g, id, "value"), "3");
  double hx = num(id, "handlex") + 4;
  press(g, hx, 50);
  release(g, hx, 50);
  EXPECT_EQ(callback.size(), 2u);
  EXPECT_EQ(prop(g, id, "value"), "3");
}

TEST_F(Slider, EventsThatEndADragSilently) {
  struct Case {
    const char* name;
    int type;
    double x, y;
  } cases[] = {
      {"key release", EVENT_KEYRELEASE, 65, 0},
      {"key press", EVENT_KEYPRESS, 49, 0},
      {"press on the left edge", EVENT_BUTTON1DOWN, 10, 30},
      {"press on the bottom edge", EVENT_BUTTON1DOWN, 50, 20},
      {"press outside", EVENT_BUTTON1DOWN, 250, 30},
  };
  for (auto& c : cases) {
    g = make_glgui();
    Calls under;
    add_catcher(g, under);
    Value id = standard();
    redraw(g);
    press(g, 100, 30);
    ASSERT_TRUE(wget(g, id, "downval").truthy());
    Value before = wget(g, id, "value");
    ev(g, c.type, c.x, c.y);
    EXPECT_EQ(prop(g, id, "downval"), "#f") << c.name;
    EXPECT_EQ(prop(g, id, "downx"), "#f") << c.name;
    EXPECT_TRUE(equal(wget(g, id, "value"), before)) << c.name;
    EXPECT_EQ(under.size(), 1u) << c.name;  // not taken
    motion(g, 150, 30);
    EXPECT_TRUE(equal(wget(g, id, "value"), before)) << c.name;
    EXPECT_EQ(callback.size(), 0u) << c.name;
  }
}

TEST_F(Slider, PressesMapByTheLayoutOfTheLastFrame) {
  // Range 2..7, unit 0.5, on the bar from 17, 186 long once drawn: x 150 is 2 + 133 × 5 / 186 =
  // 5.575, snapped to 5.5. Before the first frame there is no bar yet (barx 0, barw 0, scale 1.0):
  // x clamps to 0 and the press gives valmin. A scale of 0 set by the application holds until the
  // next frame stores the drawn one again.
  struct Case {
    const char* name;
    bool drawn;
    Value scale;  // set after the frame, false for none
    const char* want;
  } cases[] = {{"before the first frame", false, Value(false), "2.0"},
               {"after a frame", true, Value(false), "5.5"},
               {"scale 0 after a frame", true, Value(0), "2.0"}};
  for (auto& c : cases) {
    g = make_glgui();
    Value id = standard(Value(2), Value(7));
    glgui_widget_set(g, id, sym("unit"), Value(0.5));
    if (c.drawn) redraw(g);
    if (c.scale.truthy()) glgui_widget_set(g, id, sym("scale"), c.scale);
    press(g, 150, 30);
    EXPECT_EQ(prop(g, id, "value"), c.want) << c.name;
    release(g, 150, 30);
    redraw(g);
    press(g, 150, 30);
    EXPECT_EQ(prop(g, id, "value"), "5.5") << c.name << ", pressed again after a frame";
  }
  EXPECT_EQ(catcher.size(), 0u);
}

TEST_F(Slider, ValueChangesGoThroughTheUpdateHandle) {
  Value id = standard();
  redraw(g);
  Calls writes;
  glgui_widget_set(g, id, sym("update-handle"), writes.proc(4));
  writes.args.clear();
  press(g, 150, 30);
  std::vector<std::string> keys;
  for (auto& a : writes.args) keys.push_back(a[2].symbol_name());
  EXPECT_EQ(keys, (std::vector<std::string>{"value", "downval", "downx"}));
}

TEST_F(Slider, HiddenSliderIsNeitherDrawnNorOfferedEvents) {
  Value id = standard();
  glgui_widget_set(g, id, sym("hidden"), Value(true));
  redraw(g);
  EXPECT_FALSE(any_lit(0, 0, 320, 100));
  press(g, 100, 30);
  EXPECT_EQ(catcher.size(), 1u);
  EXPECT_EQ(prop(g, id, "value"), "3");
}

}  // namespace
}  // namespace tavimo::testing
