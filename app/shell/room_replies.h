// The room lists as the client keeps them: the room entries it shows, and the refetch of the room
// list after the user's rooms have changed. The communication thread and the message handling use
// these; the screens read the result from "Rooms" and "myRooms" of store "main".
#pragma once

#include "core/value.h"

namespace tavimo {

// The room entries that the client keeps, in their order: all of them while the rooms screen's
// "Show PACU" button is Blue (the argument itself is returned); otherwise every room whose name
// does not begin with a capital P, and the P rooms to which the user ("UserName") subscribes.
Value sort_rooms(const Value& rooms);

// Fetches the room list again ("GETROOMS" through "RupiClient") and, when the reply is a list,
// stores its filtered entries as "Rooms" and gives the overview's list fresh rows
// (overview_rows_reset), scrolled to the top with none selected, and the reminder set-up fresh
// room rows (modules.reset_reminder_room_list). The rooms screen, when the
// program has one, does this with its own lists (modules.update_room_lists) instead.
void update_room_lists();

}  // namespace tavimo
