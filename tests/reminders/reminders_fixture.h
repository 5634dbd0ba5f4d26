// A logged-in client (user Amsel, PIN 4711, rooms OR1 to OR3) with the reminder and phonebook
// screens against the stand-in server in this process. The communication thread is stopped after
// the login (unless a test keeps it), so every request the server records comes from the test's own taps. The session
// starts at 09:00:00 local time (Europe/Berlin).
#pragma once

#include <string>

#include "app/phonebook/phonebook.h"
#include "app/reminders/reminders.h"
#include "app/rooms/module.h"
#include "core/number.h"
#include "tests/app_session/session_fixture.h"

namespace tavimo::sessiontest {

class Reminders : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    rooms_module_register();
    reminders_module_register();
    login(pin);
    if (quiet) stop_thread();
  }

  static Value wget(const Value& g, const Value& id, const char* key) { return glgui_widget_get(g, id, sym(key)); }
  static void wset(const Value& g, const Value& id, const char* key, const Value& v) {
    glgui_widget_set(g, id, sym(key), v);
  }
  static void set_main(const char* key, const Value& v) { store_set(Value("main"), Value(key), v); }
  static Value rec(const char* room, const char* task, const Value& when) {
    return list({Value(room), Value(task), when});
  }
  static Value at_time(double seconds, int repeat) { return list({Value(seconds), Value(repeat)}); }

  // Reminder list screen: row i from the top (rows of 60 pixels from y 424 down).
  static void tap_reminder_row(int i, int x) { tap(x, 394 - 60 * i); }
  static void edit_reminder(int i) { tap_reminder_row(i, 247); }
  static void delete_reminder(int i) { tap_reminder_row(i, 290); }
  static void add_reminder() { tap(160, 89); }
  // Set-up screen.
  static void tap_room(int i) { tap(60, 409 - 40 * i); }
  static void tap_phase(int i) { tap(267, 262 - 45 * i); }
  static void save_reminder() { tap(240, 89); }
  static bool white(const Value& c) { return c.is_real() && num_eq(c, White); }
  static int lit_phase() {
    int lit = -1, i = 0;
    for (Value p = client_state().reminders.phase_selector; p.is_pair(); p = p.cdr(), ++i)
      if (white(wget(client_state().screen.reminder_setup, p.car(), "color"))) lit = lit < 0 ? i : 99;
    return lit;
  }

  std::string pin = "4711";
  bool quiet = true;  // false keeps the communication thread running
};

}  // namespace tavimo::sessiontest
