// client_figures: the client's figures on this machine, under Xvfb with Mesa's software GL, against
// the stand-in server:
//   - start-up to the first frame: from starting the program to its login screen on the display;
//   - resident memory after logging in with eight rooms (the user Demo);
//   - CPU time per frame on the overview, the whole process (window thread, communication
//     thread, GL rasteriser threads) and the window thread alone, with the frame period and the
//     page faults per frame; beside it the same for a bare GL program (figures_minimal_gl) that
//     draws as many quads at the same period, and the client's ratios against it;
//   - alert delivery: from the server's injection of an alert to the pop-up on the display,
//     injected at random points of the client's polling period.
// The first, second and fourth figure measure the program `tavimo`; the third runs the client's
// frame loop in this process, where every frame can be counted. Needs Xvfb and the ports 8031
// and 8032 of the loopback address.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "app/modules.h"
#include "app/shell/hooks.h"
#include "app/shell/settings.h"
#include "core/thread.h"
#include "harness.h"
#include "platform/gl_core.h"
#include "platform/host.h"
#include "platform/ws.h"

using namespace tavimo;
using namespace tavimo::e2e;

namespace {

const std::string kBin = TAVIMO_BINARY_DIR;

struct Spread {
  double median, min, max;
};
Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

double kib_of(pid_t pid, const char* field) {
  std::stringstream ss(file_text("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(ss, line))
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field));
  return 0;
}

double process_cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}
long page_faults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
}
double thread_cpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// The programs started here that still run. Every way out stops them: a return from main through
// their destructors, std::exit (the end of the window host, a fatal X error) through atexit, and
// SIGTERM, SIGINT and SIGHUP through their handler. The newest stops first.
struct Stop {
  void (*fn)(void*) = nullptr;
  void* what = nullptr;
};
Stop stops[8];

void stop_started() {
  for (int i = 7; i >= 0; --i) {
    Stop s = stops[i];
    stops[i] = Stop{};
    if (s.fn) s.fn(s.what);
  }
}

extern "C" void stop_and_exit(int signal) {
  stop_started();
  _exit(128 + signal);
}

// Keeps a started program among those stopped on the way out while it is in scope.
template <class Program>
class Stopping {
 public:
  explicit Stopping(Program& p) {
    for (Stop& s : stops)
      if (!s.fn) {
        s = Stop{[](void* what) { static_cast<Program*>(what)->stop(); }, &p};
        slot_ = &s;
        break;
      }
  }
  ~Stopping() {
    if (slot_) *slot_ = Stop{};
  }
  Stopping(const Stopping&) = delete;
  Stopping& operator=(const Stopping&) = delete;

 private:
  Stop* slot_ = nullptr;
};

bool fail(const std::string& why) {
  std::fprintf(stderr, "client_figures: %s\n", why.c_str());
  return false;
}

void type_pin(ClientWindow& screen, const std::string& pin) {
  for (char c : pin) screen.tap(key_centre(c).first, key_centre(c).second);
}

// In this process: the client's frame loop on the display, logged in as Demo, on the overview.
void cpu_per_frame(const std::string& pin, double* process_ms, double* window_ms, double* period_ms, double* faults,
                   double* quads, int frames) {
  rt::Lock runtime;
  register_modules();
  host_start(WsFace::X11);
  auto tap = [](int x, int y) {
    for (WsMsg type : {WsMsg::ButtonDown, WsMsg::ButtonUp}) {
      WsMessage m;
      m.type = type;
      m.x = x;
      m.y = 479 - y;
      m.button = WS_BUTTON_LEFT;
      ws_inject(m);
      host_turn();
    }
  };
  for (int i = 0; i < 5; ++i) host_turn();
  for (char c : pin) tap(key_centre(c).first, key_centre(c).second);
  for (int i = 0; i < 60; ++i) host_turn();  // a few turns of the communication thread
  if (client_state().ui.mode != MODE_OVERVIEW) {
    fail("the in-process client did not log in");
    return;
  }
  double p0 = process_cpu(), t0 = thread_cpu();
  long f0 = page_faults();
  uint64_t d0 = glCore::draws;
  auto w0 = Clock::now();
  for (int i = 0; i < frames; ++i) host_turn();
  *quads = static_cast<double>(glCore::draws - d0) / frames;
  *faults = static_cast<double>(page_faults() - f0) / frames;
  *period_ms = seconds_since(w0) * 1000 / frames;
  *process_ms = (process_cpu() - p0) * 1000 / frames;
  *window_ms = (thread_cpu() - t0) * 1000 / frames;
}

}  // namespace

