// The request side of the stand-in: records each request, checks its shape and hands it to the
// simulation. Anything that does not have the shape of a command gets false.
#include <algorithm>
#include <cmath>

#include "tools/velquor/sim.h"

namespace tavimo::velquor {

namespace {

// The empty list passes, so SETMYROOMS with () clears a user's rooms.
bool is_string_list(const Value& v) {
  if (!is_list(v)) return false;
  for (Value p = v; p.is_pair(); p = p.cdr())
    if (!p.car().is_string()) return false;
  return true;
}

// (room task when): when is (seconds repeat-minutes) or a phase number 0..3.
bool is_reminder(const Value& rec) {
  // For example, ("OR1" "task" (3600 15)) and ("OR1" "task" 2) pass, while a phase of 4, a
  // negative repeat, or a NaN or infinite time fails.
  if (!is_list(rec) || list_length(rec) != 3) return false;
  if (!list_ref(rec, 0).is_string() || !list_ref(rec, 1).is_string()) return false;
  const Value& when = list_ref(rec, 2);
  if (when.is_pair()) {
    if (!is_list(when) || list_length(when) != 2) return false;
    const Value& at = when.car();
    const Value& repeat = when.cdr().car();
    return at.is_real() && repeat.is_real() && std::isfinite(at.to_double()) && std::isfinite(repeat.to_double()) &&
           repeat.to_double() >= 0;
  }
  return when.is_fixnum() && when.as_fixnum() >= 0 && when.as_fixnum() <= 3;
}

bool is_phonebook_entry(const Value& e) {
  return is_list(e) && list_length(e) == 2 && e.car().is_string() && e.cdr().car().is_string();
}

// Keeps only the newest cap entries: the oldest are dropped from the front once the cap is passed.
template <class T>
void push_capped(std::deque<T>& q, T item, size_t cap) {
  q.push_back(std::move(item));
  while (q.size() > cap) q.pop_front();
}

}  // namespace

// Standin::handle calls the same two steps separately, so that its faults can act between them.
Value velquor_handle(Sim& sim, const Value& request) {
  sim.note(request);
  return velquor_answer(sim, request);
}

Value velquor_answer(Sim& sim, const Value& request) {
  // The whole answer runs under the simulation's mutex, and now is read before advance() runs.
  std::lock_guard<std::mutex> lock(sim.mu_);
  const double now = sim.clock();
  sim.advance();

  // A request must be a non-empty proper list whose head is a string command; anything else is
  // answered false.
  if (!is_list(request) || request.is_null() || !request.car().is_string()) return Value(false);
  const std::vector<Value> a = list_to_vector(request);
  const std::string cmd = a[0].utf8();
  // ("GETMESSAGES" pin 0.0) gives n = 2, so args(2) matches.
  const size_t n = a.size() - 1;  // arguments, the PIN included
  if (n < 1 || !a[1].is_string()) return Value(false);
  Sim::User* user = sim.user_by_pin(a[1].utf8());
  // An unknown PIN makes every command false.
  if (!user) return Value(false);
  auto args = [&](size_t count) { return n == count; };
  // Where SENDMESSAGE, SETMYROOMS, OFFERROOMS, TRANSFERROOMS and SETPHONEBOOK succeed, the
  // dialect's answer.
  auto done = [&] { return sim.dialect_.answer.is_absent() ? Value(true) : deep_copy(sim.dialect_.answer); };

  // LOGOUT is answered before touch(), so it does not touch the user; it needs three arguments
  // after the PIN.
  if (cmd == "LOGOUT") {
    if (!args(4)) return Value(false);
    return sim.logout(*user, a[2], a[3], a[4]);
  }
  sim.touch(*user, now);

  if (cmd == "LOGIN") {
    if (!args(3) || !a[2].is_string() || !a[3].is_string()) return Value(false);
    return sim.login(*user, now);
  }
  if (cmd == "GETMESSAGES") {
    if (!args(2) || !a[2].is_real()) return Value(false);
    return sim.get_messages(*user, a[2].to_double(), now);
  }
  if (cmd == "SENDMESSAGE") {
    if (!args(3) || !a[2].is_string()) return Value(false);
    const std::string to = a[2].utf8();
    // A string is a chat text; anything else is taken as the answer to an alert.
    if (a[3].is_string()) {
      // A chat message, or the answer to a room offer, for another user.
      Sim::User* receiver = sim.user_by_name(to);
      const std::string text = a[3].utf8();
      // An unknown receiver or an empty text is refused, and nothing is recorded.
      if (!receiver || text.empty()) return Value(false);
      push_capped(sim.chats_, ChatReceived{now, user->name, to, text}, Sim::kLogSize);
      // A rejection deletes the receiver's offers to the sender, and the text is still delivered
      // as a chat below.
      if (text == "Transfer rejected") {
        std::erase_if(sim.offers_, [&](const Sim::Offer& o) { return o.from == to && o.to == user->name; });
      }
      // An acceptance only marks the offer and is not delivered now; TRANSFERROOMS tells the
      // offerer. Without a matching offer it goes out as an ordinary chat.
      if (text == "Transfer accepted") {
        auto it = std::find_if(sim.offers_.begin(), sim.offers_.end(),
                               [&](const Sim::Offer& o) { return o.from == to && o.to == user->name; });
        if (it != sim.offers_.end()) {
          it->accepted = true;
          return done();
        }
      }
      // Delivered as "SENDER:TEXT" with priority 1.
      sim.deliver({receiver}, now, user->name + ":" + text, 1);
      return done();
    }
    // The answer to an alert: (answer alert-time).
    const Value& ans = a[3];
    // The alert's time is the one the server gave it, whatever its kind.
    if (!is_list(ans) || list_length(ans) != 2 || !ans.car().is_string()) return Value(false);
    // The addressee must name a user or a room; the answer is recorded and delivered to no one.
    if (!sim.user_by_name(to) && !sim.room_by_name(to)) return Value(false);
    push_capped(sim.answers_, AlertAnswer{now, user->name, to, ans.car().utf8(), ans.cdr().car()}, Sim::kLogSize);
    return done();
  }
  if (cmd == "GETUSERS") return args(1) ? sim.get_users(now) : Value(false);
  if (cmd == "GETROOMS") return args(1) ? sim.get_rooms() : Value(false);
  if (cmd == "GETMYROOMS") return args(1) ? sim.my_rooms(*user) : Value(false);
  // Every name must be a room, or the rooms stay as they were. Repeats are dropped in order of
  // first sight: ("OR2" "OR1" "OR2") sets OR2, OR1.
  if (cmd == "SETMYROOMS") {
    if (!args(2) || !is_string_list(a[2])) return Value(false);
    std::vector<std::string> rooms;
    for (const Value& r : list_to_vector(a[2])) {
      const std::string name = r.utf8();
      if (!sim.room_by_name(name)) return Value(false);
      if (std::find(rooms.begin(), rooms.end(), name) == rooms.end()) rooms.push_back(name);
    }
    user->rooms = rooms;
    return done();
  }
  if (cmd == "OFFERROOMS") {
    if (!args(2) || !a[2].is_string()) return Value(false);
    Sim::User* to = sim.user_by_name(a[2].utf8());
    // A user cannot offer rooms to itself.
    if (!to || to == user) return Value(false);
    sim.offer_rooms(*user, *to, now);
    return done();
  }
  if (cmd == "TRANSFERROOMS") {
    if (!args(2) || !a[2].is_string()) return Value(false);
    const std::string from = a[2].utf8();
    // Looks for an offer from FROM to the requesting user. It is erased before the transfer, so
    // one offer transfers once.
    auto it = std::find_if(sim.offers_.begin(), sim.offers_.end(),
                           [&](const Sim::Offer& o) { return o.from == from && o.to == user->name; });
    if (it == sim.offers_.end()) return Value(false);
    bool told = it->accepted;
    sim.offers_.erase(it);
    Sim::User* offerer = sim.user_by_name(from);
    sim.transfer_rooms(*offerer, *user);
    // The offerer hears of the acceptance only when SENDMESSAGE "Transfer accepted" came first.
    if (told) sim.deliver({offerer}, now, user->name + ":Transfer accepted", 1);
    return done();
  }
  if (cmd == "GETREMINDERS") return args(1) ? deep_copy(user->reminders) : Value(false);
  if (cmd == "UPDATEREMINDERS") {
    // Every record is checked before any is stored, so one bad record leaves the reminders
    // unchanged. Success answers true, not the dialect's answer.
    if (!args(2) || !is_list(a[2])) return Value(false);
    for (const Value& rec : list_to_vector(a[2]))
      if (!is_reminder(rec)) return Value(false);
    user->reminders = deep_copy(a[2]);
    return Value(true);
  }
  if (cmd == "GETPHONEBOOK") {
    if (!args(1)) return Value(false);
    ListBuilder out;
    for (const auto& [name, number] : sim.phonebook_) out.push(list({Value(name), Value(number)}));
    return out.finish();
  }
  if (cmd == "SETPHONEBOOK") {
    if (!args(2) || !is_list(a[2])) return Value(false);
    // The new book is built apart and replaces the old one only when every entry is valid.
    std::vector<std::pair<std::string, std::string>> book;
    for (const Value& e : list_to_vector(a[2])) {
      if (!is_phonebook_entry(e)) return Value(false);
      book.emplace_back(e.car().utf8(), e.cdr().car().utf8());
    }
    sim.phonebook_ = std::move(book);
    return done();
  }
  if (cmd == "GETOVERVIEW") return args(1) ? sim.get_overview() : Value(false);
  if (cmd == "GETWAVES" || cmd == "GETTRENDS") {
    if (!args(2) || !a[2].is_string()) return Value(false);
    Sim::RoomSlot* slot = sim.room_by_name(a[2].utf8());
    if (!slot) return Value(false);
    // Waves depend on the asking user, trends only on the room and the time.
    return cmd == "GETWAVES" ? sim.get_waves(*slot, user->name, now) : sim.get_trends(*slot, now);
  }
  if (cmd == "GETVALUE") {
    if (!args(3) || !a[2].is_string() || !a[3].is_string()) return Value(false);
    Sim::RoomSlot* slot = sim.room_by_name(a[2].utf8());
    if (!slot) return Value(false);
    return sim.get_value(*slot, a[3].utf8());
  }
  if (cmd == "LOG") {
    if (!args(2) || !a[2].is_string()) return Value(false);
    // Log lines are kept, up to the cap, and answered true whatever the dialect.
    push_capped(sim.log_, LoggedLine{now, user->name, a[2].utf8()}, Sim::kLogSize);
    return Value(true);
  }
  // An unknown command is false, but the user has already been touched.
  return Value(false);
}

}  // namespace tavimo::velquor
