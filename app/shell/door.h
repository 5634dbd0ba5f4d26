// The door for server data: every reply and every record that the client keeps passes through here
// before it reaches store "main" or a room store, so that the screens can read the stores without
// checking kinds again, but for the elements of other shapes that "Reminders" and "Phonebook"
// keep. Nothing here raises for anything a server sends; all checks are
// cycle-safe and their work is bounded by the size of what they keep.
//
// What a malformed reply does:
//   - an element of a list reply that lacks its shape is skipped; each reply writes one WARNING
//     line about its skipped elements, with their number and the first of them shown through
//     `excerpt` (bounded, cycle-safe);
//   - the lists that the client hands back (the phonebook, the reminders, the user's rooms, the
//     login's message lists) skip nothing: an element that lacks its shape is kept as it came (in
//     "myRoomsGiven", for the user's rooms), so that what goes back is what came, apart from the
//     user's own changes; the reply writes one WARNING line about them alike, but for the
//     "GETREMINDERS" of every turn, whose line is written only when it differs from the previous
//     reply's since the login (forget_unread_reminders);
//   - a whole reply that is not the list it should be, or (for the other lists) a non-empty list
//     none of whose elements has its shape, is refused (the functions answer false) and the
//     caller keeps the previous value.
//
// A value of the right shape is kept whatever its content: a name or a number of any length, a
// reminder's time in any year, an unknown phase or repeat. The screens that draw it protect
// themselves (a text is cut where it is drawn, a time no formatter takes shows as "?").
//
// Records are rebuilt here from their fields, so a stored record shares no structure with the
// reply or with another record (an in-place change of one record changes no other); the fields
// they keep are the reply's own, so that what goes back shares them as what came did. An element
// kept as it came is the reply's own.
//
// The shapes that the stores hold once data has passed the door (store "main" unless named):
//   "UserName"       a non-empty string.
//   "LastUpdateTime" a real number, as the server gave it: seconds of the server's clock.
//   "AlertMessages"  list of alert records (time sender body priority reply [extra]) newest first:
//                    a server message's time and priority as they came, whatever their kind (1, 2
//                    and 3 are the known priorities, an answered one is p - 10; any other is an
//                    alert without a sound); sender, body and extra strings of any length; reply
//                    false or the answer. The login's list may hold elements of any other shape
//                    in their places, and keeps the end of an improper list apart
//                    (app/shell/messages.h).
//   "ChatMessages"   list of chat records (time partner text flag): from a server message, time as
//                    it came, partner and text strings, flag 0 (received) or 1 (sent); the login's
//                    list as the alert list.
//   "Users"          list of (name flag): name a string, flag the fixnum 1 (online) or 0.
//   "myRoomsGiven"   the user's rooms as the server gave them: every element of the "GETMYROOMS"
//                    reply, as it came and in its order, duplicates and elements that are not
//                    room names included. A tap on the rooms screen changes this list and
//                    "SETMYROOMS" sends it back.
//   "myRooms"        the room names of "myRoomsGiven" (room_names_of): non-empty strings other
//                    than "main", each once, in the order they first come; what the screens read.
//                    Both keys are written together.
//   "Rooms"          list of room entries (name (subscriber ...)): name a room name as above,
//                    subscribers strings; further fields of a reply's entry are left out.
//   "Reminders"      list whose elements are reminder records (room task when), room and task
//                    strings, when either (seconds repeat-minutes), two real numbers, or a phase,
//                    an exact integer; and, in their places, elements of other shapes as they came.
//   "Phonebook"      list whose elements are phonebook entries (name number), two strings; and,
//                    in their places, elements of other shapes as they came.
// Room stores, one per room name of "Rooms" at the login (`make_room_store`), and no others:
//   "phase"          a fixnum from 0 to 3.
//   vital signs      "hr", "spo2", "co2_et", "nibp_sys", "nibp_dia", "nibp_mean", "temp1", "aa_et",
//                    "p1_sys", "p1_dia", "p1_mean": a real number, which may be out of any
//                    plausible range or not finite (a value of another kind is kept as +nan.0, so
//                    that the screens show it as not available rather than an older value).
//   "hr_source", "aa_name"  a string.
//   other keys       a string, a real number or a boolean; "StoreID" and the waveform channels
//                    ("ECG1", "PLETH", "CO2", "INVP1") are never written from an overview element.
// A false value in a (key value) pair removes the key, as the server means "no value".
//
// A message's time, priority, sender or text is kept whatever its kind, value or length, and so are
// the names, numbers, tasks and reminder times of the lists that the client hands back: the
// screens that draw them show no time for a time that no clock shows, "?" for what they cannot
// show, and cut a text where they draw it. What one reply can make the client hold is bounded by
// what one frame may carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/value.h"

