// The application's five hooks and the start of the process.
//
// app_init builds what the client shows before any login: the 320 x 480 portrait window, store
// "main", the menu bar, the pop-up, and either the login screen with its three sounds or, when the
// production server's name did not resolve, the red no-connection screen with its pop-up, after
// which the program ends by itself. It does not wait for the look-up of the server names: while
// that runs, the login screen is shown, and the event hook replaces it with the no-connection
// screen should the production server's name turn out not to resolve.
#pragma once

#include <string>

#include "core/value.h"

namespace tavimo {

namespace audio {
// The sounds of a chat message, an alert and an emergency (0 until loaded, or when loading failed).
extern int message, alert, emergency;
}  // namespace audio

void app_init(int width, int height);
// Whether a login may go ahead: the look-up of the server names that was running when the init
// hook showed the login screen has ended (waiting for it when `wait`) and found the production
// server. The call that finds it ended without that address shows the no-connection screen;
// after that the answer is always false. The event hook asks on every event, a login attempt
// before it sends anything.
bool server_lookup_check(bool wait);
// Sends "LOGOUT" while a login is active; the process ends after it.
void app_terminate();
// Waves and trends fall back to the overview; the toolkit stops taking events.
void app_suspend();
void app_resume();

// Whether a platform of this name gets the 320 x 480 window ("win32", "linux", "macosx").
bool desktop_platform_p(const std::string& name);

// Registers the five hooks with `main`: the last step of the application's start-up.
void app_hooks_register();

}  // namespace tavimo
