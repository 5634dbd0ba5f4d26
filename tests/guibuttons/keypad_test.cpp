// Keypad layouts and keys, the hit test of a page, the events the keypad queues for a press, a
// slide and a release, page switching, hide-on-return and drawn frames.
#include "gui/buttons/keypad.h"

#include "buttons_fixture.h"
#include "platform/gl_texture.h"

namespace tavimo::testing {
namespace {

using KeypadTest = Buttons;

Value key_of(const Value& layout, int page, int row, int k) {
  return list_ref(list_ref(list_ref(layout, page), row), k);
}

// The name of a key icon, or "?" for any other image.
std::string icon_name(const Value& img) {
  for (const char* n : {"return", "delete", "shift", "toggle"})
    if (eq(img, glgui_builtin(std::string("glgui_keypad_") + n + ".img"))) return n;
  return "?";
}

std::string cmd_text(const Value& cmd) {
  if (cmd.is_symbol()) return cmd.symbol_name();
  if (cmd.is_char()) {
    if (cmd.as_char() == static_cast<char32_t>(EVENT_KEYBACKSPACE)) return "delchar";
    if (cmd.as_char() == static_cast<char32_t>(EVENT_KEYENTER)) return "retchar";
    if (cmd.as_char() == U' ') return "space";
    return utf8_encode(cmd.as_char());
  }
  return write(cmd);
}

// A key as the layouts are listed: a character key as itself, a list key as
// (command display [width [colour]]) with icons by name.
std::string key_text(const Value& key) {
  if (key.is_char()) return utf8_encode(key.as_char());
  auto parts = list_to_vector(key);
  std::string s = "(" + cmd_text(parts[0]) + " ";
  s += parts[1].is_string() ? write(parts[1]) : icon_name(parts[1]);
  if (parts.size() > 2) s += " " + write(parts[2]);
  if (parts.size() > 3) s += equal(parts[3], DarkOrange) ? " DarkOrange" : " " + write(parts[3]);
  return s + ")";
}

std::vector<std::string> page_text(const Value& page) {
  std::vector<std::string> rows;
  for (auto& row : list_to_vector(page)) {
    std::string r;
    for (auto& k : list_to_vector(row)) r += (r.empty() ? "" : " ") + key_text(k);
    rows.push_back(r);
  }
  return rows;
}

using Rows = std::vector<std::string>;

TEST_F(KeypadTest, LayoutsHoldTheListedKeys) {
  const std::string S = "(shift shift 1.5)", D = "(delchar delete 1.5)", T = "(toggle toggle 1.5)";
  const std::string bottom = T + " , (space \" \" 4.0) . (retchar return 1.5)";
  Rows lower{"q w e r t y u i o p", "a s d f g h j k l", S + " z x c v b n m " + D, bottom};
  Rows upper{"Q W E R T Y U I O P", "A S D F G H J K L", S + " Z X C V B N M " + D, bottom};
  struct {
    const char* name;
    Value layout;
    std::vector<Rows> pages;
  } cases[] = {
      {"default",
       keypad::default_,
       {lower,
        upper,
        {"1 2 3 4 5 6 7 8 9 0", "@ # $ % & ( ) - \\", S + " ! ; : ' \" ? / " + D, bottom},
        {"1 2 3 4 5 6 7 8 9 0", "^ [ ] { } < >", S + " * - + = _ ~ | " + D, bottom}}},
      {"simplified",
       keypad::simplified,
       {lower, upper, {"1 2 3 4 5 6 7 8 9 0", "@ # $ % & * - + ( )", "! \" ' : ; / ? " + D, bottom}}},
      {"numeric", keypad::numeric, {{"1 2 3", "4 5 6", "7 8 9", "(delchar delete) 0 (retchar return)"}}},
      {"calculator",
       keypad::calculator,
       {{"C (X \"MC\") (Y \"MR\") (Z \"M+\")", "(delchar delete) (S \"+/-\") % /", "7 8 9 (* \"X\")", "4 5 6 -",
         "1 2 3 +", "(0 \"0\" 2.0) . (= \"=\" 1.0 DarkOrange)"}}},
  };
  for (auto& c : cases) {
    auto pages = list_to_vector(c.layout);
    ASSERT_EQ(pages.size(), c.pages.size()) << c.name;
    for (size_t p = 0; p < pages.size(); p++) EXPECT_EQ(page_text(pages[p]), c.pages[p]) << c.name << " page " << p;
  }
}

TEST_F(KeypadTest, KeyAccessors) {
  Value a = Value::character(U'a');
  Value shift = key_of(keypad::default_, 0, 2, 0);
  Value del = key_of(keypad::default_, 0, 2, 8);
  Value ret = key_of(keypad::default_, 0, 3, 4);
  Value space = key_of(keypad::default_, 0, 3, 2);
  Value sign = key_of(keypad::calculator, 0, 1, 1);
  Value mc = key_of(keypad::calculator, 0, 0, 1);
  Value zero = key_of(keypad::calculator, 0, 5, 0);
  Value equals = key_of(keypad::calculator, 0, 5, 2);
  EXPECT_EQ(write(keypad::keycmd(a)), "#\\a");
  EXPECT_EQ(write(keypad::keycmd(shift)), "shift");
  EXPECT_EQ(write(keypad::keyimage(a)), "\"a\"");
  EXPECT_EQ(write(keypad::keyimage(sign)), "\"+/-\"");
  EXPECT_TRUE(eq(keypad::keyimage(del), glgui_builtin("glgui_keypad_delete.img")));
  struct {
    Value key;
    const char* width;
  } widths[] = {{a, "1.0"}, {mc, "1.0"}, {zero, "2.0"}, {shift, "1.5"}, {space, "4.0"}};
  for (auto& w : widths) EXPECT_EQ(write(keypad::keywidth(w.key)), w.width) << key_text(w.key);
  EXPECT_TRUE(equal(keypad::keycolor(equals), DarkOrange));
  Value dim = color_shade(DimGray, Value(0.5));
  for (auto& k : {a, shift, del, ret, space, sign, mc, zero}) EXPECT_TRUE(equal(keypad::keycolor(k), dim));
  // The codes the editing keys send: Backspace, Enter and the space character.
  EXPECT_EQ(keypad::keycmd(del).as_char(), 3u);
  EXPECT_EQ(keypad::keycmd(ret).as_char(), 1u);
  EXPECT_EQ(keypad::keycmd(space).as_char(), 32u);
  EXPECT_TRUE(eqv(keypad::keycmd(del), delchar));
  EXPECT_TRUE(eqv(keypad::keycmd(ret), retchar));
}

TEST_F(KeypadTest, KeyIconRecords) {
  struct {
    const char* name;
    const char* size_and_coordinates;  // (w h) and (u0 v0 u1 v1)
  } cases[] = {
      {"glgui_keypad_return.img", "(30 21) (0.0 1.0 0.9375 0.34375)"},
      {"glgui_keypad_delete.img", "(31 23) (0.0 1.0 0.96875 0.28125)"},
      {"glgui_keypad_shift.img", "(21 27) (0.0 1.0 0.65625 0.15625)"},
      {"glgui_keypad_toggle.img", "(31 21) (0.0 1.0 0.96875 0.34375)"},
  };
  for (auto& c : cases) {
    auto r = list_to_vector(glgui_builtin(c.name));
    ASSERT_EQ(r.size(), 7u) << c.name;
    EXPECT_EQ(write(list({r[0], r[1]})) + " " + write(list({r[3], r[4], r[5], r[6]})), c.size_and_coordinates);
    EXPECT_EQ(write(glCoreTextureWidth(r[2])), "32") << c.name;
    EXPECT_EQ(write(glCoreTextureHeight(r[2])), "32") << c.name;
  }
}

TEST_F(KeypadTest, RowWidths) {
  struct {
    Value row;
    const char* width;
  } cases[] = {
      {list_ref(list_ref(keypad::default_, 0), 2), "10.0"},  {list_ref(list_ref(keypad::default_, 0), 3), "9.0"},
      {list_ref(list_ref(keypad::default_, 3), 1), "7.0"},   {list_ref(list_ref(keypad::simplified, 2), 2), "8.5"},
      {list_ref(list_ref(keypad::calculator, 0), 5), "4.0"}, {Value(), "0.0"},
  };
  for (auto& c : cases) EXPECT_EQ(write(keypad::rowwidth(c.row)), c.width);
}

// A keypad 320 x 160 at (0, 40) on the simplified layout: keys 32 wide and 40 high.
TEST_F(KeypadTest, HitTestOfAPage) {
  Value page = list_ref(keypad::simplified, 0);
  struct {
    double x, y;
    const char* key;
  } cases[] = {
      {16, 180, "q"},
      {31.9, 199.9, "q"},
      {32, 180, "#f"},  // boundary between q and w
      {32.5, 180, "w"},
      {319.9, 180, "p"},
      {15.9, 140, "#f"},  // margin of the 9-key row
      {16.1, 140, "a"},
      {303.9, 140, "l"},
      {304, 140, "#f"},
      {47.9, 100, "(shift shift 1.5)"},
      {48.1, 100, "z"},
      {300, 100, "(delchar delete 1.5)"},
      {20, 60, "(toggle toggle 1.5)"},
      {96.1, 60, "(space \" \" 4.0)"},
      {223.9, 60, "(space \" \" 4.0)"},
      {224.1, 60, "."},
      {300, 60, "(retchar return 1.5)"},
      {10, 60, "#f"},
      {310, 60, "#f"},
      {100, 40, "#f"},  // bottom edge
      {100, 200, "#f"},
      {-1, 60, "#f"},
      {100, 39, "#f"},
  };
  for (auto& c : cases) {
    Value k = keypad::lookup(Value(c.x), Value(c.y), Value(0), Value(40), Value(320), Value(160), page);
    EXPECT_EQ(k.truthy() ? key_text(k) : write(k), c.key) << c.x << "," << c.y;
  }
}

class KeypadInput : public Buttons {
 protected:
  Value g, id;
  void SetUp() override {
    Buttons::SetUp();
    g = make_glgui();
    id = glgui_keypad(g, Value(0), Value(40), Value(320), Value(160), font24(), keypad::simplified);
  }
  // Centres of keys of page 0 (same places on every page of the simplified layout).
  static constexpr double Q[2] = {16, 180}, A[2] = {32, 140}, S[2] = {64, 140}, SHIFT[2] = {24, 100},
                          DEL[2] = {296, 100}, TOGGLE[2] = {40, 60}, SPACE[2] = {160, 60}, RET[2] = {280, 60};
  void press_at(const double* p) { press(g, p[0], p[1]); }
  void release_at(const double* p) { release(g, p[0], p[1]); }
  void tap_at(const double* p) { tap(g, p[0], p[1]); }
};

TEST_F(KeypadInput, PressAndReleaseQueueTheKeysUnderTheFinger) {
  press_at(A);
  EXPECT_EQ(queued(), "((2 97 0))");
  EXPECT_EQ(prop(g, id, "highlight"), "#\\a");
  EXPECT_EQ(prop(g, id, "armed"), "#t");
  motion(g, S[0], S[1]);
  EXPECT_EQ(prop(g, id, "highlight"), "#\\s");
  motion(g, SHIFT[0], SHIFT[1]);  // over a key that sends nothing: the highlight stays
  EXPECT_EQ(prop(g, id, "highlight"), "#\\s");
  release_at(S);
  EXPECT_EQ(queued(), "((2 97 0) (3 115 0))");
  EXPECT_EQ(prop(g, id, "armed"), "#f");
  EXPECT_EQ(prop(g, id, "removehighlight"), "#t");
  EXPECT_EQ(prop(g, id, "highlight"), "#\\s");
  redraw(g);
  EXPECT_EQ(prop(g, id, "highlight"), "#f");
  EXPECT_EQ(prop(g, id, "removehighlight"), "#f");
}

TEST_F(KeypadInput, SlidingOffTheKeypadSendsNoRelease) {
  press_at(A);
  motion(g, 400, 300);
  release(g, 400, 300);
  EXPECT_EQ(queued(), "((2 97 0))");
  EXPECT_EQ(prop(g, id, "armed"), "#f");
  EXPECT_EQ(prop(g, id, "highlight"), "#\\a");
  redraw(g);
  EXPECT_EQ(prop(g, id, "highlight"), "#f");
}

TEST_F(KeypadInput, KeyBoundariesAndMarginsSendNothing) {
  press(g, 32, 180);  // between q and w
  EXPECT_EQ(queued(), "()");
  EXPECT_EQ(prop(g, id, "armed"), "#t");
  release(g, 32, 180);
  EXPECT_EQ(queued(), "()");
  EXPECT_EQ(prop(g, id, "removehighlight"), "#t");
  press(g, 8, 140);  // margin of the 9-key row
  release(g, 8, 140);
  EXPECT_EQ(queued(), "()");
  // A release without a press on the keypad pushes nothing; the handle still answers the key.
  Value r = glgui::keypad_input(g, id, Value(EVENT_BUTTON1UP), Value(A[0]), Value(A[1]));
  EXPECT_EQ(write(r), "#\\a");
  EXPECT_EQ(queued(), "()");
  EXPECT_EQ(write(glgui::keypad_input(g, id, Value(EVENT_BUTTON1UP), Value(8), Value(140))), "#t");
  EXPECT_EQ(write(glgui::keypad_input(g, id, Value(EVENT_BUTTON1UP), Value(0), Value(140))), "#f");
}

TEST_F(KeypadInput, ShiftAndTogglePickThePage) {
  struct {
    const double* key;  // pressed and released
    const char* shift;  // flags afterwards
    const char* toggle;
    const char* q_sends;  // what the key at q's place then queues on a tap
  } steps[] = {
      {SHIFT, "#t", "#f", "((2 81 0) (3 81 0))"},     // Q
      {Q, "#t", "#f", "((2 81 0) (3 81 0))"},         // shift stays on after a character
      {TOGGLE, "#f", "#t", "((2 49 0) (3 49 0))"},    // page 2: digits, shift cleared
      {TOGGLE, "#f", "#f", "((2 113 0) (3 113 0))"},  // back to page 0
      {SHIFT, "#t", "#f", "((2 81 0) (3 81 0))"},    {SHIFT, "#f", "#f", "((2 113 0) (3 113 0))"},
  };
  for (auto& s : steps) {
    event::fifo = Value();
    tap_at(s.key);
    if (s.key != Q) {
      EXPECT_EQ(queued(), "()") << "page keys send nothing";
    }
    EXPECT_EQ(prop(g, id, "shift"), s.shift);
    EXPECT_EQ(prop(g, id, "toggle"), s.toggle);
    event::fifo = Value();
    tap_at(Q);
    EXPECT_EQ(queued(), s.q_sends);
  }
}

TEST_F(KeypadInput, EditingKeysSendTheirCodes) {
  tap_at(DEL);
  tap_at(SPACE);
  tap_at(RET);
  EXPECT_EQ(queued(), "((2 3 0) (3 3 0) (2 32 0) (3 32 0) (2 1 0) (3 1 0))");
  EXPECT_EQ(prop(g, id, "hidden"), "#f");
}

TEST_F(KeypadTest, CharacterZeroSendsNothing) {
  // The lock pane's layout leaves the key right of 0 blank with the character of code 0.
  Value g = make_glgui();
  Value id = glgui_keypad(g, Value(0), Value(0), Value(300), Value(160), font24(), lockpane::keypad);
  tap(g, 250, 20);
  EXPECT_EQ(queued(), "()");
  EXPECT_EQ(prop(g, id, "highlight"), "#f");
  EXPECT_EQ(prop(g, id, "removehighlight"), "#t");
  tap(g, 150, 20);
  EXPECT_EQ(queued(), "((2 48 0) (3 48 0))");
}

TEST_F(KeypadInput, HideOnReturnHidesBeforeTheReleaseIsQueued) {
  std::vector<std::string> during;
  glgui_widget_set(g, id, sym("hideonreturn"), Value::procedure("h", 0, 0, [&](std::span<const Value>) {
                     during.push_back(prop(g, id, "hidden") + " " + queued());
                     return Value::void_();
                   }));
  tap_at(SPACE);
  EXPECT_EQ(prop(g, id, "hidden"), "#f");
  event::fifo = Value();
  tap_at(RET);
  EXPECT_EQ(during, std::vector<std::string>{"#t ((2 1 0))"});
  EXPECT_EQ(queued(), "((2 1 0) (3 1 0))");
  EXPECT_EQ(prop(g, id, "hidden"), "#t");
  // Hidden, it takes no more events; shown again it works as before.
  event::fifo = Value();
  tap_at(A);
  EXPECT_EQ(queued(), "()");
  glgui_widget_set(g, id, sym("hidden"), Value(false));
  glgui_widget_set(g, id, sym("hideonreturn"), Value(true));
  tap_at(RET);
  EXPECT_EQ(queued(), "((2 1 0) (3 1 0))");
  EXPECT_EQ(prop(g, id, "hidden"), "#t");
  EXPECT_EQ(during.size(), 1u);
}

TEST_F(KeypadInput, KeyEventsPassThrough) {
  // Key events carry the key code as x and 0 as y: no point of a keypad standing on y = 0.
  Value low = glgui_keypad(g, Value(0), Value(0), Value(320), Value(160), font24());
  EXPECT_EQ(write(glgui::keypad_input(g, low, Value(EVENT_KEYRELEASE), Value(97), Value(0))), "#f");
  EXPECT_EQ(queued(), "()");
}

TEST_F(KeypadTest, ConstructorArguments) {
  Value g = make_glgui();
  Value f = font24();
  Value a = glgui_keypad(g, Value(0), Value(0), Value(320), Value(160), f);
  Value b = glgui_keypad(g, Value(0), Value(0), Value(320), Value(160), f, keypad::numeric);
  Value c = glgui_keypad(g, Value(0), Value(0), Value(320), Value(160), f, keypad::numeric, keypad::numeric);
  EXPECT_TRUE(eq(wget(g, a, "keypad"), keypad::default_));
  EXPECT_TRUE(eq(wget(g, b, "keypad"), keypad::numeric));
  EXPECT_TRUE(eq(wget(g, c, "keypad"), keypad::default_));
  struct {
    const char* key;
    Value want;
  } cases[] = {
      {"fnt", f},
      {"hidden", Value(false)},
      {"toggle", Value(false)},
      {"shift", Value(false)},
      {"highlight", Value(false)},
      {"floatinghighlight", Value(true)},
      {"removehighlight", Value(false)},
      {"hideonreturn", Value(false)},
      {"armed", Value(false)},
      {"bgcolor", color_fade(Black, Value(0.5))},
      {"draw-handle", glgui::keypad_draw_handle()},
      {"input-handle", glgui::keypad_input_handle()},
  };
  for (auto& k : cases) EXPECT_TRUE(equal(wget(g, a, k.key), k.want)) << k.key;
  EXPECT_EQ(color_alpha(wget(g, a, "bgcolor")), 127);
}

// ---- drawn frames ----

TEST_F(KeypadInput, HighlightedKeyIsWhiteWithAFloatingCopyAbove) {
  Rgb face = channels(color_shade(DimGray, Value(0.5)));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(6, 180), face));       // q, left of its label
  EXPECT_TRUE(near_rgb(rgb(1, 180), {0, 0, 0}));  // inset of the face
  EXPECT_TRUE(near_rgb(rgb(6, 205), {0, 0, 0}));  // nothing above the keypad
  press_at(Q);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(6, 180), {255, 255, 255}));
  EXPECT_TRUE(near_rgb(rgb(6, 205), {255, 255, 255}));  // floating box: y 201 .. 259
  EXPECT_TRUE(near_rgb(rgb(6, 262), {0, 0, 0}));
  EXPECT_TRUE(near_rgb(rgb(40, 180), face));  // w is not highlighted
  // The floating copy carries the label in black.
  bool dark_label = false;
  for (int y = 220; y < 260 && !dark_label; y++)
    for (int x = 8; x < 26 && !dark_label; x++) dark_label = rgb(x, y)[0] < 100;
  EXPECT_TRUE(dark_label);
  // The release leaves the highlight for one more frame.
  release_at(Q);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(6, 180), {255, 255, 255}));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(6, 180), face));
  EXPECT_TRUE(near_rgb(rgb(6, 205), {0, 0, 0}));
  // Without the floating highlight only the key itself turns white.
  glgui_widget_set(g, id, sym("floatinghighlight"), Value(false));
  press_at(Q);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(6, 180), {255, 255, 255}));
  EXPECT_TRUE(near_rgb(rgb(6, 205), {0, 0, 0}));
  release_at(Q);
}

TEST_F(KeypadInput, CentredRowsAndWideKeys) {
  Rgb face = channels(color_shade(DimGray, Value(0.5)));
  redraw(g);
  // Second row starts at 16: a's face from 18; the space key's face from 98 to 222.
  EXPECT_TRUE(near_rgb(rgb(15, 150), {0, 0, 0}));
  EXPECT_TRUE(near_rgb(rgb(20, 150), face));
  EXPECT_TRUE(near_rgb(rgb(100, 70), face));
  EXPECT_TRUE(near_rgb(rgb(220, 70), face));
  EXPECT_TRUE(near_rgb(rgb(223, 70), {0, 0, 0}));
  EXPECT_TRUE(near_rgb(rgb(97, 70), {0, 0, 0}));
  // The background of the keypad, black at half alpha, shows between the keys.
  glgui_widget_set(g, id, sym("bgcolor"), Red);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(97, 70), channels(Red)));
}

}  // namespace
}  // namespace tavimo::testing
