// velquor-standin: the stand-in Velquor server for development and tests. Serves the client's
// protocol on 127.0.0.1 port 8031 with the RPC key of TAVIMO_RPC_KEY (or the development key),
// and the control channel (tools/velquor-standin/control.h) on 127.0.0.1 port 8032. Prints the
// users and their PINs at start; runs until it is interrupted or terminated. With --no-events
// it raises no alerts, emergencies, chat messages or room offers of its own: only those that the
// control channel asks for, and the reminders.
//
//   velquor-standin [--port N] [--control-port N] [--seed N] [--no-events]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/init.h"
#include "core/thread.h"
#include "tools/velquor-standin/control.h"
#include "tools/velquor-standin/key.h"
#include "tools/velquor-standin/standin.h"

using namespace tavimo;
using namespace tavimo::velquor;

namespace {

volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }

int usage() {
  std::fprintf(stderr, "usage: velquor-standin [--port N] [--control-port N] [--seed N] [--no-events]\n");
  return 2;
}

bool number_arg(const char* s, long max, long* out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (*s == '\0' || *end != '\0' || v < 0 || v > max) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long port = 8031, control_port = 8032, seed = 1;
  bool events = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--no-events") {
      events = false;
      continue;
    }
    if (i + 1 >= argc) return usage();
    long* target = a == "--port" ? &port : a == "--control-port" ? &control_port : a == "--seed" ? &seed : nullptr;
    if (!target || !number_arg(argv[++i], a == "--seed" ? 0x7fffffffL : 65535L, target)) return usage();
  }
  auto key = rpc_key_from_env();
  if (!key) {
    std::fprintf(stderr, "velquor-standin: TAVIMO_RPC_KEY must be 16 hexadecimal digits\n");
    return 2;
  }

  CoreStartInfo info;
  info.appname = "velquor-standin";
  core_init(info);
  rt::Lock runtime;

  StandinOptions options;
  options.port = static_cast<int>(port);
  options.key = *key;
  options.sim.seed = static_cast<uint64_t>(seed);
  if (!events)
    options.sim.alert_every = options.sim.emergency_every = options.sim.chat_every = options.sim.offer_every = 0;
  Standin standin(options);
  if (!standin.start()) {
    std::fprintf(stderr, "velquor-standin: cannot listen on %s port %ld\n", options.address.c_str(), port);
    return 1;
  }
  Value control = start_control(standin, options.address, static_cast<int>(control_port));
  if (control.is_false()) {
    std::fprintf(stderr, "velquor-standin: cannot open the control channel on port %ld\n", control_port);
    return 1;
  }

  std::printf("velquor-standin: serving on %s port %d, control channel on port %ld\n", options.address.c_str(),
              standin.port(), control_port);
  std::printf("velquor-standin: log in with one of these PINs:\n");
  for (const auto& u : Sim::users()) {
    std::string rooms;
    for (const auto& r : standin.sim().rooms_of(u.name)) rooms += (rooms.empty() ? "" : ", ") + r;
    std::printf("  %s  %-6s %s\n", u.pin.c_str(), u.name.c_str(), rooms.empty() ? "(no rooms)" : rooms.c_str());
  }
  std::fflush(stdout);

  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  while (!stop_requested) thread_sleep(0.1);
  thread_terminate(control);
  standin.stop();
  std::printf("velquor-standin: stopped\n");
  return 0;
}
