#include "app/shell/door.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>

#include "core/exact.h"
#include "core/log.h"
#include "core/number.h"
#include "store/store.h"

namespace tavimo::door {

namespace {

// The deepest nesting that excerpt shows; deeper structure prints as "...".
constexpr int EXCERPT_DEPTH = 6;

// Appends the written form of v to out while it is shorter than limit. Every element visited
// adds at least one character, so the work is bounded by the limit whatever v's shape.
class Excerpt {
 public:
  explicit Excerpt(size_t limit) : limit_(limit) {}

  void add(const Value& v, int depth) {
    if (full()) return;
    if (depth > EXCERPT_DEPTH) {
      put("...");
      return;
    }
    switch (v.kind()) {
      case Kind::Pair: {
        put("(");
        Value p = v;
        bool first = true;
        while (p.is_pair() && !full()) {
          if (!first) put(" ");
          first = false;
          add(p.car(), depth + 1);
          Value next = p.cdr();
          p = std::move(next);
        }
        if (!p.is_pair() && !p.is_null()) {
          put(" . ");
          add(p, depth + 1);
        }
        put(")");
        return;
      }
      case Kind::Vector: {
        put("#(");
        bool first = true;
        for (const Value& x : v.vec()) {
          if (full()) break;
          if (!first) put(" ");
          first = false;
          add(x, depth + 1);
        }
        put(")");
        return;
      }
      case Kind::String: {
        put("\"");
        for (char32_t c : v.str()) {
          if (full()) break;
          if (c == '"' || c == '\\')
            put(c == '"' ? "\\\"" : "\\\\");
          else if (c < 32)
            put("?");
          else
            put(utf8_encode(c));
        }
        put("\"");
        return;
      }
      case Kind::Bignum: {
        // The digits of a huge integer cost time to make; its size says enough.
        size_t digits = mpz_sizeinbase(as_mpz(v).get_mpz_t(), 10);
        if (digits > 40)
          put("#<integer of " + std::to_string(digits) + " digits>");
        else
          put(number_to_string(v));
        return;
      }
      case Kind::Ratnum:
      case Kind::Cpxnum:
        put("#<number>");
        return;
      case Kind::HVector:
        put("#<vector of " + std::to_string(v.hlength()) + " numbers>");
        return;
      default:
        put(write(v));
        return;
    }
  }

  std::string finish() {
    if (out_.size() > limit_) {
      out_.resize(limit_);
      // Do not leave half a UTF-8 sequence behind.
      while (!out_.empty() && (static_cast<unsigned char>(out_.back()) & 0xC0) == 0x80) out_.pop_back();
      if (!out_.empty() && static_cast<unsigned char>(out_.back()) >= 0xC0) out_.pop_back();
      out_ += "...";
    }
    return out_;
  }

 private:
  bool full() const { return out_.size() > limit_; }
  void put(std::string_view s) {
    if (!full()) out_.append(s.substr(0, limit_ + 1 - out_.size()));
  }

  size_t limit_;
  std::string out_;
};

void skipped(const char* where, const char* what, const Value& v) {
  log_warning(std::string(where) + ": skipped " + what + ": " + excerpt(v));
}

}  // namespace

void Skips::note(const std::string& what, const Value& v) {
  if (count_++ == 0) {
    first_what_ = what;
    first_ = excerpt(v);
  }
}

void Skips::finish() {
  if (count_ == 1)
    log_warning(where_ + ": skipped " + first_what_ + ": " + first_);
  else if (count_ > 1)
    log_warning(where_ + ": skipped " + std::to_string(count_) + " elements; the first, " + first_what_ + ": " +
                first_);
  count_ = 0;
}

namespace {

bool fixnum_in(const Value& v, int64_t lo, int64_t hi) {
  return v.is_fixnum() && v.as_fixnum() >= lo && v.as_fixnum() <= hi;
}

// The elements of a proper list, at most one pass; false for anything but a proper list.
bool proper(const Value& v) { return is_list(v); }

// A list of exactly n or (with n_max) n to n_max elements; cycle-safe.
bool list_of(const Value& v, int64_t n, int64_t n_max = -1) {
  if (!proper(v)) return false;
  int64_t len = list_length(v);
  return n_max < 0 ? len == n : len >= n && len <= n_max;
}

bool strings_p(const Value& v) {
  if (!proper(v)) return false;
  for (Value p = v; p.is_pair(); p = p.cdr())
    if (!p.car().is_string()) return false;
  return true;
}

// Runs `check` over every element of a list reply: a checked element (not false) is kept; the
// others are skipped with a WARNING line. False for a reply that is not a list, or a non-empty
// list of which nothing was kept.
template <class Check>
Value filter(const Value& reply, const char* where, const char* what, Check check) {
  if (!proper(reply)) {
    if (reply.truthy()) log_warning(std::string(where) + ": the reply is not a list: " + excerpt(reply));
    return Value(false);
  }
  ListBuilder kept;
  bool any = false;
  Skips skips(where);
  for (Value p = reply; p.is_pair(); p = p.cdr()) {
    Value checked = check(p.car());
    if (checked.is_false()) {
      skips.note(what, p.car());
    } else {
      kept.push(checked);
      any = true;
    }
  }
  skips.finish();
  if (reply.is_pair() && !any) {
    log_warning(std::string(where) + ": no element of the reply has its shape; the previous list is kept");
    return Value(false);
  }
  return kept.finish();
}

// The elements of one reply that the client cannot read and keeps as they came, written as one
// WARNING line by finish: how many, and the first of them.
class Unread {
 public:
  explicit Unread(const char* where) : where_(where) {}
  void note(const Value& v) {
    if (count_++ == 0) first_ = excerpt(v);
  }
  // The line about them; empty when there are none.
  std::string line() const {
    if (count_ == 1) return where_ + ": kept an element the client cannot read, as it came: " + first_;
    if (count_ > 1)
      return where_ + ": kept " + std::to_string(count_) +
             " elements the client cannot read, as they came; the first: " + first_;
    return {};
  }
  void finish() const {
    if (count_ > 0) log_warning(line());
  }

