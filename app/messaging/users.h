// The users screen (screen 5, "Compose Message To"): one row per entry (name flag) of "Users" in
// store "main"; a tap opens the chat with that user. The own name is Blue, the server's first
// group White and its second DarkGray.
#pragma once

#include "core/value.h"

namespace tavimo {

// Builds screen.users anew.
void init_gui_users();

// One row drawer per entry of "Users", in its order; the empty list when it holds none.
Value build_user_list();

// The row drawer of the entry at index: a DimGray background while a chat panel is open and
// index is the alert selection (only when one has been made), then the name in its colour.
Value user_list_element(const Value& user, int64_t index);

}  // namespace tavimo
