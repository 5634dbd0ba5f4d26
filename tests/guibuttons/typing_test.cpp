// End to end: taps on a drawn keypad go through the event bridge and its queue, and the key events
// the keypad queues come back on the following host events to the focused text field.
#include "buttons_fixture.h"
#include "gui/buttons/keypad.h"
#include "gui/frame/label.h"
#include "platform/hooks.h"

namespace tavimo::testing::typing_test {
namespace {

// Key centres of the simplified layout on a keypad 320 x 160 at (0, 0).
struct Point {
  int x, y;
};
constexpr Point SHIFT{24, 60}, DEL{296, 60}, TOGGLE{40, 20}, SPACE{160, 20}, RET{280, 20};
// Page 0 and 1: the top row from 0, the second from 16, the third after Shift from 48.
Point top(int k) { return {32 * k + 16, 140}; }
Point second(int k) { return {16 + 32 * k + 16, 100}; }
Point third(int k) { return {48 + 32 * k + 16, 60}; }
// Page 2 of the simplified layout: its third row (8.5 keys) starts at 24.
Point symbol(int k) { return {24 + 32 * k + 16, 60}; }

class Typing : public Buttons {
 protected:
  Value g, field, pad;

  void SetUp() override {
    Buttons::SetUp();
    events_init();
    g = make_glgui();
    field = glgui_inputlabel(g, Value(10), Value(400), Value(300), Value(40), Value(""), font24(), White);
    pad = glgui_keypad(g, Value(0), Value(0), Value(320), Value(160), font24(), keypad::simplified);
    Value gui = g;
    Value none = Value::procedure("none", 0, -1, [](std::span<const Value>) { return Value::void_(); });
    main(none,
         Value::procedure("event", 3, 3,
                          [gui](std::span<const Value> a) {
                            glgui_event(gui, static_cast<int>(a[0].to_int()), a[1], a[2]);
                            return Value::void_();
                          }),
         none);
    c_event(EVENT_INIT, W, H);
  }
  void TearDown() override { events_init(); }

  // One turn of the host per pointer event: the event, then a frame.
  void host(int type, Point p) {
    c_event(type, p.x, p.y);
    c_event(EVENT_REDRAW, 0, 0);
  }
  void tap_at(Point p) {
    host(EVENT_BUTTON1DOWN, p);
    host(EVENT_BUTTON1UP, p);
  }
  // Frames until the queue is empty.
  void settle() {
    for (int i = 0; i < 4; i++) c_event(EVENT_REDRAW, 0, 0);
    EXPECT_EQ(queued(), "()");
  }
  std::string text() { return wget(g, field, "label").utf8(); }
};

TEST_F(Typing, TapsTypeIntoTheFocusedField) {
  tap_at({100, 420});  // the field takes the focus
  ASSERT_EQ(prop(g, field, "focus"), "#t");
  tap_at(SHIFT);
  tap_at(second(5));  // H
  tap_at(SHIFT);
  tap_at(top(7));  // i
  tap_at(SPACE);
  tap_at(TOGGLE);
  tap_at(top(1));  // 2
  tap_at(TOGGLE);
  tap_at(top(6));  // u
  tap_at(TOGGLE);
  tap_at(symbol(0));  // !
  tap_at(TOGGLE);
  tap_at(third(1));  // x
  tap_at(DEL);
  settle();
  EXPECT_EQ(text(), "Hi 2u!");
  EXPECT_EQ(prop(g, pad, "toggle"), "#f");
  EXPECT_EQ(prop(g, pad, "shift"), "#f");
}

TEST_F(Typing, KeysArriveOneHostEventLater) {
  tap_at({100, 420});
  c_event(EVENT_BUTTON1DOWN, top(0).x, top(0).y);  // q pressed: its press is queued
  EXPECT_EQ(queued(), "((2 113 0))");
  c_event(EVENT_BUTTON1UP, top(0).x, top(0).y);  // the press arrives, the release is queued
  EXPECT_EQ(queued(), "((3 113 0))");
  EXPECT_EQ(text(), "");  // text fields act on releases
  c_event(EVENT_REDRAW, 0, 0);
  EXPECT_EQ(text(), "q");
}

TEST_F(Typing, SlidingTypesTheKeyWhereTheFingerIsLifted) {
  tap_at({100, 420});
  host(EVENT_BUTTON1DOWN, second(0));  // a
  host(EVENT_MOTION, second(1));       // s
  host(EVENT_BUTTON1UP, second(1));
  host(EVENT_BUTTON1DOWN, second(2));  // d, then off the keypad
  host(EVENT_MOTION, {160, 300});
  host(EVENT_BUTTON1UP, {160, 300});
  settle();
  EXPECT_EQ(text(), "s");
}

TEST_F(Typing, ReturnHidesTheKeypadAndReachesTheField) {
  Calls entered;
  glgui_widget_set(g, field, sym("callback"), entered.proc(5));
  glgui_widget_set(g, pad, sym("hideonreturn"), Value(true));
  tap_at({100, 420});
  tap_at(top(2));  // e
  tap_at(RET);
  settle();
  EXPECT_EQ(prop(g, pad, "hidden"), "#t");
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(write(entered.args[0][2]), std::to_string(EVENT_KEYRELEASE));
  EXPECT_EQ(write(entered.args[0][3]), std::to_string(EVENT_KEYENTER));
  EXPECT_EQ(text(), "e");
  // Hidden, the keypad is neither drawn nor tapped.
  tap_at(top(3));
  settle();
  EXPECT_EQ(text(), "e");
  EXPECT_TRUE(near_rgb(rgb(top(0).x - 10, top(0).y), {0, 0, 0}));
}

TEST_F(Typing, UnfocusedFieldTakesNoKeys) {
  tap_at(top(0));
  settle();
  EXPECT_EQ(text(), "");
  // The keypad is drawn: the face of q, left of its label.
  EXPECT_TRUE(near_rgb(rgb(top(0).x - 10, top(0).y), channels(color_shade(DimGray, Value(0.5)))));
}

}  // namespace
}  // namespace tavimo::testing::typing_test
