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
// first: more than a long shift brings. Unanswered alerts are all kept.
inline constexpr size_t CHAT_RECORDS_HELD = 20000;
inline constexpr size_t ANSWERED_ALERTS_HELD = 20000;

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

// Leaves the newest CHAT_RECORDS_HELD chat records, every unanswered alert record and the newest
// ANSWERED_ALERTS_HELD answered ones in the lists.
void bound_message_lists();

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
