// Local calendar fields of instants and local instants of dates, for the date and time pickers.
//
// Both go through the system's time text (seconds_to_string, string_to_seconds). Those stop at the
// signed 32-bit range and at the local start of 1970; the pickers can still meet instants beyond
// that (the local midnight of 1 January 1970 lies before the epoch in a zone ahead of UTC, the
// epoch falls on 31 December 1969 in a zone behind it), so here such instants are worked out with
// the C library's local time directly. Everything is local time.
#pragma once

#include <string_view>

#include "core/value.h"

namespace tavimo::glgui::calendar {

// The number of one conversion of the instant in local time: 'd' day of the month, 'm' month
// (1-12), 'Y' year, 'H' hour, 'M' minute. The instant (any real number) is truncated first.
int64_t field(const Value& seconds, char conversion);

// The local instant of a date and time as the text "month/day/year hour:minute:00" read with
// "%m/%d/%Y %H:%M:%S", an exact integer; outside what that reading gives, the C library's local
// conversion of the same fields (which may be negative).
Value instant(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute);

// The failure value of string_to_seconds.
inline constexpr int64_t kFailure = 4294967295LL;

// The C library's local conversion of the fields (daylight saving left to it).
Value mktime_local(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute);

}  // namespace tavimo::glgui::calendar
