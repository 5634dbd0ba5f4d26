/*
 * Runs the simulated suite: eight operating rooms and four recovery places, each with its own
 * seeded Room and WaveGen, plus six users with PINs, rooms, reminders and mailboxes. A shared
 * stream, events_, schedules alerts, emergencies, chats and room offers as Poisson processes. Most
 * public calls lock mu_ and call advance, which ticks the suite one whole second at a time up to
 * the clock, then act on it. Every message passes through deliver, whose stamp makes issue times
 * strictly increasing, so the reply methods can hand clients an update time to ask from next. The
 * clock is real time plus skipped seconds, or a manual time once one is set.
 */
#include "tools/velquor/sim.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace tavimo::velquor {

namespace {

// A user counts as online while the time is at most 30 s past their last touch.
constexpr double kOnlineFor = 30;         // seconds a request keeps a user online
// Used only when the target is offline at offer time; an online target's offer gets no automatic
// answer.
constexpr double kOfferAnswerDelay = 15;  // an offline colleague answers an offer after this
constexpr double kOfferLifetime = 600;
constexpr double kPageDelay = 20;  // from the start of an episode to its page
constexpr double kMailboxAge = 7 * 86400;
constexpr size_t kMailboxSize = 1000;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct UserSeed {
  const char* name;
  const char* pin;
  std::vector<std::string> rooms;
};
// Built once. The order here sets the order of users_ and the wrap-around pairing of colleagues in
// the constructor.
const std::vector<UserSeed>& user_seeds() {
  static const std::vector<UserSeed> seeds = {
      {"Amsel", "4711", {"OR1", "OR2", "OR3"}},
      {"Berg", "5282", {"OR4", "OR5"}},
      {"Chen", "6393", {"OR6", "OR7", "P2"}},
      {"Dahl", "7404", {"OR8", "P1", "P3"}},
      {"Engel", "8515", {}},
      {"Demo", "0042", {"OR1", "OR2", "OR3", "OR4", "OR5", "OR6", "OR7", "OR8"}},
  };
  return seeds;
}

Value maybe_int(double x) { return std::isnan(x) ? Value(false) : Value(static_cast<long long>(std::lround(x))); }
Value maybe_tenths(double x) { return std::isnan(x) ? Value(false) : Value(std::round(x * 10) / 10); }
std::string whole(double x) { return std::to_string(std::lround(x)); }

// Builds a two-element list (key value), not a dotted pair, so readers take the value as
// cdr().car().
Value pair(const char* key, Value v) { return list({Value(key), std::move(v)}); }

double system_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Splits a message text into sender, body and (when present) extra: the sender ends at the first
// ':', the body at the next '|' and the extra at the '|' after that.
struct Parsed {
  std::string sender, body, extra;
  bool has_extra = false;
};
// "OR1:SpO2 low|SpO2 88 %" gives sender "OR1", body "SpO2 low" and extra "SpO2 88 %". Text without
// ':' is all sender with an empty body. "A:b|" has no extra, while "A:b||" has an empty extra.
Parsed parse_text(const std::string& text) {
  Parsed p;
  size_t colon = text.find(':');
  p.sender = text.substr(0, colon);
  std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
  size_t bar = rest.find('|');
  p.body = rest.substr(0, bar);
  if (bar != std::string::npos) {
    std::string tail = rest.substr(bar + 1);
    if (!tail.empty() || rest.find('|', bar + 1) != std::string::npos) {
      p.has_extra = true;
      p.extra = tail.substr(0, tail.find('|'));
    }
  }
  return p;
}

}  // namespace

namespace {

// At most 256 values per summary, strings cut at 1024 characters, and nesting deeper than 8 levels
// replaced.
constexpr size_t kSummaryValues = 256;
constexpr size_t kSummaryText = 1024;
constexpr int kSummaryDepth = 8;

// A copy of v within the budget of values left; what does not fit is the symbol "...".
Value summarise(const Value& v, size_t& budget, int depth) {
  const Value more = sym("...");
  if (budget == 0 || depth > kSummaryDepth) return more;
  budget--;
  switch (v.kind()) {
    case Kind::Pair: {
      ListBuilder b;
      const Value* p = &v;
      for (; p->is_pair(); p = &p->cdr()) {
        if (budget == 0) {
          b.push(more);
          return b.finish();
        }
        b.push(summarise(p->car(), budget, depth + 1));
      }
      Value head = b.finish();
      // The improper tail is summarised too and hung on the last pair of the rebuilt list.
      if (!p->is_null()) {  // improper tail
        Value last = head;
        while (last.cdr().is_pair()) last = last.cdr();
        last.set_cdr(summarise(*p, budget, depth + 1));
      }
      return head;
    }
    case Kind::Vector: {
      std::vector<Value> out;
      for (const Value& e : v.vec()) {
        if (budget == 0) {
          out.push_back(more);
          break;
        }
        out.push_back(summarise(e, budget, depth + 1));
      }
      return Value::vector(std::move(out));
    }
    case Kind::String:
      if (v.str().size() > kSummaryText) return Value::string(v.str().substr(0, kSummaryText) + U"...");
      return Value::string(v.str());
    case Kind::HVector: {
      if (v.bytes().size() > kSummaryText) return more;
      Value h = Value::hvector(v.hkind(), v.hlength());
      h.bytes() = v.bytes();
      return h;
    }
    default:
      return v;
  }
}

}  // namespace

