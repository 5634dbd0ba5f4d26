// The event log of a store: time-stamped event records (time text level), newest first, under
// the key "EventList" in category "event". Events above level 1 pass a gray list (the key
// "EventGrayList", oldest first) that suppresses a repeated text for 60 seconds from its first
// appearance.
//
// Adding an event reads the list and writes it back as two store operations, so callers that add
// events to one store from several threads serialise those calls among themselves. The store
// must exist.
#pragma once

#include <span>

#include "core/value.h"

namespace tavimo {

namespace event {

// How long a text stays on the gray list, in seconds (`event:grayperiod`).
constexpr double grayperiod = 60.0;

// True when text is on the store's gray list. Rewrites the list at time now: entries younger than
// the gray period stay, and a text that was not found is put on it with time now.
bool graylisted_p(const Value& store, const Value& text, double now);

}  // namespace event

// Adds the record (now text level), text being the values joined by ":" (numbers with one
// decimal, cut, and none when it is 0; strings as they are; anything else in written form).
// Answers what `store_set` answers; no value when a level above 1 found the text gray-listed.
Value store_event_add(const Value& store, const Value& level, std::span<const Value> values);
template <class... V>
Value store_event_add(const Value& store, const Value& level, V&&... values) {
  Value vs[] = {Value(), Value(std::forward<V>(values))...};
  return store_event_add(store, level, std::span<const Value>(vs + 1, sizeof...(V)));
}

// Empties the event list (the key keeps an entry holding the empty list) and the category
// "event"; the gray list stays.
void store_event_clear(const Value& store);

// The records from the head of the list whose time is at or after since, newest first; the walk
// stops at the first older record.
Value store_event_listnew(const Value& store, double since = 0.0);

}  // namespace tavimo
