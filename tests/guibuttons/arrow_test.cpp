// The arrow button: its outline, where its image and label go, and the press/release cycle.
#include "gui/buttons/arrow.h"

#include "buttons_fixture.h"
#include "gui/frame/text.h"

namespace tavimo::testing {
namespace {

using ArrowTest = Buttons;

// An image value holding width, height, the builtin box texture and the texture rectangle 0.1 to
// 0.9.
Value block(int w, int h) {
  return list({Value(w), Value(h), glgui_builtin("glgui:box"), Value(0.1), Value(0.1), Value(0.9), Value(0.9)});
}

TEST_F(ArrowTest, ConstructorsSetTheirDefaults) {
  Value g = make_glgui();
  Value img = block(8, 8);
  Value a = glgui_button_arrow(g, Value(1), Value(2), Value(3), Value(4), Value(true), img, Value(false));
  Value s = glgui_button_arrow_string(g, Value(1), Value(2), Value(3), Value(4), Value(false), Value("Next"), font24(),
                                      Value(false));
  Value t = glgui_button_arrow_string(g, Value(1), Value(2), Value(3), Value(4), Value(false),
                                      list({Value("a"), Value("b")}), font24(), Value(false));
  EXPECT_TRUE(eq(wget(g, a, "image"), img));
  // A string label is stored as a list of lines: "Next" becomes ("Next"), and each entry of a list
  // label is wrapped in its own list.
  EXPECT_EQ(prop(g, s, "image"), "(\"Next\")");
  EXPECT_EQ(prop(g, t, "image"), "((\"a\") (\"b\"))");
  EXPECT_EQ(prop(g, a, "left"), "#t");
  EXPECT_EQ(prop(g, a, "font"), "#f");
  EXPECT_TRUE(eq(wget(g, s, "font"), font24()));
  for (const Value& id : {a, s}) {
    EXPECT_TRUE(equal(wget(g, id, "color"), White));
    EXPECT_TRUE(equal(wget(g, id, "button-selected-color"), DarkGrey));
    EXPECT_TRUE(equal(wget(g, id, "button-normal-color"), LightGrey));
    EXPECT_EQ(prop(g, id, "armed"), "#f");
    EXPECT_EQ(prop(g, id, "hidden"), "#f");
    EXPECT_EQ(prop(g, id, "value"), "#f");  // not set
    EXPECT_TRUE(eq(wget(g, id, "draw-handle"), glgui::button_arrow_draw_handle()));
    EXPECT_TRUE(eq(wget(g, id, "input-handle"), glgui::button_arrow_input_handle()));
  }
  EXPECT_EQ(channels(DarkGrey), (Rgb{169, 169, 169}));
  EXPECT_EQ(channels(LightGrey), (Rgb{211, 211, 211}));
}

TEST_F(ArrowTest, OutlinePoints) {
  // Each point is x y u v. Pointing left on a 100 x 40 button gives the tip at (0, 20) with v 0.5
  // and the cut corners 10 in from the tip end; pointing right mirrors this, with the tip at (100,
  // 20) and the corners at x 90.
  EXPECT_EQ(write(glgui::button_arrow_points(0, 0, 100, 40, true)),
            "((10.0 40.0 0.0 1.0) (100.0 40.0 1.0 1.0) (0.0 20.0 0.0 0.5) (100.0 0.0 1.0 0.0) (10.0 0.0 0.0 0.0))");
  EXPECT_EQ(write(glgui::button_arrow_points(0, 0, 100, 40, false)),
            "((90.0 40.0 1.0 1.0) (0.0 40.0 0.0 1.0) (100.0 20.0 1.0 0.5) (0.0 0.0 0.0 0.0) (90.0 0.0 1.0 0.0))");
}

TEST_F(ArrowTest, BodyIsCutToAPoint) {
  // The button spans x 100..200 and y 100..140. At y 102 the tip end is cut away while the blunt
  // end is still lit, and (150, 98) lies below the button.
  struct {
    bool left;
    int lit_x, cut_x;  // near the point: lit at mid-height, cut away near the corner
    int full_x;        // the blunt end: lit down to the corner
  } cases[] = {{true, 102, 102, 197}, {false, 197, 197, 102}};
  for (auto& c : cases) {
    Value g = make_glgui();
    glgui_button_arrow(g, Value(100), Value(100), Value(100), Value(40), Value(c.left), block(2, 2), Value(false));
    redraw(g);
    EXPECT_GT(rgb(c.lit_x, 120)[0], 120) << c.left;
    EXPECT_TRUE(near_rgb(rgb(c.cut_x, 102), {0, 0, 0})) << c.left;
    EXPECT_GT(rgb(c.full_x, 102)[0], 120) << c.left;
    EXPECT_TRUE(near_rgb(rgb(150, 98), {0, 0, 0})) << c.left;
  }
}

TEST_F(ArrowTest, BodyColourFollowsArmed) {
  Value g = make_glgui();
  Value id =
      glgui_button_arrow(g, Value(100), Value(100), Value(100), Value(40), Value(true), block(2, 2), Value(false));
  redraw(g);
  Rgb normal = rgb(130, 130);
  press(g, 150, 120);
  redraw(g);
  Rgb armed = rgb(130, 130);
  // The face is the same picture tinted 211 and then 169 grey.
  EXPECT_NEAR(armed[0] / static_cast<double>(normal[0]), 169.0 / 211.0, 0.02);
  EXPECT_EQ(normal[0], normal[2]);
  // With a red selected colour the armed face keeps red and loses green entirely.
  glgui_widget_set(g, id, sym("button-selected-color"), Red);
  redraw(g);
  EXPECT_GT(rgb(130, 130)[0], 150);
  EXPECT_EQ(rgb(130, 130)[1], 0);
  release(g, 150, 120);
}

TEST_F(ArrowTest, ImageSitsOffCentreAwayFromThePoint) {
  struct {
    bool left;
    // Centred, a 32-wide image would start at x 134; it is shifted 5 pixels away from the point,
    // to 139 when pointing left and 129 when pointing right. Vertically it spans y 104..135, which
    // is (40 - 32) / 2 in from the bottom.
    int x;  // 32 x 32 image in a 100 x 40 button at (100, 100)
  } cases[] = {{true, 139}, {false, 129}};
  for (auto& c : cases) {
    Value g = make_glgui();
    Value id = glgui_button_arrow(g, Value(100), Value(100), Value(100), Value(40), Value(c.left), block(32, 32),
                                  Value(false));
    // A black body leaves only the white image lit, so its exact edges can be found.
    glgui_widget_set(g, id, sym("button-normal-color"), Black);
    redraw(g);
    EXPECT_TRUE(near_rgb(rgb(c.x, 104), {255, 255, 255})) << c.left;
    EXPECT_TRUE(near_rgb(rgb(c.x + 31, 135), {255, 255, 255})) << c.left;
    EXPECT_TRUE(near_rgb(rgb(c.x - 1, 104), {0, 0, 0})) << c.left;
    EXPECT_TRUE(near_rgb(rgb(c.x + 32, 135), {0, 0, 0})) << c.left;
    EXPECT_TRUE(near_rgb(rgb(c.x, 103), {0, 0, 0})) << c.left;
  }
}

TEST_F(ArrowTest, LabelIsCentredBesideThePoint) {
  for (bool left : {true, false}) {
    Value g = make_glgui();
    Value id = glgui_button_arrow_string(g, Value(100), Value(100), Value(100), Value(40), Value(left), Value("Go"),
                                         font24(), Value(false));
    glgui_widget_set(g, id, sym("button-normal-color"), Black);
    redraw(g);
    auto arrow = ws_read_pixels(90, 95, 120, 50);
    glCoreInit();
    // The label box skips the 10 pixels at the point end. With the body black, drawing the text
    // alone over this box must reproduce the button's pixels exactly, and the lit count shows that
    // text was really drawn.
    glgui::draw_text_center(Value(left ? 110 : 100), Value(100), Value(90), Value(40), Value("Go"), font24(), White);
    auto direct = ws_read_pixels(90, 95, 120, 50);
    size_t lit = 0, differ = 0;
    for (size_t i = 0; i < direct.size(); i += 4) {
      lit += direct[i] > 100;
      for (size_t k = 0; k < 3; k++) differ += arrow[i + k] != direct[i + k];
    }
    EXPECT_EQ(differ, 0u) << left;
    EXPECT_GT(lit, 20u);
  }
}

TEST_F(ArrowTest, PressAndRelease) {
  Value g = make_glgui();
  Calls calls;
  Value id;
  std::string armed_during;
  id = glgui_button_arrow(g, Value(10), Value(20), Value(100), Value(40), Value(true), block(8, 8),
                          calls.proc(5, [&] { armed_during = prop(g, id, "armed"); }));
  // A press on the left edge neither arms nor fires.
  EXPECT_FALSE(glgui::button_arrow_input(g, id, Value(EVENT_BUTTON1DOWN), Value(10), Value(40)).truthy());
  EXPECT_EQ(prop(g, id, "armed"), "#f");
  // Press inside, move out, release outside.
  press(g, 50, 40);
  // Moving out disarms the button, so the later release outside fires nothing.
  motion(g, 200, 40);
  EXPECT_FALSE(glgui::button_arrow_input(g, id, Value(EVENT_BUTTON1UP), Value(200), Value(40)).truthy());
  EXPECT_EQ(calls.size(), 0u);
  EXPECT_EQ(prop(g, id, "armed"), "#f");
  // A release without a press.
  release(g, 50, 40);
  EXPECT_EQ(calls.size(), 0u);
  // Press inside, release inside.
  press(g, 50, 40);
  release(g, 60, 45);
  ASSERT_EQ(calls.size(), 1u);
  // The callback receives g, id, the event, and the coordinates as floats.
  EXPECT_EQ(write(list_from(calls.args[0])), write(list({g, id, Value(EVENT_BUTTON1UP), Value(60.0), Value(45.0)})));
  // The callback runs while the button is still armed; it is disarmed afterwards.
  EXPECT_EQ(armed_during, "#t");
  EXPECT_EQ(prop(g, id, "armed"), "#f");
  EXPECT_EQ(prop(g, id, "value"), "#f");  // an image arrow has no segments
}

TEST_F(ArrowTest, ListLabelCountsSegmentsOnTap) {
  Value g = make_glgui();
  Value id = glgui_button_arrow_string(g, Value(0), Value(0), Value(100), Value(40), Value(true),
                                       list({Value("a"), Value("b")}), font24(), Value(false));
  // The two segments split the 100-pixel width at x 50, so x 75 selects segment 1 and x 49 selects
  // segment 0.
  tap(g, 75, 20);
  EXPECT_EQ(prop(g, id, "value"), "1");
  tap(g, 49, 20);
  EXPECT_EQ(prop(g, id, "value"), "0");
  redraw(g);  // draws the first text
}

}  // namespace
}  // namespace tavimo::testing
