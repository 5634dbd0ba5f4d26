// The client's process-wide state in one place, grouped by what it holds: the screen containers,
// the widgets that one screen makes and others reach, each screen's own widget ids, the alarm
// sounds, what the screens show and remember, the look set at start-up, the servers, the waveform
// timing, the session flags, and the procedures that the screen modules hand the shell.
// client_state() is the one way to it.
//
// It holds no lock of its own: the event thread and the communication thread reach it as they
// reach the widget tables.
#pragma once

#include <functional>

#include "core/value.h"

namespace tavimo {

// Screen ids: the value of ScreenState::mode names the screen shown. 0 to 4 are also the
// navigation buttons.
constexpr int MODE_MESSAGING = 0;
constexpr int MODE_PHONEBOOK = 1;
constexpr int MODE_OVERVIEW = 2;
constexpr int MODE_ROOMS = 3;
constexpr int MODE_REMINDER = 4;
constexpr int MODE_USERS = 5;
constexpr int MODE_CHAT = 6;
constexpr int MODE_ALERT = 7;
constexpr int MODE_WAVES = 8;
constexpr int MODE_REMINDER_SETUP = 9;
constexpr int MODE_TRENDS = 10;
constexpr int MODE_LOGIN = 99;

// Screen containers, false until their screen is built. The init hook builds menu, empty, popup
// and login; a login builds the others; chat, alert and messaging_keyboard are made by the screens
// that own them.
struct ScreenContainers {
  Value login{false}, overview{false}, messaging{false}, messaging_quicktext{false}, users{false}, trends{false},
      waves{false}, rooms{false}, reminder{false}, reminder_setup{false}, phonebook{false}, phonebook_editor{false},
      menu{false}, empty{false}, popup{false};
  Value chat{false}, alert{false}, messaging_keyboard{false};
};

// Widget ids that one screen makes and the shell or another screen reads or sets; each is false
// until its screen makes it.
struct SharedWidgets {
  // The alert list and the chat partner list (screen.messaging), the chat list (screen.chat), the
  // users list (screen.users), the room list and the "Show PACU" button (screen.rooms), the
  // reminder list (screen.reminder).
  Value alert_list{false}, chat_user_list{false}, chat_list{false}, user_list{false}, room_list{false},
      pacu_button{false}, reminder_list{false};
  // The four waveform traces of the waves screen (trace objects).
  Value ecg_trace{false}, pleth_trace{false}, co2_trace{false}, art_trace{false};
  // The chat keyboard's text line (screen.messaging_keyboard), the waves screen's screen indicator
  // (screen.waves), the rooms screen's transfer button (screen.rooms).
  Value message_string{false}, screenindicator{false}, transfer_button{false};
};

// Widget ids of the shell's own screens: the menu bar (screen.menu; `clock_` is the clock label,
// named apart from the C library's clock), the prompt and the PIN display of the login screen
// (screen.login), and the pop-up (screen.popup).
struct ShellWidgets {
  Value title{false}, clock_{false}, battery{false}, navigation_bar{false}, message_number{false},
      reminder_number{false};
  Value login_text{false}, login_pin{false};
  Value popup_box{false}, popup_label{false}, popup_text{false}, popup_close_text{false}, popup_timer{false};
};

// Widget ids of the overview (screen.overview): the room list and the four coloured header icons.
struct OverviewWidgets {
  Value numeric_list{false}, HRlabel{false}, SPO2label{false}, ETCO2label{false}, ALERTlabel{false};
};

// Widget ids and sizes of the messaging screens: the "Compose New Message" button
// (screen.messaging), "Return to Messages" (screen.users), the chat's input button (screen.chat),
// the keyboard panel's keypad (screen.messaging_keyboard, named apart from the keypad namespace),
// and the heights the two chat panels take from the chat view: 275, and a third of the screen
// height plus 40.
struct MessagingWidgets {
  Value compose_button{false}, return_message_screen_button{false}, chat_input_button{false}, keypad_{false};
  Value messaging_quicktext_height{false}, messaging_keyboard_height{false};
  // The alert screen (screen.alert): its widgets, and the record it shows (false until one is
  // opened).
  Value alert_detail_list{false}, response_string{false}, response_detail{false}, response_vitals{false},
      response_vitals2{false}, response_vitals3{false}, ignore_alert_screen_button{false},
      accept_alert_screen_button{false}, close_alert_screen_button{false}, clear_alert_screen_button{false};
  Value selected_alert{false};
};

// Widget ids of the phonebook (screen.phonebook) and its entry editor (screen.phonebook_editor).
struct PhonebookWidgets {
  Value phonebook_list{false}, phonebook_edit_button{false}, phonebook_add_button{false}, phonebook_save_button{false};
  Value phonebook_name{false}, phonebook_number{false}, phonebook_keyboard{false};
};

// Widget ids and ranges of the rooms screens: the transfer list and its label (screen.rooms); the
// widgets of the waveform screen (screen.waves) and the value ranges of its four channels; the
// nineteen value labels (a list, in chart order) and the two times of the trends screen
// (screen.trends), and its chart ranges.
struct RoomsWidgets {
  Value transfer_user_list{false}, transfer_user_label{false};
  Value wave_canvas{false}, hr_value{false}, spo2_value{false}, etco2_value{false}, art_value{false}, nibp_value{false},
      temp_value{false}, agent_value{false}, agent_name{false}, ecg_wave{false}, pleth_wave{false}, co2_wave{false},
      art_wave{false}, waves_not_live{false};
  Value ECG_min{false}, ECG_max{false}, PLETH_min{false}, PLETH_max{false}, CO2_min{false}, CO2_max{false},
      ART_min{false}, ART_max{false};
  Value trend_labels, time30{false}, time00{false};
  Value LARGE_min{false}, LARGE_max{false}, SMALL_max{false};
};

// Widget ids of the reminder set-up (screen.reminder_setup): the room and task lists, the three
// wheels, the repeat line and the phase buttons (a list); the room names the room rows show; and
// the reminder opened for editing (false: the set-up screen composes a new one).
struct ReminderWidgets {
  Value reminder_room_list{false}, reminder_task_list{false}, hour{false}, minute{false}, repeat{false},
      repeat_line{false}, phase_selector;
  Value reminder_room_names;
  Value reminder_editing{false};
};

// The sounds of a chat message, an alert and an emergency (0 until loaded, or when loading failed).
struct Sounds {
  int message = 0, alert = 0, emergency = 0;
};

// What the screens show and remember between events.
struct ScreenState {
  // The screen shown; written by the screens' callbacks, the login, the logout and the suspend hook.
  int mode = MODE_LOGIN;
  // The twelve quick texts of the chat screen, in button order.
  Value message_texts;
  // The alert chosen on the messaging screen (false: none).
  Value selected_alert_number{false};
  // The traces of the trends screen (the empty list until it is built).
  Value trend_traces;
  // The chat panel that is open (a container) or false; whether the phonebook editor is shown.
  Value messaging_detail_shown{false};
  Value phonebook_editor_shown{false};
  // Selections of the reminder set-up.
  int reminder_room_list_pos = 0;
  int reminder_task_list_pos = 0;
  // Time of the last battery log line; false keeps battery logging off.
  Value battery_tstamp{false};
};

// Colours and wheel values, set at start-up.
struct Look {
  Value active_color, inactive_color, toggle_normal_color;
  Value toggle_selected_color;  // red 0x2A, green 0x44, blue 0x75, opaque
  // Wheel values of the reminder set-up.
  Value reminder_hours_list;           // "0" .. "23"
  Value reminder_minutes_list;         // "00", "05", .. "55"
  Value reminder_repeat_minutes_list;  // "0", "15", "30", "60", "90", "120", "300"
};

// The two servers the client may log in at, as the start-up found them.
struct ServerSettings {
  Value hostname;          // the production server's host name
  Value demo_hostname;     // the demo server's host name
  Value zelh_addr{false};  // the production server's address, false when its name did not resolve
  Value demo_addr{false};  // the demo server's address, false likewise
  Value key;               // the 8-byte RPC key (a u8vector); never logged or shown
  Value demo_threshold;    // four digits: a PIN that sorts below them logs in at the demo server
};

// When the waves and trends screens last asked for and drew their data (seconds of sys::now).
struct WaveTiming {
  double last_wave_request = 0.0;
  double last_wave_update = 0.0;
  double last_trend_update = 0.0;
};

struct Session {
  // True from a successful login until its logout: only then does ending the program send
  // "LOGOUT", so the digits of an unfinished PIN never leave the client.
  bool login_active = false;
  // True only in the no-connection state of a start whose production server did not resolve: the
  // program ends when its pop-up goes. A login attempt that leaves rupi::addr false does not set it.
  bool no_connection = false;
  // Whether the user has been told that the oldest unanswered alerts were dropped: from that
  // notice until the unanswered alerts are found below their bound, or the next login.
  bool told_unanswered_dropped = false;
};

namespace screens {
using Builder = std::function<void()>;
using Rows = std::function<Value()>;
using Callback = std::function<void(const Value& g, const Value& id, int type, const Value& x, const Value& y)>;
}  // namespace screens

// The seam between the shell and the screen modules: the procedures of the messaging screens
// (alerts, chat, users) and of the rooms screens (waveforms, rooms, reminders, phonebook, trends)
// that the login, the communication thread, the message handling, the event hook and the overview
// call. A module fills its entries in one registration procedure of its own (for the messaging
// screens `register_messaging_screens`, app/messaging/messaging.h), which register_modules runs
// once at start-up. An empty entry means that its screen is not part of the program: the login
// does not build it, and the steps that would touch it are left out.
struct ScreenModules {
  using Builder = screens::Builder;
  using Rows = screens::Rows;
  using Callback = screens::Callback;

