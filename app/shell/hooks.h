// The application's five hooks and the start of the process.
//
// app_init builds what the client shows before any login: the 320 x 480 portrait window, store
// "main", the menu bar, the pop-up, and either the login screen with its three sounds or, when the
// production server's name did not resolve, the red no-connection screen with its pop-up, after
// which the program ends by itself.
#pragma once

#include <string>

#include "core/value.h"

namespace tavimo {

void app_init(int width, int height);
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
