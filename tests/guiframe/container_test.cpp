/*
 * Checks the container toolkit with little or no drawing. It covers how widget ids are issued,
 * reading and writing properties and the update handle, values computed by procedures, orientation
 * and how the pointer is mapped for each rotation, the order in which events reach widgets,
 * propagation, modal and suspended states, declared keys, widget kinds and rectangle hit tests.
 * The toolkit keeps its screen size, rotation, active flag, modal state and propagation in
 * globals. The fixture resets them before every test, because several tests change them. Tests
 * observe dispatch through recording_widget, whose input procedure appends each event it receives
 * to a list the test owns.
 */
#include <gtest/gtest.h>

#include "core/number.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/widget.h"
#include "platform/events.h"

using namespace tavimo;

namespace {

struct Surface : ::testing::Test {
  void SetUp() override {
    // The tests assume a 320 x 480 portrait surface. The rotation tables below depend on these
    // numbers.
    app::width = 320;
    app::height = 480;
    glgui::rotate = 0;
    glgui::active = true;
    glgui::modalstate = Value(false);
    glgui::propagate = Value(false);
  }
};

// A widget whose input procedure records (id type x y) into `log` and answers `takes`.
Value recording_widget(const Value& g, Value& log, bool takes, std::initializer_list<Value> extra = {}) {
  // A pointer to the caller's log is captured, so the log must outlive every event sent to the
  // widget.
  Value* logp = &log;
  Value input = Value::procedure("input", 5, 5, [logp, takes](std::span<const Value> a) {
    *logp = list_append(*logp, list({list({a[1], a[2], a[3], a[4]})}));
    // This answer tells dispatch whether the widget takes the event. The dispatch tests below rely
    // on it.
    return Value(takes);
  });
  std::vector<Value> props{sym("input-handle"), input};
  props.insert(props.end(), extra.begin(), extra.end());
  return glgui_widget_add(g, props);
}

}  // namespace

TEST_F(Surface, ContainerDefaultsAndOffsets) {
  Value g = make_glgui();
  EXPECT_EQ(write(glgui_get(g, sym("xofs"))), "0");
  EXPECT_EQ(write(glgui_get(g, sym("yofs"))), "0");
  Value g2 = make_glgui(Value(10));
  EXPECT_EQ(write(glgui_get(g2, sym("xofs"))), "10");
  EXPECT_EQ(write(glgui_get(g2, sym("yofs"))), "0");
  // Reading a property the container never had gives #f rather than failing.
  EXPECT_FALSE(glgui_get(g, sym("anything")).truthy());
}

TEST_F(Surface, IdsAreNeverReissued) {
  Value g = make_glgui();
  EXPECT_EQ(write(glgui_widget_add(g, {})), "1");
  EXPECT_EQ(write(glgui_widget_add(g, {})), "2");
  EXPECT_EQ(write(glgui_widget_add(g, {})), "3");
  EXPECT_EQ(write(glgui_get(g, sym("widget-list"))), "(1 2 3)");
  // Deleting the same id twice, or an id that never existed, changes nothing.
  glgui_widget_delete(g, Value(2));
  glgui_widget_delete(g, Value(2));
  glgui_widget_delete(g, Value(99));
  EXPECT_EQ(write(glgui_get(g, sym("widget-list"))), "(1 3)");
  EXPECT_EQ(write(glgui_get(g, Value(2))), "#f");
  // widget-count stays 3 after the delete because it counts ids issued, so the next widget gets 4,
  // never 2 again.
  EXPECT_EQ(write(glgui_get(g, sym("widget-count"))), "3");
  EXPECT_EQ(write(glgui_widget_add(g, {})), "4");
  EXPECT_EQ(write(glgui_get(g, sym("widget-list"))), "(1 3 4)");
}

