// The room subscription screen (screen.rooms, mode 3): every room the server reports with its
// subscribers, one row each; a tap on a row follows the room or stops following it. The same
// screen carries the hand-over panel ("Transfer To?": offer the user's rooms to a colleague) and
// the recovery-room filter ("Show PACU").
//
// A tap changes the user's rooms at once and sends the whole new list with "SETMYROOMS". The list
// changed is the server's own ("myRoomsGiven", every element as it came and in its order), so that
// what goes back is what came apart from the tap: leaving a room takes out every element equal to
// its name; following one appends the name and sorts the room names by character codes among the
// places that hold room names, every other element keeping its index; duplicates stay. Without
// that list, or when "myRooms" no longer names its rooms, the list changed is "myRooms". "myRooms"
// is then the room names of the new list. When the exchange fails the user is told and both keys
// go back to what they were. Nothing is sent while "myRooms" has never been loaded, since the list
// sent would replace the user's rooms on the server; a tap then fetches them again ("GETMYROOMS"),
// so that the next tap can work.
// The hand-over panel shows the users list's rows (modules.build_user_list) and keeps the
// colleagues' names together with them, so a pick offers the rooms to the colleague on the row
// tapped.
#pragma once

#include "core/value.h"

namespace tavimo {

void init_gui_rooms();

// One row procedure per entry of "Rooms", in its order.
Value build_room_list();
// The row procedure of a room entry (name subscribers ...), called as (g id x y w h selected).
Value room_list_element(const Value& entry);

void room_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

// The rooms screen's `update-room-lists` (the shell's update_room_lists calls it): fetches the
// rooms ("GETROOMS") and gives the rooms screen and the overview fresh rows, scrolled to the top
// with none selected; a failed request, or a reply without a single room entry, changes nothing.
void refresh_room_lists();

void transfer_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void transfer_user_list_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void pacu_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

}  // namespace tavimo
