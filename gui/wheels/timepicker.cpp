/*
 * Builds the time picker from two wrapping vertical wheels and a picker widget that is never drawn
 * and receives no input, and keeps the three in step. The picker's update handler forwards writes
 * of the picker's properties to the wheels, splitting `value` into an hour and a minute. Each
 * wheel's callback reads both wheels, writes the resulting instant to the picker's `value`, which
 * moves the wheels back through the handler, and then calls the client's callback.
 * glgui_timewheels_set_time turns an hour text and a minute text into that instant.
 */
#include "gui/wheels/timepicker.h"

#include <string>

#include "core/log.h"
#include "core/number.h"
#include "core/numtext.h"
#include "core/timetext.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "gui/wheels/calendar.h"
#include "gui/wheels/vwheel.h"
#include "platform/events.h"

namespace tavimo {

namespace {

void set(const Value& g, const Value& id, const Value& key, const Value& v) { glgui_widget_set(g, id, key, v); }
void set(const Value& g, const Value& id, const char* name, const Value& v) = delete;  // keys are key:: symbols

// A value that fix does not turn into a fixnum reads as 0, so a wheel holding false gives hour or
// minute 0.
int64_t fix_int(const Value& v) {
  Value f = fix(v);
  return f.is_fixnum() ? f.as_fixnum() : 0;
}

// Strings are taken as their text and anything else as its display form, so the number 7 gives
// "7".
std::string text_of(const Value& v) { return v.is_string() ? v.utf8() : display(v); }

}  // namespace

namespace glgui {

Value timewheels_get_hour(const Value& seconds) { return Value(static_cast<long long>(calendar::field(seconds, 'H'))); }
Value timewheels_get_minute(const Value& seconds) {
  return Value(static_cast<long long>(calendar::field(seconds, 'M')));
}

// Position, visibility, direction, colours and fonts are copied to both wheels. `value` is split
// into hour and minute. For `x`, the minute wheel is kept 46 to the right, the same offset used at
// creation, so x = 100 puts it at 146. Other keys, such as w, h and callback, stay on the picker
// only.
void timewheel_update(const Value& g, const Value& id, const Value& key, const Value& value) {
  Value hw = wget(g, id, key::hourwheel), mw = wget(g, id, key::minutewheel);
  auto is = [&key](const Value& k) { return key.identical(k); };
  if (is(key::y) || is(key::hidden) || is(key::topdown) || is(key::colorvalue) || is(key::colorshade) ||
      is(key::bigfnt) || is(key::smlfnt)) {
    glgui_widget_set(g, hw, key, value);
    glgui_widget_set(g, mw, key, value);
  } else if (is(key::value)) {
    set(g, hw, key::value, timewheels_get_hour(value));
    set(g, mw, key::value, timewheels_get_minute(value));
  } else if (is(key::x)) {
    set(g, hw, key::x, value);
    set(g, mw, key::x, value + 46);
  }
}

const Value& timewheel_update_handle() {
  // Built once. It takes exactly four arguments and returns void.
  static const Value p = Value::procedure("glgui:timewheel-update", 4, 4, [](std::span<const Value> a) {
    timewheel_update(a[0], a[1], a[2], a[3]);
    return Value::void_();
  });
  return p;
}

Value timewheels_callback(const Value& picker, const Value& hw, const Value& mw) {
  // Each call makes a new procedure that keeps the picker and wheel ids it was given. It accepts
  // two or more arguments, because wheels call it with (container, id, 0, 0, 0), and it uses only
  // the container.
  return Value::procedure("glgui:timewheels-callback", 2, -1, [picker, hw, mw](std::span<const Value> a) {
    const Value& g = a[0];
    int64_t hour = fix_int(wget(g, hw, key::value));
    int64_t minute = fix_int(wget(g, mw, key::value));
    // Storing the instant moves the wheels to its hour and minute through the update handler.
    glgui_widget_set(g, picker, key::value, calendar::instant(1970, 1, 1, hour, minute));
    Value callback = wget(g, picker, key::callback);
    return callback.truthy() ? callback(g, picker) : Value::void_();
  });
}

}  // namespace glgui

Value glgui_timewheels(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                       const Value& colorvalue, const Value& colorshade, const Value& bigfnt, const Value& smlfnt) {
  using namespace glgui;
  const Value no(false);
  Value now(sys::now);
  Value hw =
      glgui_vwheel(g, x, y, 45, 144, no, no, no, no, colorvalue, colorshade, bigfnt, smlfnt, no, timewheel_hours);
  Value mw = glgui_vwheel(g, x + 46, y, 45, 144, no, no, no, no, colorvalue, colorshade, bigfnt, smlfnt, no,
                          timewheel_minutes);
  // Without draw or input procedures, the picker widget only holds the value and forwards writes
  // to the wheels.
  static const WidgetKind kind("timewheels", nullptr, nullptr,
                               {{key::callback, no},
                                {key::update_handle, timewheel_update_handle()},
                                {key::hidden, no},
                                {key::topdown, Value(true)}});
  Value picker = kind.add(g, {{key::x, x},
                              {key::y, y},
                              {key::w, w},
                              {key::h, h},
                              {key::value, now},
                              {key::colorvalue, colorvalue},
                              {key::colorshade, colorshade},
                              {key::bigfnt, bigfnt},
                              {key::smlfnt, smlfnt},
                              {key::hourwheel, hw},
                              {key::minutewheel, mw}});
  set(g, hw, key::cycle, Value(true));
  set(g, mw, key::cycle, Value(true));
  set(g, hw, key::callback, timewheels_callback(picker, hw, mw));
  set(g, mw, key::callback, timewheels_callback(picker, hw, mw));
  // The handler is called directly so that both wheels take topdown and the starting time before
  // the picker is returned. The wheel callbacks are set only after the picker exists, since they
  // need its id.
  timewheel_update(g, picker, key::topdown, Value(true));
  timewheel_update(g, picker, key::value, now);
  return picker;
}

bool glgui_timewheels_set_time(const Value& g, const Value& id, const Value& hour, const Value& minute) {
  // Hour "7" and minute "30" give "01/01/1970 7:30:00".
  std::string text = "01/01/1970 " + text_of(hour) + ":" + text_of(minute) + ":00";
  Value secs = string_to_seconds(text, "%m/%d/%Y %H:%M:%S");
  // Where the time lies before the epoch (a zone ahead of UTC), the reading fails; the C library's
  // conversion still gives the instant, which shows the same hour and minute.
  if (secs.is_fixnum() && secs.as_fixnum() == glgui::calendar::kFailure) {
    // The fallback is taken only when both texts read as integers; anything else keeps the failure
    // result.
    Value hn = string_to_number(text_of(hour)), mn = string_to_number(text_of(minute));
    if (hn.is_fixnum() && mn.is_fixnum())
      secs = glgui::calendar::mktime_local(1970, 1, 1, hn.as_fixnum(), mn.as_fixnum());
  }
  // A text that is no time of day leaves the failure result, an instant in 2106: the picker keeps
  // the time it shows.
  if (!secs.is_fixnum() || secs.as_fixnum() == glgui::calendar::kFailure) {
    log_warning("glgui-timewheels-set-time: not a time of day: ", text_of(hour), ":", text_of(minute));
    return false;
  }
  // Writing `value` moves the wheels through the update handler without calling the client's
  // callback.
  return glgui_widget_set(g, id, key::value, secs);
}

}  // namespace tavimo
