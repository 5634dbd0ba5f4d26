// Pixmap, image widget and menu bar: defaults, drawing at their size, and the click rule driven
// through glgui_event.
#include "gui/frame/pixmap.h"

#include "gui/frame/box.h"
#include "gui/frame/menubar.h"
#include "widgets_fixture.h"

namespace tavimo::testing {
namespace {

class Pixmaps : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    g = make_glgui();
    dot = glgui_builtin("glgui_screenindicator_selected.img");  // 15 x 15, a filled disc
    box_img = glgui_builtin("glgui_inputpane_rightarrow.img");  // 16 x 16
  }
  Value get(const Value& id, const char* k) { return wget(g, id, k); }
  void set(const Value& id, const char* k, const Value& v) { glgui_widget_set(g, id, sym(k), v); }
  Value g, dot, box_img;
};

TEST_F(Pixmaps, PixmapDefaultsAndItsOptionalSizeCountsOnlyAsAPair) {
  Value p = glgui_pixmap(g, 10, 20, dot);
  EXPECT_EQ(write(list({get(p, "x"), get(p, "y"), get(p, "sw"), get(p, "sh"), get(p, "angle"), get(p, "callback"),
                        get(p, "hidden"), get(p, "armed"), get(p, "align")})),
            "(10 20 #f #f 0.0 #f #f #f 1)");
  EXPECT_TRUE(get(p, "image").identical(dot));
  EXPECT_TRUE(eqv(get(p, "color"), White));
  EXPECT_TRUE(get(p, "draw-handle").identical(glgui::pixmap_draw_handle()));
  EXPECT_TRUE(get(p, "input-handle").identical(glgui::pixmap_input_handle()));
  EXPECT_EQ(write(list({get(glgui_pixmap(g, 0, 0, dot, 64, 32), "sw"), get(glgui_pixmap(g, 0, 0, dot, 64, 32), "sh")})),
            "(64 32)");
  EXPECT_TRUE(get(glgui_pixmap(g, 0, 0, dot, 64), "sw").is_false());
  Value three = glgui_pixmap(g, 0, 0, dot, 64, 32, 16);
  EXPECT_TRUE(get(three, "sw").is_false());
  EXPECT_TRUE(get(three, "sh").is_false());
}

TEST_F(Pixmaps, PixmapClickNeedsAPressInsideFirst) {
  Calls cb;
  Value p = glgui_pixmap(g, 100, 100, dot, 40, 40);
  set(p, "callback", cb.proc(2));
  // Press inside, release inside: one call with (g id).
  tap(g, 120, 120);
  ASSERT_EQ(cb.size(), 1u);
  EXPECT_TRUE(cb.args[0][0].identical(g));
  EXPECT_TRUE(eqv(cb.args[0][1], p));
  EXPECT_TRUE(get(p, "armed").is_false());
  // Press inside, release outside: no call, and the release disarms...
  press(g, 120, 120);
  EXPECT_TRUE(get(p, "armed").truthy());
  release(g, 10, 10);
  EXPECT_TRUE(get(p, "armed").is_false());
  // ...so a press elsewhere and a release inside call nothing.
  press(g, 10, 10);
  release(g, 120, 120);
  EXPECT_EQ(cb.size(), 1u);
  // Motion never arms or calls.
  motion(g, 120, 120);
  release(g, 120, 120);
  EXPECT_EQ(cb.size(), 1u);
}

TEST_F(Pixmaps, PixmapHitAreaIsTheUnrotatedRectangleWithStrictEdges) {
  Value p = glgui_pixmap(g, 100, 100, dot);  // 15 x 15
  struct Case {
    double x, y;
    bool inside;
  } cases[] = {{100, 107, false},  {115, 107, false},  {107, 100, false}, {107, 115, false},
               {100.5, 107, true}, {114.9, 107, true}, {107, 114.5, true}};
  for (auto& c : cases)
    EXPECT_EQ(glgui::pixmap_input(g, p, EVENT_MOTION, Value(c.x), Value(c.y)), c.inside) << c.x << "," << c.y;
  // Without a callback a press inside is reported, but nothing arms.
  EXPECT_TRUE(glgui::pixmap_input(g, p, EVENT_BUTTON1DOWN, Value(107), Value(107)));
  EXPECT_TRUE(get(p, "armed").is_false());
  // sw 64 widens the hit area; sw 0 draws at the image's width but has no width to hit.
  set(p, "sw", Value(64));
  EXPECT_TRUE(glgui::pixmap_input(g, p, EVENT_MOTION, Value(160), Value(107)));
  set(p, "sw", Value(0));
  EXPECT_FALSE(glgui::pixmap_input(g, p, EVENT_MOTION, Value(107), Value(107)));
  // The angle does not turn the hit area.
  set(p, "sw", Value(60));
  set(p, "angle", Value(90.0));
  EXPECT_TRUE(glgui::pixmap_input(g, p, EVENT_MOTION, Value(155), Value(107)));
}