namespace tavimo::door {

// The skipped elements of one reply, written as one WARNING line by finish: the reply, how many
// were skipped, and the first of them.
class Skips {
 public:
  explicit Skips(std::string where) : where_(std::move(where)) {}
  void note(const std::string& what, const Value& element);
  void finish();

 private:
  std::string where_;
  size_t count_ = 0;
  std::string first_what_, first_;
};

// The written form of v for a log line: at most `limit` characters (then "..."), nested at most a
// few levels deep; circular and shared structure cost no more than the limit.
std::string excerpt(const Value& v, size_t limit = 120);

// The reason a server message (time text priority ...) cannot be recorded, or nullptr when it
// can: a list of at least three elements whose text is a string holding a ':' after the sender.
// The time, the priority and the lengths are the message's content, whatever they are.
const char* message_problem(const Value& message);

// A message list of the login as the client keeps it: `records` a proper list of its elements,
// each in its place, and `end` what ended the list instead of the empty list (the empty list when
// nothing did).
struct MessageList {
  Value records, end;
};

// The login's alert list and chat list: every element is kept in its place, a list rebuilt from
// its elements (an alert record answered in place changes no other list), anything else as it
// came; one WARNING line names the elements without the record's shape (alert: 5 or 6 elements,
// sender and body strings; chat: 4 elements, partner a string). A list that is not proper keeps
// its end apart, and a value that is not a list at all (false aside, which is no list) is kept
// whole as the end of an empty list. `where` names the reply in warnings.
MessageList alert_records(const Value& records, const char* where);
MessageList chat_records(const Value& records, const char* where);

// The user pairs of a "GETUSERS" reply ((online-name ...) (offline-name ...)): flag 1 for the
// names of the first list, 0 for the second; a part that is not a list adds nothing. False when
// the reply is not a list of at least one list.
Value user_pairs(const Value& reply);

// A room name: a non-empty string other than "main", of any length ("main" names the client's own
// store).
bool room_name_p(const Value& v);

// The room names of a "GETMYROOMS" reply (room_names_of), with one WARNING line about the elements
// that are not room names; false when it is not a list. With `given`, that receives a new list of
// every element of the reply, as it came, in its order.
Value room_names(const Value& reply, const char* where = "GETMYROOMS", Value* given = nullptr);

// The room names of a list of the user's rooms, each once, in the order they first come; the
// empty list for anything but a list. Writes no log line.
Value room_names_of(const Value& given);

// The room entries of a "GETROOMS" reply; false when it is not a list, or none of a non-empty
// list's elements is a room entry.
Value room_entries(const Value& reply);

// The elements of a "GETREMINDERS" reply (or the login's list): the reminder records rebuilt, the
// others as they came; false when it is not a list. The WARNING line about the others is written
// for every list but a "GETREMINDERS" reply whose line is the same as the previous reply's: the
// same unread elements, turn after turn, are named once, and again when their number or the first
// of them changes, when they come back after a reply without any, or after the next login
// (forget_unread_reminders).
Value reminders(const Value& reply, const char* where = "GETREMINDERS");

// Forgets the line of the previous "GETREMINDERS" reply: the login calls it, so that each login's
// log names the unread reminder elements again.
void forget_unread_reminders();

// The elements of a "GETPHONEBOOK" reply: the entries rebuilt, the others as they came; false when
// it is not a list.
Value phonebook(const Value& reply);

// Writes a "GETOVERVIEW" reply, (room-name (key value) ...) per room, into the room stores: the
// checked pairs of each element whose name is a room store of the client. An element without a
// room name is skipped with a WARNING line. An element of a room that has no store of the client
// (one added after the login) is skipped too, at every reply, but named in the log only the first
// time since the login (forget_unkept_rooms), for at most OVERVIEW_ROOMS_NAMED rooms; one more
// line says when there are more. Answers false, writing nothing, when the reply is not a list.
bool store_overview(const Value& reply, const char* where = "GETOVERVIEW");

// The most rooms without a store that store_overview names in the log between two logins.
constexpr size_t OVERVIEW_ROOMS_NAMED = 100;

// Forgets which rooms without a store store_overview has named: the login calls it, so that each
// login's log names them again.
void forget_unkept_rooms();

// Makes the room store of a room name (as `make_store`) and counts it as the client's own; false,
// making nothing, for anything but a room name.
Value make_room_store(const Value& name);

// Whether name is a room store that make_room_store made.
bool room_store_p(const Value& name);

// The vital-sign keys of the room stores.
bool vital_sign_key_p(const std::string& key);

}  // namespace tavimo::door
