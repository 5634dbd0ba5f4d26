// The messaging screen (screen 0): the column captions, the alert list, the chat partner list and
// "Compose New Message". Every other messaging screen is entered from here and leads back here.
#pragma once

#include "core/value.h"

namespace tavimo {

// Builds screen.messaging anew, filling both lists from store "main" at once.
void init_gui_messaging();

// "Compose New Message": the users screen (mode 5), then "Screen: Users".
void compose_button_callback(const Value& g, const Value& id, int type, const Value& x, const Value& y);
// "Return to Messages": "Screen: Messaging", then the messaging screen (mode 0).
void return_message_screen_button_callback(const Value& g, const Value& id, int type, const Value& x, const Value& y);

// Fills every entry of app/shell/screens.h that the messaging screens provide.
void register_messaging_screens();

}  // namespace tavimo
