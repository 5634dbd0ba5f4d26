// The two panels of the chat screen: twelve quick-text buttons that each send their text at
// once, and the keyboard (a keypad, the one-line message field and "Send").
#pragma once

#include "core/value.h"

namespace tavimo {

// Fills g with the quick-text buttons in six rows of two, the lowest row at y.
void init_message_quicktext(const Value& g, const Value& x, const Value& y);
// Fills g with the message field (message_string), the keypad with its bottom at y, and "Send".
void init_message_keyboard(const Value& g, const Value& x, const Value& y);

// The input button's callbacks: open the quick-text or the keyboard panel.
void quicktext_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void keyboard_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

}  // namespace tavimo
