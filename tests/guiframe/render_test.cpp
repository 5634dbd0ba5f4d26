// Containers drawn into real frames: order, offsets, rotation, hidden and modal widgets, the
// drawing primitives and text on the built-in images.
#include "core/number.h"
#include "gui/frame/draw.h"
#include "gui/frame/text.h"
#include "gui_frame.h"

namespace tavimo::testing {
namespace {

// A widget that draws a filled box of its own geometry in its colour.
Value box_widget(const Value& g, int x, int y, int w, int h, const Value& colour,
                 std::initializer_list<Value> extra = {}) {
  Value draw = Value::procedure("draw", 2, 2, [](std::span<const Value> a) {
    glgui::draw_box(wdyn(a[0], a[1], "x"), wdyn(a[0], a[1], "y"), wdyn(a[0], a[1], "w"), wdyn(a[0], a[1], "h"),
                    wget(a[0], a[1], "color"));
    return Value::void_();
  });
  std::vector<Value> props{sym("x"), Value(x), sym("y"),     Value(y), sym("w"),           Value(w),
                           sym("h"), Value(h), sym("color"), colour,   sym("draw-handle"), draw};
  props.insert(props.end(), extra.begin(), extra.end());
  return glgui_widget_add(g, props);
}

using Rendering = GuiFrame;

TEST_F(Rendering, LaterWidgetsPaintOverEarlierOnesWithOffsets) {
  Value g = make_glgui(Value(10), Value(20));
  box_widget(g, 0, 0, 50, 50, Red);
  box_widget(g, 25, 25, 50, 50, Blue);
  box_widget(g, 100, 100, 20, 20, LimeGreen, {sym("hidden"), Value(true)});
  box_widget(g, 200, 200, 20, 20, Yellow, {sym("modal"), Value(true)});
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(15, 25), channels(Red)));
  EXPECT_TRUE(near_rgb(rgb(45, 55), channels(Blue)));  // overlap: the later box
  EXPECT_TRUE(near_rgb(rgb(115, 125), {0, 0, 0}));     // hidden
  EXPECT_TRUE(near_rgb(rgb(215, 225), {0, 0, 0}));     // modal, outside the modal state
  glgui_modal_set(Value(true));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(215, 225), channels(Yellow)));
  EXPECT_TRUE(near_rgb(rgb(15, 25), channels(Red)));  // non-modal widgets are still drawn
}

TEST_F(Rendering, RotationTurnsTheLogicalScreen) {
  Value g = make_glgui();
  // In landscape (rotation 1) the logical screen is 480 x 320; a box at logical (0, 0) lands where
  // the pointer mapping says: logical x = H - y, logical y = x.
  glgui_orientation_set(Value(GUI_LANDSCAPE));
  box_widget(g, 0, 0, 40, 30, Red);
  redraw(g);
  // Logical (5, 5) is the surface point x = 5, y = H - 5.
  EXPECT_TRUE(near_rgb(rgb(5, H - 5), channels(Red)));
  EXPECT_TRUE(near_rgb(rgb(5, 5), {0, 0, 0}));
  glgui::rotate = 3;
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(W - 5, H - 5), channels(Red)));
}

TEST_F(Rendering, SuspendedToolkitDrawsNothing) {
  Value g = make_glgui();
  box_widget(g, 0, 0, 50, 50, Red);
  glgui_suspend();
  glCoreInit();  // clears the frame
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(10, 10), {0, 0, 0}));
  glgui::active = true;
}

TEST_F(Rendering, RoundedBoxesKeepTheirCornersOpen) {
  glCoreInit();
  glgui::draw_rounded_box(Value(10), Value(10), Value(100), Value(60), White);
  glgui::draw_rounded_box(Value(150), Value(10), Value(40), Value(40), White);
  EXPECT_TRUE(near_rgb(rgb(60, 40), {255, 255, 255}));   // centre of the composite
  EXPECT_TRUE(near_rgb(rgb(10, 10), {0, 0, 0}, 60));     // the very corner stays (mostly) open
  EXPECT_TRUE(near_rgb(rgb(170, 30), {255, 255, 255}));  // the stretched one-quad form
  // Too narrow for its corners: no piece gets a negative size, nothing is drawn left of x.
  glgui::draw_rounded_box(Value(250), Value(100), Value(8), Value(100), White);
  EXPECT_TRUE(near_rgb(rgb(245, 150), {0, 0, 0}));
}

