// The message lists that "LOGOUT" hands the server, fitted to what one frame may carry there and
// back: the server hands them back in the "LOGIN" reply, together with the messages that arrive in
// between, so they may take only a part of a frame's limits. That part holds the most the client
// keeps (CHAT_RECORDS_HELD chat records, ANSWERED_ALERTS_HELD answered alerts and
// UNANSWERED_ALERTS_HELD unanswered ones, app/shell/messages.h), at the lengths of everyday texts.
#pragma once

#include <cstddef>

#include "comms/serialize.h"
#include "core/value.h"

namespace tavimo {

struct LogoutLimits {
  size_t data;          // bytes of the serialised request
  DecodeBudget budget;  // what reading the request may build
};

// Three quarters of what one frame may carry and build (comms/rpc_frame.h).
LogoutLimits logout_limits();

struct LogoutLists {
  Value alerts, chats;        // the lists to send, in their order, records unchanged
  size_t dropped = 0;         // records left out
  size_t dropped_unanswered;  // of which unanswered alerts
};

// The lists of the request ("LOGOUT" key last-update alerts chats) within limits. When the
// request does not fit, a record that would not fit even alone is left out first; then the
// oldest records are, answered alerts and chat records first: an unanswered alert (positive
// priority) is left out only when the unanswered alerts alone do not fit. What ends a list that is not proper stays its
// end, and a value that is not a list is passed on as it is.
LogoutLists logout_lists(const Value& key, const Value& last_update, const Value& alerts, const Value& chats,
                         const LogoutLimits& limits);

}  // namespace tavimo
