// Labels and text fields driven through glgui_event: focus by taps, editing on key releases, the
// Enter and fixed-length callbacks, and what a plain label lets through.
#include "gui/frame/box.h"
#include "gui/frame/label.h"
#include "widgets_fixture.h"

namespace tavimo::testing {
namespace {

class LabelInput : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    g = make_glgui();
    // Two text fields, kept away from small coordinates so that key events (x = key code, y = 0)
    // never fall inside them.
    a = glgui_inputlabel(g, 20, 300, 200, 30, "", font24(), White);
    b = glgui_inputlabel(g, 20, 250, 200, 30, "", font24(), White);
  }
  Value get(const Value& id, const char* k) { return wget(g, id, k); }
  void set(const Value& id, const char* k, const Value& v) { glgui_widget_set(g, id, sym(k), v); }
  Value g, a, b;
};

TEST_F(LabelInput, ConstructorsSetTheFullDefaults) {
  Value l = glgui_label(g, 1, 2, 3, 4, "t", font24(), Red);
  EXPECT_EQ(
      write(list({get(l, "rounded"), get(l, "callback"), get(l, "aftercharcb"), get(l, "hidden"), get(l, "password"),
                  get(l, "enableinput"), get(l, "focus"), get(l, "showstart"), get(l, "bgcolor"), get(l, "align")})),
      "(#f #f #f #f #f #f #f #f #f 1)");
  EXPECT_TRUE(get(l, "draw-handle").identical(glgui::label_draw_handle()));
  EXPECT_TRUE(get(l, "input-handle").identical(glgui::label_input_handle()));
  EXPECT_EQ(get(l, "label").utf8(), "t");
  EXPECT_TRUE(eqv(get(l, "color"), Red));
  // One optional argument is the background; two leave none.
  EXPECT_TRUE(eqv(get(glgui_label(g, 1, 2, 3, 4, "t", font24(), Red, Blue), "bgcolor"), Blue));
  EXPECT_TRUE(get(glgui_label(g, 1, 2, 3, 4, "t", font24(), Red, Blue, Green), "bgcolor").is_false());
  EXPECT_TRUE(get(a, "enableinput").truthy());
  EXPECT_TRUE(get(a, "draw-handle").identical(glgui::label_draw_handle()));
  Value wr = glgui_label_wrapped(g, 1, 2, 3, 4, "t", font24(), Red, Blue);
  EXPECT_TRUE(get(wr, "draw-handle").identical(glgui::label_wrapped_draw_handle()));
  EXPECT_TRUE(get(wr, "input-handle").identical(glgui::label_input_handle()));
  EXPECT_TRUE(get(wr, "enableinput").is_false());
  EXPECT_TRUE(eqv(get(wr, "bgcolor"), Blue));
}

TEST_F(LabelInput, ATapReleasedInsideTakesTheFocusFromTheOtherField) {
  press(g, 100, 310);
  EXPECT_TRUE(get(a, "focus").is_false());  // a press alone changes no focus
  release(g, 100, 310);
  EXPECT_TRUE(get(a, "focus").truthy());
  tap(g, 100, 260);
  EXPECT_TRUE(get(a, "focus").is_false());
  EXPECT_TRUE(get(b, "focus").truthy());
  // A tap elsewhere leaves the focus where it is.
  tap(g, 300, 100);
  EXPECT_TRUE(get(b, "focus").truthy());
}

