// Small helpers shared by the messaging screens: store "main", the fonts and images they draw
// with, callback values, and the checks of the records they index.
#pragma once

#include <functional>
#include <string>

#include "core/value.h"

namespace tavimo::messaging {

const Value& MAIN();
Value main_ref(const char* key, const Value& dflt = Value(false));
void main_set(const char* key, const Value& value);

// A widget callback value (g id type x y) around fn.
Value callback(const char* name,
               std::function<void(const Value& g, const Value& id, int type, const Value& x, const Value& y)> fn);
// A list row value (g id x y w h selected) around fn, which receives the row's box.
Value row(const char* name, std::function<void(const Value& x, const Value& y, const Value& w, const Value& h)> fn);

// An alert record that the screens can read: a list of five or more elements whose time is a
// number, sender and body are strings and priority is a number. The communication thread only
// stores such records; a login reply may carry others, which are shown as empty rows and never
// opened.
bool alert_record_p(const Value& rec);
// A chat record: a list of four or more elements, time a number, partner and text strings.
bool chat_record_p(const Value& rec);

// The longest age shown beside a record, in seconds: 2^53, about 285 million years.
inline constexpr double MAX_AGE_SHOWN = 9007199254740992.0;

// The age of a record as shown beside it ("31sec", "2min", "5hr", "1days"), or "" for an age of
// 30 seconds or less, of MAX_AGE_SHOWN or more, or not a finite number; the number is truncated.
std::string age_text(const Value& age);

// The first element of a list, or false.
Value first_of(const Value& v);

}  // namespace tavimo::messaging
