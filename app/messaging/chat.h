// The chat screen (screen 6): the conversation with one partner over most of the screen, "Back"
// and the input button in the bottom row, and at most one of two panels open between them (the
// quick texts or the keyboard), which takes its height from the bottom of the chat view.
#pragma once

#include "core/value.h"

namespace tavimo {

// The fifth field of a chat record that the server did not take.
extern const char* const unsent_mark;

// Builds screen.chat with the chat view, both panels and the two buttons; no panel is open.
void init_gui_chat();

// The records of "ChatMessages" whose partner is exactly partner, newest first. A record the
// server did not take is shown with " (not sent)" after its text.
Value build_chat_list(const Value& partner);

// Opens panel (screen.messaging_quicktext or screen.messaging_keyboard), closing the open one first.
void change_response_button(const Value& panel);
// Gives the chat view back the height of the open panel; the panel stays recorded as open.
void restore_chat_list_height();

// The send step of the quick-text buttons, of "Send" and of the Enter key: sends the button's
// text, or the typed text (cleared first), then closes the panel.
void send_message_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

// Leaving the chat screen by any path: the navigation bar and both badges are shown again and
// the open panel is closed, giving the chat view its full height.
void leave_chat();

}  // namespace tavimo
