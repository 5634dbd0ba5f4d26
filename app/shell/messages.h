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
// and a message that is not a list of at least three elements, whose time is not a number, whose
// text is not a string with a ':' or whose priority is not an exact integer is skipped
// (door::message_problem). A priority other than 1, 2 and 3 is an alert without a sound. Times,
// priorities and texts are kept as they came, whatever their size; the screens protect themselves.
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
// alerts and the newest ANSWERED_ALERTS_HELD answered ones in the lists. Unanswered alerts left
// out are counted in a WARNING line, and the user is told by a pop-up notice once: again only
// after fewer unanswered alerts than the bound have been found (the user answered some), or
// after the next login.
void bound_message_lists();

// Whether an alert record waits for an answer: its priority (the fourth element) is a positive
// number. A record of any shape may be asked.
bool unanswered_alert_p(const Value& record);

// Records one server message: plays the sound of its priority, answers a room transfer ("Transfer
// accepted" fetches the user's rooms again, both answers end the pending offer) and puts the
// record in front of its list; a chat message from the user is not recorded. Answers false, with
// a WARNING line, for a malformed message, which is skipped.
bool parse_message(const Value& message);

// The records of the list whose age (the current time less their first element) is below
// max_age seconds or cannot be told (a time of NaN), in their order. Elements that are not lists headed by a number are
// dropped with a WARNING line; anything but a list gives the empty list.
Value expire_messages(const Value& records, const Value& max_age);

}  // namespace tavimo