// Each request gets a fresh budget.
Value request_summary(const Value& request) {
  size_t budget = kSummaryValues;
  return summarise(request, budget, 0);
}

// Rebuilds pairs, vectors, strings and byte vectors so the result holds none of v's containers;
// other kinds are returned as they are. Values that cross the lock (dialect, saved lists, recorded
// requests) pass through here.
Value deep_copy(const Value& v) {
  switch (v.kind()) {
    case Kind::Pair: {
      ListBuilder b;
      Value p = v;
      while (p.is_pair()) {
        b.push(deep_copy(p.car()));
        p = p.cdr();
      }
      Value head = b.finish();
      if (!p.is_null()) {  // improper tail
        Value last = head;
        while (last.cdr().is_pair()) last = last.cdr();
        last.set_cdr(deep_copy(p));
      }
      return head;
    }
    case Kind::Vector: {
      std::vector<Value> out;
      for (const Value& e : v.vec()) out.push_back(deep_copy(e));
      return Value::vector(std::move(out));
    }
    case Kind::String:
      return Value::string(v.str());
    case Kind::HVector: {
      Value h = Value::hvector(v.hkind(), v.hlength());
      h.bytes() = v.bytes();
      return h;
    }
    default:
      return v;
  }
}

const std::vector<UserPin>& Sim::users() {
  static const std::vector<UserPin> pins = [] {
    std::vector<UserPin> v;
    for (const auto& s : user_seeds()) v.push_back({s.name, s.pin});
    return v;
  }();
  return pins;
}

// A non-zero cfg.start starts the manual clock at that time. Each room and wave generator gets its
// own stream number (101–108, 201–208, 301–304, 401–404), and the events use stream 0, so adding
// draws in one room does not change any other.
Sim::Sim(SimConfig cfg)
    : cfg_(cfg), manual_clock_(cfg.start != 0), manual_now_(cfg.start), events_(derive_seed(cfg.seed, 0)) {
  const double t0 = std::floor(clock());
  for (int i = 1; i <= 8; ++i) {
    rooms_.push_back(
        std::make_unique<RoomSlot>(RoomSlot{Room("OR" + std::to_string(i), false, derive_seed(cfg.seed, 100 + i)),
                                            WaveGen(derive_seed(cfg.seed, 200 + i)),
                                            {}}));
  }
  for (int i = 1; i <= 4; ++i) {
    rooms_.push_back(
        std::make_unique<RoomSlot>(RoomSlot{Room("P" + std::to_string(i), true, derive_seed(cfg.seed, 300 + i)),
                                            WaveGen(derive_seed(cfg.seed, 400 + i)),
                                            {}}));
  }
  // Half an hour of history, so that the trends are full from the start.
  for (auto& slot : rooms_) {
    // This half hour runs through Room::step directly, not tick, so no reminders, episodes or
    // messages come from it; it only fills the 180 trend slots.
    slot->room.init(t0 - 1800);
    for (double s = t0 - 1799; s <= t0; s += 1) slot->room.step(s);
  }
  sim_t_ = t0;

  const auto& seeds = user_seeds();
  for (size_t i = 0; i < seeds.size(); ++i) {
    User u;
    u.name = seeds[i].name;
    u.pin = seeds[i].pin;
    u.rooms = seeds[i].rooms;
    u.reminders = Value();
    // What the user's last session left: a few alerts and chats of various ages, some older than
    // the client keeps (6 hours for alerts, 7 days for chats).
    const std::string other = seeds[(i + 1) % seeds.size()].name;
    const std::string third = seeds[(i + 2) % seeds.size()].name;
    // A user without rooms gets no saved alerts. Each alert record holds the time, room, body,
    // priority, answer (or #f) and optional extra; each chat record holds the time, sender, text
    // and a flag.
    if (!u.rooms.empty()) {
      const std::string r0 = u.rooms[0], r1 = u.rooms.size() > 1 ? u.rooms[1] : u.rooms[0];
      u.saved_alerts = list({
          list({Value(t0 - 420), Value(r0), Value("SpO2 low"), Value(-8), Value("Okay"),
                Value("SpO2 88 %;HR 104 /min;etCO2 39 mmHg")}),
          list({Value(t0 - 2400), Value(r1), Value("Check Room"), Value(2), Value(false)}),
          list({Value(t0 - 7200), Value(r0), Value("Hypotension"), Value(-8), Value("Okay"),
                Value("NIBP 82/45 (57) mmHg;HR 96 /min;SpO2 97 %")}),
          list({Value(t0 - 25200), Value(r1), Value("Tachycardia"), Value(-8), Value("Ignore"),
                Value("HR 134 /min;SpO2 98 %;NIBP 131/78 (96) mmHg")}),
      });
    }
    u.saved_chats = list({
        list({Value(t0 - 1500), Value(other), Value("Can you cover my break at 12:30?"), Value(0)}),
        list({Value(t0 - 1560), Value(other), Value("Morning!"), Value(1)}),
        list({Value(t0 - 8 * 86400.0), Value(third), Value("Welcome to the team."), Value(0)}),
    });
    // A reminder is (room task (time repeat-minutes)) for a time reminder, or (room task phase)
    // for one that fires when the room enters that phase; fire_reminders reads both forms.
    if (u.name == "Amsel") {
      u.reminders = list({list({Value("OR2"), Value("Draw ABG"), list({Value(t0 + 2400.0), Value(0)})}),
                          list({Value("OR1"), Value("Check Room"), Value(3)})});
    } else if (u.name == "Berg") {
      u.reminders = list({list({Value("OR4"), Value("Check Room"), list({Value(t0 + 3600.0), Value(60)})})});
    } else if (u.name == "Demo") {
      u.reminders = list({list({Value("OR3"), Value("Check Room"), list({Value(t0 + 900.0), Value(30)})}),
                          list({Value("OR5"), Value("Draw ABG"), Value(2)})});
    }
    users_.push_back(std::move(u));
  }

  phonebook_ = {{"Anaesthesia desk", "4410"}, {"Blood bank", "2231"},     {"ICU", "4520"},
                {"Pharmacy", "3307"},         {"Radiology", "3650"},      {"Recovery", "4600"},
                {"Sterile supply", "3120"},   {"Technician", "pager 812"}};
  schedule_from(t0);
}

