// The simulated Velquor server, without any transport: users with PINs, the rooms with their
// patients, subscriptions, reminders, the shared phonebook, message mailboxes, room offers, and a
// schedule of alerts, emergencies, chat messages and offers from colleagues.
//
// `velquor_handle` answers one request (the protocol is docs/velquor-protocol.md). The simulation
// advances lazily: each request first brings it up to the clock, second by second, so with a
// manual clock and a fixed seed the same requests give the same replies.
//
// A Sim may be used from several threads: every public member and `velquor_handle` take its lock,
// and none of them waits for anything while holding it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "tools/velquor/random.h"
#include "tools/velquor/room.h"
#include "tools/velquor/waves.h"

namespace tavimo::velquor {

struct SimConfig {
  uint64_t seed = 1;
  // The clock at the start, seconds since the epoch; 0 follows the system clock instead.
  double start = 0;
  // Mean waiting times of the scheduled events in seconds; 0 switches a kind off.
  double alert_every = 240;
  double emergency_every = 1800;
  double chat_every = 300;
  double offer_every = 1200;
};

// Ways of answering that the protocol leaves to a server, each switched on by itself; all off,
// the stand-in answers as docs/velquor-protocol.md's tables say.
struct Dialect {
  // Room entries carry further fields after the subscribers: ("OR1" ("Amsel") "bed 0" 0), the
  // text and number counting the rooms from 0.
  bool room_fields = false;
  // A room offer is the alert "caller:Transfer rooms?" without the "|OR1, OR2" part.
  bool bare_offers = false;
  // What SENDMESSAGE, SETMYROOMS, OFFERROOMS, TRANSFERROOMS and SETPHONEBOOK answer where they
  // answer true; absent: true. A refused request still gets false.
  Value answer = Value::absent();
};

// A user of the stand-in and the PIN that logs in as that user.
struct UserPin {
  std::string name;
  std::string pin;
};

struct RecordedRequest {
  double time;
  Value request;  // a copy of the request as received, bounded as request_summary bounds it
};

// A copy of a request of bounded size: at most 256 values, 8 levels deep, texts of up to 1024
// characters; what is left out is the symbol "..." (a text cut short ends in "...").
Value request_summary(const Value& request);

struct LoggedLine {
  double time;
  std::string user;
  std::string line;
};

// An answer to an alert: who answered, to whom (the room, or the user) the alert belonged, the
// answer and the time of the alert answered.
struct AlertAnswer {
  double time;
  std::string user;
  std::string to;
  std::string answer;
  Value alert_time;
};

// A chat message that a user sent to another.
struct ChatReceived {
  double time;
  std::string user;
  std::string to;
  std::string text;
};

class Sim;
// Records one request of the protocol and answers it.
Value velquor_handle(Sim& sim, const Value& request);
// Answers a request without recording it, for a caller that recorded it on arrival (Sim::note).
Value velquor_answer(Sim& sim, const Value& request);

// A copy that shares no pair, vector or string with the original, so that what a caller does to a
// reply or a request never reaches the simulation's own state.
Value deep_copy(const Value& v);

class Sim {
 public:
  explicit Sim(SimConfig cfg = {});

  // ---- the clock ----
  double now() const;
  // Switches to a manual clock standing at t (seconds since the epoch).
  void set_clock(double t);
  // Moves the manual clock on (switching to a manual clock at the current time if needed).
  void advance_clock(double seconds);
  // Moves the clock on by `seconds` (>= 0) and simulates the time skipped: a clock that follows the
  // system clock runs on from there, a manual one stays standing. Answers the clock's new time.
  double skip_clock(double seconds);

  // ---- control, for tests and the control channel ----
  // Puts a server message into mailboxes: `to` is a user name, a room name (the room's
  // subscribers) or "*" (every user). Returns the number of users reached.
  int inject(const std::string& to, int priority, const std::string& text);
  // The same with the time and the priority that the message carries given as values: any real
  // time (seconds in milliseconds, year 3000, an exact integer of any size) and any exact integer
  // priority. The mailbox orders it by the server's clock all the same.
  int inject_as(const std::string& to, const Value& time, const Value& priority, const std::string& text);
  // Sends an alert (priority 2) or emergency (3) from a room to its subscribers, with the room's
  // current vital signs as extra. Returns the number of users reached (-1: no such room).
  int page(const std::string& room, int priority, const std::string& body);
  // Makes `from` offer all of its rooms to `to`, as a colleague does. False for an unknown user or
  // an offer to oneself.
  bool offer(const std::string& from, const std::string& to);
  // Starts an episode in a room now and pages its subscribers 20 s later, as the schedule does.
  bool start_episode(const std::string& room, EpisodeKind kind, double duration);
  // Makes an operating room enter `phase` (0 empty .. 3 emergence) now, as its cycle does, and
  // raises the phase reminders of that room and phase. False (and nothing changes) for an unknown
  // room, a recovery place or a phase outside 0..3.
  bool enter_phase(const std::string& room, int phase);

  // The dialect the replies are written in from now on.
  void set_dialect(const Dialect& d);
  Dialect dialect() const;

