// The trace slider: construction over the trace widget, the cursor gesture driven through
// glgui_event, and frames of the cursor line and the value label.
#include "gui/display/traceslider.h"

#include <cmath>
#include <functional>
#include <limits>

#include "display_fixture.h"
#include "gui/display/trace.h"
#include "gui/frame/draw.h"
#include "platform/gl_trace.h"

namespace tavimo::testing {
namespace {

class TraceSlider : public GuiFrame {
 protected:
  // A trace of n samples over vmin..vmax whose image stays empty: only its values are filled.
  static Value trace_of(int n, double vmin, double vmax) {
    return make_gltrace(Value(n), Value(30), Value(GLTRACE_OVERWRITE), Value(vmin), Value(vmax), Value(vmin),
                        Value(vmax));
  }
  static void sample(const Value& t, int i, double v) {
    table_ref(t, sym("values")).hset(static_cast<size_t>(i), Value(v));
  }

  std::vector<uint8_t> frame(const Value& gui) {
    redraw(gui);
    return area(0, 0, W, H);
  }
  // The expected frame: the cursor line at sx and, when text is given, its label with the baseline
  // at y + yy - 10, on the side the position gives.
  std::vector<uint8_t> expected(int x, int y, int w, int h, int sx, const char* text, int yy) {
    return frame(reference([=] {
      glgui::draw_box(Value(x + sx - 1), Value(y - 5), Value(2), Value(h + 5), White);
      if (!text) return;
      Value f = font16();
      int sw = static_cast<int>(glgui::stringwidth(Value(text), f).to_int());
      Value a = list_ref(glgui::stringheight(Value(text), f), 0);
      int lx = sx <= w - 50 ? x + sx + 2 : x + sx - sw - 2;
      glgui::draw_box(Value(lx), Value(y + yy - 10), Value(sw), a, Black);
      glgui::renderstring(Value(lx), Value(y + yy - 10), Value(text), f, White);
    }));
  }
};

TEST_F(TraceSlider, ConstructionOverTheTraceWidget) {
  Value t = trace_of(100, 0, 100);
  Value f = font16(), lf = font24();
  Value id = glgui_trace_slider(g, 10, 20, 100, 30, t, Red, f);
  EXPECT_TRUE(get(id, "popup-font").identical(f));
  EXPECT_TRUE(get(id, "sx").is_false());
  EXPECT_TRUE(get(id, "limfnt").is_false());
  EXPECT_TRUE(get(id, "callback").is_false());
  EXPECT_TRUE(get(id, "trace").identical(t));
  EXPECT_TRUE(eqv(get(id, "limcol"), White));
  EXPECT_EQ(write(list({get(id, "angle"), get(id, "sperm"), get(id, "limscale")})), "(0.0 #f #f)");
  EXPECT_TRUE(get(id, "draw-handle").identical(glgui::trace_slider_draw_handle()));
  EXPECT_TRUE(get(id, "input-handle").identical(glgui::trace_slider_input_handle()));
  EXPECT_TRUE(get(glgui_trace_slider(g, 10, 20, 100, 30, t, Red, false), "popup-font").is_false());
  // Only the first two optional arguments reach the trace widget.
  struct Case {
    Value id;
    Value limcol;
  } cases[] = {
      {glgui_trace_slider(g, 0, 0, 10, 10, t, Red, f, lf), White},
      {glgui_trace_slider(g, 0, 0, 10, 10, t, Red, f, lf, Yellow), Yellow},
      {glgui_trace_slider(g, 0, 0, 10, 10, t, Red, f, lf, Yellow, Blue), Yellow},
      {glgui_trace_slider(g, 0, 0, 10, 10, t, Red, f, lf, Yellow, Blue, Green), Yellow},
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    EXPECT_TRUE(get(cases[i].id, "limfnt").identical(lf)) << i;
    EXPECT_TRUE(eqv(get(cases[i].id, "limcol"), cases[i].limcol)) << i;
  }
}

TEST_F(TraceSlider, CursorGesture) {
  // A widget below records the events that the slider lets through.
  std::vector<int> below;
  glgui_widget_add(g, {sym("input-handle"), Value::procedure("below", 5, 5, [&below](std::span<const Value> a) {
                         below.push_back(static_cast<int>(a[2].to_int()));
                         return Value(false);
                       })});
  Value id = glgui_trace_slider(g, 50, 100, 100, 40, trace_of(100, 0, 100), White, font16());
  std::vector<std::string> calls;
  set(id, "callback", Value::procedure("cb", 5, 5, [&](std::span<const Value> a) {
        calls.push_back(write(list({a[1], a[2], a[3], a[4], wget(a[0], a[1], "sx")})));
        return Value::void_();
      }));
  struct Step {
    int type, x, y;
    bool through;      // the event reached the widget below
    const char* sx;    // `sx` afterwards
    const char* call;  // the callback's arguments after id and type (rx y), and `sx` as it saw it
  } steps[] = {
      {EVENT_MOTION, 80, 120, false, "#f", nullptr},      // motion inside before a press: taken, no cursor
      {EVENT_BUTTON1DOWN, 50, 120, true, "#f", nullptr},  // left edge is outside
      {EVENT_BUTTON1DOWN, 80, 100, true, "#f", nullptr},  // bottom edge is outside
      {EVENT_BUTTON1DOWN, 80, 120, false, "30", "(30 120 #f)"},
      {EVENT_MOTION, 91, 125, false, "41", nullptr},
      {EVENT_MOTION, 200, 125, true, "41", nullptr},  // outside: the cursor stays
      {EVENT_BUTTON1UP, 85, 130, true, "#f", "(35 130 41)"},
      {EVENT_BUTTON1DOWN, 60, 110, false, "10", "(10 110 #f)"},
      {EVENT_BUTTON1UP, 300, 300, true, "#f", nullptr},  // a release outside hides without a call
      {EVENT_MOTION, 80, 120, false, "#f", nullptr},
  };
  for (size_t i = 0; i < std::size(steps); i++) {
    const Step& s = steps[i];
    size_t nb = below.size(), nc = calls.size();
    ev(g, s.type, Value(s.x), Value(s.y));
    EXPECT_EQ(below.size() > nb, s.through) << i;
    EXPECT_EQ(write(get(id, "sx")), s.sx) << i;
    if (s.call) {
      ASSERT_EQ(calls.size(), nc + 1) << i;
      EXPECT_EQ(calls.back(), "(" + write(id) + " " + std::to_string(s.type) + " " + (s.call + 1)) << i;
    } else {
      EXPECT_EQ(calls.size(), nc) << i;
    }
  }
  // A release answers like every other event: taken inside only.
  EXPECT_TRUE(glgui::trace_slider_input(g, id, EVENT_BUTTON1UP, Value(80), Value(120)));
  EXPECT_FALSE(glgui::trace_slider_input(g, id, EVENT_BUTTON1UP, Value(150), Value(120)));
}

TEST_F(TraceSlider, CursorLineWithoutPopupFont) {
  Value t = trace_of(100, 0, 100);
  sample(t, 30, 50.0);
  Value id = glgui_trace_slider(g, 50, 100, 100, 40, t, White, false);
  redraw(g);
  EXPECT_TRUE(ink_rows(0, 0, W, H, 0).empty());
  ev(g, EVENT_BUTTON1DOWN, Value(80), Value(120));
  redraw(g);
  // From x + 29 to x + 31, from 5 pixels below the widget to its top; nothing else.
  std::vector<int> cols = ink_columns(0, 0, W, H, 0), rows = ink_rows(0, 0, W, H, 0);
  EXPECT_EQ(cols, (std::vector<int>{79, 80}));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), 95);
  EXPECT_EQ(rows.back(), 139);
  EXPECT_TRUE(near_rgb(rgb(79, 120), {255, 255, 255}, 0));
  set(id, "popup-font", font16());
  EXPECT_NE(frame(g), expected(50, 100, 100, 40, 30, nullptr, 0));
}