// ---- clock ----

double Sim::clock() const { return manual_clock_ ? manual_now_ : system_seconds() + skipped_; }

double Sim::now() const {
  std::lock_guard<std::mutex> lock(mu_);
  return clock();
}

void Sim::set_clock(double t) {
  std::lock_guard<std::mutex> lock(mu_);
  manual_clock_ = true;
  manual_now_ = t;
}

// Leaving real time starts from the current real time plus skipped seconds, so the clock does not
// jump back. The simulation catches up on the next call that advances.
void Sim::advance_clock(double seconds) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!manual_clock_) manual_now_ = system_seconds() + skipped_;
  manual_clock_ = true;
  manual_now_ += seconds;
}

// Unlike advance_clock, this simulates up to the new time at once; a jump of more than an hour is
// shortened by advance.
double Sim::skip_clock(double seconds) {
  std::lock_guard<std::mutex> lock(mu_);
  if (manual_clock_)
    manual_now_ += seconds;
  else
    skipped_ += seconds;
  advance();
  return clock();
}

// ---- simulation ----

void Sim::schedule_from(double s) {
  // Each stream's first event comes an exponential wait after s. A mean of zero or less makes the
  // time infinite, which turns that stream off.
  auto next = [&](double mean) { return mean > 0 ? s + events_.exponential(mean) : kInf; };
  next_alert_ = next(cfg_.alert_every);
  next_emergency_ = next(cfg_.emergency_every);
  next_chat_ = next(cfg_.chat_every);
  next_offer_ = next(cfg_.offer_every);
}

// Only whole seconds are simulated, and sim_t_ never goes back, so a clock set earlier simply
// waits. After a jump of over an hour, only the last 1800 s are ticked: from 1000 to 10000
// restarts at 8200. Pending pages are dropped and event times redrawn from there.
void Sim::advance() {
  const double target = std::floor(clock());
  if (target - sim_t_ > 3600) {
    // A long jump of the clock: simulate only the last half hour of it.
    sim_t_ = target - 1800;
    pending_pages_.clear();
    schedule_from(sim_t_);
  }
  while (sim_t_ < target) {
    sim_t_ += 1;
    tick(sim_t_);
  }
}

void Sim::tick(double s) {
  // Rooms step first, so reminders for a phase fire in the same second the phase is entered,
  // before the time reminders.
  for (auto& slot : rooms_) {
    int entered = slot->room.step(s);
    if (entered >= 0) fire_reminders(s, slot->room.name(), entered);
  }
  fire_reminders(s, "", -1);

  // A page goes out kPageDelay after its episode began, with the readings of that moment, and only
  // if the room still has a patient.
  for (size_t i = 0; i < pending_pages_.size();) {
    if (pending_pages_[i].time <= s) {
      PendingPage p = pending_pages_[i];
      pending_pages_.erase(pending_pages_.begin() + static_cast<long>(i));
      RoomSlot* slot = room_by_name(p.room);
      if (slot && slot->room.readings().occupied)
        page_locked(*slot, episode_priority(p.kind), episode_body(p.kind), p.kind, false, s);
    } else {
      ++i;
    }
  }

  // Several events due in one second all run, and each next time builds on the last scheduled time
  // rather than on s, so the average rate holds after a jump.
  while (next_alert_ <= s) {
    scheduled_alert(s, false);
    next_alert_ += events_.exponential(cfg_.alert_every);
  }
  while (next_emergency_ <= s) {
    scheduled_alert(s, true);
    next_emergency_ += events_.exponential(cfg_.emergency_every);
  }
  while (next_chat_ <= s) {
    scheduled_chat(s);
    next_chat_ += events_.exponential(cfg_.chat_every);
  }
  while (next_offer_ <= s) {
    scheduled_offer(s);
    next_offer_ += events_.exponential(cfg_.offer_every);
  }

  // Expiry is checked first. An automatic answer accepts with chance 0.6, moves the rooms and
  // tells the offerer by chat. The offer is copied because erasing it ends the element.
  for (size_t i = 0; i < offers_.size();) {
    Offer o = offers_[i];
    User* from = user_by_name(o.from);
    User* to = user_by_name(o.to);
    if (o.created + kOfferLifetime <= s) {
      offers_.erase(offers_.begin() + static_cast<long>(i));
    } else if (o.auto_answer <= s) {
      offers_.erase(offers_.begin() + static_cast<long>(i));
      if (events_.chance(0.6)) {
        transfer_rooms(*from, *to);
        deliver({from}, s, to->name + ":Transfer accepted", 1);
      } else {
        deliver({from}, s, to->name + ":Transfer rejected", 1);
      }
    } else {
      ++i;
    }
  }

  // Once a minute, each mailbox drops, from the front, messages older than seven days and any
  // beyond kMailboxSize.
  if (static_cast<int64_t>(s) % 60 == 0) {
    for (User& u : users_) {
      while (!u.mailbox.empty() && (u.mailbox.front().time < s - kMailboxAge || u.mailbox.size() > kMailboxSize))
        u.mailbox.pop_front();
    }
  }
}