TEST_F(Surface, SetCallsUpdateHandleAfterStoring) {
  Value g = make_glgui();
  Value seen;
  Value* seenp = &seen;
  Value upd = Value::procedure("update", 4, 4, [seenp](std::span<const Value> a) {
    // The new value is already stored when the update procedure runs.
    *seenp = list({a[2], a[3], glgui_widget_get(a[0], a[1], a[2])});
    return Value::void_();
  });
  Value id = glgui_widget_add(g, {sym("update-handle"), upd, sym("w"), Value(5)});
  // Setting returns true for a live widget and calls its update handle with (container id key
  // value). The handle already sees the new value, 7, when it reads it back.
  EXPECT_TRUE(glgui_widget_set(g, id, sym("w"), Value(7)));
  EXPECT_EQ(write(seen), "(w 7 7)");
  Value plain = glgui_widget_add(g, {});
  EXPECT_TRUE(glgui_widget_set(g, plain, sym("w"), Value(1)));
  glgui_widget_delete(g, id);
  seen = Value();
  // Once the widget is deleted, set returns false and its update handle is not called.
  EXPECT_FALSE(glgui_widget_set(g, id, sym("w"), Value(9)));
  EXPECT_TRUE(seen.is_null());
  EXPECT_FALSE(glgui_widget_get(g, id, sym("w")).truthy());
}

TEST_F(Surface, SetGlobalSkipsDeletedWidgets) {
  Value g = make_glgui();
  glgui_widget_setglobal(g, sym("focus"), Value(true));  // no widgets: nothing happens
  Value a = glgui_widget_add(g, {sym("focus"), Value(true)});
  Value b = glgui_widget_add(g, {sym("focus"), Value(true)});
  glgui_widget_delete(g, b);
  glgui_widget_setglobal(g, sym("focus"), Value(false));
  EXPECT_EQ(write(glgui_widget_get(g, a, sym("focus"))), "#f");
  // Setting a property on all widgets does not bring back the deleted widget b.
  EXPECT_EQ(write(glgui_get(g, b)), "#f");
}

TEST_F(Surface, DynamicPropertiesFollowRotation) {
  Value g = make_glgui();
  int calls = 0;
  Value wproc = Value::procedure("w", 4, 4, [&calls](std::span<const Value> a) {
    calls++;
    return list({a[2], a[3]});
  });
  Value id = glgui_widget_add(g, {sym("w"), wproc});
  // A plain get returns the procedure itself. Only get_dyn calls it, with the logical width and
  // height as arguments 2 and 3.
  EXPECT_TRUE(glgui_widget_get(g, id, sym("w")).is_procedure());
  EXPECT_EQ(write(glgui_widget_get_dyn(g, id, sym("w"))), "(320 480)");
  glgui_orientation_set(Value(GUI_LANDSCAPE));
  EXPECT_EQ(glgui::rotate, 1);
  EXPECT_EQ(write(glgui_widget_get_dyn(g, id, sym("w"))), "(480 320)");
  // Two calls, one for each get_dyn, show that the plain get did not run the procedure.
  EXPECT_EQ(calls, 2);
  struct {
    int rot, w, h;
  } cases[] = {{0, 320, 480}, {1, 480, 320}, {2, 480, 320}, {3, 320, 480}};
  for (auto& c : cases) {
    glgui::rotate = c.rot;
    EXPECT_EQ(glgui_width_get(), c.w);
    EXPECT_EQ(glgui_height_get(), c.h);
  }
}

TEST_F(Surface, PointerTransformsForEachRotation) {
  struct {
    int rot;
    int xofs, yofs;
    int x, y;
    const char* arrives;
  } cases[] = {
      {1, 0, 0, 100, 50, "(1 5 430 100)"}, {1, 10, 20, 100, 50, "(1 5 420 80)"}, {3, 0, 0, 0, 0, "(1 5 320 480)"},
      {2, 0, 0, 100, 50, "(1 5 50 220)"},  {0, 5, 5, 100, 50, "(1 5 95 45)"},
  };
  for (auto& c : cases) {
    glgui::rotate = c.rot;
    Value g = make_glgui(Value(c.xofs), Value(c.yofs));
    Value log;
    recording_widget(g, log, true);
    glgui_event(g, EVENT_BUTTON1DOWN, Value(c.x), Value(c.y));
    EXPECT_EQ(write(list_ref(log, 0)), c.arrives) << "rotation " << c.rot;
    log = Value();
    // Event type 5 is the press and type 2 the key press. A list of containers is accepted, and a
    // key event passes its code and 0 through unmapped in every rotation.
    glgui_event(list({g}), EVENT_KEYPRESS, Value(65), Value(0));
    EXPECT_EQ(write(list_ref(log, 0)), "(1 2 65 0)") << "keys keep x and y";
  }
}

