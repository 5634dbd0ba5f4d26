// The chat screen (screen 6): the conversation with one partner over most of the screen, "Back"
// and the input button in the bottom row, and at most one of two panels open between them (the
// quick texts or the keyboard), which takes its height from the bottom of the chat view.
#pragma once

#include "core/value.h"

namespace tavimo {

// The key of store "main", beside "ChatMessages", of the list of chat records sent without an
// answer from the server (they may or may not have arrived); the records keep their four fields.
extern const char* const chat_no_answer_key;
// What the chat view shows after the text of such a record.
extern const char* const no_answer_mark;

// Builds screen.chat with the chat view, both panels and the two buttons; no panel is open.
void init_gui_chat();

// The records of "ChatMessages" whose partner is exactly partner, newest first. A record listed
// under chat_no_answer_key is shown with no_answer_mark after its text, of which it holds only
// what the view draws (drawn_text, gui/frame/text.h).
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
