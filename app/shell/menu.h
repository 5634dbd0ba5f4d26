// The menu bar shown with every screen after login: a title bar across the top (screen title, time
// of the last server update, battery gauge) and a navigation bar across the bottom with five icon
// buttons and two count badges. A tap on a navigation button switches to its screen; three more
// taps on the Overview button while the Overview is shown log the user out.
#pragma once

#include <cstdint>
#include <string>

#include "core/value.h"

namespace tavimo {

// Builds screen.menu with its widgets and the empty container screen.empty. Called once, by the init
// hook.
void init_gui_menu();

// The navigation bar's callback: switches `mode` to the tapped button's screen (hiding the pop-up
// and queueing "Screen: " and the screen's name), or counts the Overview taps on the Overview in
// "LogoutCount" and logs out at the third.
void navigation_callback(const Value& g, const Value& id, int type, const Value& x, const Value& y);

// The text of a count badge as wide as `width` in `font`: the count in decimal when it fits; a
// count too wide shows the most nines that fit followed by "+" ("9999+" for 440003 on the menu's
// badges), which no smaller count shows, so that it cannot be read as a smaller one.
std::string badge_text(int64_t count, const Value& width, const Value& font);

// The name of a screen in the "Screen: " log lines: "Messaging", "Phonebook", "Overview",
// "RoomSubscription", "Reminder", "Users", and "Unknown" for any other number.
std::string screen_name(int m);

// The logout of the navigation bar: "LOGOUT" (its result ignored), "Key" emptied, the
// communication thread under "Thread" terminated, "LogoutCount" := 0; the login is no longer
// active and the pop-ups still waiting for the user are dropped.
void logout();

}  // namespace tavimo
