// The alert screen (screen 7): one alert record in full, as its row in the alert list, a reply
// line naming the sender, a request line, up to three lines of vital signs, and either "Ignore"
// and "Okay" (unanswered) or "Return to Messages" and "Remove/Clear" (answered).
//
// The screen acts on the record that was opened, kept by identity: records that the communication
// thread puts in front of "AlertMessages" meanwhile never change which alert is answered or
// removed.
#pragma once

#include "core/value.h"

namespace tavimo {

// Builds screen.alert anew.
void init_gui_alert();

// The alert list's row callback: records `current` of the list as selected_alert_number, opens
// the record at that position of "AlertMessages" and switches to the alert screen. A position
// beyond the stored list, or an element that is not an alert record, changes nothing else.
void alert_select(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

// True shows "Ignore" and "Okay", false "Return to Messages" and "Remove/Clear".
void hide_alert_close_button(bool unanswered);

// "Remove/Clear": drops the opened record from "AlertMessages" (nothing is sent), rebuilds the
// alert list and returns to the messaging screen.
void clear_message_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

// The chat's "Back": shows the navigation bar and both badges again, closes the open chat panel
// and returns to the messaging screen.
void return_messaging_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

}  // namespace tavimo