int main() {
  std::atexit(stop_started);
  struct sigaction sa {};
  sa.sa_handler = stop_and_exit;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
  VirtualDisplay xvfb;
  Stopping<VirtualDisplay> stopping_xvfb(xvfb);
  if (!xvfb.start()) return fail("Xvfb does not start") ? 0 : 1;
  setenv("DISPLAY", xvfb.name().c_str(), 1);
  if (listening(8031) || listening(8032)) return fail("the ports 8031 and 8032 are in use") ? 0 : 1;
  Process server;
  Stopping<Process> stopping_server(server);
  server.start({kBin + "/tools/velquor-standin"});
  if (!wait_for([] { return listening(8031) && listening(8032); }, 10.0)) return fail("no stand-in server") ? 0 : 1;
  const std::string pin = "0042";  // Demo, all eight rooms

  // Start-up to the first frame of the login screen.
  std::vector<double> startup;
  for (int run = 0; run < 5; ++run) {
    ClientWindow screen(xvfb.name());
    Process client;
    Stopping<Process> stopping_client(client);
    auto t0 = Clock::now();
    client.start({kBin + "/app/tavimo"});
    if (!wait_for([&] { return screen.find_window(0.0) && login_screen(screen.frame()); }, 20.0, 0.002))
      return fail("the client shows no login screen") ? 0 : 1;
    startup.push_back(seconds_since(t0));
    client.stop();
  }

  // Resident memory after login, then alerts.
  ClientWindow screen(xvfb.name());
  Process client;
  Stopping<Process> stopping_client(client);
  client.start({kBin + "/app/tavimo"});
  if (!screen.find_window() || !wait_for([&] { return login_screen(screen.frame()); }, 10.0))
    return fail("the client shows no login screen") ? 0 : 1;
  type_pin(screen, pin);
  if (!wait_for([&] { return overview_screen(screen.frame()); }, 5.0)) return fail("the login failed") ? 0 : 1;
  pause_for(6.0);
  double rss = kib_of(client.pid(), "VmRSS:"), hwm = kib_of(client.pid(), "VmHWM:");

  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> phase(0.0, 2.0);
  std::vector<double> delivery;
  const char* rooms[] = {"OR1", "OR2", "OR3", "OR4", "OR5", "OR6", "OR7", "OR8"};
  for (int i = 0; i < 8; ++i) {
    if (!wait_for([&] { return !popup_shown(screen.frame()); }, 10.0)) return fail("a pop-up stays") ? 0 : 1;
    pause_for(phase(rng));
    auto t0 = Clock::now();
    control(std::string("page ") + rooms[i] + " 2 Low SpO2");
    if (!wait_for([&] { return popup_shown(screen.frame()); }, 10.0, 0.002)) return fail("no pop-up") ? 0 : 1;
    delivery.push_back(seconds_since(t0));
  }
  client.stop();

  double process_ms = 0, window_ms = 0, period_ms = 0, faults = 0, quads = 0;
  const int frames = 200;
  cpu_per_frame(pin, &process_ms, &window_ms, &period_ms, &faults, &quads, frames);

  // The reference: a bare GL program drawing as many quads at the same frame period.
  double ref_window_ms = 0, ref_process_ms = 0;
  {
    const std::string out = "/tmp/client_figures_minimal_gl." + std::to_string(getpid());
    Process reference;
    Stopping<Process> stopping_reference(reference);
    char period_text[32];
    std::snprintf(period_text, sizeof period_text, "%.3f", period_ms);
    reference.start({kBin + "/tests/e2e/figures_minimal_gl", std::to_string(static_cast<int>(quads + 0.5)), period_text,
                     std::to_string(frames)},
                    {}, out);
    // The figures come as one line once it has drawn its frames.
    wait_for([&] { return file_text(out).find('\n') != std::string::npos; }, 60.0, 0.05);
    std::string text = file_text(out);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::stringstream(text.substr(text.rfind('\n') + 1)) >> ref_window_ms >> ref_process_ms;
    reference.stop();
    std::remove(out.c_str());
  }

  Spread s = spread(startup), d = spread(delivery);
  std::printf("client figures (Xvfb %s, Mesa software GL, stand-in server on 127.0.0.1)\n", xvfb.name().c_str());
  std::printf("  start-up to the first frame:          median %.3f s (min %.3f, max %.3f; %zu starts)\n", s.median,
              s.min, s.max, startup.size());
  std::printf("  resident memory after login, 8 rooms: %.1f MiB (peak %.1f MiB)\n", rss / 1024, hwm / 1024);
  std::printf(
      "  CPU time per frame on the overview:   %.2f ms for the process, %.2f ms on the window thread;\n"
      "                                        one frame every %.1f ms (%d frames), %.1f page faults each\n",
      process_ms, window_ms, period_ms, frames, faults);
  if (ref_window_ms > 0 && ref_process_ms > 0)
    std::printf(
        "  a bare GL program, %.0f quads a frame: %.2f ms for the process, %.2f ms on the window thread;\n"
        "                                        the client takes %.2fx on the window thread, %.2fx for the process\n",
        quads, ref_process_ms, ref_window_ms, window_ms / ref_window_ms, process_ms / ref_process_ms);
  else
    std::printf("  a bare GL program:                    no figures (figures_minimal_gl failed)\n");
  std::printf("  alert delivery, injection to pop-up:  median %.3f s (min %.3f, max %.3f; %zu alerts)\n", d.median,
              d.min, d.max, delivery.size());
  std::fflush(stdout);
  server.stop();
  host_end();
}
