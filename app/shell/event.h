// The event hook: called with every event after EVENT_INIT. It first looks whether the look-up of
// the server names has ended (server_lookup_check), then does the shell's timed work by
// comparing the current time (sys::now) with stored times - chat typing, the battery level, the
// waveform and trend refresh, the menu badges, the pop-up, the battery log, the connection
// watchdog, the expiry of a room offer and the menu title - then hands the event to the
// containers of the current screen and sleeps, which is when the communication thread runs.
#pragma once

#include "core/value.h"

namespace tavimo {

void app_event(int type, int x, int y);

// The containers that the hook hands the event to for the current `mode`: (gui::login gui::popup)
// on the login screen, else (screen detail gui::menu gui::popup). A screen that has not been built
// yet (false) is left out.
Value app_containers();

// The menu title that the hook sets for a screen, or nullptr where the screen sets its own.
const char* screen_title(int m);

}  // namespace tavimo
