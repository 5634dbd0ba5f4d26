// The procedures that the other screens reach the shell through.
//
// The screen modules (app/messaging, app/rooms) hand the shell the procedures it calls through
// ClientState::modules (app/shell/client_state.h); a widget of a screen that has not been built is
// left out (its container is false).
#pragma once

#include <functional>
#include <initializer_list>

#include "app/shell/client_state.h"
#include "app/shell/logout_lists.h"
#include "core/value.h"

namespace tavimo {

// `log-remote`: a string is queued under "LogBuffer" of store "main" for the server and written
// to the local log as a STATUS line; any other value is only logged, as a WARNING line.
void log_remote(const Value& text);

// Sends "LOGOUT" with "Key", "LastUpdateTime", "AlertMessages" and "ChatMessages" of store "main"
// over a new client handle to rupi::addr and closes its connection: true when the exchange went
// through, whatever the server answered; false, with an ERROR line, when it failed (no answer in
// time, a lost connection), so that the server may still hold the lists of the previous logout.
// Lists too large for one frame lose their oldest records first (logout_lists), with a WARNING
// line. Tests may give other limits than those of one frame.
bool rupi_logout(const LogoutLimits& limits = logout_limits());

// What the user is told when a request got no answer: the server may have it or not.
extern const char* const no_answer_text;

// Sends a request whose reply the client does not use, through "RupiClient" with "Key" of store
// "main" before args: true when the exchange went through, whatever the server answered (false,
// an empty list, a number); false when it failed (no client handle, no answer within the
// time-out, a lost connection).
bool rupi_send(const char* command, std::initializer_list<Value> args);

namespace shell {

// The event hook's waits (thread_sleep by default); tests record them instead.
extern std::function<void(double seconds)> event_sleep;

// Back to the state of a fresh start: both session flags off, the pop-up queue empty.
void reset();

}  // namespace shell
}  // namespace tavimo
