// The reminder screens: the list of the user's reminders (screen.reminder, mode 4), the set-up
// screen that composes one reminder (screen.reminder_setup, mode 9), and the record they exchange.
//
// A reminder record is (room task when): when is (seconds repeat-minutes) for a time reminder and
// the phase number 0..3 for a phase reminder. "Reminders" of store "main" holds the user's list as
// the server sent it, which is always sent whole with "UPDATEREMINDERS": a record whose time no
// formatter takes or whose phase or repeat the screens do not know, and an element of another
// shape, keep their places and go back as they came; each has its row, with "?" for what it cannot
// show, and can be deleted but not edited.
//
// Every change is one read-modify-write of "Reminders": a delete removes the record its row shows
// (found by equality, not by the row's index, since the communication thread may have stored a
// new list since the rows were built), and a save replaces the record that was opened for editing
// in the same way, or the same repeating reminder as the server moved it on meanwhile. A record is
// saved only when its room is one of "myRooms", its task one of "task-names", its repeat one of
// the listed intervals and its phase 0..3; anything else is refused with a pop-up. A save without
// a loaded list fetches it first and sends nothing when that fails; a save whose exchange fails
// stays on the set-up screen and says that the reminder may not have been saved.
#pragma once

#include "core/value.h"

namespace tavimo {

// The list screen.
void init_gui_reminder();
Value build_reminder_list();
Value reminder_list_element(const Value& record);
void reminder_list_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
// The time text of a row: "14:05 (in 12min)"; "" for seconds the formatters do not take.
std::string reminder_time_text(const Value& seconds);

// The set-up screen.
void init_gui_reminder_setup();
Value build_reminder_room_list();
Value build_reminder_task_list();
// New room rows from the "myRooms" of now, with row `lit` lit (-1: none) and scrolled into view.
// Every entry to the set-up screen runs it; a save takes the lit row's room.
void refresh_reminder_room_list(int lit);
// The same when the room lists change under an open set-up screen: the room that was lit stays
// lit where it now stands, and none is lit when it is no longer one of "myRooms".
void reset_reminder_room_list();
// The room of the lit row, or false when no row is lit.
Value reminder_lit_room();
void reminder_room_list_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void reminder_task_list_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void time_change_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void time_selection_unselect();
void phase_button_unselect();
void phase_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

// Record and saving.
void reminder_add_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
// The record the set-up screen shows, or false when it cannot make a valid one (the pop-up says why).
Value reminder_save_helper(const Value& g);
void reminder_save_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void reminder_cancel_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

// The next local occurrence of hour:minute:00 at or after `now` (today, or else the same wall-clock
// time on the next calendar day), keeping now's fraction of a second. Days are counted on the
// calendar, so a day with a daylight-saving change is 23 or 25 hours long.
double next_occurrence(double now, int hour, int minute);

// The module's place in the program: fills the reminder and phonebook entries of
// ClientState::modules. Runs in the application module's start-up, after app_definitions.
void reminders_module_register();

namespace reminders {
// Shared by the reminder and phonebook screens.
Value main_ref(const char* key);
void store_main(const char* key, const Value& v);
Value callback(const char* name, void (*f)(const Value&, const Value&, int, const Value&, const Value&));
// Tells the user why something was not done: a pop-up and a WARNING line.
void refuse(const char* title, const std::string& text);
// Hides or shows the menu's navigation bar and both badges while a form is open.
void menu_navigation_hidden(bool hidden);
bool is_white(const Value& colour);
}  // namespace reminders

}  // namespace tavimo