TEST_F(Pixmaps, PixmapWithoutCallbackKeepsPressesFromWidgetsBeneath) {
  Calls under;
  Value below = glgui_box(g, 0, 0, 320, 480, Black);
  set(below, "callback", under.proc(5));
  glgui_pixmap(g, 100, 100, dot, 40, 40);
  tap(g, 120, 120);
  EXPECT_EQ(under.size(), 0u);  // the press stopped at the pixmap
  tap(g, 200, 200);
  EXPECT_EQ(under.size(), 1u);
}

TEST_F(Pixmaps, PixmapDrawsStretchedAndTinted) {
  Value p = glgui_pixmap(g, 100, 100, box_img, 64, 32);
  set(p, "color", Red);
  glgui_pixmap(g, 10, 10, dot);  // own size
  redraw(g);
  // The arrow picture stretched to 64 x 32 from (100, 100): red ink inside, none beyond.
  auto cols = ink_columns(90, 95, 90, 45);
  ASSERT_FALSE(cols.empty());
  EXPECT_GE(cols.front() + 90, 100);
  EXPECT_LT(cols.back() + 90, 164);
  EXPECT_GT(cols.back() + 90, 140);  // wider than the 16-pixel picture
  Rgb c = rgb(100 + 32, 100 + 16);
  EXPECT_GT(c[0], 150);
  EXPECT_LT(c[1], 30);
  // The dot at its own 15 x 15 size.
  EXPECT_TRUE(near_rgb(rgb(17, 17), {255, 255, 255}, 30));
  EXPECT_TRUE(near_rgb(rgb(27, 17), {0, 0, 0}, 10));
  // sw and sh of 0 mean the image's own size.
  set(p, "sw", Value(0));
  set(p, "sh", Value(0.0));
  redraw(g);
  cols = ink_columns(90, 95, 90, 45);
  ASSERT_FALSE(cols.empty());
  EXPECT_LT(cols.back() + 90, 116);
}

TEST_F(Pixmaps, PixmapAngleTurnsTheImageAboutItsCentre) {
  // A 40 x 10 bar of the full box texture, turned a quarter: it stands 10 wide and 40 tall about (120, 105).
  Value bar = list({Value(40), Value(10), glgui_builtin("glgui:box"), Value(0.1), Value(0.1), Value(0.9), Value(0.9)});
  Value p = glgui_pixmap(g, 100, 100, bar);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(102, 105), {255, 255, 255}));
  set(p, "angle", Value(90));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(102, 105), {0, 0, 0}));
  EXPECT_TRUE(near_rgb(rgb(120, 88), {255, 255, 255}));
  EXPECT_TRUE(near_rgb(rgb(120, 122), {255, 255, 255}));
}

TEST_F(Pixmaps, ImageWidgetDefaultsAndOptionalBackground) {
  Value i = glgui_image(g, 1, 2, 100, 40, dot, Red);
  EXPECT_EQ(write(list({get(i, "w"), get(i, "h"), get(i, "callback"), get(i, "hidden"), get(i, "bgcolor"),
                        get(i, "align"), get(i, "armed")})),
            "(100 40 #f #f #f 3 #f)");
  EXPECT_TRUE(get(i, "draw-handle").identical(glgui::image_draw_handle()));
  EXPECT_TRUE(get(i, "input-handle").identical(glgui::image_input_handle()));
  EXPECT_TRUE(eqv(get(glgui_image(g, 1, 2, 100, 40, dot, Red, Blue), "bgcolor"), Blue));
  EXPECT_TRUE(get(glgui_image(g, 1, 2, 100, 40, dot, Red, Blue, Blue), "bgcolor").is_false());
}

