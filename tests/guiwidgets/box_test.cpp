// Boxes and draggable boxes: defaults, square and rounded drawing, the click rule and the swipe
// measurement, driven through glgui_event.
#include "gui/frame/box.h"

#include "widgets_fixture.h"

namespace tavimo::testing {
namespace {

class Boxes : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    g = make_glgui();
  }
  Value get(const Value& id, const char* k) { return wget(g, id, k); }
  void set(const Value& id, const char* k, const Value& v) { glgui_widget_set(g, id, sym(k), v); }
  Value g;
};

TEST_F(Boxes, Defaults) {
  Value b = glgui_box(g, 1, 2, 3, 4, Red);
  EXPECT_EQ(write(list({get(b, "x"), get(b, "y"), get(b, "w"), get(b, "h"), get(b, "rounded"), get(b, "callback"),
                        get(b, "hidden"), get(b, "armed")})),
            "(1 2 3 4 #f #f #f #f)");
  EXPECT_TRUE(eqv(get(b, "color"), Red));
  EXPECT_TRUE(get(b, "draw-handle").identical(glgui::box_draw_handle()));
  EXPECT_TRUE(get(b, "input-handle").identical(glgui::box_input_handle()));
  Calls cb;
  Value cbp = cb.proc(5);
  Value d = glgui_box_dragable(g, 1, 2, 3, 4, Blue, cbp);
  EXPECT_EQ(write(list({get(d, "rounded"), get(d, "offsetx"), get(d, "offsety"), get(d, "hidden"), get(d, "oldx"),
                        get(d, "drag")})),
            "(#f 0 0 #f #f #f)");
  EXPECT_TRUE(get(d, "callback").identical(cbp));
  EXPECT_TRUE(eqv(get(d, "color"), Blue));
  EXPECT_TRUE(get(d, "draw-handle").identical(glgui::box_draw_handle()));
  EXPECT_TRUE(get(d, "input-handle").identical(glgui::box_input_drag_handle()));
}

TEST_F(Boxes, ClickNeedsAPressInsideFirst) {
  Calls cb;
  Value b = glgui_box(g, 100, 100, 50, 50, Red);
  set(b, "callback", cb.proc(5));
  tap(g, 120, 130);
  ASSERT_EQ(cb.size(), 1u);
  EXPECT_EQ(write(list({cb.args[0][1], cb.args[0][2], cb.args[0][3], cb.args[0][4]})),
            write(list({b, Value(EVENT_BUTTON1UP), Value(120), Value(130)})));
  // Release outside disarms; the next release inside after a press elsewhere does nothing.
  press(g, 120, 130);
  EXPECT_TRUE(get(b, "armed").truthy());
  release(g, 300, 300);
  EXPECT_TRUE(get(b, "armed").is_false());
  press(g, 300, 300);
  release(g, 120, 130);
  EXPECT_EQ(cb.size(), 1u);
  // Edges are outside: a press there arms nothing.
  for (auto [x, y] : {std::pair{100, 120}, {150, 120}, {120, 100}, {120, 150}}) {
    EXPECT_FALSE(glgui::box_input(g, b, EVENT_BUTTON1DOWN, Value(x), Value(y))) << x << "," << y;
    EXPECT_TRUE(get(b, "armed").is_false());
  }
}

TEST_F(Boxes, BoxWithoutCallbackIsABackdrop) {
  Calls under;
  Value below = glgui_box(g, 0, 0, 320, 480, Black);
  set(below, "callback", under.proc(5));
  Value b = glgui_box(g, 100, 100, 50, 50, Red);
  for (int type : {EVENT_BUTTON1DOWN, EVENT_BUTTON1UP, EVENT_MOTION})
    EXPECT_TRUE(glgui::box_input(g, b, type, Value(120), Value(120))) << type;
  EXPECT_FALSE(glgui::box_input(g, b, EVENT_BUTTON1DOWN, Value(20), Value(20)));
  EXPECT_TRUE(get(b, "armed").is_false());
  tap(g, 120, 120);
  EXPECT_EQ(under.size(), 0u);
  // A box of no width has no inside.
  set(b, "w", Value(0));
  tap(g, 120, 120);
  EXPECT_EQ(under.size(), 1u);
}

