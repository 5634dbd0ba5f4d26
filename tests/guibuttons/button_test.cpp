// Push buttons and segmented toggles: properties as built, the press/release cycle through the
// container's dispatch, the segment a tap selects, and drawn frames.
#include "gui/buttons/button.h"

#include "buttons_fixture.h"
#include "gui/frame/text.h"

namespace tavimo::testing::button_test {
namespace {

using ButtonTest = Buttons;

// Any builtin image serves as an image button's picture here. The checks compare it with eq, so
// each call must give back the same object.
Value shift_img() { return glgui_builtin("glgui_keypad_shift.img"); }

// A white block of w x h pixels drawn with the toolkit's plain box texture.
Value block(int w, int h) {
  // Same seven-entry shape as the builtin image records: width, height, texture, then the texture
  // coordinates. The 0.1..0.9 window samples only the inside of the box texture.
  return list({Value(w), Value(h), glgui_builtin("glgui:box"), Value(0.1), Value(0.1), Value(0.9), Value(0.9)});
}

// Each row gives the expected value for the image button and for the string button. Only
// icon-space and icon-align differ: the string form sets them to 5 and 1, while the image button
// leaves them unset, so they read as false.
TEST_F(ButtonTest, ConstructorsSetTheirDefaults) {
  Value g = make_glgui();
  // Arity 5 matches the (g id type x y) arguments a button passes its callback.
  Value cb = Value::procedure("cb", 5, 5, [](std::span<const Value>) { return Value::void_(); });
  Value b = glgui_button(g, Value(1), Value(2), Value(3), Value(4), shift_img(), cb);
  Value s = glgui_button_string(g, Value(1), Value(2), Value(3), Value(4), Value("OK"), Value(false), cb);
  struct {
    const char* key;
    Value button, string;
  } cases[] = {
      {"x", Value(1), Value(1)},
      {"callback", cb, cb},
      {"color", White, White},
      {"toggle-selected-color", Grey, Grey},
      {"toggle-normal-color", DimGrey, DimGrey},
      {"button-selected-color", Grey, Grey},
      {"button-normal-color", DimGrey, DimGrey},
      {"solid-color", Value(false), Value(false)},
      {"value", Value(0), Value(0)},
      {"armed", Value(false), Value(false)},
      {"hidden", Value(false), Value(false)},
      {"font", Value(false), Value(false)},
      {"icon", Value(false), Value(false)},  // not set on an image button: reads as false
      {"icon-space", Value(false), Value(5)},
      {"icon-align", Value(false), Value(1)},
      {"draw-handle", glgui::button_draw_handle(), glgui::button_draw_handle()},
      {"input-handle", glgui::button_input_handle(), glgui::button_input_handle()},
  };
  for (auto& c : cases) {
    // equal compares by structure. On failure the message shows the stored property in written
    // form.
    EXPECT_TRUE(equal(wget(g, b, c.key), c.button)) << c.key << " " << prop(g, b, c.key);
    EXPECT_TRUE(equal(wget(g, s, c.key), c.string)) << c.key << " " << prop(g, s, c.key);
  }
  // eq passes only if the widget holds the very image object, not an equal copy.
  EXPECT_TRUE(eq(wget(g, b, "image"), shift_img()));
  // A fresh container numbers its widgets in creation order: 1 for the first here, 2 for the
  // second.
  EXPECT_EQ(write(b), "1");
  EXPECT_EQ(write(s), "2");
}

// A string becomes a one-segment image (s). A non-empty list wraps each element, so ("a" "b")
// gives (("a") ("b")). The empty list is wrapped like a string and gives (()).
TEST_F(ButtonTest, TextShapesAndTheOptionalIcon) {
  Value g = make_glgui();
  struct {
    Value text;
    const char* image;
  } shapes[] = {
      {Value("OK"), "(\"OK\")"},
      {list({Value("a"), Value("b")}), "((\"a\") (\"b\"))"},
      {list({Value("a")}), "((\"a\"))"},
      {Value(), "(())"},
  };
  for (auto& c : shapes) {
    Value id = glgui_button_string(g, Value(0), Value(0), Value(10), Value(10), c.text, Value(false), Value(false));
    EXPECT_EQ(prop(g, id, "image"), c.image);
  }
  // Only exactly one extra argument sets the icon. With two extras the icon stays false.
  Value icon = shift_img();
  Value none = glgui_button_string(g, 0, 0, 10, 10, Value("a"), Value(false), Value(false));
  Value one = glgui_button_string(g, 0, 0, 10, 10, Value("a"), Value(false), Value(false), icon);
  Value two = glgui_button_string(g, 0, 0, 10, 10, Value("a"), Value(false), Value(false), icon, icon);
  EXPECT_EQ(prop(g, none, "icon"), "#f");
  EXPECT_TRUE(eq(wget(g, one, "icon"), icon));
  EXPECT_EQ(prop(g, two, "icon"), "#f");
}

TEST_F(ButtonTest, TapFiresOnceWhileArmed) {
  Value g = make_glgui();
  Calls calls;
  Value id;
  std::vector<std::string> armed_during;
  // Records whether the button is still armed at the moment its callback runs.
  Value cb = calls.proc(5, [&] { armed_during.push_back(prop(g, id, "armed")); });
  id = glgui_button(g, Value(10), Value(20), Value(100), Value(40), shift_img(), cb);
  press(g, 50, 30);
  EXPECT_EQ(prop(g, id, "armed"), "#t");
  release(g, 60.5, 35);
  ASSERT_EQ(calls.size(), 1u);
  // The callback gets the release event itself. x and y are reals because the fixture sends every
  // coordinate as a double.
  EXPECT_EQ(write(list_from(calls.args[0])), write(list({g, id, Value(EVENT_BUTTON1UP), Value(60.5), Value(35.0)})));
  // The callback runs before the release clears armed.
  EXPECT_EQ(armed_during, std::vector<std::string>{"#t"});
  EXPECT_EQ(prop(g, id, "armed"), "#f");
  EXPECT_EQ(prop(g, id, "value"), "0");  // a plain button keeps its value

  // Press inside, release outside; press outside, release inside; motion.
  press(g, 50, 30);
  // x = 200 lies outside 10..110. The release disarms the button without firing.
  release(g, 200, 30);
  // A press outside never arms, so the release inside fires nothing.
  press(g, 200, 30);
  release(g, 50, 30);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(prop(g, id, "armed"), "#f");
  // Moving out and back in before the release still fires.
  press(g, 50, 30);
  // Motion outside the box does not disarm it, so the release back inside still counts as a tap.
  motion(g, 300, 300);
  motion(g, 50, 30);
  release(g, 50, 30);
  EXPECT_EQ(calls.size(), 2u);
}

// Box x 10..110, y 20..60. A point on any edge is outside, so 10 and 110, 20 and 60 all fail,
// while 10.5 passes.
TEST_F(ButtonTest, InsideTestIsStrictOnEveryEdge) {
  Value g = make_glgui();
  Value id = glgui_button(g, Value(10), Value(20), Value(100), Value(40), shift_img(), Value(false));
  struct {
    double x, y;
    bool inside;
  } cases[] = {{10, 40, false},  {110, 40, false},    {50, 20, false}, {50, 60, false},
               {10.5, 40, true}, {109.5, 59.5, true}, {50, 40, true}};
  for (auto& c : cases) {
    // The handle answers true for down, motion and keypress alike, exactly when the point is
    // inside.
    for (int type : {EVENT_BUTTON1DOWN, EVENT_MOTION, EVENT_KEYPRESS}) {
      Value r = glgui::button_input(g, id, Value(type), Value(c.x), Value(c.y));
      EXPECT_EQ(r.truthy(), c.inside) << c.x << "," << c.y << " type " << type;
    }
    // After the three events, armed is #t only for inside points.
    EXPECT_EQ(prop(g, id, "armed"), c.inside ? "#t" : "#f") << c.x << "," << c.y;
    // A release at (0, 0), outside the box, disarms it for the next case. The callback is false,
    // so nothing fires.
    glgui::button_input(g, id, Value(EVENT_BUTTON1UP), Value(0), Value(0));
  }
}

// a spans 0..100 and b spans 50..150, so (75, 75) hits both. Only b, created later, takes the tap,
// and a is never even armed.
TEST_F(ButtonTest, OverlappingButtonsOnlyTheTopOneFires) {
  Value g = make_glgui();
  Calls low, high;
  Value a = glgui_button(g, Value(0), Value(0), Value(100), Value(100), shift_img(), low.proc(5));
  Value b = glgui_button(g, Value(50), Value(50), Value(100), Value(100), shift_img(), high.proc(5));
  tap(g, 75, 75);
  EXPECT_EQ(low.size(), 0u);
  EXPECT_EQ(high.size(), 1u);
  EXPECT_EQ(prop(g, a, "armed"), "#f");
  EXPECT_EQ(prop(g, b, "armed"), "#f");
}

// The segment selected by a tap is the one drawn under the finger: segments start every
// fix(w / n) pixels and the columns right of the last one belong to it.
TEST_F(ButtonTest, TappedSegmentIsTheSegmentDrawnThere) {
  // n segments across width w. offset is measured from the button's left edge at x = 10, and value
  // is the segment expected.
  struct {
    int n, w;
    double offset;
    int value;
  } cases[] = {
      {5, 320, 200, 3},  // floor(5 * 200 / 320) = 3, also by the drawn boundaries (64 each)
      {3, 100, 32.9, 0}, {3, 100, 33, 1},
      {3, 100, 65, 1},   {3, 100, 66, 2},    // drawn from offset 66; n * offset / w would give 1
      {3, 100, 98, 2},   {3, 100, 99.5, 2},  // right of the last drawn column: the last segment
      {2, 101, 50.5, 1}, {2, 101, 49.9, 0},
      {1, 40, 39, 0},    {7, 100, 97, 6},  // sw = 14: floor(97 / 14) = 6
      {7, 100, 99, 6},                     // floor(99 / 14) = 7, clamped to the last segment
  };
  for (auto& c : cases) {
    Value g = make_glgui();
    ListBuilder segs;
    // A list of n images makes an n-segment toggle.
    for (int i = 0; i < c.n; i++) segs.push(shift_img());
    Calls calls;
    Value id;
    std::string seen;
    // The button spans y 100..140, so the tap at y = 120 is on its vertical middle.
    id = glgui_button(g, Value(10), Value(100), Value(c.w), Value(40), segs.finish(),
                      calls.proc(5, [&] { seen = prop(g, id, "value"); }));
    // -5 is no segment index, so a value that passes can only have been written by the tap.
    glgui_widget_set(g, id, sym("value"), Value(-5));
    tap(g, 10 + c.offset, 120);
    EXPECT_EQ(prop(g, id, "value"), std::to_string(c.value)) << c.n << " " << c.w << " " << c.offset;
    EXPECT_EQ(seen, std::to_string(c.value)) << "the callback sees the new value";
  }
}

TEST_F(ButtonTest, TextToggleTapsByHalves) {
  Value g = make_glgui();
  // Two segments of 100 each: x = 150 falls in segment 1 and x = 99 in segment 0.
  Value id = glgui_button_string(g, Value(0), Value(0), Value(200), Value(40), list({Value("a"), Value("b")}), font24(),
                                 Value(false));
  tap(g, 150, 20);
  EXPECT_EQ(prop(g, id, "value"), "1");
  tap(g, 99, 20);
  EXPECT_EQ(prop(g, id, "value"), "0");
}

TEST_F(ButtonTest, UpdateHandleSeesArmedAndValue) {
  Value g = make_glgui();
  Value id = glgui_button(g, Value(0), Value(0), Value(300), Value(40), list({shift_img(), shift_img(), shift_img()}),
                          Value(false));
  std::vector<std::string> seen;
  // The update handle gets four arguments. The key is the third and the new value the fourth.
  glgui_widget_set(g, id, sym("update-handle"), Value::procedure("u", 4, 4, [&](std::span<const Value> a) {
                     seen.push_back(write(a[2]) + "=" + write(a[3]));
                     return Value::void_();
                   }));
  // Cleared so only the updates made by the tap are compared.
  seen.clear();
  // 300 / 3 = 100 per segment, so x = 250 selects segment 2. The value is set between arming and
  // disarming.
  tap(g, 250, 20);
  EXPECT_EQ(seen, (std::vector<std::string>{"armed=#t", "value=2", "armed=#f"}));
}

TEST_F(ButtonTest, HandlesRefuseAWrongArgumentCount) {
  Value g = make_glgui();
  Value id = glgui_button(g, Value(0), Value(0), Value(10), Value(10), shift_img(), Value(false));
  // The input handle takes five arguments; four throw. The draw handle given only g throws too,
  // and neither call leaves the button armed.
  EXPECT_THROW(glgui::button_input_handle()(g, id, Value(EVENT_BUTTON1DOWN), Value(5)), Error);
  EXPECT_THROW(glgui::button_draw_handle()(g), Error);
  EXPECT_EQ(prop(g, id, "armed"), "#f");
  try {
    glgui::button_input_handle()(g, id);
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("wrong number of arguments"), std::string::npos) << e.what();
  }
}

TEST_F(ButtonTest, IconLayoutByAlignment) {
  // Box (bx by bw bh), icon 32 x 16, text 60 wide, font 24 high, gap 5.
  struct {
    // Box position and size, the alignment value, and the six expected outputs in IconLayout's
    // order.
    double bx, by, bw, bh;
    Value align;
    glgui::IconLayout want;
  } cases[] = {
      {0, 0, 200, 40, Value(1), {51, 12, 88, 0, 60, 40}},       // icon left: fix(103 / 2.0) = 51
      {0, 0, 200, 40, Value(1.0), {51, 12, 88, 0, 60, 40}},     // compared numerically
      {0, 0, 200, 40, Value(2), {116, 12, 51, 0, 60, 40}},      // icon right of the text
      {-100, 0, 200, 40, Value(1), {-48, 12, -11, 0, 60, 40}},  // fix(-48.5) = -48, toward zero
      {0, 0, 200, 80, Value(5), {84, 17, 0, 38, 200, 24}},      // icon below: gy = fix(35 / 2.0)
      {0, 0, 200, 80, Value(3), {84, 46, 0, 17, 200, 24}},      // any other value: icon above
      {0, 0, 200, 80, Value(false), {84, 46, 0, 17, 200, 24}},
      {0, 0, 200, 40, Value(5), {84, -2, 0, 19, 200, 24}},  // fix(-5 / 2.0) = -2
  };
  for (auto& c : cases) {
    // Arguments: box, icon 32 x 16, text width 60, font height 24, gap 5, alignment. For align 1,
    // icon_x = bx + fix((bw - 32 - 60 - 5) / 2) and text_x = icon_x + 32 + 5. Below the icon, y
    // grows upward, so "below" gives the smaller icon_y.
    glgui::IconLayout l = glgui::button_icon_layout(c.bx, c.by, c.bw, c.bh, 32, 16, 60, 24, 5, c.align);
    std::string what = write(c.align) + " at " + std::to_string(c.bx);
    EXPECT_EQ(l.icon_x, c.want.icon_x) << what;
    EXPECT_EQ(l.icon_y, c.want.icon_y) << what;
    EXPECT_EQ(l.text_x, c.want.text_x) << what;
    EXPECT_EQ(l.text_y, c.want.text_y) << what;
    EXPECT_EQ(l.text_w, c.want.text_w) << what;
    EXPECT_EQ(l.text_h, c.want.text_h) << what;
  }
}

// ---- drawn frames ----

TEST_F(ButtonTest, SolidSegmentsShowTheSelectionWhereTheFingerWas) {
  Value g = make_glgui();
  // Three segments of sw = fix(100 / 3) = 33. Segment i fills columns 33 i .. 33 i + 31, one short
  // of sw, which leaves columns 32, 65, 98 and 99 unfilled.
  Value id = glgui_button(g, Value(10), Value(100), Value(100), Value(40),
                          list({block(2, 2), block(2, 2), block(2, 2)}), Value(false));
  glgui_widget_set(g, id, sym("solid-color"), Value(true));
  glgui_widget_set(g, id, sym("toggle-selected-color"), Red);
  glgui_widget_set(g, id, sym("toggle-normal-color"), Blue);
  // Offset 66 starts segment 2, so the value becomes 2.
  tap(g, 10 + 66, 120);
  redraw(g);
  // Row 102 is two rows above the bottom edge, below every centred 2 x 2 block.
  int y = 102;
  EXPECT_TRUE(near_rgb(rgb(10 + 66, y), channels(Red)));  // the tapped column
  EXPECT_TRUE(near_rgb(rgb(10 + 97, y), channels(Red)));  // last drawn column of segment 2
  EXPECT_TRUE(near_rgb(rgb(10 + 98, y), {0, 0, 0}));      // free columns right of it
  EXPECT_TRUE(near_rgb(rgb(10 + 65, y), {0, 0, 0}));      // free column of segment 1
  EXPECT_TRUE(near_rgb(rgb(10 + 64, y), channels(Blue)));
  EXPECT_TRUE(near_rgb(rgb(10 + 0, y), channels(Blue)));
  EXPECT_TRUE(near_rgb(rgb(10 + 16, 120), {255, 255, 255}));  // segment 0's block, centred

  glgui_widget_set(g, id, sym("value"), Value(7));  // out of range: no segment selected
  redraw(g);
  // With value 7, column 70 in segment 2 is drawn in the normal colour like the rest.
  EXPECT_TRUE(near_rgb(rgb(10 + 70, y), channels(Blue)));
}

TEST_F(ButtonTest, SegmentColoursMayBeAListOnePerSegment) {
  Value g = make_glgui();
  Value id =
      glgui_button(g, Value(0), Value(0), Value(90), Value(30), list({block(10, 10), block(10, 10)}), Value(false));
  glgui_widget_set(g, id, sym("solid-color"), Value(true));
  glgui_widget_set(g, id, sym("toggle-normal-color"), Black);
  glgui_widget_set(g, id, sym("toggle-selected-color"), Black);
  // A list colour tints each segment's image with its own entry. The backgrounds are set to black
  // so only the white blocks show the tints.
  glgui_widget_set(g, id, sym("color"), list({Yellow, Cyan}));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(22, 15), channels(Yellow)));  // sw 45: block at fix(17.5) = 17..26
  EXPECT_TRUE(near_rgb(rgb(67, 15), channels(Cyan)));    // fix(45 + 17.5) = 62..71
}

