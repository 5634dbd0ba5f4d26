// The procedures that the other screens reach the shell through.
//
// The screen modules (app/messaging, app/rooms) hand the shell the procedures it calls through
// ClientState::modules (app/shell/client_state.h); a widget of a screen that has not been built is
// left out (its container is false).
#pragma once

#include <functional>

#include "app/shell/client_state.h"
#include "core/value.h"

namespace tavimo {

// `log-remote`: a string is queued under "LogBuffer" of store "main" for the server and written
// to the local log as a STATUS line; any other value is only logged, as a WARNING line.
void log_remote(const Value& text);

// Sends "LOGOUT" with "Key", "LastUpdateTime", "AlertMessages" and "ChatMessages" of store "main"
// over a new client handle to rupi::addr and answers the reply (false on any failure).
Value rupi_logout();

namespace shell {

// The event hook's waits (thread_sleep by default); tests record them instead.
extern std::function<void(double seconds)> event_sleep;

// Back to the state of a fresh start: both session flags off, the pop-up queue empty.
void reset();

}  // namespace shell
}  // namespace tavimo