TEST_F(LabelInput, EdgesAreOutside) {
  // a spans 20..220 by 300..330: every edge is outside, one pixel in is inside.
  struct Case {
    int x, y;
    bool focus;
  } cases[] = {{20, 310, false}, {220, 310, false}, {100, 300, false}, {100, 330, false},
               {21, 310, true},  {219, 310, true},  {100, 301, true},  {100, 329, true}};
  for (auto& c : cases) {
    set(a, "focus", Value(false));
    EXPECT_EQ(glgui::label_input(g, a, EVENT_BUTTON1UP, Value(c.x), Value(c.y)), c.focus) << c.x << "," << c.y;
    EXPECT_EQ(get(a, "focus").truthy(), c.focus) << c.x << "," << c.y;
  }
  // Fractional geometry is truncated before the test: x 20.9 counts as 20.
  set(a, "x", Value(20.9));
  EXPECT_FALSE(glgui::label_input(g, a, EVENT_BUTTON1DOWN, Value(20), Value(310)));
  EXPECT_TRUE(glgui::label_input(g, a, EVENT_BUTTON1DOWN, Value(20.5), Value(310)));
}

TEST_F(LabelInput, TextFieldsTakePointerEventsAndPlainLabelsLetThemThrough) {
  Calls under;
  Value g2 = make_glgui();
  Value box = glgui_box(g2, 0, 0, 320, 480, Black);  // beneath the labels
  glgui_widget_set(g2, box, sym("callback"), under.proc(5));
  Value plain = glgui_label(g2, 20, 100, 200, 30, "plain", font24(), White);
  Value field = glgui_inputlabel(g2, 20, 200, 200, 30, "field", font24(), White);
  // Press on the plain label: it reaches the box below, which arms; the release completes its click.
  tap(g2, 100, 110);
  EXPECT_EQ(under.size(), 1u);
  // Press on the text field: taken there, the box never arms; the release (offered to all) does nothing.
  tap(g2, 100, 210);
  EXPECT_EQ(under.size(), 1u);
  EXPECT_TRUE(wget(g2, field, "focus").truthy());
  EXPECT_TRUE(wget(g2, plain, "focus").is_false());
  EXPECT_FALSE(glgui::label_input(g2, plain, EVENT_BUTTON1DOWN, Value(100), Value(110)));
  EXPECT_TRUE(glgui::label_input(g2, field, EVENT_MOTION, Value(100), Value(210)));
}

TEST_F(LabelInput, KeyReleasesEditTheFocusedFieldOnly) {
  Calls after;
  set(a, "aftercharcb", after.proc(5));
  type_text(g, "xy");
  EXPECT_EQ(get(a, "label").utf8(), "");  // not focused yet
  tap(g, 100, 310);
  type_text(g, "Hi 5");
  EXPECT_EQ(get(a, "label").utf8(), "Hi 5");
  EXPECT_EQ(get(b, "label").utf8(), "");
  ASSERT_EQ(after.size(), 4u);
  EXPECT_TRUE(after.args[3][0].identical(g));
  EXPECT_EQ(write(list({after.args[3][1], after.args[3][2], after.args[3][3], after.args[3][4]})),
            write(list({a, Value(EVENT_KEYRELEASE), Value('5'), Value(0)})));
  // Key presses alone do nothing; editing happens on the release.
  ev(g, EVENT_KEYPRESS, Value('z'), Value(0));
  EXPECT_EQ(get(a, "label").utf8(), "Hi 5");
  key(g, EVENT_KEYBACKSPACE);
  EXPECT_EQ(get(a, "label").utf8(), "Hi ");
  EXPECT_EQ(after.size(), 5u);
  // Other control codes change nothing and call nothing, but the text is stored again.
  Calls updates;
  set(a, "update-handle", updates.proc(4));
  for (int code : {EVENT_KEYTAB, EVENT_KEYRIGHT, EVENT_KEYLEFT, EVENT_KEYUP, EVENT_KEYDOWN, EVENT_KEYESCAPE})
    key(g, code);
  EXPECT_EQ(get(a, "label").utf8(), "Hi ");
  EXPECT_EQ(after.size(), 5u);
  EXPECT_EQ(updates.size(), 1u + 6u);  // storing the update handle itself, then one per key
  // A label that is false edits as the empty text; backspace on it stores "" without a callback.
  set(a, "label", Value(false));
  key(g, EVENT_KEYBACKSPACE);
  EXPECT_EQ(write(get(a, "label")), "\"\"");
  EXPECT_EQ(after.size(), 5u);
  // Characters beyond ASCII arrive by code.
  key(g, 0xE9);
  EXPECT_EQ(get(a, "label").utf8(), "\xC3\xA9");
}