 private:
  std::string where_;
  size_t count_ = 0;
  std::string first_;
};

// The line about the unread elements of the previous reply of a request that every turn makes,
// so that the same elements, turn after turn, are named once. The line holds their number and the
// first of them, so a change of either names them again. Both the GUI thread (after saving a
// reminder) and the communication thread ask.
class RepeatedLine {
 public:
  // Whether `line` is to be written: it is not empty and differs from the previous reply's.
  bool fresh(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool changed = line != last_;
    last_ = line;
    return changed && !line.empty();
  }
  void forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    last_.clear();
  }

 private:
  std::mutex mutex_;
  std::string last_;
};

RepeatedLine& reminder_line() {
  static RepeatedLine r;
  return r;
}

// Every element of a list reply that the client hands back, in its order: an element that `read`
// takes (not false) as the record it should be is stored as `read` rebuilds it; any other is kept
// as it came, so that the list handed back holds it. False for a reply that is not a list. With
// `repeated`, the line about the unread elements is written only when it differs from the
// previous reply's.
template <class Read>
Value keep_whole(const Value& reply, const char* where, Read read, RepeatedLine* repeated = nullptr) {
  if (!proper(reply)) {
    if (reply.truthy()) log_warning(std::string(where) + ": the reply is not a list: " + excerpt(reply));
    return Value(false);
  }
  ListBuilder kept;
  Unread unread(where);
  for (Value p = reply; p.is_pair(); p = p.cdr()) {
    Value record = read(p.car());
    if (record.is_false()) {
      unread.note(p.car());
      kept.push(p.car());
    } else {
      kept.push(record);
    }
  }
  if (!repeated)
    unread.finish();
  else if (const std::string line = unread.line(); repeated->fresh(line))
    log_warning(line);
  return kept.finish();
}

// A reminder record (room task when), rebuilt; false for anything else.
Value reminder_record(const Value& r) {
  if (!list_of(r, 3) || !list_ref(r, 0).is_string() || !list_ref(r, 1).is_string()) return Value(false);
  const Value& when = list_ref(r, 2);
  if (when.is_integer_exact()) return list({list_ref(r, 0), list_ref(r, 1), when});
  if (list_of(when, 2) && when.car().is_real() && list_ref(when, 1).is_real())
    return list({list_ref(r, 0), list_ref(r, 1), list({when.car(), list_ref(when, 1)})});
  return Value(false);
}

// A record of the login's message lists is kept in its place whatever it holds: a list is
// rebuilt (its pairs fresh, its elements as they came), so that answering one record in place
// changes no other, and anything else is kept as it came. `shaped` tells which elements have the
// record's shape, for the WARNING line about the others.
MessageList message_list(const Value& v, const char* where, bool (*shaped)(const Value&)) {
  MessageList out{Value::null(), Value::null()};
  if (v.is_false()) return out;
  ListBuilder kept;
  Unread unread(where);
  Value p = v;
  for (; p.is_pair(); p = p.cdr()) {
    const Value& e = p.car();
    if (!shaped(e)) unread.note(e);
    if (is_list(e)) {
      ListBuilder copy;
      for (Value f = e; f.is_pair(); f = f.cdr()) copy.push(f.car());
      kept.push(copy.finish());
    } else {
      kept.push(e);
    }
  }
  unread.finish();
  out.records = kept.finish();
  if (!p.is_null()) {
    log_warning(std::string(where) + ": kept the end of a list that is not a proper list, as it came: " + excerpt(p));
    out.end = p;
  }
  return out;
}

// The shapes the message screens read; a field's kind and size are its content.
bool alert_shaped(const Value& r) {
  if (!list_of(r, 5, 6)) return false;
  return list_ref(r, 1).is_string() && list_ref(r, 2).is_string();
}

bool chat_shaped(const Value& r) { return list_of(r, 4) && list_ref(r, 1).is_string(); }

// The room stores made through make_room_store. Both the GUI thread and the communication
// thread ask.
std::mutex room_stores_mutex;
std::set<std::u32string>& room_stores() {
  static std::set<std::u32string> s;
  return s;
}

// Keys that an overview element never writes: the store's own name and the waveform buffers.
bool reserved_key_p(const std::string& key) {
  return key == "StoreID" || key == "ECG1" || key == "PLETH" || key == "CO2" || key == "INVP1";
}

// The value to store for (key value) of an overview element, or absent when the pair is skipped.
// False stays false (it removes the key).
Value overview_value(const std::string& key, const Value& value) {
  if (value.is_false()) return value;
  if (key == "phase") return fixnum_in(value, 0, 3) ? value : Value::absent();
  if (vital_sign_key_p(key)) return value.is_real() ? value : Value(std::numeric_limits<double>::quiet_NaN());
  if (key == "hr_source" || key == "aa_name") return value.is_string() ? value : Value::absent();
  if (value.is_string() || value.is_real() || value.is_bool()) return value;
  return Value::absent();
}

}  // namespace

