/*
 * Gives local calendar fields of instants and local instants of dates. It uses the system time
 * text where it can and falls back on the C library's local time outside that range. field formats
 * one conversion and reads the number back, or takes it from localtime_r; instant reads a
 * formatted date back, or converts it with mktime.
 */
#include "gui/wheels/calendar.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/number.h"
#include "core/numtext.h"
#include "core/timetext.h"

namespace tavimo::glgui::calendar {

namespace {

// The instants that the time text formats: the signed 32-bit range.
constexpr int64_t kTextMax = 2147483647LL;

// Turns a broken-down time into the number its conversion would print. tm_mon counts from 0 and
// tm_year from 1900, so March 2020 gives 3 and 2020.
int64_t from_tm(const std::tm& t, char conversion) {
  switch (conversion) {
    case 'd':
      return t.tm_mday;
    case 'm':
      return t.tm_mon + 1;
    case 'Y':
      return t.tm_year + 1900LL;
    case 'H':
      return t.tm_hour;
    case 'M':
      return t.tm_min;
    default:
      return 0;
  }
}

}  // namespace

int64_t field(const Value& seconds, char conversion) {
  Value s = fix(seconds);
  // Far beyond any calendar the C library keeps; such an instant is taken at the nearer end.
  constexpr int64_t kFar = 1LL << 40;
  // A value too large for a fixnum is taken by its sign only, as the nearer of the two far ends.
  int64_t secs = s.is_fixnum() ? std::clamp<int64_t>(s.as_fixnum(), -kFar, kFar) : (num_is_negative(s) ? -kFar : kFar);
  if (secs >= 0 && secs <= kTextMax) {
    const char format[] = {'%', conversion, '\0'};
    std::string text = seconds_to_string(Value(static_cast<long long>(secs)), format);
    Value n = text.empty() ? Value(false) : string_to_number(text);
    // A text that does not read back as a fixnum falls through to localtime_r.
    if (n.is_fixnum()) return n.as_fixnum();
  }
  std::time_t tt = static_cast<std::time_t>(secs);
  std::tm t{};
  // When localtime_r cannot convert the instant, every conversion gives 0.
  if (!localtime_r(&tt, &t)) return 0;
  return from_tm(t, conversion);
}

Value mktime_local(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute) {
  std::tm t{};
  t.tm_year = static_cast<int>(year - 1900);
  t.tm_mon = static_cast<int>(month - 1);
  t.tm_mday = static_cast<int>(day);
  t.tm_hour = static_cast<int>(hour);
  t.tm_min = static_cast<int>(minute);
  // Lets mktime decide whether daylight saving applies to the date.
  t.tm_isdst = -1;
  return Value(static_cast<long long>(std::mktime(&t)));
}

Value instant(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute) {
  char text[96];
  std::snprintf(text, sizeof text, "%lld/%lld/%lld %lld:%lld:00", static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(year), static_cast<long long>(hour),
                static_cast<long long>(minute));
  Value secs = string_to_seconds(text, "%m/%d/%Y %H:%M:%S");
  if (secs.is_fixnum() && secs.as_fixnum() != kFailure) return secs;
  return mktime_local(year, month, day, hour, minute);
}

}  // namespace tavimo::glgui::calendar
