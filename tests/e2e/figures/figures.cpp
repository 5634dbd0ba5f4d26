// client_figures: the client's figures on this machine, under Xvfb with Mesa's software GL, against
// the stand-in server, each beside a bare GL reference measured in the same run:
//   - start-up to the first frame: from starting the program to the first poll of its window
//     (every 2 ms, through XGetImage) that shows the login screen; beside it the same for
//     figures_minimal_gl, to the first poll that shows its quads;
//   - resident memory after logging in with eight rooms (the user Demo);
//   - idle CPU: the logged-in client left alone on the overview for 10 s, as a percentage of one
//     core, against figures_minimal_gl at the client's frame period, drawing the client's own
//     overview frame from one texture, and drawing as many quads of glyph size;
//   - CPU time per frame on the overview, the whole process (window thread, communication
//     thread, GL rasteriser threads) and the window thread alone, with the frame period and the
//     page faults per frame; beside it the same for both forms of figures_minimal_gl, and for
//     figures_replay_gl making the GL calls recorded from the client's own overview frames
//     (gl_record.h);
//   - alert delivery: from the server's injection of an alert to the pop-up on the display,
//     injected at random points of the client's polling period.
// The bare program's start-up, idle CPU and CPU time per frame are also measured with the waits
// that the client cannot leave out (figures_minimal_gl --sleeps): the floor that those waits set.
// Start-up, memory, idle CPU and alerts measure the program `tavimo`; the CPU time per frame runs
// the client's frame loop in this process, where every frame can be counted and its GL calls
// recorded. Needs Xvfb and the ports 8031 and 8032 of the loopback address. With
// CLIENT_FIGURES_PICTURES set to a folder, the last recorded frame of the client and the last
// frame of its replay are written there (client.ppm, replay.ppm) to be compared by eye.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <random>

#include "app/modules.h"
#include "app/shell/hooks.h"
#include "app/shell/settings.h"
#include "core/thread.h"
#include "figures/gl_record.h"
#include "figures/process_use.h"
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
// their destructors, std::exit (the end of the window host, a fatal X error) through atexit,
// SIGTERM, SIGINT and SIGHUP through their handler, and a crash through another. The newest stops
// first.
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