// Raises the reminders that fall due: with phase_entered >= 0 the phase reminders of that room,
// otherwise the time reminders whose time has come.
void Sim::fire_reminders(double s, const std::string& room, int phase_entered) {
  // A reminder that fires without a repeat is dropped. A repeating one moves to the next multiple
  // of its step after s: at 1000, with repeat 30 (step 1800) and s 5000, it becomes 6400. The 1e-9
  // and the check that follows move an at equal to s a full step ahead. The list is rebuilt, in
  // order, only when something fired.
  for (User& u : users_) {
    if (!u.reminders.is_pair()) continue;
    bool changed = false;
    ListBuilder keep;
    for (const Value& rec : list_to_vector(u.reminders)) {
      const std::string r = list_ref(rec, 0).utf8();
      const std::string task = list_ref(rec, 1).utf8();
      const Value& when = list_ref(rec, 2);
      if (phase_entered >= 0) {
        if (!when.is_pair() && r == room && when.to_int() == phase_entered) {
          deliver({&u}, s, r + ":" + task, 2);
          changed = true;
          continue;
        }
      } else if (when.is_pair()) {
        double at = when.car().to_double();
        double repeat = when.cdr().car().to_double();
        if (at <= s) {
          deliver({&u}, s, r + ":" + task, 2);
          changed = true;
          if (repeat > 0) {
            double step = repeat * 60;
            at += std::ceil((s - at + 1e-9) / step) * step;
            if (at <= s) at += step;
            keep.push(list({Value(r), Value(task), list({Value(at), when.cdr().car()})}));
          }
          continue;
        }
      }
      keep.push(rec);
    }
    if (changed) u.reminders = keep.finish();
  }
}

// The event is lost when every room is empty or already in an episode. Emergency kinds are indices
// 7 to 9, and alerts 0 to 6.
void Sim::scheduled_alert(double s, bool emergency) {
  std::vector<RoomSlot*> candidates;
  for (auto& slot : rooms_)
    if (slot->room.readings().occupied && !slot->room.in_episode()) candidates.push_back(slot.get());
  if (candidates.empty()) return;
  RoomSlot* slot = candidates[static_cast<size_t>(events_.below(static_cast<int>(candidates.size())))];
  EpisodeKind kind = emergency ? static_cast<EpisodeKind>(kAlertKinds + events_.below(kEmergencyKinds))
                               : static_cast<EpisodeKind>(events_.below(kAlertKinds));
  // A recovery place would refuse high etCO2, so it gets SpO2Low instead and the event still
  // lands.
  if (slot->room.recovery() && kind == EpisodeKind::EtCO2High) kind = EpisodeKind::SpO2Low;
  // The page is queued only when the episode really started.
  if (slot->room.start_episode(kind, s, events_.uniform(120, 360)))
    pending_pages_.push_back({s + kPageDelay, slot->room.name(), kind});
}

// The recipient is an online user. The sender is an offline colleague when there is one, otherwise
// any other user. The chat goes to the recipient alone, with priority 1.
void Sim::scheduled_chat(double s) {
  std::vector<User*> online_users, others;
  for (User& u : users_)
    if (online(u, s)) online_users.push_back(&u);
  if (online_users.empty()) return;
  User* to = online_users[static_cast<size_t>(events_.below(static_cast<int>(online_users.size())))];
  for (User& u : users_)
    if (&u != to && !online(u, s)) others.push_back(&u);
  if (others.empty())
    for (User& u : users_)
      if (&u != to) others.push_back(&u);
  User* from = others[static_cast<size_t>(events_.below(static_cast<int>(others.size())))];

  const std::string room = "OR" + std::to_string(1 + events_.below(8));
  std::string text;
  switch (events_.below(7)) {
    case 0: {
      // Half past or on the hour, some 30 to 60 minutes ahead.
      time_t t = static_cast<time_t>((std::floor(s / 1800) + 2) * 1800);
      struct tm tm {};
      localtime_r(&t, &tm);
      // "HH:MM" takes five characters plus the terminating null.
      char buf[8];
      std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
      text = std::string("Can you cover my break at ") + buf + "?";
      break;
    }
    case 1:
      text = "Coffee?";
      break;
    case 2:
      text = "Patient for " + room + " is on the way.";
      break;
    case 3:
      text = "Need a hand in " + room + ", difficult airway.";
      break;
    case 4:
      text = "Please call the recovery room.";
      break;
    case 5:
      text = "Anaesthesia machine in " + room + " is checked.";
      break;
    default:
      text = "Thanks!";
      break;
  }
  deliver({to}, s, from->name + ":" + text, 1);
}

