// Checks on reminder records, which come from the server and from the set-up screen.
#pragma once

#include <ctime>
#include <string>

#include "core/value.h"

namespace tavimo {

// A time reminder's when is a pair (seconds repeat-minutes); anything else is a phase reminder.
inline bool reminder_is_time(const Value& when) { return when.is_pair(); }
// (seconds repeat-minutes): a list of two finite real numbers, seconds a time the formatters take.
bool valid_time(const Value& when);
// A phase number 0..3.
bool valid_phase(const Value& when);
// Why the set-up screen cannot show and save the record as it is (the room is not one of
// "myRooms", the task not one of "task-names", the repeat not one of the listed intervals, the
// phase not 0..3, or the record is not of that shape); the empty text when it can.
std::string reminder_problem(const Value& record);
// The local calendar fields of an instant.
std::tm local_fields(double seconds);

}  // namespace tavimo
