// The login screen: the logo, the prompt "Please enter your pin:", the PIN display, a telephone
// keypad of ten keys, the build date and the notice at the bottom.
#pragma once

#include "core/value.h"

namespace tavimo {

// Builds screen.login; called once by the init hook when the server's address is known.
void init_gui_login();

// The keys' callback: appends "X " to the PIN display of g and the key's digit to "Key" of store
// "main".
void login_callback(const Value& g, const Value& id, int type, const Value& x, const Value& y);

}  // namespace tavimo
