// The client's shell on a settable clock: the start-up definitions and the screens of the init hook
// (menu bar, pop-up, login screen) built without a window, events handed to the event hook
// directly at chosen times, the hook's sleeps, the log and the end of the process recorded.
// A Velquor peer on a free loopback port records what the client sends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/event.h"
#include "app/shell/hooks.h"
#include "app/shell/login_screen.h"
#include "app/shell/menu.h"
#include "app/shell/popup.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "comms/rpc_server.h"
#include "comms/rpc_tcp.h"
#include "core/log.h"
#include "core/thread.h"
#include "gui/frame/glgui.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/hooks.h"
#include "platform/ws.h"
#include "store/store.h"
#include "tests/support/loopback.h"
#include "tests/support/offscreen_gui.h"

namespace tavimo::apptest {

// Thrown by the exit handler: the process would have ended here.
struct Exited {
  int status;
};

using tavimo::testing::free_port;
using tavimo::testing::serve_on_free_port;

// The server on a free loopback port, with the client's key in slot 0; it answers true to every
// request and records each as the written form of (command argument ...).
class Peer {
 public:
  Peer() {
    Value handler = Value::procedure("handler", 1, -1, [this](std::span<const Value> a) {
      requests.push_back(write(list_from(std::vector<Value>(a.begin() + 1, a.end()))));
      return Value(true);
    });
    port = serve_on_free_port([&](int p) {
      server =
          rupi_server(Value("velquor"), Value(0), client_state().server.key, Value("127.0.0.1"), Value(p), handler);
      return server.truthy();
    });
  }
  ~Peer() {
    if (server.truthy()) tavimo::testing::end_thread(server, 5.0);
  }
  int port = 0;
  Value server;
  std::vector<std::string> requests;
};

class Shell : public ::testing::Test {
 protected:
  static constexpr double T0 = 1.0e9;  // the clock's origin in these tests

  void SetUp() override {
    colour_init();
    glgui_load();
    // A GL context for the redraws.
    ASSERT_NO_FATAL_FAILURE(tavimo::testing::open_offscreen_window(320, 480));
    glCore::drawing_size = [] { return std::pair<double, double>(320, 480); };
    events_init();
    app::width = app::screenwidth = Value(320);
    app::height = app::screenheight = Value(480);
    glgui::rotate = 0;
    glgui::active = true;
    glgui::modalstate = Value(false);
    glgui::propagate = Value(false);
    at(0.0);
    app_definitions();
    // The addresses that the tests set are not to be replaced by the start-up's look-up later.
    server_lookup_settle(true);
    make_store(Value("main"));
    for (const char* k : {"popup-text", "battery", "ConnChkTime", "LastUpdateTimeLocal", "RoomSendTime", "LogBuffer",
                          "Reminders", "myRooms", "waveform-room-idx", "LogoutCount", "Key", "Thread", "LastUpdateTime",
                          "AlertMessages", "ChatMessages"})
      store_clear(Value("main"), Value(k));
    shell::event_sleep = [this](double s) { sleeps.push_back(s); };
    sys::set_exit_handler([](int status) { throw Exited{status}; });
    log_set_sink([this](const std::string& type, const std::string& msg) { logged.push_back(type + " " + msg); });
  }

  void TearDown() override {
    log_set_sink(nullptr);
    sys::set_exit_handler(nullptr);
    shell::event_sleep = [](double s) { thread_sleep(s); };
    screens::reset();
    client_state().widget.message_string = client_state().widget.screenindicator =
        client_state().widget.transfer_button = Value(false);
  }

  // The screens of an init hook that found the server: no window, no sounds.
  void start_screens() {
    init_gui_menu();
    init_gui_popup();
    init_gui_login();
  }

  // Sets the clock to T0 + t.
  static void at(double t) { sys::now = T0 + t; }

  static void event(int type = EVENT_MOTION, int x = 0, int y = 0) { app_event(type, x, y); }
  // A press and a release at (x, y).
  static void tap(int x, int y) {
    event(EVENT_BUTTON1DOWN, x, y);
    event(EVENT_BUTTON1UP, x, y);
  }
  // A tap on navigation button i (0 Messaging .. 4 Reminders).
  static void nav(int i) { tap(static_cast<int>(1 + (i + 0.5) * 319 / 5), 30); }

  static Value main_ref(const char* key, const Value& dflt = Value(false)) {
    return store_ref(Value("main"), Value(key), dflt);
  }
  static Value popup_get(const Value& id, const char* key) {
    return glgui_widget_get(client_state().screen.popup, id, sym(key));
  }
  static bool popup_shown() { return !popup_get(client_state().shell.popup_box, "hidden").truthy(); }
  static std::string popup_title() { return display(popup_get(client_state().shell.popup_label, "label")); }
  static std::string popup_message() { return display(popup_get(client_state().shell.popup_text, "label")); }
  static Value menu_get(const Value& id, const char* key) {
    return glgui_widget_get(client_state().screen.menu, id, sym(key));
  }

  // The "Screen: " lines of the local log, in order.
  std::vector<std::string> screen_lines() const {
    std::vector<std::string> out;
    for (const auto& l : logged)
      if (l.rfind("STATUS Screen: ", 0) == 0) out.push_back(l.substr(7));
    return out;
  }

  rt::Lock runtime;
  std::vector<double> sleeps;
  std::vector<std::string> logged;
};

}  // namespace tavimo::apptest
