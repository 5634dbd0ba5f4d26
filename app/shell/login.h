// The login with a four-digit PIN and what it sets up.
//
// The fourth digit typed on the login screen sends "LOGIN" (PIN, build time, host name) over a
// client handle of its own to the demo server when the PIN sorts below the site's threshold and to
// the production server otherwise. A reply that is not a list of four or five elements headed by
// the user's name and the update time counts as refused: the PIN and its display are cleared and
// the keypad waits for four new digits, with no message. An accepted login stores the user's
// name, update time, alerts (less those 6 hours old or older), reminders and, with a fifth
// element, chat messages (less those 7 days old or older); starts communication; builds the
// overview and every other screen the program has; and shows the overview.
#pragma once

#include "core/value.h"

namespace tavimo {

// The attempt of the fourth digit: chooses the server, sends "LOGIN" with "Key" of store "main"
// and accepts or refuses the reply. Blocks the GUI thread until the reply or the transport's
// time-out, and first until the look-up of the server names has ended when it is still running;
// when that look-up did not find the production server, the no-connection screen takes over and
// nothing is sent.
void login_attempt();

// Stores what a "LOGIN" reply holds, through the door: "UserName", "LastUpdateTime" (any real
// number, as it came), "AlertMessages" with the end of an improper list under ALERT_MESSAGES_END,
// "Reminders" (false, not loaded, when the reply's reminders are not a list) and, for a reply of
// five elements, "ChatMessages" and CHAT_MESSAGES_END alike. Answers
// false, storing nothing, for a reply that is not a list of the user's name, an update time that
// is a number and the lists.
bool login_take(const Value& reply);

// Takes in a "LOGIN" reply; answers whether it was accepted (see above).
bool login_accept(const Value& reply);

}  // namespace tavimo