// A crash stops the started programs too, then ends as the signal would.
extern "C" void stop_and_crash(int number) {
  stop_started();
  std::signal(number, SIG_DFL);
  std::raise(number);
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

// Why a started client shows no login screen: whether it found the window, whether the client
// still runs, and what the client wrote.
std::string no_login_screen(const std::string& when, Process& client, ClientWindow& screen, const std::string& out) {
  std::string why = "the client shows no login screen " + when;
  why += screen.find_window(0.0) ? " (its window is there" : " (no window of it";
  why += client.running() ? ", the client runs)" : ", the client has ended)";
  std::string text = file_text(out);
  if (!text.empty()) why += "; it wrote:\n" + text.substr(0, 2000);
  return why;
}

void type_pin(ClientWindow& screen, const std::string& pin) {
  for (char c : pin) screen.tap(key_centre(c).first, key_centre(c).second);
}

struct FrameFigures {
  double process_ms = 0, window_ms = 0, period_ms = 0, faults = 0, quads = 0;
  double login_quads = 0;  // the quads of the first frame that draws any: the login screen
  bool recorded = false;   // the recorded frames are in the stream file
};

// In this process: the client's frame loop on the display, logged in as Demo, on the overview.
// Its GL calls are recorded from the window's creation through `frames` overview frames into
// `stream`; the `frames` after those are measured, with the recording off.
FrameFigures cpu_per_frame(const std::string& pin, int frames, const std::string& stream) {
  FrameFigures f;
  rt::Lock runtime;
  register_modules();
  figures::record_start();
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
  for (int i = 0; i < 5; ++i) {
    uint64_t before = glCore::draws;
    host_turn();
    if (f.login_quads == 0) f.login_quads = static_cast<double>(glCore::draws - before);
  }
  for (char c : pin) tap(key_centre(c).first, key_centre(c).second);
  for (int i = 0; i < 60; ++i) host_turn();  // a few turns of the communication thread
  if (client_state().ui.mode != MODE_OVERVIEW) {
    figures::record_stop();
    fail("the in-process client did not log in");
    return f;
  }
  figures::record_mark();
  for (int i = 0; i < frames; ++i) host_turn();
  figures::record_stop();
  f.recorded = figures::recorded_frames() > 0 && figures::record_save(stream);
  if (const char* pictures = std::getenv("CLIENT_FIGURES_PICTURES")) {
    ClientWindow window(std::getenv("DISPLAY"));
    if (window.find_window(1.0)) window.frame().save(std::string(pictures) + "/client.ppm");
  }

  double p0 = process_cpu(), t0 = thread_cpu();
  long f0 = page_faults();
  uint64_t d0 = glCore::draws;
  auto w0 = Clock::now();
  for (int i = 0; i < frames; ++i) host_turn();
  f.quads = static_cast<double>(glCore::draws - d0) / frames;
  f.faults = static_cast<double>(page_faults() - f0) / frames;
  f.period_ms = seconds_since(w0) * 1000 / frames;
  f.process_ms = (process_cpu() - p0) * 1000 / frames;
  f.window_ms = (thread_cpu() - t0) * 1000 / frames;
  return f;
}

// Runs a reference program to its end and answers the numbers of the last line it printed
// (empty when it printed none within a minute).
std::vector<double> reference_figures(const std::vector<std::string>& argv) {
  const std::string out = "/tmp/client_figures_reference." + std::to_string(getpid());
  Process reference;
  Stopping<Process> stopping_reference(reference);
  reference.start(argv, {}, out);
  wait_for([&] { return !reference.running(); }, 60.0, 0.05);
  reference.stop();
  std::string text = file_text(out);
  std::remove(out.c_str());
  while (!text.empty() && text.back() == '\n') text.pop_back();
  size_t last = text.rfind('\n');
  std::stringstream line(text.substr(last == std::string::npos ? 0 : last + 1));
  std::vector<double> numbers;
  double x;
  while (line >> x) numbers.push_back(x);
  return numbers;
}

}  // namespace

