// Answers: the "Ignore" and "Okay" of the alert screen (also for a colleague's offer of rooms),
// and the chat messages of the chat screen, all sent with "SENDMESSAGE".
//
// Nothing is shown as done that the server did not take: an answer whose request fails leaves
// the alert unanswered, a chat message that fails is kept marked unsent, and either way the user
// is told through the pop-up queue.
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

// The texts of the pop-up that tells of a message the server did not take.
extern const char* const not_sent_title;
extern const char* const not_sent_text;

}  // namespace tavimo
