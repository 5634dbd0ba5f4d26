// The shell's own state and the procedures that the other screens reach it through.
//
// The screen modules (app/messaging, app/rooms) hand the shell the procedures it calls through
// the entries of app/shell/screens.h; a widget of a screen that has not been built is left out
// (its container is false).
#pragma once

#include <functional>

#include "core/value.h"

namespace tavimo {

// Widgets of other screens that the event hook reads or sets; each is false until its screen
// makes it: the chat keyboard's text line (in gui::messaging_keyboard), the waves screen's screen
// indicator (gui::waves), the rooms screen's transfer button (gui::rooms).
extern Value message_string;
extern Value screenindicator;
extern Value transfer_button;

// `log-remote`: a string is queued under "LogBuffer" of store "main" for the server and written
// to the local log as a STATUS line; any other value is only logged, as a WARNING line.
void log_remote(const Value& text);

// Sends "LOGOUT" with "Key", "LastUpdateTime", "AlertMessages" and "ChatMessages" of store "main"
// over a new client handle to rupi::addr and answers the reply (false on any failure).
Value rupi_logout();

namespace shell {

// True from a successful login until its logout: only then does ending the program send
// "LOGOUT", so the digits of an unfinished PIN never leave the client.
extern bool login_active;

// True only in the no-connection state of a start whose production server did not resolve: the
// program ends when its pop-up goes. A login attempt that leaves rupi::addr false does not set it.
extern bool no_connection;

// The event hook's waits (thread_sleep by default); tests record them instead.
extern std::function<void(double seconds)> event_sleep;

// Back to the state of a fresh start: both flags off, the pop-up queue empty.
void reset();

}  // namespace shell
}  // namespace tavimo
