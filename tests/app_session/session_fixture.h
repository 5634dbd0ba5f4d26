// The client's shell against the stand-in Velquor server, both in this process: the server on a
// free loopback port with the client's key and a manual clock, the client's settings pointed at
// it, the screens of the init hook (menu bar, pop-up, login screen) on an offscreen 320 x 480
// surface, and the current time set by the test (the server's clock follows it). Events go to the
// event hook directly; its sleeps, the log and the end of the process are recorded.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/overview/overview.h"
#include "app/shell/comm.h"
#include "app/shell/event.h"
#include "app/shell/hooks.h"
#include "app/shell/login.h"
#include "app/shell/login_screen.h"
#include "app/shell/menu.h"
#include "app/shell/popup.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "comms/rpc_client.h"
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
#include "tools/velquor-standin/standin.h"

namespace tavimo::sessiontest {

using velquor::Standin;
using velquor::StandinOptions;

// Thrown by the exit handler: the process would have ended here.
struct Exited {
  int status;
};

using Rgb = std::array<int, 3>;

// Waits, letting the other threads run, until cond holds or the time is up.
inline bool eventually(const std::function<bool()>& cond, double seconds = 5.0) {
  for (int i = 0; i < static_cast<int>(seconds * 200); i++) {
    if (cond()) return true;
    thread_sleep(0.005);
  }
  return cond();
}

// A server of the test's own on a free loopback port with the client's key, answering `answer`
// to every request and recording each, in written form (bounded, as `write` is) and whole. While it lives, "RupiClient"
// of store "main" is a handle to it; the handle of the login comes back when it goes. The RPC server's settings are one
// set for the program: the stand-in's come back when it goes, and meanwhile the stand-in must not be asked anything.
class AnsweringServer {
 public:
  explicit AnsweringServer(Value answer)
      : answer_(std::move(answer)),
        saved_{rupi::serveraddr, rupi::serverport, rupi::serveridx, rupi::serverupi, rupi::servergroup} {
    Value handler = Value::procedure("handler", 1, -1, [this](std::span<const Value> a) {
      std::lock_guard<std::mutex> lock(mu_);
      Value request = list_from(std::vector<Value>(a.begin() + 1, a.end()));
      requests_.push_back(write(request));
      received_.push_back(request);
      return answer_;
    });
    port = tavimo::testing::serve_on_free_port([&](int p) {
      server_ =
          rupi_server(Value("velquor"), Value(0), client_state().server.key, Value("127.0.0.1"), Value(p), handler);
      return server_.truthy();
    });
    login_client_ = store_ref(Value("main"), Value("RupiClient"));
    client_ = rupi_client(Value(0), client_state().server.key, Value("127.0.0.1"), Value(port));
    store_set(Value("main"), Value("RupiClient"), client_);
  }
  ~AnsweringServer() {
    store_set(Value("main"), Value("RupiClient"), login_client_);
    tavimo::testing::close_clients({client_});
    if (server_.truthy()) tavimo::testing::end_thread(server_, 5.0);
    rupi::serveraddr = saved_[0];
    rupi::serverport = saved_[1];
    rupi::serveridx = saved_[2];
    rupi::serverupi = saved_[3];
    rupi::servergroup = saved_[4];
  }
  AnsweringServer(const AnsweringServer&) = delete;
  AnsweringServer& operator=(const AnsweringServer&) = delete;

  // The requests received so far.
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_;
  }
  std::vector<Value> received() {
    std::lock_guard<std::mutex> lock(mu_);
    return received_;
  }

  int port = 0;

 private:
  std::mutex mu_;
  std::vector<std::string> requests_;
  std::vector<Value> received_;
  Value answer_;
  std::array<Value, 5> saved_;
  Value server_{false}, login_client_, client_;
};

class Session : public ::testing::Test {
 protected:
  static constexpr double T0 = 1765699200.0;  // 2025-12-14 08:00:00 UTC

