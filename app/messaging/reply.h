// Answers: the "Ignore" and "Okay" of the alert screen (also for a colleague's offer of rooms),
// and the chat messages of the chat screen, all sent with "SENDMESSAGE".
//
// The server's answer to "SENDMESSAGE" is not used: any answer means that the message reached
// it. Only a failed exchange (no answer within the time-out, a lost connection) leaves that in
// doubt: the alert then stays unanswered, a chat message is kept and marked as having had no
// answer, and either way the pop-up queue tells the user that it may not have arrived.
// Accepting an offer of rooms sends "Transfer accepted", then "TRANSFERROOMS", then
// "GETMYROOMS"; the answer to "TRANSFERROOMS" is not used either, and only a transfer that got no
// answer after the acceptance is told to the user.
#pragma once

#include "core/value.h"

namespace tavimo {

// The text of the first element of the widget's `image`. On the chat screen (mode 6) it sends a
// non-empty text to "ChatReceiver" and puts it in front of "ChatMessages"; elsewhere it answers
// the alert on the alert screen and returns to the messaging screen.
void reply_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

// Marks the alert record (the object itself, found in "AlertMessages") answered with reply: its
// priority p above 0 becomes p - 10 and its reply field the text. An answered record, or one no
// longer stored, stays as it is. Answers whether the record was marked.
bool alert_markseen(const Value& record, const Value& reply);

// The titles of the pop-ups that tell of a message, and of the transfer of an accepted offer of
// rooms, that got no answer (their text is no_answer_text).
extern const char* const no_answer_title;
extern const char* const transfer_failed_title;

}  // namespace tavimo
