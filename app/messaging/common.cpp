/*
 * Gives the messaging screens one way into store "main" (main_ref, main_set), wraps C++ functions
 * as procedure values for widget callbacks and list rows, checks the shape of alert and chat
 * records, and formats record ages. record_age_text reads "LastUpdateTime" from "main", subtracts
 * the record's time and hands the difference to age_text, which picks one unit and truncates.
 */
#include "app/messaging/common.h"

#include <cmath>

#include "app/shell/messages.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/text.h"
#include "store/store.h"

namespace tavimo::messaging {

const Value& MAIN() {
  // A function-local static, so the key is built once and every caller gets the same object.
  static const Value s("main");
  return s;
}

Value main_ref(const char* key, const Value& dflt) { return store_ref(MAIN(), Value(key), dflt); }

void main_set(const char* key, const Value& value) { store_set(MAIN(), Value(key), value); }

Value callback(const char* name, std::function<void(const Value&, const Value&, int, const Value&, const Value&)> fn) {
  return Value::procedure(name, 5, 5, [fn](std::span<const Value> a) {
    // The type argument is truncated to int only when it is a real number; any other value reaches
    // fn as 0.
    fn(a[0], a[1], a[2].is_real() ? static_cast<int>(a[2].to_double()) : 0, a[3], a[4]);
    return Value::void_();
  });
}

Value row(const char* name, std::function<void(const Value&, const Value&, const Value&, const Value&)> fn) {
  return Value::procedure(name, 7, 7, [fn](std::span<const Value> a) {
    // Only elements 2 to 5 (x y w h) reach fn; g, id and the selected flag are dropped.
    fn(a[2], a[3], a[4], a[5]);
    return Value::void_();
  });
}

bool alert_record_p(const Value& rec) {
  if (!is_list(rec) || list_length(rec) < 5) return false;
  return alert::sender(rec).is_string() && alert::body(rec).is_string();
}

bool chat_record_p(const Value& rec) { return is_list(rec) && list_length(rec) >= 4 && chat::partner(rec).is_string(); }

Value shown_text(const Value& v) {
  static const Value unknown("?");
  return v.is_string() ? drawn_text(v) : unknown;
}

std::string record_age_text(const Value& time) {
  const Value now = main_ref("LastUpdateTime", Value(0));
  return time.is_real() && now.is_real() ? age_text(now - time) : std::string();
}

std::string age_text(const Value& age) {
  // The negated comparison also rejects NaN. Ages of 30 or less give "", so 30 shows nothing and
  // 31 shows "31sec".
  if (!age.is_real() || (age.is_flonum() && !std::isfinite(age.as_flonum())) || !(age > Value(30))) return "";
  // An age no clock gives (times of different units, or beyond any clock) shows none: its digits
  // would fill no column and cost a frame.
  if (!(age < Value(MAX_AGE_SHOWN))) return "";
  auto whole = [](const Value& v) { return number_to_string(fix(v)); };
  if (age < Value(60)) return whole(age) + "sec";
  // The quotient is truncated, not rounded: 90 gives 90/60 = 1.5, which shows as "1min"; 7200
  // gives "2hr" at the next step.
  if (age < Value(3600)) return whole(age / Value(60)) + "min";
  if (age < Value(86400)) return whole(age / Value(3600)) + "hr";
  return whole(age / Value(86400)) + "days";
}

Value first_of(const Value& v) { return v.is_pair() ? v.car() : Value(false); }

}  // namespace tavimo::messaging