// The offer goes from an offline user who has rooms to an online user. Since the target is online,
// offer_rooms gives it no automatic answer, so it lasts until it expires or is removed.
void Sim::scheduled_offer(double s) {
  std::vector<User*> targets, offerers;
  for (User& u : users_)
    if (online(u, s)) targets.push_back(&u);
  if (targets.empty()) return;
  User* to = targets[static_cast<size_t>(events_.below(static_cast<int>(targets.size())))];
  for (User& u : users_)
    if (&u != to && !online(u, s) && !u.rooms.empty()) offerers.push_back(&u);
  if (offerers.empty()) return;
  User* from = offerers[static_cast<size_t>(events_.below(static_cast<int>(offerers.size())))];
  offer_rooms(*from, *to, s);
}

void Sim::offer_rooms(User& from, User& to, double t) {
  // At most one offer is kept per pair of users; a new one replaces the old.
  offers_.erase(std::remove_if(offers_.begin(), offers_.end(),
                               [&](const Offer& o) { return o.from == from.name && o.to == to.name; }),
                offers_.end());
  offers_.push_back({from.name, to.name, t, online(to, t) ? kInf : t + kOfferAnswerDelay});
  std::string rooms;
  for (const std::string& r : from.rooms) rooms += (rooms.empty() ? "" : ", ") + r;
  // The message reads "Name:Transfer rooms?|OR1, OR2", or "|No rooms"; the bare_offers dialect
  // leaves out the part from '|' on.
  const std::string listed = "|" + (rooms.empty() ? std::string("No rooms") : rooms);
  deliver({&to}, t, from.name + ":Transfer rooms?" + (dialect_.bare_offers ? "" : listed), 2);
}

// The target gets the union of both room lists, without duplicates and sorted by string, so "OR8"
// comes before "P1". The sender is left with no rooms.
void Sim::transfer_rooms(User& from, User& to) {
  for (const std::string& r : from.rooms)
    if (std::find(to.rooms.begin(), to.rooms.end(), r) == to.rooms.end()) to.rooms.push_back(r);
  std::sort(to.rooms.begin(), to.rooms.end());
  from.rooms.clear();
}

// ---- messages ----

double Sim::stamp(double t) {
  // Each issue time is at least 1 ms after the one before, so two deliveries at 100 get 100 and
  // 100.001. Together with login and get_messages raising issued_, this keeps every later message
  // after any update time already handed out.
  t = std::max(t, issued_ + 0.001);
  issued_ = t;
  return t;
}

// All recipients share one stamp. The optional sent time and priority are stored with the message.
// The result is the number of recipients, and with none no stamp is taken.
int Sim::deliver(const std::vector<User*>& to, double t, const std::string& text, int priority, const Value& sent_time,
                 const Value& sent_priority) {
  if (to.empty()) return 0;
  double at = stamp(t);
  for (User* u : to) {
    u->mailbox.push_back({at, text, priority, sent_time, sent_priority});
    while (u->mailbox.size() > kMailboxSize) u->mailbox.pop_front();
  }
  return static_cast<int>(to.size());
}

std::vector<Sim::User*> Sim::subscribers(const std::string& room) {
  std::vector<User*> out;
  for (User& u : users_)
    if (std::find(u.rooms.begin(), u.rooms.end(), room) != u.rooms.end()) out.push_back(&u);
  return out;
}

// extra holds three ';'-separated lines, such as "SpO2 88 %;HR 104 /min;etCO2 39 mmHg", ordered to
// fit the kind. Generic pages use HR, SpO2 and blood pressure. The pressure line falls back to
// etCO2 before the first cuff when there is no arterial line, so there are always three lines. An
// empty room sends "No patient" instead.
int Sim::page_locked(RoomSlot& slot, int priority, const std::string& body, EpisodeKind kind, bool generic, double t) {
  const Readings& r = slot.room.readings();
  std::string extra;
  if (!r.occupied) {
    extra = "No patient";
  } else {
    std::string hr = r.leads_off ? "PR " + whole(r.pr) + " /min" : "HR " + whole(r.hr_ecg) + " /min";
    std::string spo2 = "SpO2 " + whole(r.spo2) + " %";
    std::string co2 = "etCO2 " + whole(r.co2_kpa * 7.5) + " mmHg";
    std::string bp;
    if (r.art_line)
      bp = "ART " + whole(r.art_sys) + "/" + whole(r.art_dia) + " (" + whole(r.art_mean) + ") mmHg";
    else if (!std::isnan(r.nibp_sys))
      bp = "NIBP " + whole(r.nibp_sys) + "/" + whole(r.nibp_dia) + " (" + whole(r.nibp_mean) + ") mmHg";
    else
      bp = co2;
    std::vector<std::string> lines;
    if (generic) {
      lines = {hr, spo2, bp};
    } else {
      switch (kind) {
        case EpisodeKind::SpO2Low:
        case EpisodeKind::Desaturation:
          lines = {spo2, hr, co2};
          break;
        case EpisodeKind::Hypotension:
        case EpisodeKind::Hypertension:
        case EpisodeKind::SevereHypotension:
          lines = {bp, hr, spo2};
          break;
        case EpisodeKind::EtCO2High:
          lines = {co2, spo2, hr};
          break;
        default:
          lines = {hr, spo2, bp};
          break;
      }
    }
    extra = lines[0] + ";" + lines[1] + ";" + lines[2];
  }
  return deliver(subscribers(slot.room.name()), t, slot.room.name() + ":" + body + "|" + extra, priority);
}