int main() {
  std::atexit(stop_started);
  struct sigaction sa {};
  sa.sa_handler = stop_and_exit;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
  sa.sa_handler = stop_and_crash;
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a closed control connection is an error to read, not the end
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

  // What the clients write, kept to say why one fails.
  const std::string out = "/tmp/client_figures_client." + std::to_string(getpid());
  struct RemoveOut {
    std::string path;
    ~RemoveOut() { std::remove(path.c_str()); }
  } remove_out{out};

  // Start-up to the first frame of the login screen.
  std::vector<double> startup;
  for (int run = 0; run < 5; ++run) {
    ClientWindow screen(xvfb.name());
    Process client;
    Stopping<Process> stopping_client(client);
    auto t0 = Clock::now();
    client.start({kBin + "/app/tavimo"}, {}, out);
    if (!wait_for([&] { return screen.find_window(0.0) && login_screen(screen.frame()); }, 20.0, 0.002))
      return fail(no_login_screen("at start " + std::to_string(run + 1) + " of 5", client, screen, out)) ? 0 : 1;
    startup.push_back(seconds_since(t0));
    client.stop();
    // The next start must not find this client's window, nor the figures after the loop.
    if (!screen.window_gone()) return fail("the client's window stays after the client ends") ? 0 : 1;
  }

  // Resident memory after login, then alerts.
  ClientWindow screen(xvfb.name());
  Process client;
  Stopping<Process> stopping_client(client);
  client.start({kBin + "/app/tavimo"}, {}, out);
  if (!screen.find_window() || !wait_for([&] { return login_screen(screen.frame()); }, 10.0))
    return fail(no_login_screen("before the login", client, screen, out)) ? 0 : 1;
  type_pin(screen, pin);
  if (!wait_for([&] { return overview_screen(screen.frame()); }, 5.0)) return fail("the login failed") ? 0 : 1;
  pause_for(6.0);
  double rss = kib_of(client.pid(), "VmRSS:"), hwm = kib_of(client.pid(), "VmHWM:");

  // Idle: the client left alone on the overview.
  const double idle_seconds = 10.0;
  double c0 = cpu_of(client.pid());
  auto i0 = Clock::now();
  pause_for(idle_seconds);
  double idle_share = (cpu_of(client.pid()) - c0) / seconds_since(i0) * 100;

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

  const int frames = 200;
  const std::string stream = "/tmp/client_figures_frames." + std::to_string(getpid());
  FrameFigures f = cpu_per_frame(pin, frames, stream);
  char period_text[32];
  std::snprintf(period_text, sizeof period_text, "%.3f", f.period_ms);

  // The references, after the client's frames on the same display and at the same frame period: a
  // bare GL program drawing the client's last recorded frame from one texture, and drawing as many
  // quads of glyph size ("window_ms process_ms share"); and the replay of the client's recorded
  // calls ("window_ms process_ms share frames").
  const std::string minimal_gl = kBin + "/tests/e2e/figures_minimal_gl";
  std::vector<double> same;
  std::vector<double> same_sleeping;
  if (f.recorded) {
    same = reference_figures({minimal_gl, "--frame", stream, period_text, std::to_string(frames)});
    same_sleeping = reference_figures({minimal_gl, "--sleeps", "--frame", stream, period_text, std::to_string(frames)});
  }
  std::vector<double> minimal = reference_figures(
      {minimal_gl, std::to_string(static_cast<int>(f.quads + 0.5)), period_text, std::to_string(frames)});
  std::vector<double> replay;
  if (const char* pictures = std::getenv("CLIENT_FIGURES_PICTURES"))
    setenv("FIGURES_REPLAY_PICTURE", (std::string(pictures) + "/replay.ppm").c_str(), 1);
  if (f.recorded) replay = reference_figures({kBin + "/tests/e2e/figures_replay_gl", stream, period_text});
  std::remove(stream.c_str());

  // Start-up of the bare GL program, its first frame as large as the client's login screen;
  // without and with the client's waits, in turns.
  std::vector<double> minimal_startup, sleeping_startup;
  for (int run = 0; run < 10; ++run) {
    const bool sleeping = run % 2 == 1;
    ClientWindow window(xvfb.name(), "FiguresMinimalGL");
    Process reference;
    Stopping<Process> stopping_reference(reference);
    std::vector<std::string> argv = {minimal_gl, std::to_string(static_cast<int>(f.login_quads + 0.5)), period_text,
                                     "100000"};
    if (sleeping) argv.insert(argv.begin() + 1, "--sleeps");
    auto t0 = Clock::now();
    reference.start(argv);
    if (!wait_for([&] { return window.find_window(0.0) && window.frame().lit(0, 0, 320, 480) > 0; }, 20.0, 0.002))
      break;
    (sleeping ? sleeping_startup : minimal_startup).push_back(seconds_since(t0));
    reference.stop();
    if (!window.window_gone()) break;
  }

  Spread s = spread(startup), d = spread(delivery);
  std::printf("client figures (Xvfb %s, Mesa software GL, stand-in server on 127.0.0.1)\n", xvfb.name().c_str());
  std::printf("  start-up to the first frame:          median %.3f s (min %.3f, max %.3f; %zu starts)\n", s.median,
              s.min, s.max, startup.size());
  if (!minimal_startup.empty()) {
    Spread m = spread(minimal_startup);
    std::printf(
        "  a bare GL program, %.0f quads:         median %.3f s (min %.3f, max %.3f; %zu starts);\n"
        "                                        the client takes %.2fx (goal 1.2x)\n",
        f.login_quads, m.median, m.min, m.max, minimal_startup.size(), s.median / m.median);
  } else {
    std::printf("  a bare GL program:                    no start-up (figures_minimal_gl showed no frame)\n");
  }
  if (!minimal_startup.empty() && !sleeping_startup.empty()) {
    Spread m = spread(minimal_startup), w = spread(sleeping_startup);
    std::printf(
        "  the same with the client's waits:     median %.3f s (min %.3f, max %.3f; %zu starts): %.2fx the\n"
        "                                        bare program; the client takes %.2fx of this\n",
        w.median, w.min, w.max, sleeping_startup.size(), w.median / m.median, s.median / w.median);
  }
  std::printf("  resident memory after login, 8 rooms: %.1f MiB (peak %.1f MiB)\n", rss / 1024, hwm / 1024);
  std::printf("  idle CPU, logged in, %.0f s alone:     %.1f %% of a core\n", idle_seconds, idle_share);
  // The bare program in its two forms: drawing the client's own frame (the goals are against
  // this one) and drawing as many glyph-size quads.
  // Whether a run of figures_minimal_gl printed its three figures.
  auto complete = [](const std::vector<double>& r) { return r.size() >= 3 && r[0] > 0 && r[1] > 0 && r[2] > 0; };
  const bool have_same = complete(same), have_minimal = complete(minimal);
  const bool have_sleeping = have_same && complete(same_sleeping);
  if (have_same)
    std::printf(
        "  a bare GL program at the same period:  %.1f %% of a core drawing the client's frame from one\n"
        "                                        texture; the client takes %.2fx (goal 1.5x)\n",
        same[2], idle_share / same[2]);
  else
    std::printf("  a bare GL program, the client's frame: no figures (figures_minimal_gl --frame failed)\n");
  if (have_sleeping)
    std::printf(
        "                                        %.1f %% drawing it with the client's waits: %.2fx the bare\n"
        "                                        program; the client takes %.2fx of this\n",
        same_sleeping[2], same_sleeping[2] / same[2], idle_share / same_sleeping[2]);
  if (have_minimal)
    std::printf(
        "                                        %.1f %% drawing %.0f glyph-size quads; the client takes %.2fx\n",
        minimal[2], f.quads, idle_share / minimal[2]);
  std::printf(
      "  CPU time per frame on the overview:   %.2f ms for the process, %.2f ms on the window thread;\n"
      "                                        one frame every %.1f ms (%d frames), %.1f page faults each\n",
      f.process_ms, f.window_ms, f.period_ms, frames, f.faults);
  if (have_same)
    std::printf(
        "  a bare GL program drawing the client's frame from one texture: %.2f ms for the process,\n"
        "                                        %.2f ms on the window thread; the client takes %.2fx on the\n"
        "                                        window thread (goal 1.3x), %.2fx for the process\n",
        same[1], same[0], f.window_ms / same[0], f.process_ms / same[1]);
  if (have_sleeping)
    std::printf(
        "  the same with the client's waits:     %.2f ms for the process, %.2f ms on the window thread:\n"
        "                                        %.2fx the bare program's window thread; the client takes\n"
        "                                        %.2fx of this on the window thread\n",
        same_sleeping[1], same_sleeping[0], same_sleeping[0] / same[0], f.window_ms / same_sleeping[0]);
  if (have_minimal)
    std::printf(
        "  a bare GL program, %.0f glyph-size quads: %.2f ms for the process, %.2f ms on the window thread;\n"
        "                                        the client takes %.2fx on the window thread, %.2fx for the process\n",
        f.quads, minimal[1], minimal[0], f.window_ms / minimal[0], f.process_ms / minimal[1]);
  else
    std::printf("  a bare GL program, glyph-size quads:  no figures (figures_minimal_gl failed)\n");
  if (replay.size() >= 4 && replay[0] > 0 && replay[1] > 0)
    std::printf(
        "  the client's GL calls replayed:       %.2f ms for the process, %.2f ms on the window thread\n"
        "                                        (%.0f frames); the client takes %.2fx for the process (goal 1.3x),\n"
        "                                        %.2fx on the window thread\n",
        replay[1], replay[0], replay[3], f.process_ms / replay[1], f.window_ms / replay[0]);
  else
    std::printf("  the client's GL calls replayed:       no figures (figures_replay_gl failed)\n");
  std::printf("  alert delivery, injection to pop-up:  median %.3f s (min %.3f, max %.3f; %zu alerts)\n", d.median,
              d.min, d.max, delivery.size());
  std::fflush(stdout);
  server.stop();
  host_end();
}
