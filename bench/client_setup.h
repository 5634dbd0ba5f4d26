// The client in a benchmark's process, logged in to the stand-in server on a loopback port of its
// own: an offscreen window, the shell's screens, and a main() that runs the benchmarks between
// the set-up and the stand-in's stop.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/shell/event.h"
#include "app/shell/login.h"
#include "app/shell/login_screen.h"
#include "app/shell/menu.h"
#include "app/shell/popup.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "comms/rpc_tcp.h"
#include "core/log.h"
#include "core/thread.h"
#include "gui/frame/glgui.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/hooks.h"
#include "platform/host.h"
#include "platform/ws.h"
#include "store/store.h"
#include "tools/velquor-standin/standin.h"

namespace tavimo::bench {

// Opens the 320 x 480 offscreen window and loads the GUI as the client's start-up does, with the
// log silenced; false when the window system fails, its reason on standard error after `program`.
inline bool open_client_window(const char* program) {
  host_keep_frame_memory();  // as the client's start-up does
  colour_init();
  glgui_load();
  if (!ws_open(WsFace::Offscreen) || !ws_register_class("DizozurClass", [](const WsMessage&) {}) ||
      !ws_create_window("Tavimo", 320, 480, false)) {
    std::fprintf(stderr, "%s: %s\n", program, ws_last_error().c_str());
    return false;
  }
  glCore::needsinit = true;
  glCore::drawing_size = [] { return std::pair<double, double>(320, 480); };
  events_init();
  app::width = app::screenwidth = Value(320);
  app::height = app::screenheight = Value(480);
  log_set_sink([](const std::string&, const std::string&) {});
  return true;
}

// The stand-in's options: a free loopback port, the simulation seeded 7 and starting at t0, no
// scheduled alerts, emergencies, chats or offers.
inline velquor::StandinOptions standin_options(double t0) {
  Value l = tcp::listen(Value("127.0.0.1"), Value(0));
  const int port = tcp::local_port(l);
  tcp::close(l);
  velquor::StandinOptions o;
  o.port = port;
  o.sim.seed = 7;
  o.sim.start = t0;
  o.sim.alert_every = o.sim.emergency_every = o.sim.chat_every = o.sim.offer_every = 0;
  return o;
}

// Starts a stand-in of standin_options(t0) into `standin`, with its simulation's clock and the
// client's at t0: its options, or nothing when it does not start.
inline std::optional<velquor::StandinOptions> start_standin(double t0, std::unique_ptr<velquor::Standin>& standin) {
  const velquor::StandinOptions o = standin_options(t0);
  standin = std::make_unique<velquor::Standin>(o);
  if (!standin->start()) return std::nullopt;
  sys::now = t0;
  standin->sim().set_clock(t0);
  return o;
}

// Points the client at the stand-in of options o and builds the store and the shell's menu,
// pop-up and login screen; the screens' modules are registered before.
inline void connect_client(const velquor::StandinOptions& o) {
  client_state().server.zelh_addr = client_state().server.demo_addr = rupi::addr = Value("127.0.0.1");
  rupi::port = Value(o.port);
  client_state().server.key = Value::u8vector(o.key.data(), o.key.size());
  make_store(Value("main"));
  shell::event_sleep = [](double) {};
  init_gui_menu();
  init_gui_popup();
  init_gui_login();
  app_event(EVENT_MOTION, 0, 0);
}

// Logs in with pin; false unless the overview follows.
inline bool log_in(const char* pin) {
  store_set(Value("main"), Value("Key"), Value(pin));
  login_attempt();
  if (client_state().ui.mode != MODE_OVERVIEW) return false;
  // The communication thread would run between frames; its polls are not part of a frame.
  Value thread = store_ref(Value("main"), Value("Thread"));
  if (thread_p(thread)) thread_terminate(thread);
  return true;
}

// Opens the client's window for `program`, starts the stand-in with its clock at t0, makes the
// client's definitions and the screens that `register_screens` registers, points the client at
// the stand-in and logs in with `pin`.
inline bool set_up_client(const char* program, double t0, std::unique_ptr<velquor::Standin>& standin,
                          const std::function<void()>& register_screens, const char* pin) {
  if (!open_client_window(program)) return false;
  const std::optional<velquor::StandinOptions> o = start_standin(t0, standin);
  if (!o) return false;
  app_definitions();
  register_screens();
  connect_client(*o);
  return log_in(pin);
}

// One frame of the client's current screen, drawn and finished; the clock stays where it is.
inline void draw_frame() {
  glCoreInit();
  app_event(EVENT_REDRAW, 0, 0);
  glCore::flush();
  glFinish();
}

// A benchmark program's main(): setup under the runtime lock, the benchmarks (shown by `reporter`
// when given), then the stand-in stopped. The rasteriser draws on the calling thread, so its work
// counts in the CPU time.
inline int run_benchmarks(int argc, char** argv, const std::function<bool()>& setup,
                          std::unique_ptr<velquor::Standin>& standin,
                          benchmark::BenchmarkReporter* reporter = nullptr) {
  setenv("LP_NUM_THREADS", "0", 1);
  {
    rt::Lock runtime;
    if (!setup()) return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (reporter)
    benchmark::RunSpecifiedBenchmarks(reporter);
  else
    benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rt::Lock runtime;
  standin->stop();
  return 0;
}

}  // namespace tavimo::bench
