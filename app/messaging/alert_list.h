// The alert list of the messaging screen: its rows (one per record of "AlertMessages" in store
// "main", newest first, so that row i is record i) and the two numbers
// behind the messaging badge.
#pragma once

#include "app/shell/priority.h"
#include "core/value.h"

namespace tavimo {

// The row drawer of one alert record: the priority's colour box (none for priority 0), the sender,
// the body, the age against "LastUpdateTime" and, once answered, the reply arrow and the answer
// under a raised body. A record that is not an alert record draws nothing.
Value alert_list_row(const Value& record);

// One row drawer per record of "AlertMessages", in its order; the empty list when it holds no
// records.
Value build_alert_list();

// Conversations whose newest message came from the partner, plus alerts with a priority above 0.
int unanswered_message_number_get();
// The highest priority from 0 to 9 among the alerts; 1 when there is none.
Value unanswered_message_highest_priority_value_get();

}  // namespace tavimo