  // Records a request that carries the PIN of a user, as its request_summary (velquor_handle does
  // it for the requests it answers). Anything else leaves no record.
  void note(const Value& request);
  std::vector<RecordedRequest> requests() const;
  std::vector<LoggedLine> log_lines() const;
  std::vector<AlertAnswer> answers() const;
  std::vector<ChatReceived> chats() const;
  static const std::vector<UserPin>& users();
  std::vector<std::string> room_names() const;
  // A room's state now; nullopt for an unknown room.
  std::optional<Readings> readings(const std::string& room);
  // The user's rooms now, in the user's order (empty for an unknown user).
  std::vector<std::string> rooms_of(const std::string& user);

 private:
  friend Value velquor_answer(Sim& sim, const Value& request);

  struct Msg {
    double time;  // when the server took it: the mailbox's order, and what "since" compares
    std::string text;
    int priority;
    // What the message carries on the wire in place of `time` and `priority`, when set (absent
    // otherwise): a time and a priority of any size, as another server might send them.
    Value sent_time = Value::absent(), sent_priority = Value::absent();
    Value time_sent() const { return sent_time.is_absent() ? Value(time) : sent_time; }
    Value priority_sent() const { return sent_priority.is_absent() ? Value(priority) : sent_priority; }
  };
  struct User {
    std::string name, pin;
    std::vector<std::string> rooms;
    Value reminders;                  // list of reminder records
    Value saved_alerts, saved_chats;  // as handed back at the last logout
    std::optional<double> saved_update;
    double online_until = -1;
    std::deque<Msg> mailbox;  // oldest first
  };
  struct Offer {
    std::string from, to;
    double created;
    double auto_answer;  // when an offline receiver answers by itself
    // "Transfer accepted" came before the rooms were taken over: the offerer is told only once
    // "TRANSFERROOMS" has moved them, so that it never fetches its rooms too early.
    bool accepted = false;
  };
  struct PendingPage {
    double time;
    std::string room;
    EpisodeKind kind;
  };
  struct RoomSlot {
    Room room;
    WaveGen waves;
    // When each user last fetched this room's waves, so that the next fetch continues there.
    std::map<std::string, double> wave_fetched;
  };

  // Everything below expects the lock to be held.
  double clock() const;
  void advance();
  void tick(double s);
  void schedule_from(double s);
  User* user_by_pin(const std::string& pin);
  User* user_by_name(const std::string& name);
  RoomSlot* room_by_name(const std::string& name);
  bool online(const User& u, double now) const;
  void touch(User& u, double now);  // a request keeps its user online for a while
  double stamp(double t);
  int deliver(const std::vector<User*>& to, double t, const std::string& text, int priority,
              const Value& sent_time = Value::absent(), const Value& sent_priority = Value::absent());
  std::vector<User*> recipients(const std::string& to);
  std::vector<User*> subscribers(const std::string& room);
  int page_locked(RoomSlot& slot, int priority, const std::string& body, EpisodeKind kind, bool generic, double t);
  void transfer_rooms(User& from, User& to);
  void fire_reminders(double s, const std::string& room, int phase_entered);
  void scheduled_alert(double s, bool emergency);
  void scheduled_chat(double s);
  void scheduled_offer(double s);
  void offer_rooms(User& from, User& to, double t);

  // Replies of the commands (velquor_handle checks the argument shapes first).
  Value login(User& u, double now);
  Value logout(User& u, const Value& last_update, const Value& alerts, const Value& chats);
  Value get_messages(User& u, double since, double now);
  Value get_users(double now);
  Value get_rooms();
  Value my_rooms(const User& u);
  Value overview_pairs(const RoomSlot& slot) const;
  Value get_overview();
  Value get_waves(RoomSlot& slot, const std::string& user, double now);
  Value get_value(const RoomSlot& slot, const std::string& name) const;
  Value get_trends(const RoomSlot& slot, double now) const;

  // How long after a user's last fetch of a room's waves the next one still continues it.
  static constexpr double kWaveJoinSeconds = 5.0;

  static constexpr size_t kRecordSize = 100000;
  static constexpr size_t kLogSize = 10000;

  mutable std::mutex mu_;
  SimConfig cfg_;
  Dialect dialect_;
  bool manual_clock_;
  double manual_now_ = 0;
  double skipped_ = 0;  // seconds the clock that follows the system clock runs ahead of it
  Rng events_;
  double sim_t_ = 0;   // the last whole second simulated
  double issued_ = 0;  // the latest time handed out in a message or update time
  std::vector<User> users_;
  std::vector<std::unique_ptr<RoomSlot>> rooms_;
  std::vector<std::pair<std::string, std::string>> phonebook_;
  std::vector<Offer> offers_;
  std::vector<PendingPage> pending_pages_;
  double next_alert_ = 0, next_emergency_ = 0, next_chat_ = 0, next_offer_ = 0;
  std::deque<RecordedRequest> record_;
  std::deque<LoggedLine> log_;
  std::deque<AlertAnswer> answers_;
  std::deque<ChatReceived> chats_;
};

}  // namespace tavimo::velquor