TEST_F(Rendering, BoxWithZeroSizeDrawsNothing) {
  glCoreInit();
  glgui::draw_box(Value(20), Value(20), Value(0.5), Value(30), White);
  glgui::draw_box(Value(40), Value(20), Value(30), Value(0), White);
  for (int x = 18; x < 75; x++) EXPECT_TRUE(near_rgb(rgb(x, 22), {0, 0, 0})) << x;
}

TEST_F(Rendering, GradientBoxCorners) {
  glCoreInit();
  glgui::draw_box(Value(0), Value(0), Value(100), Value(100), list({Red, LimeGreen, Blue, White}));
  EXPECT_TRUE(near_rgb(rgb(1, 98), channels(Red), 12));         // top left
  EXPECT_TRUE(near_rgb(rgb(98, 98), channels(LimeGreen), 12));  // top right
  EXPECT_TRUE(near_rgb(rgb(1, 1), channels(Blue), 12));         // bottom left
  EXPECT_TRUE(near_rgb(rgb(98, 1), channels(White), 12));       // bottom right
}

TEST_F(Rendering, PixmapsPlacedInTheirBox) {
  glCoreInit();
  Value img = glgui_builtin("glgui_screenindicator_selected.img");  // 15 x 15
  ASSERT_TRUE(img.is_pair());
  // A 15 x 15 image centred in a 45 x 45 box at (100, 100) covers 115..130.
  glgui::draw_pixmap_center(Value(100), Value(100), Value(45), Value(45), img, White);
  EXPECT_TRUE(near_rgb(rgb(122, 122), {255, 255, 255}, 40));
  EXPECT_TRUE(near_rgb(rgb(108, 122), {0, 0, 0}));
  EXPECT_TRUE(near_rgb(rgb(137, 122), {0, 0, 0}));
}

TEST_F(Rendering, LoadedImagesHaveRecordsOnTheirTextures) {
  Value tex = glgui_builtin("glgui_button.raw");
  ASSERT_TRUE(tex.is_fixnum());
  for (const char* n : {"glgui_button.img", "glgui_button_l.img", "glgui_button_r.img", "glgui_button_m.img"}) {
    Value rec = glgui_builtin(n);
    ASSERT_EQ(list_length(rec), 7) << n;
    EXPECT_TRUE(eqv(list_ref(rec, 2), tex)) << n;
  }
  EXPECT_EQ(write(glgui_builtin("glgui_button_r.img")), "(198 40 " + write(tex) + " 0.3 1.0 0.7734375 0.375)");
  EXPECT_TRUE(list_ref(glgui_builtin("glgui_modal.img"), 6).is_fixnum());  // exact 0
  EXPECT_EQ(write(list_ref(glgui_builtin("glgui_numberwheel"), 5)), write(Value(178.0 / 255.0)));
  EXPECT_EQ(write(GUI_CLEAR), "(0.0 0.0 0.0 0.0)");
  EXPECT_TRUE(delchar.is_char());
  EXPECT_EQ(delchar.as_char(), static_cast<char32_t>(EVENT_KEYBACKSPACE));
  EXPECT_EQ(list_length(list_ref(list_ref(keypad::simplified, 2), 2)), 8);
  EXPECT_EQ(list_length(list_ref(list_ref(keypad::default_, 2), 2)), 9);
  for (auto& page : list_to_vector(inputpane::keypad::ascii)) EXPECT_EQ(list_length(list_ref(page, 3)), 2);
  EXPECT_EQ(list_length(glgui::timewheel_hours), 24);
  EXPECT_EQ(write(list_ref(glgui::timewheel_minutes, 59)), "\"59\"");
}

}  // namespace
}  // namespace tavimo::testing