// ---- lookups ----

Sim::User* Sim::user_by_pin(const std::string& pin) {
  for (User& u : users_)
    if (u.pin == pin) return &u;
  return nullptr;
}

Sim::User* Sim::user_by_name(const std::string& name) {
  for (User& u : users_)
    if (u.name == name) return &u;
  return nullptr;
}

Sim::RoomSlot* Sim::room_by_name(const std::string& name) {
  for (auto& slot : rooms_)
    if (slot->room.name() == name) return slot.get();
  return nullptr;
}

// logout sets online_until to -1, which makes the user offline at once.
bool Sim::online(const User& u, double now) const { return now <= u.online_until; }

void Sim::touch(User& u, double now) { u.online_until = now + kOnlineFor; }

// ---- public control ----

std::vector<Sim::User*> Sim::recipients(const std::string& to) {
  std::vector<User*> targets;
  if (to == "*") {
    for (User& u : users_) targets.push_back(&u);
  } else if (User* u = user_by_name(to)) {
    targets.push_back(u);
  } else if (room_by_name(to)) {
    targets = subscribers(to);
  }
  return targets;
}

int Sim::inject(const std::string& to, int priority, const std::string& text) {
  std::lock_guard<std::mutex> lock(mu_);
  advance();
  return deliver(recipients(to), clock(), text, priority);
}

// The stored priority is 0; the caller's time and priority values are copied and kept as the sent
// values.
int Sim::inject_as(const std::string& to, const Value& time, const Value& priority, const std::string& text) {
  std::lock_guard<std::mutex> lock(mu_);
  advance();
  return deliver(recipients(to), clock(), text, 0, deep_copy(time), deep_copy(priority));
}

// Returns -1 for an unknown room, else the number of subscribers reached. Since generic is true,
// the kind passed does not affect the page.
int Sim::page(const std::string& room, int priority, const std::string& body) {
  std::lock_guard<std::mutex> lock(mu_);
  advance();
  RoomSlot* slot = room_by_name(room);
  if (!slot) return -1;
  return page_locked(*slot, priority, body, EpisodeKind::SpO2Low, true, clock());
}

// The episode starts at the last simulated whole second, not at the fractional clock, and its page
// is queued as for scheduled alerts.
bool Sim::start_episode(const std::string& room, EpisodeKind kind, double duration) {
  std::lock_guard<std::mutex> lock(mu_);
  advance();
  RoomSlot* slot = room_by_name(room);
  if (!slot || !slot->room.start_episode(kind, sim_t_, duration)) return false;
  pending_pages_.push_back({sim_t_ + kPageDelay, room, kind});
  return true;
}

// Only operating rooms and phases 0 to 3 are accepted. set_phase bypasses step, so the phase
// reminders are fired here.
bool Sim::enter_phase(const std::string& room, int phase) {
  std::lock_guard<std::mutex> lock(mu_);
  advance();
  RoomSlot* slot = room_by_name(room);
  if (!slot || slot->room.recovery() || phase < 0 || phase > 3) return false;
  slot->room.set_phase(phase, sim_t_);
  fire_reminders(sim_t_, room, phase);
  return true;
}

// Only a request shaped (command pin ...) whose PIN belongs to a user is recorded, as a bounded
// summary; the oldest entries go past kRecordSize.
void Sim::note(const Value& request) {
  if (!request.is_pair() || !request.cdr().is_pair() || !request.cdr().car().is_string()) return;
  std::lock_guard<std::mutex> lock(mu_);
  if (!user_by_pin(request.cdr().car().utf8())) return;  // only a user's requests are kept
  record_.push_back({clock(), request_summary(request)});
  while (record_.size() > kRecordSize) record_.pop_front();
}

std::vector<RecordedRequest> Sim::requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<RecordedRequest> out;
  for (const auto& r : record_) out.push_back({r.time, deep_copy(r.request)});
  return out;
}

std::vector<LoggedLine> Sim::log_lines() const {
  std::lock_guard<std::mutex> lock(mu_);
  return {log_.begin(), log_.end()};
}