  void SetUp() override {
    colour_init();
    glgui_load();
    if (!ws_has_window() || ws_window_width() != 320 || ws_window_height() != 480) {
      ASSERT_TRUE(ws_open(WsFace::Offscreen)) << ws_last_error();
      ASSERT_TRUE(ws_register_class("DizozurClass", [](const WsMessage&) {}));
      ASSERT_TRUE(ws_create_window("Tavimo", 320, 480, false)) << ws_last_error();
      glCore::needsinit = true;
    }
    glCore::drawing_size = [] { return std::pair<double, double>(320, 480); };
    events_init();
    app::width = app::screenwidth = Value(320);
    app::height = app::screenheight = Value(480);
    glgui::rotate = 0;
    glgui::active = true;
    glgui::modalstate = Value(false);
    glgui::propagate = Value(false);

    StandinOptions o;
    o.port = 0;  // a free one, chosen by the stand-in
    o.sim.seed = 7;
    o.sim.start = T0;
    o.sim.alert_every = o.sim.emergency_every = o.sim.chat_every = o.sim.offer_every = 0;
    standin = std::make_unique<Standin>(o);
    ASSERT_TRUE(standin->start());

    at(0.0);
    app_definitions();
    screens::reset();
    client_state().screen.overview = Value(false);
    client_state().overview.numeric_list = Value(false);
    client_state().server.zelh_addr = client_state().server.demo_addr = rupi::addr = Value("127.0.0.1");
    rupi::port = Value(standin->port());
    client_state().server.key = Value::u8vector(o.key.data(), o.key.size());
    client_state().server.demo_threshold = Value("1000");
    app::suspended = false;
    client_state().ui.battery_tstamp = Value(false);  // as the init hook leaves it
    make_store(Value("main"));
    for (const char* k : {"popup-text",   "battery",      "ConnChkTime", "LastUpdateTimeLocal", "RoomSendTime",
                          "LogBuffer",    "Reminders",    "myRooms",     "myRoomsGiven",        "Rooms",
                          "Users",        "Phonebook",    "RupiClient",  "waveform-room-idx",   "LogoutCount",
                          "Key",          "Thread",       "UserName",    "LastUpdateTime",      "AlertMessages",
                          "ChatMessages", "ChatReceiver", "ChatNoAnswer"})
      store_clear(Value("main"), Value(k));
    shell::event_sleep = [](double) {};
    sys::set_exit_handler([](int status) { throw Exited{status}; });
    log_set_sink([this](const std::string& type, const std::string& msg) { logged.push_back(type + " " + msg); });
    init_gui_menu();
    init_gui_popup();
    init_gui_login();
    event();  // the first event hides the pop-up's widgets
  }

  void TearDown() override {
    stop_thread();
    Value client = main_ref("RupiClient");
    if (client.is_table()) {
      Value p = table_ref(client, "CmdPort", Value(false));
      if (tcp::port_p(p)) tcp::close(p);
    }
    standin->stop();
    EXPECT_TRUE(eventually([] { return rupi::server_connections() == 0; }));
    log_set_sink(nullptr);
    sys::set_exit_handler(nullptr);
    shell::event_sleep = [](double s) { thread_sleep(s); };
    screens::reset();
    shell::reset();
    app::suspended = false;
    client_state().ui.mode = MODE_LOGIN;
  }

  // Ends the communication thread, if one runs, and waits until it has gone.
  void stop_thread() {
    Value thread = main_ref("Thread");
    if (!thread_p(thread)) return;
    thread_terminate(thread);
    try {
      thread_join(thread, 5.0);
    } catch (const Error&) {
      // A terminated thread reports its end when joined.
    }
    store_clear(Value("main"), Value("Thread"));
  }

  // The current time of client and server: T0 + t.
  void at(double t) {
    sys::now = T0 + t;
    standin->sim().set_clock(T0 + t);
  }

  static void event(int type = EVENT_MOTION, int x = 0, int y = 0) { app_event(type, x, y); }
  static void tap(int x, int y) {
    event(EVENT_BUTTON1DOWN, x, y);
    event(EVENT_BUTTON1UP, x, y);
  }
  // A tap on navigation button i (0 Messaging .. 4 Reminders).
  static void nav(int i) { tap(static_cast<int>(1 + (i + 0.5) * 319 / 5), 30); }