TEST_F(Surface, PressStopsAtTopReleaseReachesAll) {
  Value g = make_glgui();
  Value g2 = make_glgui();
  Value log, log2;
  recording_widget(g, log, true);
  recording_widget(g, log, true);
  recording_widget(g2, log2, true);
  glgui_event(list({g, g2}), EVENT_BUTTON1DOWN, Value(1), Value(1));
  // Within one container the latest widget (2) is asked first. When it takes the press, widget 1
  // never sees it, but the next container still gets its own turn.
  EXPECT_EQ(write(log), "((2 5 1 1))");
  EXPECT_EQ(write(log2), "((1 5 1 1))") << "the second container still gets the press";
  log = Value();
  glgui_event(list({g, g2}), EVENT_BUTTON1UP, Value(1), Value(1));
  // The release, type 4, reaches every widget, latest first, even though each one takes it.
  EXPECT_EQ(write(log), "((2 4 1 1) (1 4 1 1))");
}

TEST_F(Surface, PropagationAndModalState) {
  Value g = make_glgui();
  Value log;
  recording_widget(g, log, true);                                   // 1
  recording_widget(g, log, true, {sym("propagate"), Value(true)});  // 2
  recording_widget(g, log, true, {sym("modal"), Value(true)});      // 3: only in modal state
  glgui_event(g, EVENT_BUTTON1DOWN, Value(1), Value(1));
  // Widget 3, marked modal, is skipped outside the modal state. Widget 2 takes the press, but its
  // propagate property lets widget 1 have it too.
  EXPECT_EQ(write(log), "((2 5 1 1) (1 5 1 1))");
  log = Value();
  glgui_modal_set(Value(true));
  recording_widget(g, log, false, {sym("modalinput"), Value(true)});  // 4
  glgui_event(g, EVENT_BUTTON1DOWN, Value(1), Value(1));
  // In the modal state, widget 4 (modalinput) declines, so the press goes on to 3, which takes it
  // and stops it before 2 and 1.
  EXPECT_EQ(write(log), "((4 5 1 1) (3 5 1 1))");
  log = Value();
  glgui_modal_set(Value(false));
  glgui_propagate_set(Value(true));
  glgui_event(g, EVENT_MOTION, Value(1), Value(1));
  // With propagation on for the whole toolkit, the motion event (type 1) reaches every widget, but
  // the modal widget 3 is skipped again once the modal state ends.
  EXPECT_EQ(write(log), "((4 1 1 1) (2 1 1 1) (1 1 1 1))");
}

TEST_F(Surface, SuspendedToolkitIgnoresEvents) {
  Value g = make_glgui();
  Value log;
  recording_widget(g, log, true);
  glgui_suspend();
  glgui_event(g, EVENT_BUTTON1DOWN, Value(1), Value(1));
  glgui_event(g, EVENT_REDRAW, Value(0), Value(0));  // draws nothing, needs no GL
  EXPECT_TRUE(log.is_null());
  glgui::active = true;
  glgui_event(g, EVENT_BUTTON1DOWN, Value(1), Value(1));
  // Setting the active flag back is enough to resume dispatch.
  EXPECT_EQ(write(log), "((1 5 1 1))");
  glgui_event(Value(), EVENT_REDRAW, Value(0), Value(0));  // no containers: nothing to draw
}

TEST_F(Surface, OrientationCodes) {
  struct {
    int w, h, code, rot;
  } cases[] = {
      {320, 480, GUI_SEASCAPE, 2}, {480, 320, GUI_SEASCAPE, 3},   {320, 480, GUI_PORTRAIT, 0},
      {480, 320, GUI_PORTRAIT, 1}, {320, 480, GUI_UPSIDEDOWN, 3}, {480, 320, GUI_LANDSCAPE, 0},
  };
  for (auto& c : cases) {
    app::width = c.w;
    app::height = c.h;
    glgui::rotate = 0;
    glgui_orientation_set(Value(c.code));
    EXPECT_EQ(glgui::rotate, c.rot);
  }
  glgui::rotate = 2;
  // An unknown code leaves the rotation as it was.
  glgui_orientation_set(Value(7));
  EXPECT_EQ(glgui::rotate, 2);
}

