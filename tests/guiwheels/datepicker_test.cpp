// The date picker: its start, its limits, month lengths and leap years, the narrowing of the month
// and day wheels, forwarding to the wheels, and time zones on either side of UTC.
#include "gui/wheels/datepicker.h"

#include "gui/wheels/vwheel.h"
#include "wheels_fixture.h"

namespace tavimo::testing {
namespace {

// Midnights (UTC) used below.
constexpr long long k20120217 = 1329436800, k20120218 = 1329523200, k20131231 = 1388448000;
constexpr long long k20000101 = 946684800, k20120315 = 1331769600, k20140620 = 1403222400;

class DatePicker : public Wheels {
 protected:
  Value make(const Value& datemin, const Value& datemax, int x = 20, int y = 100) {
    picker = glgui_datewheels(g, x, y, 300, 200, datemin, datemax, Red, false, font24(), font12(), font24(), font12());
    mw = get(g, picker, "monthwheel");
    dw = get(g, picker, "datewheel");
    yw = get(g, picker, "yearwheel");
    return picker;
  }
  // What a release on a wheel does once the wheel has its value: its callback runs.
  void released(const Value& wheel) { get(g, wheel, "callback")(g, wheel, 0, 0, 0); }
  // Month index, day and year that the wheels show.
  std::array<long long, 3> shown() {
    return {get(g, mw, "value").to_int(), get(g, dw, "value").to_int(), get(g, yw, "value").to_int()};
  }
  std::array<long long, 2> range(const Value& wheel) {
    return {get(g, wheel, "valmin").to_int(), get(g, wheel, "valmax").to_int()};
  }
  Value g = make_glgui();
  Value picker, mw, dw, yw;
};

using Date = std::array<long long, 3>;
using Range = std::array<long long, 2>;

TEST_F(DatePicker, BuildsThreeWheelsAndThePicker) {
  sys::now = 1329515282.5;  // 2012-02-17 21:48:02.5
  make(false, false);
  EXPECT_EQ(write(list({mw, dw, yw, picker})), "(1 2 3 4)");
  EXPECT_EQ(table_length(table_ref(g, picker)), 20);
  EXPECT_TRUE(get(g, picker, "draw-handle").is_false());
  EXPECT_TRUE(get(g, picker, "input-handle").is_false());
  EXPECT_TRUE(get(g, picker, "update-handle").identical(glgui::datewheel_update_handle()));
  struct Wheel {
    Value id;
    int x, w;
    Value bigfnt, smlfnt;
  } wheels[] = {
      {mw, 20, 110, font24(), font12()}, {dw, 131, 45, font12(), font12()}, {yw, 177, 60, font12(), font12()}};
  for (auto& w : wheels) {
    EXPECT_TRUE(equal(get(g, w.id, "x"), Value(w.x))) << w.x;
    EXPECT_TRUE(equal(get(g, w.id, "y"), Value(100))) << w.x;
    EXPECT_TRUE(equal(get(g, w.id, "w"), Value(w.w))) << w.x;
    EXPECT_TRUE(equal(get(g, w.id, "h"), Value(144))) << w.x;
    EXPECT_TRUE(get(g, w.id, "topdown").truthy()) << w.x;
    EXPECT_FALSE(get(g, w.id, "cycle").truthy()) << w.x;
    EXPECT_TRUE(equal(get(g, w.id, "unit"), Value(1))) << w.x;
    EXPECT_TRUE(get(g, w.id, "callback").is_procedure()) << w.x;
    EXPECT_TRUE(equal(get(g, w.id, "colorvalue"), Red)) << w.x;
  }
  EXPECT_TRUE(get(g, mw, "bigfnt").identical(font24()));
  EXPECT_TRUE(get(g, dw, "bigfnt").identical(font24()));  // bignumfnt is font24 here too
  EXPECT_TRUE(get(g, mw, "vallist").identical(glgui::datewheel_months));
  // The start: the local midnight of now's date, shown on the wheels, the wheels narrowed for it.
  EXPECT_TRUE(equal(get(g, picker, "value"), Value(k20120217)));
  EXPECT_EQ(shown(), (Date{1, 17, 2012}));
  EXPECT_TRUE(equal(get(g, picker, "datemin"), Value(0)));
  EXPECT_TRUE(equal(get(g, picker, "datemax"), Value(k20131231)));  // 31 December of the next year
  EXPECT_EQ(range(yw), (Range{1970, 2013}));
  EXPECT_EQ(range(mw), (Range{0, 11}));
  EXPECT_EQ(range(dw), (Range{1, 29}));  // February 2012
}

TEST_F(DatePicker, StartingInstant) {
  struct Case {
    const char* name;
    double now;
    Value datemin, datemax;
    long long value, datemax_after;
  } cases[] = {
      {"clock not set", 0.0, Value(false), Value(false), k20120217, k20131231},
      {"clock at the limit", 31000000.0, Value(false), Value(false), k20120217, k20131231},
      {"clock just set", 31000001.0, Value(false), Value(false), 30931200, 62985600},
      {"before datemin: datemax", 1329515282.0, Value(1335744000), Value(k20140620), k20140620, k20140620},
      {"after datemax: datemax", 1329515282.0, Value(false), Value(1327968000), 1327968000, 1327968000},
      {"at datemin", 1329515282.0, Value(1329515282), Value(k20140620), k20120217, k20140620},
      {"at datemax", 1329515282.0, Value(0), Value(1329515282), k20120217, 1329515282},
      {"datemax cut", 1329515282.0, Value(0), Value(3000000000LL), k20120217, 2147483600},
  };
  for (auto& c : cases) {
    g = make_glgui();
    sys::now = c.now;
    make(c.datemin, c.datemax);
    EXPECT_TRUE(equal(get(g, picker, "value"), Value(c.value))) << c.name << ": " << write(get(g, picker, "value"));
    EXPECT_TRUE(equal(get(g, picker, "datemax"), Value(c.datemax_after))) << c.name;
  }
  // With datemax cut, the year wheel ends in 2038; the latest date can be dialled and is datemax's.
  EXPECT_EQ(range(yw), (Range{1970, 2038}));
  set(g, yw, "value", Value(2038));
  set(g, mw, "value", Value(11));
  set(g, dw, "value", Value(31));
  released(yw);
  EXPECT_EQ(shown(), (Date{0, 19, 2038}));
  EXPECT_EQ(range(mw), (Range{0, 0}));
  EXPECT_EQ(range(dw), (Range{1, 19}));
}

TEST_F(DatePicker, LastDayOfTheDefaultRangeCanBeDialled) {
  sys::now = 1329515282.0;
  make(false, false);
  set(g, yw, "value", Value(2013));
  set(g, mw, "value", Value(11));
  set(g, dw, "value", Value(31));
  released(dw);
  EXPECT_EQ(shown(), (Date{11, 31, 2013}));
  EXPECT_TRUE(equal(get(g, picker, "value"), Value(k20131231)));
}

TEST_F(DatePicker, DayFollowsTheLengthOfTheMonth) {
  struct Case {
    const char* name;
    long long year, month_index, day;
    Date want;
    long long days;
  } cases[] = {
      {"April has 30", 2012, 3, 31, {3, 30, 2012}, 30},
      {"February 2012 has 29", 2012, 1, 31, {1, 29, 2012}, 29},
      {"February 2013 has 28", 2013, 1, 31, {1, 28, 2013}, 28},
      {"February 2000 has 29", 2000, 1, 30, {1, 29, 2000}, 29},
      {"February 2032 has 29", 2032, 1, 29, {1, 29, 2032}, 29},
      {"December has 31", 2013, 11, 31, {11, 31, 2013}, 31},
      {"a short day stays", 2013, 1, 5, {1, 5, 2013}, 28},
  };
  sys::now = 1329515282.0;
  make(Value(k20000101), Value(2000000000));
  for (auto& c : cases) {
    set(g, yw, "value", Value(c.year));
    set(g, mw, "value", Value(c.month_index));
    set(g, dw, "value", Value(c.day));
    released(mw);
    EXPECT_EQ(shown(), c.want) << c.name;
    EXPECT_EQ(range(dw), (Range{1, c.days})) << c.name;
    char text[32];
    std::snprintf(text, sizeof text, "%lld/%lld/%lld", c.want[0] + 1, c.want[1], c.want[2]);
    EXPECT_TRUE(equal(get(g, picker, "value"), string_to_seconds(text, "%m/%d/%Y"))) << c.name;
  }
}

TEST_F(DatePicker, EndsOfTheRangeNarrowTheWheels) {
  sys::now = 1329515282.0;
  make(Value(k20120315 + 3600), Value(k20140620 + 7200));  // 15 March 2012 .. 20 June 2014
  struct Case {
    const char* name;
    long long year, month_index, day;
    Date want;
    Range months, days;
  } cases[] = {
      {"before datemin's month", 2012, 0, 10, {2, 15, 2012}, {2, 11}, {15, 31}},
      {"before datemin's day", 2012, 2, 3, {2, 15, 2012}, {2, 11}, {15, 31}},
      {"later month of datemin's year", 2012, 3, 3, {3, 3, 2012}, {2, 11}, {1, 30}},
      {"a year between", 2013, 0, 3, {0, 3, 2013}, {0, 11}, {1, 31}},
      {"after datemax's month", 2014, 11, 25, {5, 20, 2014}, {0, 5}, {1, 20}},
      {"datemax's month bounds its day", 2014, 5, 2, {5, 2, 2014}, {0, 5}, {1, 20}},
      {"earlier month of datemax's year", 2014, 4, 31, {4, 31, 2014}, {0, 5}, {1, 31}},
  };
  for (auto& c : cases) {
    set(g, yw, "value", Value(c.year));
    set(g, mw, "value", Value(c.month_index));
    set(g, dw, "value", Value(c.day));
    released(yw);
    EXPECT_EQ(shown(), c.want) << c.name;
    EXPECT_EQ(range(mw), c.months) << c.name;
    EXPECT_EQ(range(dw), c.days) << c.name;
  }
  // The year wheel keeps the range it was made with.
  EXPECT_EQ(range(yw), (Range{2012, 2014}));
}

TEST_F(DatePicker, BothEndsInOneMonth) {
  sys::now = 1329515282.0;
  make(Value(1331337600), Value(1332201600));  // 10 .. 20 March 2012
  EXPECT_EQ(shown(), (Date{2, 20, 2012}));     // now lies before: datemax
  EXPECT_EQ(range(mw), (Range{2, 2}));
  EXPECT_EQ(range(dw), (Range{10, 20}));
  set(g, dw, "value", Value(5));
  released(dw);
  EXPECT_EQ(shown(), (Date{2, 10, 2012}));
}

TEST_F(DatePicker, LimitsWrittenLaterApplyFromTheNextRelease) {
  sys::now = 1329515282.0;
  make(false, false);
  set(g, picker, "datemin", Value(k20120315));
  EXPECT_EQ(shown(), (Date{1, 17, 2012}));  // nothing moves yet
  EXPECT_EQ(range(mw), (Range{0, 11}));
  released(mw);
  EXPECT_EQ(shown(), (Date{2, 17, 2012}));  // the month moves up to datemin's; the 17th is after its day
  EXPECT_EQ(range(mw), (Range{2, 11}));
  EXPECT_EQ(range(dw), (Range{15, 31}));
  EXPECT_EQ(range(yw), (Range{1970, 2013}));
}

TEST_F(DatePicker, WritesAreForwardedToTheWheels) {
  sys::now = 1329515282.0;
  make(false, false);
  Calls cb;
  set(g, picker, "callback", cb.proc(2));
  set(g, picker, "x", Value(10));
  EXPECT_EQ(write(list({get(g, mw, "x"), get(g, dw, "x"), get(g, yw, "x")})), "(10 121 167)");
  set(g, picker, "w", Value(999));
  set(g, picker, "h", Value(999));
  EXPECT_EQ(write(list({get(g, mw, "w"), get(g, dw, "w"), get(g, yw, "w"), get(g, mw, "h")})), "(110 45 60 144)");
  set(g, picker, "y", Value(33));
  set(g, picker, "colorshade", Blue);
  for (const Value& w : {mw, dw, yw}) {
    EXPECT_TRUE(equal(get(g, w, "y"), Value(33)));
    EXPECT_TRUE(equal(get(g, w, "colorshade"), Blue));
  }
  Value f = block_font(3, 2, 10);
  set(g, picker, "bignumfnt", f);
  EXPECT_TRUE(get(g, dw, "bigfnt").identical(f));
  EXPECT_TRUE(get(g, yw, "bigfnt").identical(f));
  EXPECT_FALSE(get(g, mw, "bigfnt").identical(f));
  set(g, picker, "smlmonthfnt", f);
  EXPECT_TRUE(get(g, mw, "smlfnt").identical(f));
  EXPECT_FALSE(get(g, dw, "smlfnt").identical(f));
  set(g, picker, "hidden", Value(true));
  for (const Value& w : {mw, dw, yw}) EXPECT_TRUE(get(g, w, "hidden").truthy());
  // A written value moves the wheels without any range check, and keeps its year through
  // releases of the month and day wheels.
  set(g, picker, "value", Value(1577836800 + 5000));  // 1 January 2020, after the year wheel's range
  EXPECT_EQ(shown(), (Date{0, 1, 2020}));
  set(g, dw, "value", Value(9));
  released(dw);
  EXPECT_EQ(shown(), (Date{0, 9, 2020}));
  // Client writes never call the client's callback; the wheel's release did, with two arguments.
  ASSERT_EQ(cb.size(), 1u);
  EXPECT_TRUE(cb.args[0][0].identical(g));
  EXPECT_TRUE(equal(cb.args[0][1], picker));
}

TEST_F(DatePicker, TapOnTheDayWheelMovesTheDate) {
  sys::now = 1329515282.0;
  make(false, false, 20, 100);
  Calls cb;
  set(g, picker, "callback", cb.proc(2));
  // The day wheel spans x 131 .. 176 and y 100 .. 244 (cy 172); its values grow downwards.
  tap(g, 150, 140);
  EXPECT_EQ(shown(), (Date{1, 18, 2012}));
  EXPECT_TRUE(equal(get(g, picker, "value"), Value(k20120218)));
  EXPECT_EQ(cb.size(), 1u);
  tap(g, 150, 205);
  tap(g, 150, 205);
  EXPECT_EQ(shown(), (Date{1, 16, 2012}));
  EXPECT_EQ(cb.size(), 3u);
  // A drag on the month wheel to March, released: the day is kept.
  press(g, 70, 172);
  motion(g, 70, 172, 10.0);
  motion(g, 70, 222, 10.5);  // 100 pixels per second upwards brings the next month down to the centre
  redraw(g);
  release(g, 70, 222);
  EXPECT_EQ(shown(), (Date{2, 16, 2012}));
  EXPECT_EQ(cb.size(), 4u);
}

TEST_F(DatePicker, MonthWrittenBeyondTheYearIsTakenAtTheNearerEnd) {
  sys::now = 1329515282.0;
  make(false, false);
  set(g, mw, "value", Value(14));
  set(g, dw, "value", Value(31));
  released(mw);
  EXPECT_EQ(shown(), (Date{11, 31, 2012}));
  set(g, mw, "value", Value(-3));
  released(mw);
  EXPECT_EQ(shown(), (Date{0, 31, 2012}));
}

TEST_F(DatePicker, DayFunctions) {
  struct Case {
    Value secs;
    long long day, month, year, end_of_next;
  } cases[] = {
      {Value(1329515282.75), 17, 1, 2012, k20131231},
      {Value(0), 1, 0, 1970, 62985600},
      {Value(951782400), 29, 1, 2000, 1009756800},
      {Value(2147483600), 19, 0, 2038, 2208902400},
  };
  for (auto& c : cases) {
    EXPECT_TRUE(equal(glgui::datewheels_get_day(c.secs), Value(c.day))) << write(c.secs);
    EXPECT_TRUE(equal(glgui::datewheels_get_month(c.secs), Value(c.month))) << write(c.secs);
    EXPECT_TRUE(equal(glgui::datewheels_get_year(c.secs), Value(c.year))) << write(c.secs);
    EXPECT_TRUE(equal(glgui::datewheels_get_end_of_next_year(c.secs), Value(c.end_of_next))) << write(c.secs);
  }
}

// Time zones: the local midnight of a date is what the picker keeps.

TEST_F(DatePicker, ZoneAheadOfUtc) {
  zone("<+02>-2");
  sys::now = 1329515282.0;  // 23:48 local on 17 February 2012
  make(false, false);
  EXPECT_TRUE(equal(get(g, picker, "value"), Value(k20120217 - 7200)));
  EXPECT_EQ(range(yw), (Range{1970, 2013}));
  // 1 January 1970 begins before the epoch here; the picker still keeps that date.
  set(g, yw, "value", Value(1970));
  set(g, mw, "value", Value(0));
  set(g, dw, "value", Value(1));
  released(dw);
  EXPECT_EQ(shown(), (Date{0, 1, 1970}));
  EXPECT_TRUE(equal(get(g, picker, "value"), Value(-7200)));
  released(mw);
  EXPECT_EQ(shown(), (Date{0, 1, 1970}));
  EXPECT_EQ(range(dw), (Range{1, 31}));
}

TEST_F(DatePicker, ZoneBehindUtc) {
  zone("<-05>5");
  sys::now = 1329515282.0;  // 16:48 local on 17 February 2012
  make(false, false);
  EXPECT_TRUE(equal(get(g, picker, "value"), Value(k20120217 + 5 * 3600)));
  // The epoch falls on 31 December 1969 here: the first year is 1969, from that day on.
  EXPECT_EQ(range(yw), (Range{1969, 2013}));
  set(g, yw, "value", Value(1969));
  released(yw);
  EXPECT_EQ(shown(), (Date{11, 31, 1969}));
  EXPECT_TRUE(equal(get(g, picker, "value"), Value(-19 * 3600)));
  EXPECT_EQ(range(mw), (Range{11, 11}));
  EXPECT_EQ(range(dw), (Range{31, 31}));
}

TEST_F(DatePicker, DefaultEndIsCutWhenTheClockIsLate) {
  sys::now = 2130000000.0;  // June 2037: 31 December 2038 lies beyond what the calendar holds
  make(false, false);
  EXPECT_TRUE(equal(get(g, picker, "datemax"), Value(2147483600)));
  EXPECT_EQ(range(yw), (Range{1970, 2038}));
  EXPECT_EQ(shown(), (Date{5, 30, 2037}));
}

TEST_F(DatePicker, DrawsItsThreeWheels) {
  sys::now = 1329515282.0;
  make(false, false, 20, 100);
  redraw(g);
  // Each wheel shows its centre value in Red in the middle of its drum.
  for (auto [x0, x1] : {std::pair{22, 128}, std::pair{133, 174}, std::pair{179, 235}})
    EXPECT_FALSE(bands(x0, 140, x1 - x0, 64, channels(Red), true).empty()) << x0;
  set(g, picker, "hidden", Value(true));
  redraw(g);
  EXPECT_EQ(rgb(70, 172), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace tavimo::testing
