// The time picker: its start, hours and minutes chosen on the wheels or set by text, forwarding to
// the wheels, and time zones on either side of UTC.
#include "gui/wheels/timepicker.h"

#include <algorithm>

#include "core/log.h"
#include "gui/wheels/vwheel.h"
#include "wheels_fixture.h"

namespace tavimo::testing {
namespace {

// Fixture that builds a 300 x 200 time picker and reads its two child wheels' ids from the
// picker's table, so tests can drive the wheels directly.
class TimePicker : public Wheels {
 protected:
  Value make(int x = 20, int y = 100) {
    picker = glgui_timewheels(g, x, y, 300, 200, Red, false, font24(), font12());
    hw = get(g, picker, "hourwheel");
    mw = get(g, picker, "minutewheel");
    return picker;
  }
  // Runs the callback the picker stored on a wheel, with `g`, the wheel id and three zeros, as
  // that wheel does on a release.
  void released(const Value& wheel) { get(g, wheel, "callback")(g, wheel, 0, 0, 0); }
  // Sets both wheels' values directly, then fires only the minute wheel's callback; the picker
  // then recomputes its value from both wheels.
  void choose(int hour, int minute) {
    set(g, hw, "value", Value(hour));
    set(g, mw, "value", Value(minute));
    released(mw);
  }
  std::array<long long, 2> shown() { return {get(g, hw, "value").to_int(), get(g, mw, "value").to_int()}; }
  Value g = make_glgui();
  Value picker, hw, mw;
};

using Clock = std::array<long long, 2>;

TEST_F(TimePicker, StartsAtTheInstantOfCreation) {
  sys::now = 1329515282.25;  // 21:48:02.25 UTC
  make();
  // Ids 1 and 2 are the wheels and 3 is the picker, so the wheels are created first.
  EXPECT_EQ(write(list({hw, mw, picker})), "(1 2 3)");
  // The picker's value is the clock reading exactly, fraction included, while the wheels show only
  // hour and minute.
  EXPECT_TRUE(equal(get(g, picker, "value"), Value(1329515282.25)));
  EXPECT_EQ(shown(), (Clock{21, 48}));
  // The picker has no draw or input handler of its own; only its wheels draw and take input.
  EXPECT_TRUE(get(g, picker, "draw-handle").is_false());
  EXPECT_TRUE(get(g, picker, "input-handle").is_false());
  struct Wheel {
    Value id;
    int x;
    Value list;
  } wheels[] = {{hw, 20, glgui::timewheel_hours}, {mw, 66, glgui::timewheel_minutes}};
  for (auto& w : wheels) {
    EXPECT_TRUE(equal(get(g, w.id, "x"), Value(w.x)));
    EXPECT_TRUE(equal(get(g, w.id, "w"), Value(45)));
    EXPECT_TRUE(equal(get(g, w.id, "h"), Value(144)));
    EXPECT_TRUE(get(g, w.id, "vallist").identical(w.list));
    EXPECT_TRUE(get(g, w.id, "cycle").truthy());
    EXPECT_TRUE(get(g, w.id, "topdown").truthy());
    EXPECT_TRUE(equal(get(g, w.id, "unit"), Value(1)));
    EXPECT_TRUE(equal(get(g, w.id, "valmin"), Value(0)));
  }
  EXPECT_TRUE(equal(get(g, hw, "valmax"), Value(23)));
  EXPECT_TRUE(equal(get(g, mw, "valmax"), Value(59)));
}

TEST_F(TimePicker, ChoiceIsTheInstantOnTheFirstOfJanuary1970) {
  struct Case {
    const char* zone;
    int hour, minute;
    long long value;
  } cases[] = {
      {"UTC0", 7, 30, 27000},    {"UTC0", 0, 0, 0},       {"UTC0", 23, 59, 86340},
      {"<+02>-2", 7, 30, 19800}, {"<-05>5", 7, 5, 43500}, {"<-05>5", 22, 0, 97200},
      {"<+02>-2", 0, 30, -5400}, {"<+02>-2", 1, 59, -60}, {"<+02>-2", 2, 0, 0},
  };
  for (auto& c : cases) {
    // Each case switches the zone, then makes a fresh `g` so the ids restart.
    zone(c.zone);
    g = make_glgui();
    make();
    Calls cb;
    set(g, picker, "callback", cb.proc(2));
    choose(c.hour, c.minute);
    std::string name = std::string(c.zone) + " " + std::to_string(c.hour) + ":" + std::to_string(c.minute);
    EXPECT_TRUE(equal(get(g, picker, "value"), Value(c.value))) << name << ": " << write(get(g, picker, "value"));
    // The value gives the chosen hour and minute back.
    EXPECT_EQ(shown(), (Clock{c.hour, c.minute})) << name;
    ASSERT_EQ(cb.size(), 1u) << name;
    EXPECT_TRUE(cb.args[0][0].identical(g)) << name;
    EXPECT_TRUE(equal(cb.args[0][1], picker)) << name;
    // Setting the same time by text gives the same value, moves the wheels and calls nothing.
    set(g, hw, "value", Value(12));
    char hh[8], mm[8];
    std::snprintf(hh, sizeof hh, "%02d", c.hour);
    std::snprintf(mm, sizeof mm, "%02d", c.minute);
    set(g, picker, "value", Value(1234567));
    EXPECT_TRUE(glgui_timewheels_set_time(g, picker, Value(hh), Value(mm))) << name;
    EXPECT_TRUE(equal(get(g, picker, "value"), Value(c.value))) << name;
    EXPECT_EQ(shown(), (Clock{c.hour, c.minute})) << name;
    EXPECT_EQ(cb.size(), 1u) << name;
  }
}

TEST_F(TimePicker, SetTimeOnAnUnknownWidget) {
  make();
  // An id with no widget makes set_time return false.
  EXPECT_FALSE(glgui_timewheels_set_time(g, Value(99), Value("07"), Value("30")));
}

TEST_F(TimePicker, SetTimeWithTextsThatAreNoTimeKeepsThePicker) {
  make();
  ASSERT_TRUE(glgui_timewheels_set_time(g, picker, Value("07"), Value("30")));
  std::vector<std::string> logged;
  log_set_sink([&](const std::string& type, const std::string& msg) { logged.push_back(type + " " + msg); });
  struct Case {
    const char* hour;
    const char* minute;
  } cases[] = {{"ab", "30"}, {"07", ""}, {"", ""}};
  for (auto& c : cases) {
    EXPECT_FALSE(glgui_timewheels_set_time(g, picker, Value(c.hour), Value(c.minute))) << c.hour << ":" << c.minute;
    EXPECT_TRUE(equal(get(g, picker, "value"), Value(27000))) << c.hour << ":" << c.minute;
    EXPECT_EQ(shown(), (Clock{7, 30})) << c.hour << ":" << c.minute;
  }
  // The sink is reset so later tests log normally.
  log_set_sink(nullptr);
  EXPECT_EQ(logged, (std::vector<std::string>{"WARNING glgui-timewheels-set-time: not a time of day: ab:30",
                                              "WARNING glgui-timewheels-set-time: not a time of day: 07:",
                                              "WARNING glgui-timewheels-set-time: not a time of day: :"}));
}

TEST_F(TimePicker, PickerTableHoldsTheFifteenKeysOfItsTable) {
  make();
  std::vector<std::string> keys;
  table_for_each(table_ref(g, picker), [&](const Value& k, const Value&) { keys.push_back(k.symbol_name()); });
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"bigfnt", "callback", "colorshade", "colorvalue", "h", "hidden", "hourwheel",
                                      "minutewheel", "smlfnt", "topdown", "update-handle", "value", "w", "x", "y"}));
}

