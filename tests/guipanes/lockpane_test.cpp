// The lock pane: its widgets, and codes typed on its keypad through glgui_event and the event
// queue, checked by a recording check procedure.
#include "gui/panes/lockpane.h"

#include "gui/frame/glgui.h"
#include "panes_fixture.h"

namespace tavimo::testing {
namespace {

// A lock pane on the whole surface, driven by taps on its keypad. Its check procedure records each
// call and returns answer.
class LockPane : public Panes {
 protected:
  Value g;
  Calls checks;
  // What the recording check returns; tests change it between codes to show each outcome.
  Value answer = Value(true);
  std::vector<std::string> seen;  // the field's text at each check

  void build(const Value& check, int x = 0, int y = 0, int w = 320, int h = 480) {
    g = make_glgui_lockpane(Value(x), Value(y), Value(w), Value(h), picture(), blocks(), check);
  }
  // The check receives five arguments, the pane first and the field's id second. So seen[i] holds
  // the field text at the moment of the check, before the pane clears it.
  Value recording_check() {
    return Value::procedure("check", 5, 5, [this](std::span<const Value> a) {
      checks.args.emplace_back(a.begin(), a.end());
      seen.push_back(wget(a[0], a[1], "label").utf8());
      return answer;
    });
  }
  // A 40 x 40 box picture, drawn white in the frame.
  static Value picture() { return list({40, 40, glgui_builtin("glgui:box"), 0.1, 0.1, 0.9, 0.9}); }

  // Key centres of a pane 320 wide at the origin: three keys of 106.7 in four rows of 40.
  void digit(int d) {
    // Digits 1 .. 9 fill the top three rows left to right, starting at y 140. 0 is the middle key
    // of the bottom row. For example, 7 gives row 2, col 0, a tap at (53, 60).
    int row = d == 0 ? 3 : (d - 1) / 3, col = d == 0 ? 1 : (d - 1) % 3;
    tap_key(g, 53 + 106.7 * col, 140 - 40 * row);
  }
  // The bottom-left key deletes the last digit.
  void del() { tap_key(g, 53, 20); }
  // The bottom-right key adds nothing to the field.
  void nul() { tap_key(g, 267, 20); }
  void type(const std::string& digits) {
    for (char c : digits) digit(c - '0');
  }
  // The text field is widget 2.
  std::string field() { return prop(g, Value(2), "label"); }
};

// The pane is at (5, 7), 300 x 400. The keypad, widget 1, is 160 high. The field, widget 2, is at
// x 8, y 168, 284 wide. The prompt, widget 3, is at y 208. The picture, widget 4, runs from y 224
// with the remaining 176.
TEST_F(LockPane, Widgets) {
  build(Value(false), 5, 7, 300, 400);
  EXPECT_EQ(prop(g, Value(1), "keypad"), write(lockpane::keypad));
  EXPECT_EQ(prop(g, Value(1), "w"), "300");
  EXPECT_EQ(prop(g, Value(1), "h"), "160");
  EXPECT_EQ(prop(g, Value(1), "floatinghighlight"), "#f");
  EXPECT_EQ(prop(g, Value(2), "x") + prop(g, Value(2), "y") + " " + prop(g, Value(2), "w"), "8168 284");
  EXPECT_EQ(prop(g, Value(2), "focus"), "#t");
  EXPECT_EQ(prop(g, Value(2), "password"), "4");
  EXPECT_EQ(prop(g, Value(2), "enableinput"), "#f");
  EXPECT_EQ(prop(g, Value(2), "align"), std::to_string(GUI_ALIGNCENTER));
  EXPECT_TRUE(equal(wget(g, Value(2), "bgcolor"), lockpane::focuscolor));
  EXPECT_TRUE(equal(wget(g, Value(3), "image"), glgui_builtin("glgui_lockpane_message.img")));
  EXPECT_EQ(prop(g, Value(3), "y"), "208");
  EXPECT_EQ(prop(g, Value(4), "y") + " " + prop(g, Value(4), "h"), "224 176");
  EXPECT_EQ(write(glgui_get(g, sym("LockPane_keypadw"))), "1");
  // xofs and yofs, written together, are the pane's origin: 5 and 7.
  EXPECT_EQ(write(glgui_get(g, sym("xofs"))) + write(glgui_get(g, sym("yofs"))), "57");
  EXPECT_TRUE(equal(lockpane::focuscolor, color_shade(Orange, Value(0.6))));
}

TEST_F(LockPane, FourthDigitCallsTheCheckOnce) {
  build(recording_check());
  type("739");
  EXPECT_EQ(field(), "\"739\"");
  EXPECT_EQ(checks.size(), 0u);
  digit(1);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(seen[0], "7391");
  auto& a = checks.args[0];
  EXPECT_TRUE(eq(a[0], g));
  // The arguments are those of a key event on the field widget 2: a key release of 49, the code of
  // the '1' just typed.
  EXPECT_EQ(write(a[1]) + " " + write(a[2]) + " " + write(a[3]) + " " + write(a[4]),
            "2 " + std::to_string(EVENT_KEYRELEASE) + " 49 0");
  // After the check the field is cleared and the keypad's highlight is off.
  EXPECT_EQ(field(), "\"\"");
  EXPECT_EQ(prop(g, Value(1), "highlight"), "#f");
}

// The field's background shows the last answer: Red shaded 0.7 after a false one, the focus colour
// after a true one. It is seen at (20, 170), inside the field.
TEST_F(LockPane, FieldColourShowsTheLastAnswer) {
  build(recording_check());
  answer = Value(false);
  type("1234");
  EXPECT_TRUE(equal(wget(g, Value(2), "bgcolor"), color_shade(Red, Value(0.7))));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(20, 170), channels(color_shade(Red, Value(0.7)))));
  answer = Value(true);
  type("5678");
  EXPECT_TRUE(equal(wget(g, Value(2), "bgcolor"), lockpane::focuscolor));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(20, 170), channels(lockpane::focuscolor)));
  // any true value accepts
  answer = Value("yes");
  type("0000");
  EXPECT_TRUE(equal(wget(g, Value(2), "bgcolor"), lockpane::focuscolor));
  EXPECT_EQ(seen, (std::vector<std::string>{"1234", "5678", "0000"}));
}

