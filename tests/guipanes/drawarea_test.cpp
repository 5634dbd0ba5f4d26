// The drawing area widget: strokes through glgui_event into its surface, and its frames.
#include "gui/panes/drawarea.h"

#include "gui/panes/drawsurface.h"
#include "panes_fixture.h"

namespace tavimo::testing {
namespace {

// A drawing area at (50, 100), 200 x 100, over a catcher that records what it does not take.
class DrawArea : public Panes {
 protected:
  Value g;
  Value id;
  Calls under;

  void SetUp() override {
    Panes::SetUp();
    g = make_glgui();
    add_catcher(g, under);
    id = glgui_drawingarea(g, Value(50), Value(100), Value(200), Value(100), Value("ink"));
  }
  Value area() { return wget(g, id, "data"); }
  int pixel(int x, int y, int channel = 0) {
    return table_ref(area(), Value(100 + channel)).bytes()[static_cast<size_t>(256 * y + x)];
  }
  int inked(int channel = 0) {
    int n = 0;
    for (uint8_t b : table_ref(area(), Value(100 + channel)).bytes()) n += b != 0;
    return n;
  }
  std::string stroke() { return prop(g, id, "oldx") + " " + prop(g, id, "oldy"); }
};

TEST_F(DrawArea, ConstructorProperties) {
  EXPECT_EQ(id.to_int(), 2);
  EXPECT_EQ(prop(g, id, "name"), "\"ink\"");
  EXPECT_EQ(write(wget(g, id, "color")), write(list({Red})));
  EXPECT_EQ(prop(g, id, "index") + prop(g, id, "callback") + prop(g, id, "hidden"), "0#f#f");
  EXPECT_EQ(write(table_ref(area(), sym("w0"))) + " " + write(table_ref(area(), sym("h0"))), "256 128");
  EXPECT_EQ(stroke(), "#f #f");
  redraw(g);
  EXPECT_FALSE(any_lit(0, 0, 320, 480, 10));  // nothing drawn yet shows nothing
}

TEST_F(DrawArea, PressMoveAndReleaseDrawAStroke) {
  press(g, 60, 120);
  EXPECT_EQ(pixel(10, 20), 255);
  EXPECT_EQ(inked(), 1);
  EXPECT_EQ(stroke(), "10 20");
  motion(g, 80, 120);
  EXPECT_EQ(stroke(), "30 20");
  for (int x = 11; x < 30; x++) {  // on the stroke's own row
    EXPECT_EQ(pixel(x, 20), 255) << x;
    EXPECT_EQ(pixel(x, 21), 0) << x;
  }
  EXPECT_EQ(pixel(30, 20), 255);
  release(g, 80, 125);
  EXPECT_EQ(pixel(30, 25), 255);
  EXPECT_EQ(stroke(), "#f #f");
  EXPECT_EQ(under.size(), 1u);  // only the release, which every widget receives
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(60, 120), channels(Red)));
  EXPECT_TRUE(near_rgb(rgb(70, 120), channels(Red)));
  EXPECT_TRUE(near_rgb(rgb(70, 121), {0, 0, 0}));
  EXPECT_TRUE(near_rgb(rgb(70, 125), {0, 0, 0}));
}

TEST_F(DrawArea, LeavingTheBoxEndsTheStroke) {
  press(g, 60, 120);
  int before = inked();
  motion(g, 260, 120);  // outside
  EXPECT_EQ(stroke(), "#f #f");
  EXPECT_EQ(inked(), before);
  EXPECT_EQ(under.size(), 1u);
  motion(g, 70, 120);  // back inside: nothing drawn, but taken
  EXPECT_EQ(inked(), before);
  EXPECT_EQ(under.size(), 1u);
  EXPECT_EQ(stroke(), "#f #f");
}

TEST_F(DrawArea, EdgesAreOutside) {
  struct Case {
    double x, y;
  } cases[] = {{50, 150}, {250, 150}, {100, 100}, {100, 200}};
  for (auto& c : cases) {
    press(g, 60, 120);
    size_t before = under.size();
    motion(g, c.x, c.y);
    EXPECT_EQ(stroke(), "#f #f") << c.x << "," << c.y;
    EXPECT_EQ(under.size(), before + 1) << c.x << "," << c.y;
  }
}

TEST_F(DrawArea, SecondPressContinuesTheStroke) {
  press(g, 60, 120);
  press(g, 60, 140);
  for (int y = 21; y < 40; y++) EXPECT_EQ(pixel(10, y), 255) << y;
  EXPECT_EQ(stroke(), "10 40");
}

TEST_F(DrawArea, PressesAndReleasesOutsideDrawNothing) {
  press(g, 60, 120);
  release(g, 20, 120);  // a release elsewhere in the container ends the stroke only
  EXPECT_EQ(stroke(), "#f #f");
  press(g, 300, 110);  // x 250 of the surface would wrap into row 11
  release(g, 300, 110);
  EXPECT_EQ(inked(), 1);
  EXPECT_EQ(under.size(), 3u);
}

TEST_F(DrawArea, MotionWithoutStrokeAndKeysAreTakenInside) {
  motion(g, 100, 150);
  ev(g, EVENT_KEYRELEASE, 100, 150);  // key code and modifier taken as a position
  EXPECT_EQ(under.size(), 0u);
  EXPECT_EQ(inked(), 0);
}

TEST_F(DrawArea, ChannelsAreDrawnInTheirColoursLaterOnTop) {
  tap(g, 60, 120);
  glgui_drawingarea_addchannel(g, id, Value("blue"), Blue);
  tap(g, 60, 120);
  tap(g, 90, 150);
  EXPECT_EQ(pixel(40, 50, 1), 255);
  EXPECT_EQ(pixel(40, 50, 0), 0);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(60, 120), channels(Blue)));
  EXPECT_TRUE(near_rgb(rgb(90, 150), channels(Blue)));
  glgui_widget_set(g, id, sym("index"), Value(0));
  tap(g, 120, 160);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(120, 160), channels(Red)));
}

TEST_F(DrawArea, HiddenAndResized) {
  tap(g, 60, 120);
  glgui_widget_set(g, id, sym("hidden"), Value(true));
  redraw(g);
  EXPECT_FALSE(any_lit(0, 0, 320, 480, 10));
  press(g, 70, 130);
  EXPECT_EQ(inked(), 1);
  glgui_widget_set(g, id, sym("hidden"), Value(false));
  // a wider box stretches the surface; the pointer still maps one unit to one pixel
  glgui_widget_set(g, id, sym("w"), Value(400));
  glgui_widget_set(g, id, sym("x"), Value(0));
  tap(g, 10, 120);
  EXPECT_EQ(pixel(10, 20), 255);
  EXPECT_EQ(write(table_ref(area(), sym("w0"))), "256");
}

}  // namespace
}  // namespace tavimo::testing