std::string excerpt(const Value& v, size_t limit) {
  Excerpt e(limit);
  e.add(v, 0);
  return e.finish();
}

const char* message_problem(const Value& m) {
  if (!proper(m) || list_length(m) < 3) return "a server message that is not a list of three elements";
  const Value& text = list_ref(m, 1);
  if (!text.is_string()) return "a server message whose text is not a string";
  if (text.str().find(U':') == std::u32string::npos) return "a server message without a sender";
  return nullptr;
}

MessageList alert_records(const Value& v, const char* where) { return message_list(v, where, alert_shaped); }

MessageList chat_records(const Value& v, const char* where) { return message_list(v, where, chat_shaped); }

Value user_pairs(const Value& reply) {
  const char* where = "GETUSERS";
  if (!proper(reply) || !reply.is_pair()) {
    if (reply.truthy())
      log_warning(std::string(where) + ": the reply is not a list of user-name lists: " + excerpt(reply));
    return Value(false);
  }
  ListBuilder users;
  bool any_part = false;
  int part = 0;
  Skips skips(where);
  for (Value p = reply; p.is_pair() && part < 2; p = p.cdr(), ++part) {
    const Value& names = p.car();
    if (!proper(names)) {
      skips.note(part == 0 ? "the online names, not a list" : "the offline names, not a list", names);
      continue;
    }
    any_part = true;
    for (Value n = names; n.is_pair(); n = n.cdr()) {
      if (n.car().is_string())
        users.push(list({n.car(), Value(part == 0 ? 1 : 0)}));
      else
        skips.note("a user name that is not a string", n.car());
    }
  }
  skips.finish();
  if (!any_part) {
    log_warning(std::string(where) + ": neither part of the reply is a list; the previous users are kept");
    return Value(false);
  }
  return users.finish();
}

bool room_name_p(const Value& v) { return v.is_string() && !v.str().empty() && v.str() != U"main"; }

Value room_names(const Value& reply, const char* where, Value* given) {
  const Value whole = keep_whole(reply, where, [](const Value& v) { return room_name_p(v) ? v : Value(false); });
  if (whole.is_false()) return whole;
  if (given) *given = whole;
  return room_names_of(whole);
}

Value room_names_of(const Value& given) {
  if (!proper(given)) return Value::null();
  std::set<std::u32string> seen;
  ListBuilder names;
  for (Value p = given; p.is_pair(); p = p.cdr())
    if (room_name_p(p.car()) && seen.insert(p.car().str()).second) names.push(p.car());
  return names.finish();
}

Value room_entries(const Value& reply) {
  return filter(reply, "GETROOMS", "a room entry", [](const Value& e) {
    // Fields after the subscribers are the server's own; the entry kept has the first two.
    if (!proper(e) || list_length(e) < 2 || !room_name_p(e.car()) || !strings_p(list_ref(e, 1))) return Value(false);
    ListBuilder subscribers;
    for (Value s = list_ref(e, 1); s.is_pair(); s = s.cdr()) subscribers.push(s.car());
    return list({e.car(), subscribers.finish()});
  });
}