TEST_F(TimePicker, HourWheelWrapsPast23) {
  make();
  glgui_timewheels_set_time(g, picker, Value("23"), Value("15"));
  // The hour wheel spans x 20 .. 65 and y 100 .. 244 (cy 172); its values grow downwards, so a tap
  // below the centre turns it on.
  tap(g, 40, 140);
  // The hour wheel wraps, so one step past 23 gives 0; the picker value becomes 15 minutes, or
  // 900.
  EXPECT_EQ(shown(), (Clock{0, 15}));
  EXPECT_TRUE(equal(get(g, picker, "value"), Value(900)));
  tap(g, 40, 205);  // and above the centre back
  EXPECT_EQ(shown(), (Clock{23, 15}));
  EXPECT_TRUE(equal(get(g, picker, "value"), Value(23 * 3600 + 900)));
  // Dragged half an hour past 23 and released: the hour after 23 is 0, not 24.
  press(g, 40, 172);
  motion(g, 40, 172, 1.0);
  motion(g, 40, 197, 1.5);  // 50 pixels per second upwards: half an hour on
  redraw(g);
  // 25 pixels in 0.5 s is 50 per second, so one frame moves the hour by half a unit.
  EXPECT_TRUE(num_is(get(g, hw, "value"), 23.5));
  release(g, 40, 197);
  EXPECT_EQ(shown(), (Clock{0, 15}));
  // The release snaps 23.5 up, wraps to 0, and the picker recomputes 0:15.
  EXPECT_TRUE(equal(get(g, picker, "value"), Value(900)));
}