TEST_F(Boxes, GeometryIsReadDynamically) {
  Calls cb;
  int calls = 0;
  Value b = glgui_box(g, 0, 0, 50, 50, Red);
  set(b, "x", Value::procedure("x", 4, 4, [&calls](std::span<const Value> a) {
        ++calls;
        return num_sub(a[2], Value(60));  // 60 from the right edge of the logical screen
      }));
  set(b, "callback", cb.proc(5));
  tap(g, 280, 20);
  EXPECT_EQ(cb.size(), 1u);
  EXPECT_GE(calls, 2);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(270, 25), channels(Red)));
  EXPECT_TRUE(near_rgb(rgb(25, 25), {0, 0, 0}));
}

TEST_F(Boxes, SquareAndRoundedDrawing) {
  Value sq = glgui_box(g, 20, 100, 120, 80, Orange);
  Value rd = glgui_box(g, 180, 100, 120, 80, Orange);
  set(rd, "rounded", Value(true));
  Value small = glgui_box(g, 20, 300, 40, 40, Orange);
  set(small, "rounded", Value(true));
  Value grad = glgui_box(g, 180, 300, 100, 100, list({Red, LimeGreen, Blue, White}));
  set(grad, "rounded", Value(true));
  redraw(g);
  // Square corners are filled; rounded ones stay open while the inside is filled.
  EXPECT_TRUE(near_rgb(rgb(20, 100), channels(Orange)));
  EXPECT_TRUE(near_rgb(rgb(139, 179), channels(Orange)));
  for (auto [x, y] : {std::pair{180, 100}, {299, 100}, {180, 179}, {299, 179}}) {
    EXPECT_LT(brightness(rgb(x, y)), 90) << x << "," << y;
  }
  EXPECT_TRUE(near_rgb(rgb(240, 140), channels(Orange)));
  EXPECT_TRUE(near_rgb(rgb(182, 140), channels(Orange), 6));  // the left strip
  EXPECT_TRUE(near_rgb(rgb(240, 101), channels(Orange), 6));  // the bottom edge of the centre
  EXPECT_LT(brightness(rgb(20, 300)), 90);                    // the small, stretched form
  EXPECT_TRUE(near_rgb(rgb(40, 320), channels(Orange), 4));
  // The gradient form: each corner piece in its own corner's colour.
  EXPECT_TRUE(near_rgb(rgb(184, 304), channels(Blue), 40));       // bottom left
  EXPECT_TRUE(near_rgb(rgb(184, 395), channels(Red), 40));        // top left
  EXPECT_TRUE(near_rgb(rgb(275, 304), channels(White), 40));      // bottom right
  EXPECT_TRUE(near_rgb(rgb(275, 395), channels(LimeGreen), 40));  // top right
  // Drawing ignores the drag offsets.
  set(sq, "offsetx", Value(50));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(21, 101), channels(Orange)));
}

TEST_F(Boxes, NarrowRoundedBoxDrawsNothingOutsideItself) {
  Value b = glgui_box(g, 100, 100, 8, 100, White);
  set(b, "rounded", Value(true));
  Value flat = glgui_box(g, 200, 100, 100, 10, White);
  set(flat, "rounded", Value(true));
  redraw(g);
  auto cols = ink_columns(80, 90, 50, 120);
  ASSERT_FALSE(cols.empty());
  EXPECT_GE(cols.front() + 80, 100);
  EXPECT_LT(cols.back() + 80, 108);
  auto rows = ink_rows(190, 80, 120, 50);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front() + 80, 100);
  EXPECT_LT(rows.back() + 80, 110);
}

