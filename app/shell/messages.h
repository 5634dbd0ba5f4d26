// Server messages and the two message lists of store "main".
//
// A server message, an element of a "GETMESSAGES" reply, is (time text priority ...): the text is
// the sender's name, ':' and the message proper, which is the body, optionally followed by '|' and
// an extra; the priority is 1 for a chat message, 2 for an alert, 3 for an emergency. The sender ends at the first ':',
// so a body keeps its own colons ("Meet at 10:30"); the body ends at the first '|' and the extra at the next one.
//
// Records, newest first in their lists:
//   "AlertMessages": (time sender body priority reply [extra]), reply false until answered; an
//                    answered record has priority p - 10 and the answer text as reply.
//   "ChatMessages":  (time partner text flag), flag 0 received, 1 sent.
//
// Nothing the server sends ends the client: a reply that is not the expected pair is not used,
// and a message that is not a list of at least three elements or whose text is not a string with
// a ':' is skipped (door::message_problem). Only the integer 1 makes a chat message and only the
// integers 1, 2 and 3 play a sound; any other priority (3.0, 2.5, a string) is an alert without a
// sound. Times, priorities, senders and texts are kept as they came, whatever their kind or size;
// the screens protect themselves.
#pragma once

#include <cstddef>

#include "core/value.h"

namespace tavimo {

// The most chat records and answered alert records that the lists keep between logins, newest
// first: more than a long shift brings.
inline constexpr size_t CHAT_RECORDS_HELD = 20000;
inline constexpr size_t ANSWERED_ALERTS_HELD = 20000;
// The most unanswered alerts kept, newest first: an alert every minute from each of eight rooms
// through a ten-hour shift is 4800, and a real shift brings a few hundred. Only a server that
// floods the client reaches it. With the chat records and answered alerts held, they still go
// whole into one LOGOUT (app/shell/logout_lists.h).
inline constexpr size_t UNANSWERED_ALERTS_HELD = 5000;

// The pop-up that tells the user that unanswered alerts were dropped, and its rank: above every
// message's, so that a flood of new alerts, emergencies among them, cannot push it out of the
// pop-up's queue.
inline constexpr const char* DROPPED_ALERTS_TITLE = "Too many alerts";
inline constexpr const char* DROPPED_ALERTS_TEXT =
    "The oldest unanswered alerts were removed because too many arrived.";
inline constexpr int DROPPED_ALERTS_RANK = 4;

// Handles one "GETMESSAGES" reply, (update-time message ...): stores "LastUpdateTime" as it came
// and "LastUpdateTimeLocal", shows the update time on the menu clock (nothing for a time no clock
// shows), records every message (the last one first, so the lists hold them in reply order in
// front of the older records), rebuilds the message lists of the messaging screen and asks for a
// pop-up about the newest record of the list that the reply's first message went to - not on the
// messaging screen, and not on the chat screen when that record belongs to the open conversation,
// whose list is rebuilt instead. Skipped messages give one WARNING line per reply, and the rooms
// are fetched once for a reply however many "Transfer accepted" it holds. The lists are then
// bounded as bound_message_lists does. Answers false, storing nothing, for a reply that is not a
// pair headed by a number.
bool store_update_messages(const Value& reply);

// Leaves the newest CHAT_RECORDS_HELD chat records, the newest UNANSWERED_ALERTS_HELD unanswered
// alerts and the newest ANSWERED_ALERTS_HELD answered ones in the lists. Each list that loses
// records writes one WARNING line with their number; unanswered alerts left out are counted in a
// line of their own, and the user is told by a pop-up notice once: again only
// after fewer unanswered alerts than the bound have been found (the user answered some), or
// after the next login.
void bound_message_lists();

// Whether an alert record waits for an answer: its priority (the fourth element) is a positive
// number. A record of any shape may be asked.
bool unanswered_alert_p(const Value& record);

// The fields of the records, by name. A record of any shape may be asked: a field it lacks reads
// as false.
namespace alert {
inline Value time(const Value& r) { return list_ref_or(r, 0); }
inline Value sender(const Value& r) { return list_ref_or(r, 1); }
inline Value body(const Value& r) { return list_ref_or(r, 2); }
inline Value priority(const Value& r) { return list_ref_or(r, 3); }
inline Value reply(const Value& r) { return list_ref_or(r, 4); }
inline Value extra(const Value& r) { return list_ref_or(r, 5); }
}  // namespace alert
namespace chat {
inline Value time(const Value& r) { return list_ref_or(r, 0); }
inline Value partner(const Value& r) { return list_ref_or(r, 1); }
inline Value text(const Value& r) { return list_ref_or(r, 2); }
inline Value flag(const Value& r) { return list_ref_or(r, 3); }
}  // namespace chat

// The keys of store "main" beside "AlertMessages" and "ChatMessages" that keep what ended the
// login's list when it was not a proper list: its last cdr (or the whole value, when it was not a
// list at all and not false). "LOGOUT" puts it back at the end of the list, so that the server
// gets its list back as it sent it; the screens and the thread see only proper lists.
inline constexpr const char* ALERT_MESSAGES_END = "AlertMessagesEnd";
inline constexpr const char* CHAT_MESSAGES_END = "ChatMessagesEnd";

// The list as it is handed back: the records of `records` (a proper list) ending in `end` instead of
// the empty list; `records` itself when end is absent, false or the empty list.
Value with_list_end(const Value& records, const Value& end);

// Records one server message: plays the sound of its priority, answers a room transfer ("Transfer
// accepted" fetches the user's rooms again, both answers end the pending offer) and puts the
// record in front of its list; a chat message from the user is not recorded. Answers false, with
// a WARNING line, for a malformed message, which is skipped.
bool parse_message(const Value& message);

// The elements of a list of records in their order, but for the records whose age (the current
// time less their first element, a real number) is max_age seconds or more. An element whose age
// cannot be told (not a list headed by a real number, or a time of NaN) is kept. The elements of a
// list that is not proper are taken up to its end; anything but a list gives the empty list.
Value expire_messages(const Value& records, const Value& max_age);

}  // namespace tavimo
