// Instants and durations as text, and text back to instants.
//
// Seconds count from 1970-01-01 00:00:00 UTC. The formatters accept any real number, truncate it
// toward zero and take it as an unsigned 32-bit count: below 0 or above 4294967295 is an argument
// error. The calendar conversions work on the signed 32-bit range, 0 to 2147483647; an instant
// outside it (or a local time before the epoch) has no calendar fields and formats as "".
//
// Formats are strftime-like with the system's own directives and English names; the result is
// at most 59 characters (the first 59 of the full expansion; a multi-byte character that would be
// split at that limit is left out). %c, %x and %X are the C library's strftime texts of the
// current locale. A format that begins with %Q gives the Stardate text instead.
//
// The instant formatters keep a one-entry cache per thread, keyed by the seconds, the format (up
// to 59 characters; longer formats are never cached) and local-or-UTC. Changing the time zone
// does not clear it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/value.h"

namespace tavimo {

// Whether the formatters take `seconds`: a real whose truncation lies in 0 .. 4294967295. Drawing
// code asks this first, so that no value that reaches a screen makes a formatter raise.
bool seconds_formattable_p(const Value& seconds);

// `seconds->string`: the instant in local time.
std::string seconds_to_string(const Value& seconds, std::string_view format);

// `localseconds->string`: the instant's fields taken in UTC, so that no zone or daylight-saving
// shift applies (for seconds that already count local time).
std::string localseconds_to_string(const Value& seconds, std::string_view format);

// `seconds->timestamp`: local time as "%y%m%d-%H%M%S", for example 150309-080706.
std::string seconds_to_timestamp(const Value& seconds);

// `time->string` and `time->timestamp`: the same for a point of the system clock.
std::string time_to_string(std::chrono::system_clock::time_point t, std::string_view format);
std::string time_to_timestamp(std::chrono::system_clock::time_point t);

// `secondselapsed->string`: a duration. Hours are not taken modulo 24 (90061 gives "25:01:01");
// only %H, %M, %S and the directives built from them have defined texts. No cache, no %Q rule.
std::string secondselapsed_to_string(const Value& seconds, std::string_view format = "%T");

// `string->seconds`: reads a local instant from text with a strptime-like format. Fields the
// format does not set start at 1900-01-01 00:00:00. Text left after the format is ignored.
// A text that does not match the format, or an instant outside 0 .. 2147483647, gives the
// failure value 4294967295. The result is an exact integer.
Value string_to_seconds(std::string_view text, std::string_view format);

// `current-time-seconds`: the system clock as seconds since the epoch, with its fraction.
double current_time_seconds();

}  // namespace tavimo