  // The screen builders, in the order in which a login calls them after the overview.
  Builder init_gui_waves, init_gui_rooms, init_gui_users, init_gui_messaging, init_gui_chat, init_gui_alert,
      init_gui_reminder, init_gui_reminder_setup, init_gui_phonebook, init_gui_phonebook_editor, init_gui_trends;

  // The rows of the lists built from store "main".
  Rows build_alert_list, build_chat_user_list, build_user_list, build_room_list, build_reminder_list;
  std::function<Value(const Value& partner)> build_chat_list;

  // The alert list's row selection, as a tap on a row calls it.
  Callback alert_select;

  // The messaging badge: the number of alerts and conversations waiting for an answer, and the
  // priority whose colour the badge takes.
  std::function<int()> unanswered_message_number_get;
  std::function<Value()> unanswered_message_highest_priority_value_get;

  // Leaving the chat screen by another way than its own "Back" (the pop-up's tap): the menu bar's
  // hidden widgets come back and the open chat panel closes.
  Builder leave_chat;

  // The live data of the waveform screen and the trends of the trends screen, for one room; the
  // event hook calls them while those screens are shown.
  std::function<void(const Value& room)> update_waves;
  std::function<void(const Value& room)> load_trends;

  // The chat's send step, which the event hook calls for the Enter key with the keyboard panel's
  // container and its text line.
  Callback send_message_callback;

  // The rooms screen's refresh of every room list. Without it the shell's own refresh runs
  // (update_room_lists in app/shell/room_replies.h), which renews "Rooms" and the overview's rows.
  Builder update_room_lists;

  // New room rows of the reminder set-up from the "myRooms" of now, the lit room kept lit and
  // scrolled into view; every refresh of the room lists runs it.
  Builder reset_reminder_room_list;
};

struct ClientState {
  ScreenContainers screen;
  SharedWidgets widget;
  ShellWidgets shell;
  OverviewWidgets overview;
  MessagingWidgets messaging;
  RoomsWidgets rooms;
  ReminderWidgets reminders;
  PhonebookWidgets phonebook;
  Sounds sounds;
  ScreenState ui;
  Look look;
  ServerSettings server;
  WaveTiming timing;
  Session session;
  ScreenModules modules;
};

// The one client state of the process.
ClientState& client_state();

}  // namespace tavimo