std::vector<ChatReceived> Sim::chats() const {
  std::lock_guard<std::mutex> lock(mu_);
  return {chats_.begin(), chats_.end()};
}

// Unknown users and offers to oneself are refused; whether the offer is answered automatically
// depends on whether the target is online now.
bool Sim::offer(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(mu_);
  advance();
  User* f = user_by_name(from);
  User* t = user_by_name(to);
  if (!f || !t || f == t) return false;
  offer_rooms(*f, *t, clock());
  return true;
}

void Sim::set_dialect(const Dialect& d) {
  // The answer is copied before the lock is taken, so the copying is done outside it.
  Dialect copy = d;
  copy.answer = d.answer.is_absent() ? d.answer : deep_copy(d.answer);
  std::lock_guard<std::mutex> lock(mu_);
  dialect_ = std::move(copy);
}

Dialect Sim::dialect() const {
  std::lock_guard<std::mutex> lock(mu_);
  Dialect d = dialect_;
  if (!d.answer.is_absent()) d.answer = deep_copy(d.answer);
  return d;
}

std::vector<AlertAnswer> Sim::answers() const {
  std::lock_guard<std::mutex> lock(mu_);
  return {answers_.begin(), answers_.end()};
}

std::vector<std::string> Sim::room_names() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> out;
  for (const auto& slot : rooms_) out.push_back(slot->room.name());
  return out;
}

std::optional<Readings> Sim::readings(const std::string& room) {
  std::lock_guard<std::mutex> lock(mu_);
  advance();
  RoomSlot* slot = room_by_name(room);
  if (!slot) return std::nullopt;
  return slot->room.readings();
}

std::vector<std::string> Sim::rooms_of(const std::string& user) {
  std::lock_guard<std::mutex> lock(mu_);
  advance();
  User* u = user_by_name(user);
  return u ? u->rooms : std::vector<std::string>{};
}

// ---- replies ----

Value Sim::login(User& u, double now) {
  const double update = std::max(now, issued_);
  issued_ = update;
  // Fold the messages that arrived since the last logout into the lists kept then.
  ListBuilder alerts, chats;
  for (auto it = u.mailbox.rbegin(); it != u.mailbox.rend(); ++it) {
    if (u.saved_update && it->time <= *u.saved_update) break;
    Parsed p = parse_text(it->text);
    const Value time = it->time_sent(), priority = it->priority_sent();
    if (priority.is_fixnum() && priority.as_fixnum() == 1) {
      if (p.sender != u.name) chats.push(list({time, Value(p.sender), Value(p.body), Value(0)}));
    } else if (p.has_extra) {
      alerts.push(list({time, Value(p.sender), Value(p.body), priority, Value(false), Value(p.extra)}));
    } else {
      alerts.push(list({time, Value(p.sender), Value(p.body), priority, Value(false)}));
    }
  }
  // The lists kept at the logout go on behind the new messages as they came, improper ones too.
  auto kept = [](const Value& saved) { return !saved.is_absent() && !saved.is_false(); };
  Value a = alerts.finish(), c = chats.finish();
  if (kept(u.saved_alerts)) a = list_append(a, deep_copy(u.saved_alerts));
  if (kept(u.saved_chats)) c = list_append(c, deep_copy(u.saved_chats));
  u.saved_alerts = deep_copy(a);
  u.saved_chats = deep_copy(c);
  u.saved_update = update;
  return list({Value(u.name), Value(update), a, deep_copy(u.reminders), c});
}

// saved_update changes only when the client sends a real number, while the lists are replaced even
// when absent or #f, which login then treats as empty.
Value Sim::logout(User& u, const Value& last_update, const Value& alerts, const Value& chats) {
  // The lists are kept whole, as the client handed them over, whatever they hold: what one frame
  // carries bounds them.
  u.saved_alerts = deep_copy(alerts);
  u.saved_chats = deep_copy(chats);
  if (last_update.is_real()) u.saved_update = last_update.to_double();
  u.online_until = -1;
  return Value(true);
}

// The reply is (update message...), with messages strictly newer than since, newest first. Passing
// update back as since on the next call returns only later messages.
Value Sim::get_messages(User& u, double since, double now) {
  const double update = std::max(now, issued_);
  issued_ = update;
  ListBuilder msgs;
  for (auto it = u.mailbox.rbegin(); it != u.mailbox.rend() && it->time > since; ++it)
    msgs.push(list({it->time_sent(), Value(it->text), it->priority_sent()}));
  return Value::cons(Value(update), msgs.finish());
}

// The reply is (online-names offline-names), each sorted.
Value Sim::get_users(double now) {
  std::vector<std::string> on, off;
  for (const User& u : users_) (online(u, now) ? on : off).push_back(u.name);
  std::sort(on.begin(), on.end());
  std::sort(off.begin(), off.end());
  ListBuilder a, b;
  for (const auto& n : on) a.push(Value(n));
  for (const auto& n : off) b.push(Value(n));
  return list({a.finish(), b.finish()});
}