Value reminders(const Value& reply, const char* where) {
  // Every turn of the communication thread asks "GETREMINDERS" and mostly gets the same list; the
  // login's list comes once a login, and keeps its line.
  RepeatedLine* repeated = std::string_view(where) == "GETREMINDERS" ? &reminder_line() : nullptr;
  return keep_whole(reply, where, reminder_record, repeated);
}

void forget_unread_reminders() { reminder_line().forget(); }

Value phonebook(const Value& reply) {
  return keep_whole(reply, "GETPHONEBOOK", [](const Value& e) {
    if (!list_of(e, 2) || !e.car().is_string() || !list_ref(e, 1).is_string()) return Value(false);
    return list({e.car(), list_ref(e, 1)});
  });
}

namespace {

// The rooms without a store of the client that an overview has named in the log since the login,
// and whether it has said that there are more than it names. Both the GUI thread and the
// communication thread write overviews.
struct UnkeptRooms {
  std::mutex mutex;
  std::set<std::u32string> named;
  bool full = false;
};

UnkeptRooms& unkept_rooms() {
  static UnkeptRooms r;
  return r;
}

// Whether the room without a store is to be named in the log now: the first time since the login,
// while fewer than OVERVIEW_ROOMS_NAMED are. The first room beyond them gets a line of its own.
bool name_unkept_room(const Value& room, const char* where) {
  UnkeptRooms& r = unkept_rooms();
  bool filled = false;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.named.count(room.str()) > 0) return false;
    if (r.named.size() < OVERVIEW_ROOMS_NAMED) {
      r.named.insert(room.str());
      return true;
    }
    filled = !r.full;
    r.full = true;
  }
  if (filled)
    log_warning(std::string(where) + ": more than " + std::to_string(OVERVIEW_ROOMS_NAMED) +
                " rooms the client does not keep; the others are skipped without a line");
  return false;
}

}  // namespace

void forget_unkept_rooms() {
  UnkeptRooms& r = unkept_rooms();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.named.clear();
  r.full = false;
}

bool store_overview(const Value& reply, const char* where) {
  if (!proper(reply)) {
    if (reply.truthy()) log_warning(std::string(where) + ": the reply is not a list: " + excerpt(reply));
    return false;
  }
  for (Value d = reply; d.is_pair(); d = d.cdr()) {
    const Value& element = d.car();
    if (!proper(element) || !element.is_pair() || !element.car().is_string()) {
      skipped(where, "an element that is not a room name followed by (key value) lists", element);
      continue;
    }
    const Value& room = element.car();
    if (!room_store_p(room)) {
      if (name_unkept_room(room, where)) skipped(where, "an element of a room the client does not keep", room);
      continue;
    }
    for (Value p = element.cdr(); p.is_pair(); p = p.cdr()) {
      const Value& kv = p.car();
      if (!list_of(kv, 2) || !kv.car().is_string()) {
        skipped(where, "a (key value) element without its key or value", kv);
        continue;
      }
      std::string key = kv.car().utf8();
      Value value = reserved_key_p(key) ? Value::absent() : overview_value(key, list_ref(kv, 1));
      if (value.is_absent()) {
        log_warning(std::string(where) + ": skipped the " + excerpt(kv.car(), 40) + " " + excerpt(list_ref(kv, 1)) +
                    " of " + excerpt(room, 40));
        continue;
      }
      if (value.is_flonum() && std::isnan(value.as_flonum()) && !list_ref(kv, 1).is_real())
        log_warning(std::string(where) + ": the " + key + " " + excerpt(list_ref(kv, 1)) + " of " + excerpt(room, 40) +
                    " is not a number");
      store_set(room, kv.car(), value);
    }
  }
  return true;
}

Value make_room_store(const Value& name) {
  if (!room_name_p(name)) {
    skipped("rooms", "a store for something that is not a room name", name);
    return Value(false);
  }
  make_store(name);
  std::lock_guard<std::mutex> lock(room_stores_mutex);
  room_stores().insert(name.str());
  return name;
}

bool room_store_p(const Value& name) {
  if (!room_name_p(name)) return false;
  std::lock_guard<std::mutex> lock(room_stores_mutex);
  return room_stores().count(name.str()) > 0;
}

bool vital_sign_key_p(const std::string& key) {
  static const std::set<std::string> keys = {"hr",    "spo2",  "co2_et", "nibp_sys", "nibp_dia", "nibp_mean",
                                             "temp1", "aa_et", "p1_sys", "p1_dia",   "p1_mean"};
  return keys.count(key) > 0;
}

}  // namespace tavimo::door