TEST_F(LabelInput, EnterInATextFieldKeepsTheText) {
  Calls cb;
  set(a, "callback", cb.proc(5));
  set(a, "focus", Value(true));
  type_text(g, "abc");
  EXPECT_EQ(cb.size(), 0u);
  key(g, EVENT_KEYENTER);
  ASSERT_EQ(cb.size(), 1u);
  EXPECT_EQ(write(list({cb.args[0][2], cb.args[0][3]})), write(list({Value(EVENT_KEYRELEASE), Value(EVENT_KEYENTER)})));
  EXPECT_EQ(get(a, "label").utf8(), "abc");
  // Enter without a callback changes nothing.
  set(b, "focus", Value(true));
  set(b, "label", Value("keep"));
  set(a, "focus", Value(false));
  key(g, EVENT_KEYENTER);
  EXPECT_EQ(get(b, "label").utf8(), "keep");
}

TEST_F(LabelInput, EnterCallbackThatSetsTheLabelKeepsItsText) {
  set(a, "callback", Value::procedure("cb", 5, 5, [](std::span<const Value> args) {
        glgui_widget_set(args[0], args[1], sym("label"), Value("replaced"));
        return Value::void_();
      }));
  set(a, "focus", Value(true));
  type_text(g, "typed");
  key(g, EVENT_KEYENTER);
  EXPECT_EQ(get(a, "label").utf8(), "replaced");
}

TEST_F(LabelInput, EnterInAPlainLabelFocusedByCodeClearsIt) {
  Calls cb;
  Value pin = glgui_label(g, 20, 150, 200, 30, "", font24(), White);
  glgui_widget_set(g, pin, sym("callback"), cb.proc(5));
  glgui_widget_set(g, pin, sym("focus"), Value(true));
  type_text(g, "12");
  EXPECT_EQ(wget(g, pin, "label").utf8(), "12");
  key(g, EVENT_KEYENTER);
  EXPECT_EQ(cb.size(), 1u);
  EXPECT_EQ(wget(g, pin, "label").utf8(), "");
}

TEST_F(LabelInput, FixedLengthEntryCompletesAndStartsAgain) {
  std::vector<std::string> order;
  auto logger = [&order](const char* what) {
    return Value::procedure(what, 5, 5, [&order, what](std::span<const Value> args) {
      order.push_back(std::string(what) + ":" + wget(args[0], args[1], "label").utf8());
      return Value::void_();
    });
  };
  set(a, "password", Value(4));
  set(a, "callback", logger("done"));
  set(a, "aftercharcb", logger("char"));
  set(a, "focus", Value(true));
  type_text(g, "1234");
  EXPECT_EQ(order, (std::vector<std::string>{"char:1", "char:12", "char:123", "char:1234", "done:1234"}));
  EXPECT_EQ(get(a, "label").utf8(), "");
  type_text(g, "56");
  EXPECT_EQ(get(a, "label").utf8(), "56");
  // Without a callback the entry just goes on growing.
  set(a, "callback", Value(false));
  type_text(g, "789");
  EXPECT_EQ(get(a, "label").utf8(), "56789");
}

TEST_F(LabelInput, KeyEventsArriveUnchangedUnderRotationAndOffset) {
  Value shifted = make_glgui(Value(40), Value(-30));
  Value f = glgui_inputlabel(shifted, 20, 300, 200, 30, "", font24(), White);
  glgui_widget_set(shifted, f, sym("focus"), Value(true));
  glgui_orientation_set(Value(GUI_LANDSCAPE));
  type_text(shifted, "ok");
  EXPECT_EQ(wget(shifted, f, "label").utf8(), "ok");
  glgui::rotate = 0;
}

}  // namespace
}  // namespace tavimo::testing
