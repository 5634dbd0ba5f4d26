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

const Value& MAIN() {
  static const Value s("main");
  return s;
}

Value main_ref(const char* key, const Value& dflt = Value(false)) { return store_ref(MAIN(), Value(key), dflt); }

double age_of(double t) { return sys::now - t; }

double as_time(const Value& v) { return v.is_real() ? v.to_double() : 0.0; }

// The room shown on the waves and trends screens: the element of "myRooms" at
// "waveform-room-idx", or false when there is none.
Value chosen_room(Value* index = nullptr, Value* count = nullptr) {
  Value rooms = main_ref("myRooms");
  Value idx = main_ref("waveform-room-idx");
  if (!is_list(rooms) || !idx.is_fixnum()) return Value(false);
  int64_t n = list_length(rooms);
  int64_t i = idx.as_fixnum();
  if (i < 0 || i >= n) return Value(false);
  if (index) *index = idx;
  if (count) *count = Value(n);
  return list_ref(rooms, i);
}

void set_menu(const Value& id, const char* key, const Value& v) {
  if (gui::menu.truthy()) glgui_widget_set(gui::menu, id, sym(key), v);
}

void chat_typing(int x, int y) {
  if (mode != MODE_CHAT || !gui::messaging_keyboard.truthy() || !message_string.truthy()) return;
  Value label = glgui_widget_get(gui::messaging_keyboard, message_string, sym("label"));
  std::u32string s = label.is_string() ? label.str() : std::u32string();
  if (x >= 32 && x <= 126 && s.size() < 160)
    glgui_widget_set(gui::messaging_keyboard, message_string, sym("label"), Value::string(s + char32_t(x)));
  if (x == EVENT_KEYBACKSPACE && !s.empty())
    glgui_widget_set(gui::messaging_keyboard, message_string, sym("label"), Value::string(s.substr(0, s.size() - 1)));
  // Enter sends the typed text; with the quick texts open there is no typed text to send.
  if (x == EVENT_KEYENTER && screens::send_message_callback &&
      !(gui::messaging_detail_shown.truthy() && eq(gui::messaging_detail_shown, gui::messaging_quicktext)))
    screens::send_message_callback(gui::messaging_keyboard, message_string, EVENT_KEYRELEASE, Value(x), Value(y));
}

void waves_refresh() {
  Value idx, count;
  Value room = chosen_room(&idx, &count);
  if (!room.truthy()) return;
  if (screens::update_waves) screens::update_waves(room);
  if (gui::waves.truthy() && screenindicator.truthy()) {
    glgui_widget_set(gui::waves, screenindicator, sym("idx"), idx);
    glgui_widget_set(gui::waves, screenindicator, sym("screens"), count);
  }
}

void trends_reload() {
  if (age_of(rupi::last_trend_update) <= 10.0) return;
  Value room = chosen_room();
  if (room.truthy() && screens::load_trends) screens::load_trends(room);
  rupi::last_trend_update = sys::now;
}

void badges() {
  if (screens::unanswered_message_number_get) {
    int n = screens::unanswered_message_number_get();
    if (n == 0) {
      set_menu(message_number, "label", Value(""));
    } else {
      set_menu(message_number, "label", Value(std::to_string(n)));
      if (screens::unanswered_message_highest_priority_value_get)
        set_menu(message_number, "color",
                 priority_color_get(Value(screens::unanswered_message_highest_priority_value_get())));
    }
  }
  Value reminders = main_ref("Reminders", Value::null());
  int64_t r = is_list(reminders) ? list_length(reminders) : 0;
  set_menu(reminder_number, "label", r == 0 ? Value("") : Value(std::to_string(r)));
}

void battery_log() {
  if (!gui::battery_tstamp.truthy() || age_of(as_time(gui::battery_tstamp)) <= 300.0) return;
  gui::battery_tstamp = Value(sys::now);
  log_remote(Value("Battery: " + display(main_ref("battery", Value(-1))) + "%"));
}

void watchdog() {
  if (mode == MODE_LOGIN) return;
  if (age_of(as_time(main_ref("ConnChkTime", Value(0.0)))) <= 10.0) return;
  double last = as_time(main_ref("LastUpdateTimeLocal", Value(0.0)));
  if (last > 0.0 && age_of(last) > 10.0) {
    std::string m = "No communication with Velquor for " + display(fix(Value(age_of(last)))) + "sec";
    log_status(m);
    set_menu(clock_, "label", Value("OFFLINE"));
    popup_request(list({Value("Connection Lost"), Value(m + ". Trying to reconnect!")}));
  }
  store_set(MAIN(), Value("ConnChkTime"), Value(sys::now));
}

void room_offer_expiry() {
  Value sent = main_ref("RoomSendTime");
  if (!sent.is_real() || age_of(sent.to_double()) <= 60.0) return;
  store_clear(MAIN(), Value("RoomSendTime"));
  if (gui::rooms.truthy() && transfer_button.truthy())
    glgui_widget_set(gui::rooms, transfer_button, sym("hidden"), Value(false));
}

}  // namespace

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
    if (g.truthy()) b.push(g);
  };
  if (mode == MODE_LOGIN) {
    add(gui::login);
    add(gui::popup);
    return b.finish();
  }
  Value screen, detail = gui::empty;
  switch (mode) {
    case MODE_MESSAGING:
      screen = gui::messaging;
      break;
    case MODE_PHONEBOOK:
      screen = gui::phonebook_editor_shown.truthy() ? gui::phonebook_editor : gui::phonebook;
      break;
    case MODE_OVERVIEW:
      screen = gui::overview;
      break;
    case MODE_ROOMS:
      screen = gui::rooms;
      break;
    case MODE_REMINDER:
      screen = gui::reminder;
      break;
    case MODE_USERS:
      screen = gui::users;
      break;
    case MODE_CHAT:
      screen = gui::chat;
      if (gui::messaging_detail_shown.truthy()) detail = gui::messaging_detail_shown;
      break;
    case MODE_ALERT:
      screen = gui::alert;
      break;
    case MODE_WAVES:
      screen = gui::waves;
      break;
    case MODE_REMINDER_SETUP:
      screen = gui::reminder_setup;
      break;
    case MODE_TRENDS:
      screen = gui::trends;
      break;
    default:
      screen = gui::login;
      break;
  }
  add(screen);
  add(detail);
  add(gui::menu);
  add(gui::popup);
  return b.finish();
}

void app_event(int type, int x, int y) {
  server_lookup_check(false);
  if (type == EVENT_KEYRELEASE && x == EVENT_KEYESCAPE) terminate();
  if (type == EVENT_KEYRELEASE) chat_typing(x, y);
  if (type == EVENT_BATTERY) {
    store_set(MAIN(), Value("battery"), Value(x));
    set_menu(battery, "value", Value(x));
  }
  if (mode == MODE_WAVES) waves_refresh();
  if (mode == MODE_TRENDS) trends_reload();
  badges();
  if (gui::popup.truthy()) popup_event();
  battery_log();
  watchdog();
  room_offer_expiry();
  if (const char* t = screen_title(mode)) set_menu(title, "label", Value(t));
  glgui_event(app_containers(), type, Value(x), Value(y));
  shell::event_sleep(0.01);
  if (type == EVENT_REDRAW && mode != MODE_CHAT) shell::event_sleep(0.03);
}

}  // namespace tavimo