class DragBox : public Boxes {
 protected:
  void SetUp() override {
    Boxes::SetUp();
    d = glgui_box_dragable(g, 50, 20, 200, 100, Gray, cb.proc(5));
  }
  std::string offsets() { return write(list({get(d, "offsetx"), get(d, "offsety")})); }
  Calls cb;
  Value d;
};

TEST_F(DragBox, DragOfMoreThanFivePixelsSetsTheOffsetsBeforeTheCallback) {
  std::string seen;
  // The callback reads its widget through its own arguments (g id ...).
  set(d, "callback", Value::procedure("cb", 5, 5, [&seen](std::span<const Value> a) {
        seen = write(list({wget(a[0], a[1], "offsetx"), wget(a[0], a[1], "offsety")}));
        return Value::void_();
      }));
  press(g, Value(100.7), Value(50));
  motion(g, 107, 50);
  EXPECT_TRUE(get(d, "drag").truthy());
  release(g, 130, 40);
  EXPECT_EQ(offsets(), "(30 -10)");  // from the truncated press point
  EXPECT_EQ(seen, "(30 -10)");
  EXPECT_TRUE(get(d, "drag").is_false());
}

TEST_F(DragBox, FivePixelsIsNoDrag) {
  press(g, 100, 100);
  motion(g, 105, 103);
  EXPECT_TRUE(get(d, "drag").is_false());
  release(g, 105, 103);
  EXPECT_EQ(cb.size(), 1u);
  EXPECT_EQ(offsets(), "(0 0)");
  // Only motion makes a drag: a press and a distant release without motion keep the offsets.
  press(g, 100, 100);
  release(g, 200, 100);
  EXPECT_EQ(cb.size(), 2u);
  EXPECT_EQ(offsets(), "(0 0)");
  // The vertical axis counts as well; the distance is from the press point, even outside the box.
  press(g, 100, 60);
  motion(g, 100, 130);
  EXPECT_TRUE(get(d, "drag").truthy());
  release(g, 100, 110);
  EXPECT_EQ(offsets(), "(0 50)");
}

TEST_F(DragBox, ReleaseOutsideEndsThePressWithoutACallback) {
  press(g, 100, 50);
  motion(g, 150, 50);
  release(g, 300, 50);
  EXPECT_EQ(cb.size(), 0u);
  EXPECT_EQ(offsets(), "(0 0)");
  EXPECT_TRUE(get(d, "oldy").is_false());
  // A later release inside without a new press calls nothing.
  release(g, 100, 50);
  EXPECT_EQ(cb.size(), 0u);
}

TEST_F(DragBox, MotionInsideIsTakenAndMotionOutsideClearsThePress) {
  EXPECT_TRUE(glgui::box_input_drag(g, d, EVENT_MOTION, Value(100), Value(50)));
  press(g, 100, 50);
  EXPECT_EQ(write(list({get(d, "oldx"), get(d, "oldy")})), "(100 50)");
  // Motion outside during a press still measures (it is a motion during a press)...
  EXPECT_FALSE(glgui::box_input_drag(g, d, EVENT_MOTION, Value(300), Value(50)));
  EXPECT_TRUE(get(d, "drag").truthy());
  EXPECT_TRUE(get(d, "oldx").truthy());
  // ...while any other event outside ends the press.
  EXPECT_FALSE(glgui::box_input_drag(g, d, EVENT_BUTTON1DOWN, Value(300), Value(50)));
  EXPECT_EQ(write(list({get(d, "oldx"), get(d, "oldy")})), "(#f #f)");
  // With no press in progress, motion outside clears too and is not taken.
  EXPECT_FALSE(glgui::box_input_drag(g, d, EVENT_MOTION, Value(300), Value(50)));
  // A callback that is not a procedure is ignored, but offsets are still measured.
  set(d, "callback", Value(7));
  press(g, 100, 50);
  motion(g, 120, 50);
  release(g, 120, 50);
  EXPECT_EQ(offsets(), "(20 0)");
}

}  // namespace
}  // namespace tavimo::testing