TEST_F(Pixmaps, ImageWidgetClickNeedsAPressInsideFirst) {
  Calls cb;
  Value i = glgui_image(g, 50, 50, 100, 40, dot, White);
  set(i, "callback", cb.proc(2));
  // A press inside is taken and calls nothing; the release inside completes the click.
  press(g, 100, 70);
  EXPECT_EQ(cb.size(), 0u);
  motion(g, 101, 71);
  release(g, 100, 70);
  ASSERT_EQ(cb.size(), 1u);
  EXPECT_TRUE(eqv(cb.args[0][1], i));
  // Press outside, move in, release inside: no click.
  press(g, 10, 10);
  motion(g, 100, 70);
  release(g, 100, 70);
  EXPECT_EQ(cb.size(), 1u);
  // Press inside, release outside: disarmed, a later release inside calls nothing.
  press(g, 100, 70);
  release(g, 10, 10);
  release(g, 100, 70);
  EXPECT_EQ(cb.size(), 1u);
  // Edges are outside.
  EXPECT_FALSE(glgui::image_input(g, i, EVENT_MOTION, Value(50), Value(70)));
  EXPECT_FALSE(glgui::image_input(g, i, EVENT_MOTION, Value(100), Value(90)));
  EXPECT_TRUE(glgui::image_input(g, i, EVENT_MOTION, Value(51), Value(89)));
}

TEST_F(Pixmaps, ImageWidgetPlacesItsImageByAlignment) {
  // A 16 x 16 picture in a 100 x 40 box at (100, 100).
  struct Case {
    int align;
    int left;
  } cases[] = {{GUI_ALIGNLEFT, 100}, {GUI_ALIGNRIGHT, 184}, {GUI_ALIGNCENTER, 142}, {GUI_ALIGNBOTTOM, 142}};
  Value full = list({Value(16), Value(16), glgui_builtin("glgui:box"), Value(0.1), Value(0.1), Value(0.9), Value(0.9)});
  for (auto& c : cases) {
    Value gg = make_glgui();
    Value i = glgui_image(gg, 100, 100, 100, 40, full, White);
    glgui_widget_set(gg, i, sym("align"), Value(c.align));
    redraw(gg);
    auto cols = ink_columns(90, 90, 130, 60);
    ASSERT_EQ(cols.size(), 16u) << c.align;
    EXPECT_EQ(cols.front() + 90, c.left) << c.align;
    auto rows = ink_rows(90, 90, 130, 60);
    EXPECT_EQ(rows.front() + 90, 112) << c.align;
    EXPECT_EQ(rows.size(), 16u) << c.align;
  }
}

TEST_F(Pixmaps, ImageWidgetBackgroundAloneOrNothing) {
  Value i = glgui_image(g, 100, 100, 100, 40, Value(false), White, SteelBlue);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(101, 101), channels(SteelBlue), 3));
  EXPECT_TRUE(near_rgb(rgb(150, 120), channels(SteelBlue), 3));
  set(i, "bgcolor", Value(false));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(150, 120), {0, 0, 0}));
  EXPECT_TRUE(glgui::image_input(g, i, EVENT_BUTTON1DOWN, Value(150), Value(120)));
}

TEST_F(Pixmaps, MenuBarIsAGrayPixmapStretchedOverItsRectangle) {
  Value m = glgui_menubar(g, 0, 448, 320, 32);
  EXPECT_TRUE(get(m, "image").identical(glgui_builtin("glgui_menubar_trim.img")));
  EXPECT_TRUE(eqv(get(m, "color"), Gray));
  EXPECT_EQ(write(list({get(m, "sw"), get(m, "sh"), get(m, "callback")})), "(320 32 #f)");
  EXPECT_TRUE(get(m, "draw-handle").identical(glgui::pixmap_draw_handle()));
  redraw(g);
  // Gray over the whole width, never brighter than Gray, darker towards its lower edge, nothing below.
  int gray = color_red(Gray);
  for (int x : {1, 100, 160, 318}) {
    Rgb mid = rgb(x, 466);
    EXPECT_GT(mid[0], gray / 2) << x;
    EXPECT_LE(mid[0], gray + 2) << x;
    EXPECT_EQ(mid[0], mid[1]) << x;
    EXPECT_EQ(mid[1], mid[2]) << x;
    EXPECT_TRUE(near_rgb(rgb(x, 445), {0, 0, 0})) << x;
  }
  EXPECT_GT(rgb(160, 474)[0], rgb(160, 452)[0]);
  // It takes no callback, only presses over it.
  EXPECT_TRUE(glgui::pixmap_input(g, m, EVENT_BUTTON1DOWN, Value(160), Value(460)));
  EXPECT_TRUE(get(m, "armed").is_false());
}

}  // namespace
}  // namespace tavimo::testing