// With #f in place of a procedure, every code counts as rejected, and the field still clears.
TEST_F(LockPane, WithoutACheckEveryCodeIsRejected) {
  build(Value(false));
  type("4444");
  EXPECT_TRUE(equal(wget(g, Value(2), "bgcolor"), color_shade(Red, Value(0.7))));
  EXPECT_EQ(field(), "\"\"");
}

// Delete on an empty field does nothing, and the silent key adds no digit. So 987 plus 6 makes the
// four digits that call the check.
TEST_F(LockPane, DeleteAndTheSilentKey) {
  build(recording_check());
  type("12");
  del();
  EXPECT_EQ(field(), "\"1\"");
  del();
  del();
  EXPECT_EQ(field(), "\"\"");
  type("987");
  nul();
  EXPECT_EQ(field(), "\"987\"");
  EXPECT_EQ(checks.size(), 0u);
  digit(6);
  EXPECT_EQ(seen, (std::vector<std::string>{"9876"}));
}

// Enter checks a code shorter than four digits and clears the field.
TEST_F(LockPane, EnterChecksWhatWasTyped) {
  build(recording_check());
  type("42");
  key(g, EVENT_KEYENTER);
  EXPECT_EQ(seen, (std::vector<std::string>{"42"}));
  EXPECT_EQ(field(), "\"\"");
}

// The catcher under the pane gets both the press and the release on the field, so the pane takes
// neither. The field keeps the focus.
TEST_F(LockPane, TapsOnTheFieldAreNotTakenAndKeepTheFocus) {
  build(recording_check());
  Calls under;
  Value other = make_glgui();
  add_catcher(other, under);
  Value both = list({other, g});
  press(both, 100, 180);
  release(both, 100, 180);
  EXPECT_EQ(under.size(), 2u);
  EXPECT_EQ(prop(g, Value(2), "focus"), "#t");
}

TEST_F(LockPane, FrameShowsMaskedDigitsPromptAndPicture) {
  build(recording_check());
  type("123");
  redraw(g);
  // three white "*" blocks of 8 centred in the field (8, 168, 304, 32): x 148 .. 172
  EXPECT_EQ(count_rgb(140, 184, 40, 1, {255, 255, 255}), 24);
  EXPECT_TRUE(near_rgb(rgb(30, 190), channels(lockpane::focuscolor)));
  EXPECT_TRUE(any_lit(102, 208, 116, 16, 100));           // the prompt
  EXPECT_TRUE(near_rgb(rgb(160, 352), {255, 255, 255}));  // the picture, centred in 224 .. 480
  EXPECT_TRUE(near_rgb(rgb(100, 352), {0, 0, 0}));
  EXPECT_TRUE(any_lit(0, 0, 320, 160, 40));  // the keypad
}

// At 280 wide each key is 93.3 wide with its centre 46 in. Rows stay 40 high from the pane's y.
TEST_F(LockPane, PaneAtAnOffset) {
  build(recording_check(), 20, 100, 280, 400);
  // keys of 93.3 by 40 from (20, 100)
  for (int col : {0, 1, 2}) tap_key(g, 20 + 46 + 93.3 * col, 100 + 140);  // 1 2 3
  tap_key(g, 20 + 46 + 93.3, 100 + 20);                                   // 0
  EXPECT_EQ(seen, (std::vector<std::string>{"1230"}));
}

// At 200 high the picture gets 200 - 224 = -24, a negative height that the frame still draws.
TEST_F(LockPane, ShortPaneGivesThePictureNoHeight) {
  build(Value(false), 0, 0, 320, 200);
  EXPECT_EQ(prop(g, Value(4), "h"), "-24");
  redraw(g);  // draws without failing
}

}  // namespace
}  // namespace tavimo::testing
