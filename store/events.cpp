/*
 * Keeps a store's event log and the gray list that filters repeated high-level events. Each added
 * event becomes a record of the shared current time, its joined text and its level, consed onto
 * the front of "EventList", so the list's head is always the newest record. An event with an
 * integer level above 1 first goes through `graylisted_p`, which both answers the question and
 * rewrites the gray list. Reading new events depends on the newest-first order to stop early.
 */
#include "store/events.h"

#include <string>

#include "core/number.h"
#include "core/numtext.h"
#include "store/store.h"

namespace tavimo {

namespace {

// Joins the values into one text, for example ("door" "open") gives "door:open"; an empty span
// gives the empty string.
std::string event_text(std::span<const Value> values) {
  std::string text;
  for (size_t i = 0; i < values.size(); i++) {
    const Value& v = values[i];
    if (i > 0) text += ':';
    if (v.is_number())
      text += float_to_autostring(flo(v), Value(1));
    else if (v.is_string())
      text += v.utf8();
    else
      text += write(v);
  }
  return text;
}

}  // namespace

namespace event {

bool graylisted_p(const Value& store, const Value& text, double now) {
  Value gray = store_ref(store, "EventGrayList", Value::null());
  ListBuilder kept;
  bool found = false;
  // The match test runs on every entry, including one dropped below as expired, so an expired
  // match still counts as found for this call.
  for (Value p = gray; p.is_pair(); p = p.cdr()) {
    const Value& entry = p.car();
    // The comparison is strict, so an entry exactly 60 seconds old is dropped.
    if (now - to_double(list_ref(entry, 0)) < grayperiod) kept.push(entry);
    if (equal(list_ref(entry, 1), text)) found = true;
  }
  // Appended after the kept entries, so the list stays oldest first.
  if (!found) kept.push(list({Value(now), text}));
  store_set(store, "EventGrayList", kept.finish());
  return found;
}

}  // namespace event

Value store_event_add(const Value& store, const Value& level, std::span<const Value> values) {
  double now = store::now();
  Value events = store_ref(store, "EventList", Value::null());
  Value text(event_text(values));
  // The short-circuit means the gray list is read and rewritten only for a real integer level
  // above 1, such as 2; a level of 1 or 2.5 skips it.
  if (level.is_real() && num_is_integer(level) && num_gt(level, Value(1)) && event::graylisted_p(store, text, now))
    return Value::void_();
  Value record = list({Value(now), text, level});
  // The record goes in front of the list read above, and "EventList" is filed once under category
  // "event".
  return store_set(store, "EventList", Value::cons(record, events), "event");
}

void store_event_clear(const Value& store) {
  store_set(store, "EventList", Value::null());
  store_clearcat(store, "event");
}

Value store_event_listnew(const Value& store, double since) {
  ListBuilder out;
  for (Value p = store_ref(store, "EventList", Value::null()); p.is_pair(); p = p.cdr()) {
    // Written as a negation so that a time that does not compare, such as NaN, also ends the walk.
    if (!(to_double(p.car().car()) >= since)) break;
    out.push(p.car());
  }
  return out.finish();
}

}  // namespace tavimo
