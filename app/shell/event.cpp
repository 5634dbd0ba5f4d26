/*
 * Runs the shell's work on every event. Each call of app_event first asks server_lookup_check,
 * then handles escape, typed chat keys and battery events, refreshes the waves or trends of the
 * room chosen in store "main", and updates the menu badges and the pop-up. It then compares stored
 * times with sys::now for the battery log, the connection watchdog and the room offer's expiry.
 * The times live in store "main" or in client_state(), and each timed check rewrites or clears its
 * own time, so its work comes at most once per interval. Finally it picks the containers of the
 * current mode, hands them the event and sleeps.
 */
#include "app/shell/event.h"

#include <string>

#include "app/shell/hooks.h"
#include "app/shell/menu.h"
#include "app/shell/popup.h"
#include "app/shell/priority.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "core/log.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/glgui.h"
#include "platform/events.h"
#include "platform/hooks.h"
#include "store/store.h"

namespace tavimo {

namespace {

// One shared key for store "main", built on first use, so the per-event calls make no new value
// for it.
const Value& MAIN() {
  static const Value s("main");
  return s;
}

// Reads a key of store "main", passing dflt (false unless given) to store_ref as the default.
Value main_ref(const char* key, const Value& dflt = Value(false)) { return store_ref(MAIN(), Value(key), dflt); }

// Seconds since t by the current clock; each timed check below compares this with its interval.
double age_of(double t) { return sys::now - t; }

// A time that is not real counts as 0, so its age is the whole of sys::now and a time never stored
// counts as long past.
double as_time(const Value& v) { return v.is_real() ? v.to_double() : 0.0; }

// The room shown on the waves and trends screens: the element of "myRooms" at
// "waveform-room-idx", or false when there is none.
Value chosen_room(Value* index = nullptr, Value* count = nullptr) {
  Value rooms = main_ref("myRooms");
  Value idx = main_ref("waveform-room-idx");
  if (!is_list(rooms) || !idx.is_fixnum()) return Value(false);
  int64_t n = list_length(rooms);
  int64_t i = idx.as_fixnum();
  // The index must be a fixnum from 0 to n-1: with three rooms, an index of 3 or -1 answers false.
  if (i < 0 || i >= n) return Value(false);
  // The out-parameters are written only when a room is found, so callers check the result before
  // reading them.
  if (index) *index = idx;
  if (count) *count = Value(n);
  return list_ref(rooms, i);
}

void set_menu(const Value& id, const char* key, const Value& v) {
  // Does nothing until the menu is built, since these calls can come before it exists.
  if (client_state().screen.menu.truthy()) glgui_widget_set(client_state().screen.menu, id, sym(key), v);
}

void chat_typing(int x, int y) {
  // Keys are taken only in chat mode, and only once the keyboard panel and its message field have
  // been built.
  if (client_state().ui.mode != MODE_CHAT || !client_state().screen.messaging_keyboard.truthy() ||
      !client_state().widget.message_string.truthy())
    return;
  Value label =
      glgui_widget_get(client_state().screen.messaging_keyboard, client_state().widget.message_string, sym("label"));
  // A label that is not a string counts as empty text.
  std::u32string s = label.is_string() ? label.str() : std::u32string();
  // Printable codes 32 to 126 are appended only while the text is shorter than 160 characters, so
  // the field never grows past 160.
  if (x >= 32 && x <= 126 && s.size() < 160)
    glgui_widget_set(client_state().screen.messaging_keyboard, client_state().widget.message_string, sym("label"),
                     Value::string(s + char32_t(x)));
  // Backspace drops the last character; on empty text it does nothing.
  if (x == EVENT_KEYBACKSPACE && !s.empty())
    glgui_widget_set(client_state().screen.messaging_keyboard, client_state().widget.message_string, sym("label"),
                     Value::string(s.substr(0, s.size() - 1)));
  // Enter sends the typed text, whichever panel is open.
  if (x == EVENT_KEYENTER && client_state().modules.send_message_callback)
    client_state().modules.send_message_callback(client_state().screen.messaging_keyboard,
                                                 client_state().widget.message_string, EVENT_KEYRELEASE, Value(x),
                                                 Value(y));
}

void waves_refresh() {
  Value idx, count;
  Value room = chosen_room(&idx, &count);
  // Without a chosen room nothing is refreshed, and the screen indicator keeps its last position.
  if (!room.truthy()) return;
  if (client_state().modules.update_waves) client_state().modules.update_waves(room);
  // The indicator shows the room's place among all rooms: the second of three rooms gives idx 1
  // and screens 3.
  if (client_state().screen.waves.truthy() && client_state().widget.screenindicator.truthy()) {
    glgui_widget_set(client_state().screen.waves, client_state().widget.screenindicator, sym("idx"), idx);
    glgui_widget_set(client_state().screen.waves, client_state().widget.screenindicator, sym("screens"), count);
  }
}

void trends_reload() {
  // Trends reload at most once every 10 s: a reload at sys::now 100 blocks the next until sys::now
  // passes 110.
  if (age_of(client_state().timing.last_trend_update) <= 10.0) return;
  Value room = chosen_room();
  if (room.truthy() && client_state().modules.load_trends) client_state().modules.load_trends(room);
  // The time is taken even when no room is chosen, so that case also waits the full 10 s.
  client_state().timing.last_trend_update = sys::now;
}

// A count as a badge of the menu shows it, fitted to the badge.
Value badge_label(const Value& id, int64_t n) {
  const Value& menu = client_state().screen.menu;
  // Without a menu the label is the plain decimal; otherwise badge_text fits it to the badge's
  // width and font.
  if (!menu.truthy()) return Value(std::to_string(n));
  return Value(badge_text(n, glgui_widget_get(menu, id, sym("w")), glgui_widget_get(menu, id, sym("font"))));
}

void badges() {
  if (client_state().modules.unanswered_message_number_get) {
    int n = client_state().modules.unanswered_message_number_get();
    // Zero clears the badge rather than showing 0, and the colour is set from the highest
    // unanswered priority only when there is a count.
    if (n == 0) {
      set_menu(client_state().shell.message_number, "label", Value(""));
    } else {
      set_menu(client_state().shell.message_number, "label", badge_label(client_state().shell.message_number, n));
      if (client_state().modules.unanswered_message_highest_priority_value_get)
        set_menu(client_state().shell.message_number, "color",
                 priority_color_get(client_state().modules.unanswered_message_highest_priority_value_get()));
    }
  }
  Value reminders = main_ref("Reminders", Value::null());
  // Reminders that are not a list count as 0, which clears the badge; a list counts every element,
  // whatever its shape.
  int64_t r = is_list(reminders) ? list_length(reminders) : 0;
  set_menu(client_state().shell.reminder_number, "label",
           r == 0 ? Value("") : badge_label(client_state().shell.reminder_number, r));
}

void battery_log() {
  // A false timestamp keeps the battery log off. Otherwise the level is logged at most every 300
  // s, and a stored time of 0 makes the next check log at once.
  if (!client_state().ui.battery_tstamp.truthy() || age_of(as_time(client_state().ui.battery_tstamp)) <= 300.0) return;
  client_state().ui.battery_tstamp = Value(sys::now);
  // With no battery event stored, the line reads -1%.
  log_remote(Value("Battery: " + display(main_ref("battery", Value(-1))) + "%"));
}

void watchdog() {
  // The watchdog does not run on the login screen.
  if (client_state().ui.mode == MODE_LOGIN) return;
  // Checked at most every 10 s through ConnChkTime, which is rewritten at the end whether or not
  // the connection was found lost.
  if (age_of(as_time(main_ref("ConnChkTime", Value(0.0)))) <= 10.0) return;
  double last = as_time(main_ref("LastUpdateTimeLocal", Value(0.0)));
  // A LastUpdateTimeLocal of 0 or none means that no update has been seen yet, and nothing is
  // reported. A last update at 95 checked at 110 reports an age of 15 s, passed through fix.
  if (last > 0.0 && age_of(last) > 10.0) {
    std::string m = "No communication with Velquor for " + display(fix(Value(age_of(last)))) + "sec";
    log_status(m);
    set_menu(client_state().shell.clock_, "label", Value("OFFLINE"));
    popup_request(list({Value("Connection Lost"), Value(m + ". Trying to reconnect!")}));
  }
  store_set(MAIN(), Value("ConnChkTime"), Value(sys::now));
}

void room_offer_expiry() {
  Value sent = main_ref("RoomSendTime");
  // A room offer sent more than 60 s ago expires: its time is cleared and the transfer button is
  // shown again. A missing or non-real time does nothing.
  if (!sent.is_real() || age_of(sent.to_double()) <= 60.0) return;
  store_clear(MAIN(), Value("RoomSendTime"));
  if (client_state().screen.rooms.truthy() && client_state().widget.transfer_button.truthy())
    glgui_widget_set(client_state().screen.rooms, client_state().widget.transfer_button, sym("hidden"), Value(false));
}

}  // namespace

// Chat, alert, waves, trends and login answer nullptr, and app_event then leaves the menu title as
// that screen set it.
const char* screen_title(int m) {
  switch (m) {
    case MODE_MESSAGING:
      return "Messaging";
    case MODE_PHONEBOOK:
      return "Phonebook";
    case MODE_OVERVIEW:
      return "Overview";
    case MODE_ROOMS:
      return "Room Subscription";
    case MODE_REMINDER:
      return "Reminders";
    case MODE_USERS:
      return "Contacts";
    case MODE_REMINDER_SETUP:
      return "Reminder Setup";
    default:
      return nullptr;
  }
}

Value app_containers() {
  ListBuilder b;
  auto add = [&b](const Value& g) {
    // Containers not built yet (false) are skipped, so the list holds only built ones.
    if (g.truthy()) b.push(g);
  };
  if (client_state().ui.mode == MODE_LOGIN) {
    add(client_state().screen.login);
    add(client_state().screen.popup);
    return b.finish();
  }
  // detail is the empty screen, and only chat mode replaces it, with the messaging detail while
  // one is shown.
  Value screen, detail = client_state().screen.empty;
  switch (client_state().ui.mode) {
    case MODE_MESSAGING:
      screen = client_state().screen.messaging;
      break;
    case MODE_PHONEBOOK:
      // The phonebook mode shows the editor in place of the list while phonebook_editor_shown is
      // set.
      screen = client_state().ui.phonebook_editor_shown.truthy() ? client_state().screen.phonebook_editor
                                                                 : client_state().screen.phonebook;
      break;
    case MODE_OVERVIEW:
      screen = client_state().screen.overview;
      break;
    case MODE_ROOMS:
      screen = client_state().screen.rooms;
      break;
    case MODE_REMINDER:
      screen = client_state().screen.reminder;
      break;
    case MODE_USERS:
      screen = client_state().screen.users;
      break;
    case MODE_CHAT:
      screen = client_state().screen.chat;
      if (client_state().ui.messaging_detail_shown.truthy()) detail = client_state().ui.messaging_detail_shown;
      break;
    case MODE_ALERT:
      screen = client_state().screen.alert;
      break;
    case MODE_WAVES:
      screen = client_state().screen.waves;
      break;
    case MODE_REMINDER_SETUP:
      screen = client_state().screen.reminder_setup;
      break;
    case MODE_TRENDS:
      screen = client_state().screen.trends;
      break;
    default:
      // An unknown mode shows the login screen, still with the menu and the pop-up after it.
      screen = client_state().screen.login;
      break;
  }
  add(screen);
  add(detail);
  add(client_state().screen.menu);
  add(client_state().screen.popup);
  return b.finish();
}

void app_event(int type, int x, int y) {
  // Runs first on every event, so that a look-up of the server names that ends without the
  // production address turns the screen into the no-connection screen before anything else
  // happens.
  server_lookup_check(false);
  if (type == EVENT_KEYRELEASE && x == EVENT_KEYESCAPE) terminate();
  if (type == EVENT_KEYRELEASE) chat_typing(x, y);
  // A battery event carries its level in x, which is stored under "battery" and shown on the
  // menu's battery widget.
  if (type == EVENT_BATTERY) {
    store_set(MAIN(), Value("battery"), Value(x));
    set_menu(client_state().shell.battery, "value", Value(x));
  }
  if (client_state().ui.mode == MODE_WAVES) waves_refresh();
  if (client_state().ui.mode == MODE_TRENDS) trends_reload();
  badges();
  if (client_state().screen.popup.truthy()) popup_event();
  battery_log();
  watchdog();
  room_offer_expiry();
  // Set on every event, so the title follows a change of mode on the next event.
  if (const char* t = screen_title(client_state().ui.mode)) set_menu(client_state().shell.title, "label", Value(t));
  glgui_event(app_containers(), type, Value(x), Value(y));
  // 0.01 s, and a further 0.03 s after a redraw outside the chat: one sleep, since nothing
  // happens between the two and every wake-up costs the window thread.
  shell::event_sleep(type == EVENT_REDRAW && client_state().ui.mode != MODE_CHAT ? 0.04 : 0.01);
}

}  // namespace tavimo
