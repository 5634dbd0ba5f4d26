// A logged-in client with the rooms module against the stand-in server in this process (see
// tests/app_session/session_fixture.h). The communication thread is stopped after the login, so
// every request the server records comes from the test's own events and taps.
#pragma once

#include <string>
#include <vector>

#include "app/messaging/users.h"
#include "app/rooms/module.h"
#include "app/rooms/rooms.h"
#include "app/rooms/trends.h"
#include "app/rooms/waves.h"
#include "platform/gl_trace.h"
#include "tests/app_session/session_fixture.h"

namespace tavimo::sessiontest {

class Rooms : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    rooms_module_register();
    // The hand-over panel shows the users list's rows.
    client_state().modules.build_user_list = build_user_list;
  }

  // Logs in and stops the communication thread.
  void login_quiet(const std::string& pin = "4711") {
    login(pin);
    stop_thread();
  }

  // The overview row (0 to 2: OR1 to OR3 of the user 4711) of a room with a patient, -1 for none.
  int occupied_row() {
    for (int i = 0; i < 3; ++i) {
      auto r = standin->sim().readings("OR" + std::to_string(i + 1));
      if (r && r->occupied) return i;
    }
    return -1;
  }

  static Value wget(const Value& g, const Value& id, const char* key) { return glgui_widget_get(g, id, sym(key)); }
  static std::string label_of(const Value& g, const Value& id) {
    Value v = wget(g, id, "label");
    return v.is_string() ? v.utf8() : write(v);
  }
  // The column a trace writes next.
  static int64_t trace_x(const Value& trace) { return table_ref(trace, sym("x")).to_int(); }
  static std::string room_written(const char* room, const char* key) {
    return write(store_ref(Value(room), Value(key)));
  }
};

}  // namespace tavimo::sessiontest