// With the room_fields dialect, each entry also gets "bed N" and N, counting from 0 in rooms_
// order, so P1 is bed 8.
Value Sim::get_rooms() {
  ListBuilder out;
  int64_t index = 0;
  for (const auto& slot : rooms_) {
    std::vector<std::string> subs;
    for (User* u : subscribers(slot->room.name())) subs.push_back(u->name);
    std::sort(subs.begin(), subs.end());
    ListBuilder names;
    for (const auto& n : subs) names.push(Value(n));
    if (dialect_.room_fields)
      out.push(list({Value(slot->room.name()), names.finish(), Value("bed " + std::to_string(index)), Value(index)}));
    else
      out.push(list({Value(slot->room.name()), names.finish()}));
    ++index;
  }
  return out.finish();
}

Value Sim::my_rooms(const User& u) {
  ListBuilder out;
  for (const auto& r : u.rooms) out.push(Value(r));
  return out.finish();
}

// In an empty room every value but the phase is #f. etCO2 here is in kPa tenths, while pages and
// trends use mmHg.
Value Sim::overview_pairs(const RoomSlot& slot) const {
  const Readings& r = slot.room.readings();
  const char* source = r.hr_source();
  return list({
      pair("phase", Value(r.phase)),
      pair("hr", maybe_int(r.hr())),
      pair("hr_source", source ? Value(source) : Value(false)),
      pair("spo2", maybe_int(r.spo2)),
      pair("co2_et", maybe_tenths(r.co2_kpa)),
      pair("nibp_sys", maybe_int(r.nibp_sys)),
      pair("nibp_dia", maybe_int(r.nibp_dia)),
      pair("nibp_mean", maybe_int(r.nibp_mean)),
  });
}

// Each entry is the room name followed by its pairs, as one list.
Value Sim::get_overview() {
  ListBuilder out;
  for (const auto& slot : rooms_) out.push(Value::cons(Value(slot->room.name()), overview_pairs(*slot)));
  return out.finish();
}

// Fetch times are kept per room and per user. A fetch earlier than the last one, or too long after
// it, is not joined and covers only the last second. The reply is a one-element list whose record
// holds the name, then (key samples) for each channel, then the overview pairs.
Value Sim::get_waves(RoomSlot& slot, const std::string& user, double now) {
  // A fetch that follows the same user's last one within a few seconds continues where that one
  // ended, so a client that asks a little more or less often than once a second still gets every
  // sample exactly once; any other fetch gets the last second.
  auto last = slot.wave_fetched.find(user);
  const bool joined = last != slot.wave_fetched.end() && now >= last->second && now - last->second <= kWaveJoinSeconds;
  const double from = joined ? last->second : now - 1.0;
  slot.wave_fetched[user] = now;
  auto chunks = slot.waves.between(from, now, slot.room.readings());
  ListBuilder rec;
  rec.push(Value(slot.room.name()));
  for (int ch = 0; ch < kChannelCount; ++ch) {
    ListBuilder samples;
    for (double x : chunks[ch]) samples.push(Value(x));
    rec.push(list({Value(kChannelKeys[ch]), samples.finish()}));
  }
  for (const Value& p : list_to_vector(overview_pairs(slot))) rec.push(p);
  return list({rec.finish()});
}

// aa_et and aa_name are #f only when there is no agent string, as on a recovery place; a patient
// with agent "NONE" still gets a value. Unknown names give #f.
Value Sim::get_value(const RoomSlot& slot, const std::string& name) const {
  const Readings& r = slot.room.readings();
  if (name == "temp1") return maybe_tenths(r.temp);
  if (name == "aa_et") return r.agent.empty() ? Value(false) : maybe_tenths(r.aa_et);
  if (name == "aa_name") return r.agent.empty() ? Value(false) : Value(r.agent);
  if (name == "p1_sys") return r.art_line ? maybe_int(r.art_sys) : Value(false);
  if (name == "p1_dia") return r.art_line ? maybe_int(r.art_dia) : Value(false);
  if (name == "p1_mean") return r.art_line ? maybe_int(r.art_mean) : Value(false);
  for (const Value& p : list_to_vector(overview_pairs(slot)))
    if (p.car().utf8() == name) return p.cdr().car();
  return Value(false);
}

// The 180 slots end at the slot that holds now: now 12345 gives slots 1055 to 1234, oldest first.
// Each source's column is copied raw into a float32 vector keyed "<source>-trend", and missing
// slots keep trend_at's fill value.
Value Sim::get_trends(const RoomSlot& slot, double now) const {
  const int64_t last = static_cast<int64_t>(std::floor(now / 10));
  constexpr int n = 180;
  std::vector<std::vector<float>> data(kTrendCount, std::vector<float>(n));
  for (int k = 0; k < n; ++k) {
    auto row = slot.room.trend_at(last - (n - 1) + k);
    for (int i = 0; i < kTrendCount; ++i) data[i][k] = row[i];
  }
  ListBuilder out;
  for (int i = 0; i < kTrendCount; ++i) {
    Value v = Value::hvector(HKind::F32, n);
    static_assert(std::endian::native == std::endian::little, "vector storage is little-endian");
    std::memcpy(v.bytes().data(), data[i].data(), n * sizeof(float));
    out.push(list({Value(std::string(kTrendSources[i]) + "-trend"), v}));
  }
  return out.finish();
}

}  // namespace tavimo::velquor
