/*
 * Builds a date picker from three vertical wheels (month, day, year) grouped under a picker widget
 * that draws and handles nothing itself. Writes to the picker pass through its update handler to
 * the wheels, and a date in seconds is split into a 0-based month, a day and a year. Each wheel's
 * callback reads the three wheels back and clamps the date into datemin..datemax and the month's
 * length. It then narrows the wheels' bounds, stores the date's midnight in the picker, which
 * moves the wheels, and calls the picker's callback.
 */
#include "gui/wheels/datepicker.h"

#include <algorithm>
#include <string>

#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "gui/wheels/calendar.h"
#include "gui/wheels/vwheel.h"
#include "platform/events.h"

namespace tavimo {

namespace {

// The clock counts as set once it is past about a year after the epoch; before that the picker
// starts at a fixed date instead.
constexpr double kClockSet = 31000000.0;
constexpr int64_t kUnsetNow = 1329515282;
// The latest datemax: a little short of the last second of a signed 32-bit count.
constexpr int64_t kDateMaxLimit = 2147483600;

void set(const Value& g, const Value& id, const Value& key, const Value& v) { glgui_widget_set(g, id, key, v); }
void set(const Value& g, const Value& id, const char* name, const Value& v) = delete;  // keys are key:: symbols

// A value that is not a fixnum after truncation counts as 0.
int64_t fix_int(const Value& v) {
  Value f = fix(v);
  return f.is_fixnum() ? f.as_fixnum() : 0;
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool leap_year(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// month counts from 1 and must lie in 1..12. February is worked out here, so the list's own entry
// for it is never read.
int64_t month_length(int64_t month, int64_t year) {
  if (month == 2) return leap_year(year) ? 29 : 28;
  return list_ref(glgui::datewheel_month_lengths, month - 1).as_fixnum();
}

}  // namespace

namespace glgui {

Value datewheels_get_day(const Value& seconds) { return Value(static_cast<long long>(calendar::field(seconds, 'd'))); }
// The month wheel counts from 0, so March gives 2.
Value datewheels_get_month(const Value& seconds) {
  return Value(static_cast<long long>(calendar::field(seconds, 'm') - 1));
}
Value datewheels_get_year(const Value& seconds) { return Value(static_cast<long long>(calendar::field(seconds, 'Y'))); }

// The midnight that starts 31 December of the year after the instant's year: any instant in 2024
// gives that of 31 December 2025.
Value datewheels_get_end_of_next_year(const Value& seconds) {
  return calendar::instant(calendar::field(seconds, 'Y') + 1, 12, 31, 0, 0);
}

// Properties shared by all three wheels are copied to each, while the value, x and the fonts are
// translated per wheel; any other key goes nowhere. x puts the day and year wheels 111 and 157
// pixels right, one pixel past the 110-wide month wheel and the 45-wide day wheel.
void datewheel_update(const Value& g, const Value& id, const Value& key, const Value& value) {
  Value mw = wget(g, id, key::monthwheel), dw = wget(g, id, key::datewheel), yw = wget(g, id, key::yearwheel);
  auto is = [&key](const Value& k) { return key.identical(k); };
  if (is(key::y) || is(key::hidden) || is(key::topdown) || is(key::colorvalue) || is(key::colorshade)) {
    for (const Value& w : {mw, dw, yw}) glgui_widget_set(g, w, key, value);
  } else if (is(key::value)) {
    set(g, mw, key::value, datewheels_get_month(value));
    set(g, dw, key::value, datewheels_get_day(value));
    set(g, yw, key::value, datewheels_get_year(value));
  } else if (is(key::x)) {
    set(g, mw, key::x, value);
    set(g, dw, key::x, value + 111);
    set(g, yw, key::x, value + 157);
  } else if (is(key::bignumfnt)) {
    set(g, dw, key::bigfnt, value);
    set(g, yw, key::bigfnt, value);
  } else if (is(key::smlnumfnt)) {
    set(g, dw, key::smlfnt, value);
    set(g, yw, key::smlfnt, value);
  } else if (is(key::bigmonthfnt)) {
    set(g, mw, key::bigfnt, value);
  } else if (is(key::smlmonthfnt)) {
    set(g, mw, key::smlfnt, value);
  }
}

const Value& datewheel_update_handle() {
  // Built once and shared by every picker; it always returns void.
  static const Value p = Value::procedure("glgui:datewheel-update", 4, 4, [](std::span<const Value> a) {
    datewheel_update(a[0], a[1], a[2], a[3]);
    return Value::void_();
  });
  return p;
}

Value datewheels_callback(const Value& picker, const Value& mw, const Value& dw, const Value& yw) {
  // Only the container, the first argument, is read; the wheel's id and any further event
  // arguments are ignored.
  return Value::procedure("glgui:datewheels-callback", 2, -1, [picker, mw, dw, yw](std::span<const Value> a) {
    const Value& g = a[0];
    // A month index that a client wrote beyond 0..11 straight into the wheel is taken at the
    // nearer end, so that the month has a length.
    int64_t month = std::clamp<int64_t>(1 + fix_int(wget(g, mw, key::value)), 1, 12);
    int64_t day = fix_int(wget(g, dw, key::value));
    int64_t year = fix_int(wget(g, yw, key::value));
    Value datemin = wget(g, picker, key::datemin), datemax = wget(g, picker, key::datemax);
    // Both bounds are read from the picker on every call, so a later change to them applies at the
    // next wheel move.
    int64_t minyear = calendar::field(datemin, 'Y'), maxyear = calendar::field(datemax, 'Y');

    // The earliest date: nothing before datemin's month and, in that month, its day.
    if (year == minyear) {
      // Example: with datemin on 15 March 2020 and the wheels at 10 February 2020, the month rises
      // to March and the day to 15. The month wheel's minimum becomes 2 and the day wheel's
      // becomes 15.
      int64_t minmonth = calendar::field(datemin, 'm');
      if (minmonth > month) month = minmonth;
      set(g, mw, key::valmin, Value(static_cast<long long>(minmonth - 1)));
      if (month == minmonth) {
        int64_t minday = calendar::field(datemin, 'd');
        if (minday > day) day = minday;
        set(g, dw, key::valmin, Value(static_cast<long long>(minday)));
      } else {
        set(g, dw, key::valmin, Value(1));
      }
    } else {
      set(g, mw, key::valmin, Value(0));
      set(g, dw, key::valmin, Value(1));
    }

    // The latest date likewise; datemax's own day bounds its month, otherwise the month's length.
    bool bounded_day = false;
    // Runs after the lower bound, so when datemin and datemax fall in the same month the upper
    // bound has the last word.
    if (year == maxyear) {
      int64_t maxmonth = calendar::field(datemax, 'm');
      if (maxmonth < month) month = maxmonth;
      set(g, mw, key::valmax, Value(static_cast<long long>(maxmonth - 1)));
      if (month == maxmonth) {
        int64_t maxday = calendar::field(datemax, 'd');
        if (maxday < day) day = maxday;
        set(g, dw, key::valmax, Value(static_cast<long long>(maxday)));
        bounded_day = true;
      }
    } else {
      set(g, mw, key::valmax, Value(11));
    }
    // Outside datemax's month the day is cut to the month's length: 30 February 2023 becomes 28
    // February.
    if (!bounded_day) {
      int64_t days = month_length(month, year);
      if (days < day) day = days;
      set(g, dw, key::valmax, Value(static_cast<long long>(days)));
    }

    // Storing the date's midnight moves the wheels to it through the picker's update handler.
    glgui_widget_set(g, picker, key::value, calendar::instant(year, month, day, 0, 0));
    // Read after the new value is stored, so the client's callback sees the clamped date; it
    // receives only the container and the picker's id.
    Value callback = wget(g, picker, key::callback);
    return callback.truthy() ? callback(g, picker) : Value::void_();
  });
}

}  // namespace glgui

Value glgui_datewheels(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                       const Value& datemin, const Value& datemax, const Value& colorvalue, const Value& colorshade,
                       const Value& bignumfnt, const Value& smlnumfnt, const Value& bigmonthfnt,
                       const Value& smlmonthfnt) {
  using namespace glgui;
  const Value no(false);
  const Value limit(static_cast<long long>(kDateMaxLimit));
  // A clock still near the epoch is replaced by the fixed starting instant.
  Value now = sys::now > kClockSet ? Value(sys::now) : Value(static_cast<long long>(kUnsetNow));
  Value dmin = datemin.truthy() ? datemin : Value(0);
  // The default end lies beyond the limit too once the clock reads 2037 or later.
  Value dmax = !datemax.truthy() ? num_min(datewheels_get_end_of_next_year(now), limit)
               : datemax > limit ? limit
                                 : datemax;
  // The clock's reading when it lies within the bounds, otherwise datemax, even when the clock
  // reads before datemin.
  Value value = dmin <= now && now <= dmax ? now : dmax;

  // The month wheel has no numeric bounds and shows datewheel_months; the first callback run gives
  // it 0..11 or narrower.
  Value mw = glgui_vwheel(g, x, y, 110, 144, no, no, no, no, colorvalue, colorshade, bigmonthfnt, smlmonthfnt, no,
                          datewheel_months);
  Value dw = glgui_vwheel(g, x + 111, y, 45, 144, 1, 31, no, no, colorvalue, colorshade, bignumfnt, smlnumfnt, no, 1);
  Value yw = glgui_vwheel(g, x + 157, y, 60, 144, datewheels_get_year(dmin), datewheels_get_year(dmax), no, no,
                          colorvalue, colorshade, bignumfnt, smlnumfnt, no, 1);
  // Built once for all pickers. It has no draw or input procedure, only the update handler that
  // forwards property writes to the wheels.
  static const WidgetKind kind("datewheels", nullptr, nullptr,
                               {{key::callback, no},
                                {key::update_handle, datewheel_update_handle()},
                                {key::hidden, no},
                                {key::topdown, Value(true)}});
  Value picker = kind.add(g, {{key::x, x},
                              {key::y, y},
                              {key::w, w},
                              {key::h, h},
                              {key::datemin, dmin},
                              {key::value, value},
                              {key::datemax, dmax},
                              {key::colorvalue, colorvalue},
                              {key::colorshade, colorshade},
                              {key::bignumfnt, bignumfnt},
                              {key::smlnumfnt, smlnumfnt},
                              {key::bigmonthfnt, bigmonthfnt},
                              {key::smlmonthfnt, smlmonthfnt},
                              {key::monthwheel, mw},
                              {key::datewheel, dw},
                              {key::yearwheel, yw}});
  // Must follow kind.add, because the update handler reads the wheels' ids back from the picker.
  datewheel_update(g, picker, key::topdown, Value(true));
  datewheel_update(g, picker, key::value, value);
  // Each wheel gets its own procedure, and all three capture the same ids.
  for (const Value& wheel : {mw, dw, yw}) set(g, wheel, key::callback, datewheels_callback(picker, mw, dw, yw));
  // The first run narrows the wheels for the starting date and stores its midnight.
  datewheels_callback(picker, mw, dw, yw)(g, mw);
  return picker;
}

}  // namespace tavimo
