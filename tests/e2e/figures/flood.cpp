// flood_figures: the client under a flood of unanswered alerts, on this machine, under Xvfb with
// Mesa's software GL, against the stand-in server. The program `tavimo` logs in as Amsel; then
// every message reply of the stand-in carries FLOOD_FIGURES_COUNT new alerts (20000), none of
// them ever answered, for FLOOD_FIGURES_SECONDS seconds (180). Every 10 s it prints the client's
// resident memory and the time a tap takes to show its screen: from the release of a tap on the
// Phonebook button to the first frame without the overview, and back from a tap on Overview, one
// tap after the other, so that some land while the client handles a reply. The
// references are measured in the same run: the resident memory after the login and the taps
// before the flood. At the end: the client's CPU share under the flood, and the size of its log.
// With FLOOD_FIGURES_PICTURES set to a folder, the first pop-up of the flood and the last frame
// are written there (flood-popup.ppm, flood-end.ppm) to be looked at.
// Needs Xvfb and the ports 8031 and 8032 of the loopback address.
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "figures/process_use.h"
#include "harness.h"

using namespace tavimo::e2e;

namespace {

const std::string kBin = TAVIMO_BINARY_DIR;

// The programs started here; stopped on every way out.
VirtualDisplay* xvfb_started = nullptr;
Process* server_started = nullptr;
Process* client_started = nullptr;

void stop_started() {
  if (client_started) client_started->stop();
  if (server_started) server_started->stop();
  if (xvfb_started) xvfb_started->stop();
}

extern "C" void stop_and_exit(int signal) {
  stop_started();
  _exit(128 + signal);
}

int fail(const std::string& why) {
  std::fprintf(stderr, "flood_figures: %s\n", why.c_str());
  return 1;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

double env_number(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atof(v) : fallback;
}

constexpr double kTapTimeout = 60.0;

// From the release of a tap at (x, y) to the first frame for which `shown` holds; kTapTimeout
// when none does by then.
double tap_to(ClientWindow& screen, int x, int y, const std::function<bool(const Frame&)>& shown) {
  screen.tap(x, y, 0.08, 0.0);
  auto t0 = Clock::now();
  if (!wait_for([&] { return shown(screen.frame()); }, kTapTimeout, 0.005)) return kTapTimeout;
  return seconds_since(t0);
}

// A tap on Phonebook and one back on Overview, each timed to its screen.
std::pair<double, double> round_trip(ClientWindow& screen) {
  double there = tap_to(screen, 96, 33, [](const Frame& f) { return !f.empty() && !overview_screen(f); });
  double back = tap_to(screen, 160, 33, [](const Frame& f) { return overview_screen(f); });
  return {there, back};
}

}  // namespace

int main() {
  const double seconds = env_number("FLOOD_FIGURES_SECONDS", 180);
  const int count = static_cast<int>(env_number("FLOOD_FIGURES_COUNT", 20000));
  std::atexit(stop_started);
  struct sigaction sa {};
  sa.sa_handler = stop_and_exit;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  VirtualDisplay xvfb;
  xvfb_started = &xvfb;
  if (!xvfb.start()) return fail("Xvfb does not start");
  setenv("DISPLAY", xvfb.name().c_str(), 1);
  if (listening(8031) || listening(8032)) return fail("the ports 8031 and 8032 are in use");
  Process server;
  server_started = &server;
  server.start({kBin + "/tools/velquor-standin", "--no-events"});
  if (!wait_for([] { return listening(8031) && listening(8032); }, 10.0)) return fail("no stand-in server");

  // The client runs in a folder of its own with a log folder, so that its log can be measured.
  const std::string folder = "/tmp/flood_figures." + std::to_string(getpid());
  std::filesystem::create_directories(folder + "/log");
  struct RemoveFolder {
    std::string path;
    ~RemoveFolder() { std::filesystem::remove_all(path); }
  } remove_folder{folder};
  const std::string out = folder + "/client.out";

  ClientWindow screen(xvfb.name());
  Process client;
  client_started = &client;
  client.start({kBin + "/app/tavimo"}, {}, out, folder);
  if (!screen.find_window() || !wait_for([&] { return login_screen(screen.frame()); }, 10.0))
    return fail("the client shows no login screen; it wrote:\n" + file_text(out).substr(0, 2000));
  for (char c : std::string("4711")) screen.tap(key_centre(c).first, key_centre(c).second);
  if (!wait_for([&] { return overview_screen(screen.frame()); }, 5.0)) return fail("the login failed");
  pause_for(6.0);
  const double login_kib = kib_of(client.pid(), "VmRSS:");

  std::vector<double> quiet;
  for (int i = 0; i < 3; ++i) {
    auto [there, back] = round_trip(screen);
    quiet.push_back(there);
    quiet.push_back(back);
  }

  std::printf("flood_figures (Xvfb %s, Mesa software GL, stand-in server on 127.0.0.1)\n", xvfb.name().c_str());
  std::printf("  %d new unanswered alerts in every message reply for %.0f s\n", count, seconds);
  std::printf("  after login: resident %.1f MiB; taps to their screen %.3f s (median of %zu)\n", login_kib / 1024,
              median(quiet), quiet.size());
  std::fflush(stdout);
  if (control("flood " + std::to_string(count)) != std::vector<std::string>{"ok"})
    return fail("the stand-in takes no flood command");
  // The first pop-up of the flood, written for the eye when FLOOD_FIGURES_PICTURES names a folder.
  const char* pictures = std::getenv("FLOOD_FIGURES_PICTURES");
  if (pictures && wait_for([&] { return popup_shown(screen.frame()); }, 10.0, 0.01))
    screen.frame().save(std::string(pictures) + "/flood-popup.ppm");

  std::vector<double> taps;
  double last_kib = login_kib, half_kib = 0, half_at = 0;
  const double c0 = cpu_of(client.pid());
  auto f0 = Clock::now();
  double elapsed = 0;
  bool ended = false;
  for (double next = 10; next <= seconds + 1e-9; next += 10) {
    // Taps one after the other until the next sample, so that some land while a reply is handled.
    std::vector<double> window;
    while (!ended && seconds_since(f0) < next) {
      ended = !client.running();
      if (ended) break;
      auto [there, back] = round_trip(screen);
      window.push_back(there);
      window.push_back(back);
    }
    if (ended) break;
    elapsed = seconds_since(f0);
    last_kib = kib_of(client.pid(), "VmRSS:");
    if (half_at == 0 && elapsed >= seconds / 2) half_kib = last_kib, half_at = elapsed;
    taps.insert(taps.end(), window.begin(), window.end());
    std::printf("  %5.0f s: resident %7.1f MiB; %3zu taps, median %.3f s, max %.3f s\n", elapsed, last_kib / 1024,
                window.size(), median(window), window.empty() ? 0.0 : *std::max_element(window.begin(), window.end()));
    std::fflush(stdout);
  }
  if (pictures && !ended) screen.frame().save(std::string(pictures) + "/flood-end.ppm");
  const double cpu_share = (cpu_of(client.pid()) - c0) / seconds_since(f0) * 100;
  const double peak_kib = kib_of(client.pid(), "VmHWM:");
  control("flood 0");

  size_t log_bytes = 0, log_lines = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder + "/log")) {
    std::string text = file_text(e.path());
    log_bytes += text.size();
    log_lines += static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }
  if (ended)
    std::printf("  the client ended under the flood after %.0f s; it wrote:\n%s\n", elapsed,
                file_text(out).substr(0, 2000).c_str());
  std::printf("  resident memory: %.1f MiB after login, %.1f MiB at %.0f s, %.1f MiB at %.0f s (peak %.1f MiB):\n",
              login_kib / 1024, half_kib / 1024, half_at, last_kib / 1024, elapsed, peak_kib / 1024);
  std::printf("                   %.2fx the login's; %.1f MiB a minute over the second half\n", last_kib / login_kib,
              half_at > 0 && elapsed > half_at ? (last_kib - half_kib) / 1024 / ((elapsed - half_at) / 60) : 0.0);
  std::printf(
      "  taps to their screen under the flood: median %.3f s, 90th percentile %.3f s, max %.3f s (%zu taps):\n"
      "                   %.1fx the quiet median\n",
      median(taps), percentile(taps, 0.9), taps.empty() ? 0.0 : *std::max_element(taps.begin(), taps.end()),
      taps.size(), median(quiet) > 0 ? median(taps) / median(quiet) : 0.0);
  std::printf("  client CPU under the flood: %.0f %% of a core; its log: %zu lines, %zu bytes\n", cpu_share, log_lines,
              log_bytes);
  std::fflush(stdout);
  client.stop();
  server.stop();
  return ended ? 1 : 0;
}
