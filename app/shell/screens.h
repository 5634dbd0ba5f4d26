// The seam between the shell and the screen modules: the screens of the messaging module
// (alerts, chat, users) and of the rooms module (waveforms, rooms, reminders, phonebook, trends),
// as the login, the communication thread, the message handling, the event hook and the overview
// reach them.
//
// A module fills all of its entries in one registration procedure of its own (for the messaging
// screens `register_messaging_screens`, app/messaging/messaging.h), which register_modules runs
// once at start-up. An entry that is empty means that its screen is not part of the program: the
// login does not build it, and the steps of the thread, the event hook and the overview that
// would touch it are left out. A widget id stays false until its screen is built.
#pragma once

#include <functional>

#include "core/value.h"

namespace tavimo {

// Widget ids of those screens: the alert list and the chat partner list (gui::messaging), the
// chat list (gui::chat), the users list (gui::users), the room list and the "Show PACU" button
// (gui::rooms), the reminder list (gui::reminder), and the four waveform traces of the waves
// screen (trace objects).
extern Value alert_list, chat_user_list, chat_list, user_list, room_list, pacu_button, reminder_list;
extern Value ecg_trace, pleth_trace, co2_trace, art_trace;

namespace screens {

using Builder = std::function<void()>;
using Rows = std::function<Value()>;

// The screen builders, in the order in which a login calls them after the overview.
extern Builder init_gui_waves, init_gui_rooms, init_gui_users, init_gui_messaging, init_gui_chat, init_gui_alert,
    init_gui_reminder, init_gui_reminder_setup, init_gui_phonebook, init_gui_phonebook_editor, init_gui_trends;

// The rows of the lists built from store "main".
extern Rows build_alert_list, build_chat_user_list, build_user_list, build_room_list, build_reminder_list;
extern std::function<Value(const Value& partner)> build_chat_list;

using Callback = std::function<void(const Value& g, const Value& id, int type, const Value& x, const Value& y)>;

// The alert list's row selection, as a tap on a row calls it.
extern Callback alert_select;

// The messaging badge: the number of alerts and conversations waiting for an answer, and the
// priority whose colour the badge takes.
extern std::function<int()> unanswered_message_number_get;
extern std::function<int()> unanswered_message_highest_priority_value_get;

// Leaving the chat screen by another way than its own "Back" (the pop-up's tap): the menu bar's
// hidden widgets come back and the open chat panel closes.
extern Builder leave_chat;

// The live data of the waveform screen and the trends of the trends screen, for one room; the
// event hook calls them while those screens are shown.
extern std::function<void(const Value& room)> update_waves;
extern std::function<void(const Value& room)> load_trends;

// The chat's send step, which the event hook calls for the Enter key with the keyboard panel's
// container and its text line.
extern Callback send_message_callback;

// The rooms screen's refresh of every room list. Without it the shell's own refresh runs
// (update_room_lists in app/shell/room_replies.h), which renews "Rooms" and the overview's rows.
extern Builder update_room_lists;

// Empties every entry (tests).
void reset();

}  // namespace screens

// The overview (app/overview), the screen that follows every login, is part of every program: it
// defines these two, and the shell calls them without including it.
//
// Builds gui::overview anew: the header below the menu bar and the list of 40-pixel rows from
// build_numeric_list, eight of them visible.
void init_gui_overview();
// Gives the overview's room list fresh rows (build_numeric_list), scrolled to the top with none
// selected; nothing while the overview is not built.
void overview_rows_reset();

}  // namespace tavimo