  // A tap on a key of the login screen's keypad.
  static void key(char digit) {
    int d = digit - '0';
    if (d == 0) {
      tap(150, 480 - 445 + 30);
      return;
    }
    int i = (d - 1) / 3, j = (d - 1) % 3;
    tap(50 + 70 * j + 30, 480 - 235 - 70 * i + 30);
  }
  static void type_pin(const std::string& pin) {
    for (char c : pin) key(c);
  }
  // Types the PIN and checks that the login was accepted.
  void login(const std::string& pin = "4711") {
    type_pin(pin);
    ASSERT_EQ(client_state().ui.mode, MODE_OVERVIEW) << "the login of " << pin << " was refused";
  }

  // Wakes the communication thread from its pause and waits until it has sent `command` n more
  // times.
  void wake_until(const std::string& command, int n = 1, double seconds = 5.0) {
    int before = count(command);
    Value thread = main_ref("Thread");
    if (thread_p(thread)) thread_send(thread, Value(true));
    ASSERT_TRUE(eventually([&] { return count(command) >= before + n; }, seconds)) << command;
  }

  // The commands the server received, in order, from index `from` on.
  std::vector<std::string> commands(size_t from = 0) const {
    std::vector<std::string> out;
    auto r = standin->sim().requests();
    for (size_t i = from; i < r.size(); ++i) out.push_back(r[i].request.car().utf8());
    return out;
  }
  // The requests in written form.
  std::vector<std::string> requests(size_t from = 0) const {
    std::vector<std::string> out;
    auto r = standin->sim().requests();
    for (size_t i = from; i < r.size(); ++i) out.push_back(write(r[i].request));
    return out;
  }
  size_t request_count() const { return standin->sim().requests().size(); }
  int count(const std::string& command) const {
    int n = 0;
    for (const auto& c : commands())
      if (c == command) ++n;
    return n;
  }

  static Value main_ref(const char* key, const Value& dflt = Value(false)) {
    return store_ref(Value("main"), Value(key), dflt);
  }
  static std::string main_written(const char* key) { return write(main_ref(key)); }
  static Value popup_get(const Value& id, const char* key) {
    return glgui_widget_get(client_state().screen.popup, id, sym(key));
  }
  static bool popup_shown() { return !popup_get(client_state().shell.popup_box, "hidden").truthy(); }
  static std::string popup_title() { return display(popup_get(client_state().shell.popup_label, "label")); }
  static std::string popup_message() { return display(popup_get(client_state().shell.popup_text, "label")); }
  static Value menu_get(const Value& id, const char* key) {
    return glgui_widget_get(client_state().screen.menu, id, sym(key));
  }
  static std::string pin_display() {
    return display(glgui_widget_get(client_state().screen.login, client_state().shell.login_pin, sym("label")));
  }

  // Log lines of a type ("WARNING", "STATUS"), in order.
  std::vector<std::string> lines(const std::string& type) const {
    std::vector<std::string> out;
    for (const auto& l : logged)
      if (l.rfind(type + " ", 0) == 0) out.push_back(l.substr(type.size() + 1));
    return out;
  }

  // Draws the current screen as the window host does and reads one pixel (y from the bottom).
  static void redraw() {
    glCoreInit();
    app_event(EVENT_REDRAW, 0, 0);
  }
  static Rgb pixel(int x, int y) {
    auto p = ws_read_pixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
  }

  rt::Lock runtime;
  std::unique_ptr<Standin> standin;
  std::vector<std::string> logged;
};

inline Rgb channels(const Value& colour) { return {color_red(colour), color_green(colour), color_blue(colour)}; }

inline ::testing::AssertionResult near_rgb(const Rgb& got, const Rgb& want, int tol = 3) {
  for (int i = 0; i < 3; i++)
    if (std::abs(got[i] - want[i]) > tol)
      return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ") want ("
                                           << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace tavimo::sessiontest