TEST_F(ButtonTest, OneStringToggleIsOneSelectedSegment) {
  Value g = make_glgui();
  // A one-element text list is still a toggle. With value 0 its single segment is selected and
  // drawn in toggle-selected-color, not in the button colours.
  Value id =
      glgui_button_string(g, Value(0), Value(0), Value(60), Value(30), list({Value("x")}), font24(), Value(false));
  glgui_widget_set(g, id, sym("solid-color"), Value(true));
  glgui_widget_set(g, id, sym("toggle-selected-color"), Red);
  glgui_widget_set(g, id, sym("button-normal-color"), Blue);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(2, 2), channels(Red)));
  EXPECT_TRUE(near_rgb(rgb(59, 2), {0, 0, 0}));  // width sw - 1
}

TEST_F(ButtonTest, PlainButtonBackgroundFollowsArmed) {
  Value g = make_glgui();
  Value id = glgui_button(g, Value(0), Value(0), Value(100), Value(60), block(4, 4), Value(false));
  glgui_widget_set(g, id, sym("solid-color"), Value(true));
  redraw(g);
  // (20, 30) lies outside the 4 x 4 image, which is centred at x 48..51.
  EXPECT_TRUE(near_rgb(rgb(20, 30), channels(DimGrey)));
  EXPECT_TRUE(near_rgb(rgb(50, 30), {255, 255, 255}));  // the image, centred at its own size
  // Pressing arms the button, so its solid background switches to button-selected-color.
  press(g, 20, 30);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(20, 30), channels(Grey)));
  // Releasing disarms it. The callback is false, so nothing fires.
  release(g, 20, 30);
  // The textured form tints the button picture, which is brightest at the top.
  glgui_widget_set(g, id, sym("solid-color"), Value(false));
  glgui_widget_set(g, id, sym("button-normal-color"), Red);
  redraw(g);
  // y grows upward, so row 55 is near the top of the 60-high button and row 5 near its bottom.
  Rgb top = rgb(50, 55), bottom = rgb(50, 5);
  EXPECT_GT(top[0], 180);
  // A red tint leaves no green in the texture's colour.
  EXPECT_EQ(top[1], 0);
  EXPECT_GE(top[0], bottom[0]);
}

