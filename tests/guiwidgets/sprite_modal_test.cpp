// Sprites and the modal backdrop: their settings, drawing and callbacks.
#include "gui/frame/box.h"
#include "gui/frame/modal.h"
#include "gui/frame/sprite.h"
#include "widgets_fixture.h"

namespace tavimo::testing {
namespace {

class Sprites : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    g = make_glgui();
    bar = list({Value(40), Value(10), glgui_builtin("glgui:box"), Value(0.1), Value(0.1), Value(0.9), Value(0.9)});
  }
  Value get(const Value& id, const char* k) { return wget(g, id, k); }
  void set(const Value& id, const char* k, const Value& v) { glgui_widget_set(g, id, sym(k), v); }
  Value g, bar;
};

TEST_F(Sprites, WithoutAnImageItIsInert) {
  Calls calls;
  Value s = glgui_sprite(g);
  EXPECT_EQ(write(list({get(s, "image"), get(s, "x"), get(s, "y"), get(s, "angle"), get(s, "presscallback"),
                        get(s, "releasecallback"), get(s, "rendercallback"), get(s, "hidden")})),
            "(#f 0 0 0.0 #f #f #f #f)");
  EXPECT_TRUE(eqv(get(s, "color"), White));
  EXPECT_TRUE(get(s, "draw-handle").identical(glgui::sprite_draw_handle()));
  EXPECT_TRUE(get(s, "input-handle").identical(glgui::sprite_input_handle()));
  set(s, "presscallback", calls.proc(2));
  set(s, "rendercallback", calls.proc(2));
  set(s, "w", Value(100));
  set(s, "h", Value(100));
  redraw(g);
  for (int type : {EVENT_BUTTON1DOWN, EVENT_BUTTON1UP, EVENT_MOTION})
    EXPECT_FALSE(glgui::sprite_input(g, s, type, Value(5), Value(5)));
  EXPECT_EQ(calls.size(), 0u);
  EXPECT_TRUE(near_rgb(rgb(5, 5), {0, 0, 0}));
}

TEST_F(Sprites, SettingsArePairsAppliedInOrder) {
  Value s = glgui_sprite(g, {sym("image"), bar, sym("x"), Value(10), sym("y"), Value(20), sym("x"), Value(30)});
  EXPECT_EQ(write(list({get(s, "x"), get(s, "y")})), "(30 20)");
  EXPECT_THROW(glgui_sprite(g, {sym("image"), bar, sym("x")}), Error);
}

TEST_F(Sprites, DrawsTurnedAboutItsCentreAndHitsTheUnrotatedRectangle) {
  Calls rendered;
  Value s = glgui_sprite(g, {sym("image"), bar, sym("x"), Value(100), sym("y"), Value(200), sym("angle"), Value(90.0),
                             sym("color"), Red, sym("rendercallback"), rendered.proc(2)});
  redraw(g);
  EXPECT_EQ(rendered.size(), 1u);
  // A 40 x 10 bar about (120, 205), turned upright: 10 wide, 40 tall.
  EXPECT_TRUE(near_rgb(rgb(120, 188), channels(Red)));
  EXPECT_TRUE(near_rgb(rgb(102, 205), {0, 0, 0}));
  // The hit area stays the unrotated one.
  EXPECT_TRUE(glgui::sprite_input(g, s, EVENT_BUTTON1DOWN, Value(102), Value(205)));
  EXPECT_FALSE(glgui::sprite_input(g, s, EVENT_BUTTON1DOWN, Value(120), Value(188)));
  // Strict edges.
  EXPECT_FALSE(glgui::sprite_input(g, s, EVENT_BUTTON1DOWN, Value(100), Value(205)));
  EXPECT_FALSE(glgui::sprite_input(g, s, EVENT_BUTTON1DOWN, Value(110), Value(200)));
  // w and h size both the drawing and the hit area; hidden sprites are neither drawn nor called back.
  set(s, "angle", Value(0.0));
  set(s, "w", Value(100));
  set(s, "h", Value(50));
  redraw(g);
  EXPECT_EQ(rendered.size(), 2u);
  EXPECT_TRUE(near_rgb(rgb(195, 245), channels(Red)));
  EXPECT_TRUE(glgui::sprite_input(g, s, EVENT_MOTION, Value(195), Value(245)));
  set(s, "hidden", Value(true));
  redraw(g);
  EXPECT_EQ(rendered.size(), 2u);
  EXPECT_TRUE(near_rgb(rgb(195, 245), {0, 0, 0}));
}