namespace {

// Declared keys are the interned symbols of their names, so a widget property set under a name
// (by a screen, a stored record or the update handle) reads back under the key and the reverse.
TEST_F(Surface, DeclaredKeysAreTheSymbolsOfTheirNames) {
  struct {
    const Value& key;
    const char* name;
  } cases[] = {
      {key::x, "x"},
      {key::draw_handle, "draw-handle"},
      {key::button_selected_color, "button-selected-color"},
      {key::key_callback, "key_callback"},
      {key::LockPane_keypadw, "LockPane_keypadw"},
  };
  Value g = make_glgui();
  Value id = glgui_widget_add(g, {});
  for (auto& c : cases) {
    EXPECT_TRUE(eq(c.key, sym(c.name))) << c.name;
    // The property is stored under the symbol of its name. It must then read back both through the
    // declared key and through the name.
    glgui_widget_set(g, id, sym(c.name), Value(c.name));
    EXPECT_EQ(display(wget(g, id, c.key)), c.name);
    EXPECT_EQ(display(wget(g, id, c.name)), c.name);
  }
}

}  // namespace

namespace {

// The draw and input procedures are plain functions, so the counter they share is a global rather
// than a capture.
int drawn = 0;
void count_draw(const Value&, const Value&) { ++drawn; }
// Takes only button presses, so a motion event yields #f in the checks below.
bool take_down(const Value&, const Value&, int type, const Value&, const Value&) { return type == EVENT_BUTTON1DOWN; }

// A kind's defaults sit under the constructor's properties, and its handles are the procedures
// that rendering and dispatch call, with their names and arities.
TEST_F(Surface, WidgetKindMakesHandlesAndDefaults) {
  static const glgui::WidgetKind gauge("gauge", count_draw, take_down,
                                       {{key::hidden, Value(false)}, {key::value, Value(7)}});
  static const glgui::WidgetKind plate("plate", count_draw, nullptr, {});
  Value g = make_glgui();
  // Properties passed to add override the kind's defaults: value reads 3, not 7. A second add with
  // no properties keeps the default 7.
  Value id = gauge.add(g, {{key::x, Value(10)}, {key::value, Value(3)}});
  EXPECT_EQ(write(wget(g, id, key::value)), "3");
  EXPECT_EQ(write(wget(g, id, key::x)), "10");
  EXPECT_TRUE(wget(g, id, key::hidden).is_false());
  EXPECT_TRUE(gauge.add(g, {}).is_fixnum());
  EXPECT_EQ(write(wget(g, Value(2), key::value)), "7");
  EXPECT_EQ(gauge.draw_handle().procedure_name(), "glgui:gauge-draw");
  EXPECT_EQ(gauge.input_handle().procedure_name(), "glgui:gauge-input");
  EXPECT_TRUE(eq(wget(g, id, key::draw_handle), gauge.draw_handle()));

  drawn = 0;
  // Rendering calls the kind's draw procedure once for each of the two gauges.
  glgui_render(std::span<const Value>(&g, 1));
  EXPECT_EQ(drawn, 2);
  EXPECT_EQ(write(gauge.input_handle()(g, id, EVENT_BUTTON1DOWN, 1, 1)), "#t");
  EXPECT_EQ(write(gauge.input_handle()(g, id, EVENT_MOTION, 1, 1)), "#f");
  // The input handle is called with (container id type x y). Called with too few arguments, it
  // throws.
  EXPECT_THROW(gauge.input_handle()(g, id), Error);

  Value pid = plate.add(g, {});
  // A kind made with no input procedure leaves input-handle as #f.
  EXPECT_TRUE(wget(g, pid, key::input_handle).is_false());
}

TEST_F(Surface, RectContainsOnlyItsInside) {
  Value g = make_glgui();
  Value w = Value::procedure("w", 4, 4, [](std::span<const Value>) { return Value(20); });
  Value id = glgui_widget_add(g, {key::x, Value(10), key::y, Value(5), key::w, w, key::h, Value(8)});
  // rect_of calls the procedure for w, so r.w is 20 and the box spans x 10..30 and y 5..13.
  glgui::Rect r = glgui::rect_of(g, id);
  EXPECT_EQ(write(r.w), "20");
  struct {
    const char* name;
    Value x, y;
    bool inside;
  } cases[] = {
      {"middle", Value(20), Value(9), true},
      {"left edge", Value(10), Value(9), false},
      {"right edge", Value(30), Value(9), false},
      {"just inside the right edge", Value(29.5), Value(9), true},
      {"bottom edge", Value(20), Value(5), false},
      {"top edge", Value(20), Value(13), false},
      {"a ratio just inside", num_div(Value(61), Value(2)) - Value(1), Value(12), true},
  };
  // contains excludes all four edges. 29.5, given as a float or as the ratio 61/2 - 1, lies
  // inside; 30 and 10 do not.
  for (auto& c : cases) EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.name;
}

}  // namespace