TEST_F(ButtonTest, IconButtonDrawsIconGapAndText) {
  Value g = make_glgui();
  Value text("Hello");
  Value id =
      glgui_button_string(g, Value(0), Value(200), Value(200), Value(40), text, font24(), Value(false), block(32, 16));
  glgui_widget_set(g, id, sym("solid-color"), Value(true));
  glgui_widget_set(g, id, sym("button-normal-color"), Black);
  redraw(g);
  int tw = static_cast<int>(glgui::stringwidth(text, font24()).as_fixnum());
  // Same centring as button_icon_layout: the cast truncates toward zero like fix. The icon sits at
  // y 212..227, centred in 200..240.
  int gx = static_cast<int>((200 - 32 - tw - 5) / 2.0);
  EXPECT_TRUE(near_rgb(rgb(gx, 220), {255, 255, 255}));
  EXPECT_TRUE(near_rgb(rgb(gx + 31, 213), {255, 255, 255}));
  EXPECT_TRUE(near_rgb(rgb(gx - 1, 220), {0, 0, 0}));
  for (int y = 200; y < 240; y++) {
    // The five gap columns right of the icon, and everything past the text, stay below 30 in every
    // channel.
    EXPECT_FALSE(any_lit(gx + 32, gx + 36, y, 30)) << "gap at row " << y;
    EXPECT_FALSE(any_lit(gx + 37 + tw, 199, y, 30)) << "right of the text at row " << y;
  }
  bool text_seen = false;
  // The text starts after the icon and gap at gx + 37 and is tw columns wide.
  for (int y = 200; y < 240; y++) text_seen = text_seen || any_lit(gx + 37, gx + 36 + tw, y);
  EXPECT_TRUE(text_seen);
}

}  // namespace
}  // namespace tavimo::testing::button_test