TEST_F(Sprites, PressAndReleaseCallbacksWithoutArming) {
  Calls pressed, released;
  Value s = glgui_sprite(g, {sym("image"), bar, sym("x"), Value(100), sym("y"), Value(200)});
  set(s, "presscallback", pressed.proc(2));
  set(s, "releasecallback", released.proc(2));
  press(g, 110, 205);
  EXPECT_EQ(pressed.size(), 1u);
  EXPECT_EQ(released.size(), 0u);
  motion(g, 111, 205);
  EXPECT_EQ(pressed.size() + released.size(), 1u);
  release(g, 300, 300);
  EXPECT_EQ(released.size(), 0u);
  // A release inside counts even when the press was elsewhere.
  press(g, 300, 300);
  release(g, 110, 205);
  EXPECT_EQ(released.size(), 1u);
  EXPECT_TRUE(eqv(released.args[0][1], s));
  // The x position follows a procedure at every frame and event.
  set(s, "x", Value::procedure("x", 4, 4, [](std::span<const Value>) { return Value(10); }));
  press(g, 20, 205);
  EXPECT_EQ(pressed.size(), 2u);
}

class Modal : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    g = make_glgui();
  }
  Value g;
};

TEST_F(Modal, DefaultsAndNothingOutsideTheModalState) {
  Calls cb;
  Value m = glgui_modal(g, Value(false), Red);
  EXPECT_EQ(write(list({wget(g, m, "callback"), wget(g, m, "hidden"), wget(g, m, "modal"), wget(g, m, "image")})),
            "(#f #f #t #f)");
  EXPECT_TRUE(eqv(wget(g, m, "color"), Red));
  EXPECT_TRUE(wget(g, m, "draw-handle").identical(glgui::modal_draw_handle()));
  EXPECT_TRUE(wget(g, m, "input-handle").identical(glgui::modal_input_handle()));
  glgui_widget_set(g, m, sym("callback"), cb.proc(5));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(160, 240), {0, 0, 0}));
  press(g, 10, 10);
  EXPECT_EQ(cb.size(), 0u);
}

TEST_F(Modal, DimsTheScreenAndShowsThePanel) {
  Value below = glgui_box(g, 0, 0, 320, 480, White);
  (void)below;
  Value img = list({Value(20), Value(20), glgui_builtin("glgui:box"), Value(0.1), Value(0.1), Value(0.9), Value(0.9)});
  Value m = glgui_modal(g, Value(false), Red);
  glgui_modal_set(Value(true));
  redraw(g);
  // Half-transparent black over white, away from the panel.
  Rgb dim = rgb(5, 5);
  EXPECT_NEAR(dim[0], 128, 3);
  EXPECT_TRUE(near_rgb(dim, {dim[0], dim[0], dim[0]}, 0));
  // The panel (217 x 128, centred, tinted DimGray) darkens its middle further.
  Rgb panel = rgb(160, 240);
  EXPECT_LT(panel[0], dim[0] - 10);
  EXPECT_TRUE(near_rgb(rgb(160 - 108 - 4, 240), dim, 2));
  // The caller's image on top, centred, in its colour.
  glgui_widget_set(g, m, sym("image"), img);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(160, 240), channels(Red), 3));
  EXPECT_TRUE(near_rgb(rgb(160, 240 + 12), panel, 2));
  glgui_modal_set(Value(false));
}

TEST_F(Modal, PressAnywhereCallsBackAndIsNeverTaken) {
  Calls cb, under, over;
  Value before = glgui_box(g, 0, 0, 100, 100, Red);
  glgui_widget_set(g, before, sym("modalinput"), Value(true));
  glgui_widget_set(g, before, sym("callback"), under.proc(5));
  Value m = glgui_modal(g, Value(false), Red);
  glgui_widget_set(g, m, sym("callback"), cb.proc(5));
  glgui_modal_set(Value(true));
  tap(g, 50, 60);
  ASSERT_EQ(cb.size(), 1u);  // the press only: not the release
  EXPECT_EQ(write(list({cb.args[0][2], cb.args[0][3], cb.args[0][4]})), "(5 50 60)");
  EXPECT_EQ(under.size(), 1u);  // the box beneath still got the press and its release
  motion(g, 250, 400);
  press(g, 250, 400);  // anywhere
  EXPECT_EQ(cb.size(), 2u);
  EXPECT_FALSE(glgui::modal_input(g, m, EVENT_BUTTON1DOWN, Value(1), Value(1)));
  EXPECT_EQ(cb.size(), 3u);
  // A modal-input widget added after the backdrop gets the press first and, taking it, keeps it.
  Value after = glgui_box(g, 200, 0, 100, 100, Blue);
  glgui_widget_set(g, after, sym("modalinput"), Value(true));
  glgui_widget_set(g, after, sym("callback"), over.proc(5));
  tap(g, 250, 50);
  EXPECT_EQ(over.size(), 1u);
  EXPECT_EQ(cb.size(), 3u);
  glgui_modal_set(Value(false));
}

}  // namespace
}  // namespace tavimo::testing