TEST_F(TraceSlider, LabelShowsTheSampleUnderTheCursor) {
  // 200 samples in a widget 100 wide: sx 50 reads index 100, sx 99 index 198.
  Value t = trace_of(200, 0, 400);
  for (int i = 0; i < 200; i++) sample(t, i, i);
  Value id = glgui_trace_slider(g, 60, 200, 100, 40, t, White, font16());
  ev(g, EVENT_BUTTON1DOWN, Value(110), Value(220));
  ASSERT_EQ(write(get(id, "sx")), "50");
  // 100 of 0..400 in 40 rows: 10; 198: 19.8 rounds to 20. sx 50 = w - 50 still puts the label right.
  EXPECT_EQ(frame(g), expected(60, 200, 100, 40, 50, "100", 10));
  set(id, "sx", Value(99));
  EXPECT_EQ(frame(g), expected(60, 200, 100, 40, 99, "198", 20));
  // The label follows the data at every frame.
  sample(t, 198, 300.0);
  EXPECT_EQ(frame(g), expected(60, 200, 100, 40, 99, "300", 30));
}

TEST_F(TraceSlider, TurnedTraceKeepsTheCursorLineAndLabelUpright) {
  Value t = trace_of(200, 0, 400);
  for (int i = 0; i < 200; i++) sample(t, i, i);
  Value id = glgui_trace_slider(g, 60, 200, 100, 40, t, White, font16());
  set(id, "sx", Value(50));
  for (double angle : {90.0, 45.0, 180.0}) {
    set(id, "angle", Value(angle));
    EXPECT_EQ(frame(g), expected(60, 200, 100, 40, 50, "100", 10)) << angle;
  }
}

