// The chat partner list of the messaging screen: one row per partner of "ChatMessages", drawn
// from that partner's newest record, the most recently active first; and the tap that opens the
// chat screen, from this list or from the users list.
#pragma once

#include "core/value.h"

namespace tavimo {

// The rows, storing the partners in row order as "ChatUsers" in the same step.
Value build_chat_user_list();

// The row drawer of one chat record: a Blue box for a received message or the reply arrow under
// the name for a sent one, the age, and the first two lines of the text.
Value chat_user_list_element(const Value& record);

// Opens the chat with the partner of the tapped row: from "Users" on the users screen, else from
// "ChatUsers". A row beyond that list is ignored; the own name raises the pop-up "You can't send
// a message to yourself." and changes nothing else.
void chat_user_select(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

}  // namespace tavimo