TEST_F(TimePicker, WritesAreForwardedToTheWheels) {
  make();
  Calls cb;
  set(g, picker, "callback", cb.proc(2));
  set(g, picker, "x", Value(10));
  // Setting x moves both wheels and keeps their 46-pixel offset: 20 and 66 become 10 and 56.
  EXPECT_EQ(write(list({get(g, hw, "x"), get(g, mw, "x")})), "(10 56)");
  set(g, picker, "w", Value(5));
  set(g, picker, "h", Value(5));
  // Writes to w and h do not resize the wheels.
  EXPECT_EQ(write(list({get(g, hw, "w"), get(g, mw, "w"), get(g, hw, "h")})), "(45 45 144)");
  set(g, picker, "y", Value(7));
  set(g, picker, "colorvalue", Blue);
  Value f = block_font(3, 2, 10);
  set(g, picker, "smlfnt", f);
  for (const Value& w : {hw, mw}) {
    EXPECT_TRUE(equal(get(g, w, "y"), Value(7)));
    EXPECT_TRUE(equal(get(g, w, "colorvalue"), Blue));
    EXPECT_TRUE(get(g, w, "smlfnt").identical(f));
    // The fonts are forwarded one by one: bigfnt keeps its old font when only smlfnt is set.
    EXPECT_TRUE(get(g, w, "bigfnt").identical(font24()));
  }
  set(g, picker, "value", Value(3600 * 5 + 60 * 9 + 0.5));
  // Writing the value moves the wheels to its hour and minute, 5:09, dropping the seconds and the
  // fraction.
  EXPECT_EQ(shown(), (Clock{5, 9}));
  set(g, picker, "hidden", Value(true));
  EXPECT_TRUE(get(g, hw, "hidden").truthy() && get(g, mw, "hidden").truthy());
  set(g, picker, "hidden", Value(false));
  EXPECT_FALSE(get(g, hw, "hidden").truthy() || get(g, mw, "hidden").truthy());
  // None of these writes calls the picker's callback.
  EXPECT_EQ(cb.size(), 0u);
}

TEST_F(TimePicker, HourAndMinuteOfAnInstant) {
  struct Case {
    const char* zone;
    Value secs;
    long long hour, minute;
  } cases[] = {{"UTC0", Value(27000), 7, 30},
               {"UTC0", Value(86399.9), 23, 59},
               {"<+02>-2", Value(0), 2, 0},
               {"<+02>-2", Value(-5400), 0, 30},
               {"<-05>5", Value(0), 19, 0}};
  for (auto& c : cases) {
    zone(c.zone);
    // Hour and minute follow the local zone: 86399.9 gives 23:59, and under <-05>5 the epoch falls
    // at 19:00 on the previous day.
    EXPECT_TRUE(equal(glgui::timewheels_get_hour(c.secs), Value(c.hour))) << c.zone << " " << write(c.secs);
    EXPECT_TRUE(equal(glgui::timewheels_get_minute(c.secs), Value(c.minute))) << c.zone << " " << write(c.secs);
  }
}

TEST_F(TimePicker, DrawsItsTwoWheels) {
  sys::now = 1329515282.0;
  make();
  redraw(g);
  // Each wheel's area must hold some red-channel text after one redraw.
  for (auto [x0, x1] : {std::pair{22, 63}, std::pair{68, 109}})
    EXPECT_FALSE(bands(x0, 140, x1 - x0, 64, channels(Red), true).empty()) << x0;
}

}  // namespace
}  // namespace tavimo::testing