TEST_F(TraceSlider, LabelTexts) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{12.0, "12"}, {12.34, "12.3"}, {12.96, "12.9"}, {12.04, "12"}, {-0.5, "-0.5"}};
  for (auto& c : cases) {
    Value t = trace_of(100, -10, 30);
    sample(t, 20, c.v);
    Value gui = make_glgui();
    Value id = glgui_trace_slider(gui, 40, 150, 100, 40, t, White, font16());
    glgui_widget_set(gui, id, sym("sx"), Value(20));
    int yy = static_cast<int>(std::nearbyint(40.0 * (static_cast<float>(c.v) + 10.0) / 40.0));
    EXPECT_EQ(frame(gui), expected(40, 150, 100, 40, 20, c.text, yy)) << c.text;
  }
}

TEST_F(TraceSlider, LabelChangesSides50PixelsBeforeTheRightEdge) {
  Value t = trace_of(300, 0, 100);
  for (int i = 0; i < 300; i++) sample(t, i, 50.0);
  Value id = glgui_trace_slider(g, 10, 200, 300, 40, t, White, font16());
  int sw = static_cast<int>(glgui::stringwidth(Value("50"), font16()).to_int());
  set(id, "sx", Value(250));
  EXPECT_EQ(frame(g), expected(10, 200, 300, 40, 250, "50", 20));
  auto right = ink_columns(0, 190, W, 60, 100);
  EXPECT_GE(right.back(), 10 + 252);  // the label starts at x + 252
  EXPECT_LT(right.back(), 10 + 252 + sw);
  set(id, "sx", Value(251));
  EXPECT_EQ(frame(g), expected(10, 200, 300, 40, 251, "50", 20));
  auto left = ink_columns(0, 190, W, 60, 100);
  EXPECT_GE(left.front(), 10 + 249 - sw);  // the label ends at x + 249
  EXPECT_LT(left.front(), 10 + 249);
}

TEST_F(TraceSlider, LabelHeightFollowsTheSampleWithinTheWidget) {
  struct Case {
    double v;
    const char* text;
    int yy;
  } cases[] = {{100, "100", 40}, {0, "0", 0}, {250, "250", 40}, {-30, "-30", 0}, {25, "25", 10}};
  for (auto& c : cases) {
    Value t = trace_of(100, 0, 100);
    sample(t, 10, c.v);
    Value gui = make_glgui();
    Value id = glgui_trace_slider(gui, 40, 150, 100, 40, t, White, font16());
    glgui_widget_set(gui, id, sym("sx"), Value(10));
    EXPECT_EQ(frame(gui), expected(40, 150, 100, 40, 10, c.text, c.yy)) << c.v;
  }
}

TEST_F(TraceSlider, NoLabelWithoutASample) {
  Value t = trace_of(100, 0, 100);
  sample(t, 10, 50.0);
  Value id = glgui_trace_slider(g, 40, 150, 100, 40, t, White, font16());
  set(id, "sx", Value(20));  // a column without a sample
  EXPECT_EQ(frame(g), expected(40, 150, 100, 40, 20, nullptr, 0));
  // A cursor put outside the trace's columns by the application shows the line alone.
  for (int sx : {100, 130, -3}) {
    set(id, "sx", Value(sx));
    EXPECT_EQ(frame(g), expected(40, 150, 100, 40, sx, nullptr, 0)) << sx;
  }
}

TEST_F(TraceSlider, EmptyValueRangePutsTheLabelAtTheBottom) {
  Value t = trace_of(100, 50, 50);
  sample(t, 10, 50.0);
  sample(t, 11, 60.0);
  Value id = glgui_trace_slider(g, 40, 150, 100, 40, t, White, font16());
  set(id, "sx", Value(10));
  EXPECT_EQ(frame(g), expected(40, 150, 100, 40, 10, "50", 0));
  set(id, "sx", Value(11));
  EXPECT_EQ(frame(g), expected(40, 150, 100, 40, 11, "60", 40));
}

}  // namespace
}  // namespace tavimo::testing
