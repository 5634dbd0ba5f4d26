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

// An alert record that the screens can open and answer: a list of five or more elements whose
// sender and body are strings; its time and priority may be anything (no age is shown for a time
// that is not a number, and a priority that is not a positive number waits for no answer). The
// communication thread only stores such records; a login reply may carry other elements, which
// keep their rows (empty ones) and are never opened.
bool alert_record_p(const Value& rec);
// A chat record that the screens show: a list of four or more elements whose partner is a string;
// a text that is not a string shows as "?", and a flag other than 1 as a received message.
bool chat_record_p(const Value& rec);

// A record's text as a screen draws it: cut (drawn_text) when it is a string, else "?".
Value shown_text(const Value& v);

// The age text (age_text) of a record of the given time against "LastUpdateTime"; "" when either
// is not a real number.
std::string record_age_text(const Value& time);

// The longest age shown beside a record, in seconds: 2^53, about 285 million years.
inline constexpr double MAX_AGE_SHOWN = 9007199254740992.0;

// The age of a record as shown beside it ("31sec", "2min", "5hr", "1days"), or "" for an age of
// 30 seconds or less, of MAX_AGE_SHOWN or more, or not a finite number; the number is truncated.
std::string age_text(const Value& age);

// The first element of a list, or false.
Value first_of(const Value& v);

}  // namespace tavimo::messaging
