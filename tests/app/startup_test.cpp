// The client started as a whole: in this process on the offscreen window system, through the real
// module start-up and frame loop, and as the program `tavimo` on a real X server (under Xvfb; that
// part is skipped where Xvfb is missing). It shows the login screen, or with a production server that
// does not resolve the red no-connection screen, which ends the program by itself after about 4 s
// without sending anything; a slow look-up of the server names does not hold the window back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sysexits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/modules.h"
#include "app/shell/hooks.h"
#include "app/shell/settings.h"
#include "comms/rpc_tcp.h"
#include "core/log.h"
#include "core/selftest.h"
#include "core/thread.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/hooks.h"
#include "platform/host.h"
#include "platform/ws.h"
#include "tests/app/slow_resolver.h"

// Xlib's macros (None, Bool, Status) come last: they clash with GoogleTest's own names.
#include "tests/support/xvfb.h"

using namespace tavimo;
using tavimo::apptest::kUnresolvable;

namespace {

using tavimo::testing::find_class;
using Rgb = std::array<int, 3>;
using Clock = std::chrono::steady_clock;

struct Exited {
  int status;
};

// A frame's pixels by position, y from the bottom row.
using PixelAt = std::function<Rgb(int x, int y)>;

::testing::AssertionResult near(const Rgb& a, const Rgb& b, int tol = 4) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tol)
      return ::testing::AssertionFailure() << "got (" << a[0] << ", " << a[1] << ", " << a[2] << ") want (" << b[0]
                                           << ", " << b[1] << ", " << b[2] << ")";
  return ::testing::AssertionSuccess();
}

// Pixels of the rectangle brighter than `level` in every channel (white or grey ink).
int ink(const PixelAt& px, int x0, int y0, int w, int h, int level) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      Rgb c = px(x, y);
      if (std::min({c[0], c[1], c[2]}) > level) ++n;
    }
  return n;
}

// The key pixels of the login screen.
void expect_login_screen(const PixelAt& px) {
  EXPECT_TRUE(near(px(310, 470), {0, 0, 0})) << "background";
  EXPECT_TRUE(near(px(280, 150), {0, 0, 0})) << "no key right of the keypad";
  EXPECT_GT(ink(px, 36, 391, 248, 69, 200), 1500) << "logo";
  EXPECT_GT(ink(px, 50, 330, 250, 25, 150), 200) << "prompt";
  EXPECT_EQ(ink(px, 50, 305, 250, 25, 40), 0) << "empty PIN display";
  // Ten keys: a grey face at a corner of each and a bright digit in its middle.
  const int keys[10][2] = {{120, 35},  {50, 245},  {120, 245}, {190, 245}, {50, 175},
                           {120, 175}, {190, 175}, {50, 105},  {120, 105}, {190, 105}};
  for (const auto& k : keys) {
    Rgb face = px(k[0] + 6, k[1] + 6);
    EXPECT_TRUE(face[0] == face[1] && face[1] == face[2] && face[0] > 40 && face[0] < 160)
        << "key at " << k[0] << "," << k[1];
    EXPECT_GT(ink(px, k[0] + 15, k[1] + 10, 30, 40, 200), 20) << "digit at " << k[0] << "," << k[1];
  }
  EXPECT_GT(ink(px, 230, 45, 85, 34, 100), 20) << "build label and date";
  EXPECT_GT(ink(px, 10, 2, 278, 26, 150), 100) << "notice";
}

// The key pixels of the no-connection screen with its pop-up.
void expect_no_connection_screen(const PixelAt& px) {
  const Rgb dark_red = {102, 0, 0};
  EXPECT_TRUE(near(px(5, 5), dark_red));
  EXPECT_TRUE(near(px(315, 475), dark_red));
  EXPECT_TRUE(near(px(160, 120), dark_red));
  // The pop-up's box, black at three quarters over the red, with a white title.
  EXPECT_TRUE(near(px(50, 345), {25, 0, 0}, 3));
  EXPECT_TRUE(near(px(270, 345), {25, 0, 0}, 3));
  EXPECT_GT(ink(px, 40, 335, 240, 25, 200), 150) << "title";
}

// ---- in this process, offscreen ----

class InProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    host_reset();
    sys::clear_modules();
    register_modules();
    sys::set_exit_handler([](int status) { throw Exited{status}; });
    // A new GL context: the textures of earlier tests are uploaded again.
    glCore::needsinit = true;
  }
  void TearDown() override {
    sys::set_exit_handler(nullptr);
    unsetenv("TAVIMO_SERVER");
    host_reset();
    sys::clear_modules();
  }
  static Rgb pixel(int x, int y) {
    auto p = ws_read_pixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
  }
  static void key(uint32_t sym, WsMsg type) {
    WsMessage m;
    m.type = type;
    m.key = sym;
    ws_inject(m);
  }
  rt::Lock runtime;  // as the process entry holds it
};

TEST_F(InProcess, LoginScreenAndEscapeSendsNothing) {
  host_start(WsFace::Offscreen);
  ASSERT_EQ(ws_window_width(), 320);
  ASSERT_EQ(ws_window_height(), 480);
  EXPECT_EQ(client_state().ui.mode, MODE_LOGIN);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(host_turn());
  expect_login_screen(pixel);

  // Nothing reaches a server when the program ends on the login screen.
  Value listener = tcp::listen(Value("127.0.0.1"), Value(0));
  rupi::addr = Value("127.0.0.1");
  rupi::port = Value(tcp::local_port(listener));
  key(XK_Escape, WsMsg::KeyDown);
  key(XK_Escape, WsMsg::KeyUp);
  try {
    for (int i = 0; i < 5; ++i) host_turn();
    FAIL() << "Escape did not end the program";
  } catch (const Exited& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_FALSE(tcp::accept(listener, 0.2).truthy());
  tcp::close(listener);
}

TEST_F(InProcess, NoConnectionScreenEndsByItselfAfterFourSeconds) {
  // The frame loop reads a clock of the test's own that moves a tenth of a second per turn.
  const double start = 1.7e9;
  double clock = start;
  sys::set_clock([&] { return clock; });
  struct RealClock {
    ~RealClock() { sys::set_clock(nullptr); }
  } restore;
  setenv("TAVIMO_SERVER", kUnresolvable.c_str(), 1);
  host_start(WsFace::Offscreen);
  EXPECT_FALSE(rupi::addr.truthy());
  // The look-up ends in its own time: the no-connection screen comes with the first event that
  // sees it ended, between the last frame without it and the first with it, and the four seconds
  // count from there.
  double before_red = start, first_red = 0, ended_at = 0;
  try {
    for (int i = 0; i < 3000; ++i) {
      host_turn();
      if (first_red == 0) {
        if (near(pixel(160, 120), {102, 0, 0})) {
          first_red = clock;
          expect_no_connection_screen(pixel);
        } else {
          before_red = clock;
        }
      }
      clock += 0.1;
    }
    FAIL() << "the program did not end";
  } catch (const Exited& e) {
    EXPECT_EQ(e.status, EX_UNAVAILABLE) << "a client that cannot reach its server has failed";
    ended_at = clock;
  }
  ASSERT_GT(first_red, 0) << "no no-connection screen";
  EXPECT_GT(ended_at - before_red, 4.0);
  EXPECT_LT(ended_at - first_red, 4.5);
}

// Neither the window nor its first frames wait for the look-up of the server names. Should the
// production server's name then turn out not to resolve - no address, or no answer within the
// look-up's bound - the login screen gives way to the no-connection screen, the host is named on
// standard error and in the log, and the program ends with EX_UNAVAILABLE.
class SlowLookUp : public InProcess, public ::testing::WithParamInterface<bool> {};

TEST_P(SlowLookUp, LoginScreenFirstThenNoConnection) {
  const bool answers = GetParam();
  double clock = 1.7e9;
  sys::set_clock([&] { return clock; });
  std::vector<std::string> logged;
  log_set_sink([&](const std::string& type, const std::string& msg) { logged.push_back(type + " " + msg); });
  struct Restore {
    ~Restore() {
      sys::set_clock(nullptr);
      log_set_sink(nullptr);
    }
  } restore;
  apptest::SlowResolver slow("velquor.slow.test");
  setenv("TAVIMO_SERVER", "velquor.slow.test", 1);

  ::testing::internal::CaptureStderr();
  host_start(WsFace::Offscreen);
  for (int i = 0; i < 3; ++i) {
    host_turn();
    clock += 0.1;
  }
  // Unless the look-up is answered, it is still held: this is the first frame.
  if (answers) expect_login_screen(pixel);

  if (answers) slow.answer("");
  int status = -1;
  bool red = false;
  try {
    // The look-up's bound is real time: turns until it shows, and as many again for the pop-up.
    for (int i = 0; i < 6000; ++i) {
      host_turn();
      if (!red && near(pixel(160, 120), {102, 0, 0})) {
        red = true;
        expect_no_connection_screen(pixel);
      }
      clock += 0.1;
    }
  } catch (const Exited& e) {
    status = e.status;
  }
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(red) << "no no-connection screen";
  EXPECT_EQ(status, EX_UNAVAILABLE);
  const std::string line = "the Velquor host velquor.slow.test (TAVIMO_SERVER) does not resolve";
  EXPECT_EQ(err, "tavimo: " + line + "\n");
  EXPECT_NE(std::find(logged.begin(), logged.end(), "ERROR " + line), logged.end());
}

INSTANTIATE_TEST_SUITE_P(Answers, SlowLookUp, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("NoAddressLater") : std::string("NeverAnswers");
                         });

// Logging is decided once per start: the first start creates the missing log folder and logs
// nothing, the next one logs.
TEST_F(InProcess, FirstStartCreatesTheLogFolderAndTheNextLogs) {
  host_start(WsFace::Offscreen);
  std::filesystem::path folder = log::path();
  std::filesystem::remove_all(folder);
  host_reset();
  host_start(WsFace::Offscreen);
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // Only the owner and the group read the log.
  EXPECT_EQ(
      std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec);
  host_reset();
  host_start(WsFace::Offscreen);
  ASSERT_FALSE(std::filesystem::is_empty(folder));
  std::ifstream file(log::file());
  std::string first;
  std::getline(file, first);
  EXPECT_EQ(first.rfind("[SYSTEM] ", 0), 0u) << first;
  EXPECT_NE(first.find("Application Tavimo built "), std::string::npos) << first;
}

// The start-up registers the codecs' self tests, so a running client can run them all.
TEST_F(InProcess, StartUpRegistersTheSixSelfTests) {
  host_start(WsFace::Offscreen);
  std::ostringstream out;
  unit_test_all(out);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "blob: 1000 empty vectors.. OK",
                       "blob: 1000 random vectors.. OK",
                       "blowfish: 1000 random vectors.. OK",
                       "fastlz: 1000 empty vectors (max compression).. OK",
                       "fastlz: 1000 random vectors (min compression).. OK",
                       "rabbit: 1000 random vectors.. OK",
                   }));
}

// ---- the program on a real X server ----

// Each test runs the client on an X server of its own (Xvfb on a display number it picks itself),
// so that tests running side by side never see each other's windows.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(server.start());
    if (IsSkipped()) return;
    display = server.display();
    x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    dir = "/tmp/tavimo-client-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (x) XCloseDisplay(x);
    server.stop();
    if (!dir.empty() && dir.find("XXXXXX") == std::string::npos) {
      std::string cmd = "rm -rf '" + dir + "'";
      (void)std::system(cmd.c_str());
    }
  }
  // Starts the client in the temporary folder with extra environment variables.
  void spawn(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    env.push_back("DISPLAY=" + display);
    for (const auto& e : extra) env.push_back(e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.empty() ? "/dev/null" : stderr_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string cwd_client = TAVIMO_CLIENT;
    char* argv[] = {cwd_client.data(), nullptr};
    std::string old = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    int rc = posix_spawn(&pid, cwd_client.c_str(), &actions, nullptr, argv, envp.data());
    ASSERT_EQ(chdir(old.c_str()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0);
  }
  // The client's window once it is mapped (waiting up to 20 s), or 0.
  Window window() {
    auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until) {
      Window w = find_class(x, DefaultRootWindow(x), "DizozurClass");
      XWindowAttributes wa;
      if (w && XGetWindowAttributes(x, w, &wa) && wa.map_state == IsViewable) return w;
      usleep(20 * 1000);
    }
    return 0;
  }
  // The window's pixels, y from the bottom row as the in-process frames give them.
  PixelAt frame(Window w) {
    XImage* img = XGetImage(x, w, 0, 0, 320, 480, AllPlanes, ZPixmap);
    if (!img) return [](int, int) { return Rgb{-100, -100, -100}; };
    std::vector<Rgb> px(320 * 480);
    for (int yy = 0; yy < 480; ++yy)
      for (int xx = 0; xx < 320; ++xx) px[yy * 320 + xx] = tavimo::testing::ximage_channels(img, xx, 479 - yy);
    XDestroyImage(img);
    return [px](int xx, int yy) { return px[yy * 320 + xx]; };
  }
  // The first frame of the window that shows what `drawn` looks for (waiting up to 20 s), else the
  // last one read: the client draws its first frames at its own pace.
  PixelAt frame_showing(Window w, const std::function<bool(const PixelAt&)>& drawn) {
    auto until = Clock::now() + std::chrono::seconds(20);
    PixelAt px = frame(w);
    while (!drawn(px) && Clock::now() < until) {
      usleep(20 * 1000);
      px = frame(w);
    }
    return px;
  }
  // Waits up to `seconds` for the client to end; its exit status, or -1.
  int wait_exit(double seconds) {
    auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
      int st = 0;
      if (waitpid(pid, &st, WNOHANG) == pid) {
        pid = 0;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
      usleep(20 * 1000);
    }
    return -1;
  }

  tavimo::testing::Xvfb server;
  std::string stderr_path;  // where the client's standard error goes; empty: nowhere
  std::string display;
  Display* x = nullptr;
  std::string dir;
  pid_t pid = 0;
};

TEST_F(Program, ShowsTheLoginScreenAndEndsWithoutSending) {
  // A listener on the client's port sees whether anything is sent. CTest runs no other test on
  // the stand-in server's ports meanwhile.
  Value listener(false);
  {
    rt::Lock runtime;
    ASSERT_NO_THROW(listener = tcp::listen(Value("127.0.0.1"), Value(8031))) << "port 8031 is in use";
  }
  spawn({"TAVIMO_SERVER=127.0.0.1"});
  Window w = window();
  ASSERT_NE(w, 0u) << "no window";
  XWindowAttributes wa;
  ASSERT_TRUE(XGetWindowAttributes(x, w, &wa));
  EXPECT_EQ(wa.width, 320);
  EXPECT_EQ(wa.height, 480);
  expect_login_screen(frame_showing(w, [](const PixelAt& px) { return ink(px, 36, 391, 248, 69, 200) > 1500; }));

  tavimo::testing::send_close_box(x, w);
  EXPECT_EQ(wait_exit(20.0), 0);
  rt::Lock runtime;
  EXPECT_FALSE(tcp::accept(listener, 0.2).truthy()) << "the client sent something";
  tcp::close(listener);
}

TEST_F(Program, NoConnectionScreenEndsByItself) {
  stderr_path = dir + "/stderr.txt";
  spawn({"TAVIMO_SERVER=" + kUnresolvable});
  Window w = window();
  ASSERT_NE(w, 0u) << "no window";
  expect_no_connection_screen(frame_showing(w, [](const PixelAt& px) {
    return near(px(160, 120), {102, 0, 0}) && ink(px, 40, 335, 240, 25, 200) > 150;
  }));
  // The in-process test above counts the four seconds on a clock of its own; here the program
  // only has to end by itself, however slow the machine.
  EXPECT_EQ(wait_exit(60.0), EX_UNAVAILABLE);
  std::ifstream err(stderr_path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()),
            "tavimo: the Velquor host " + kUnresolvable + " (TAVIMO_SERVER) does not resolve\n");
}

// Started in an empty folder of its own on a machine without an output device, the client finds
// its sounds beside the program, says in its log that alarms are silent, and writes nothing to
// the terminal.
TEST_F(Program, StartsQuietlyAndFindsItsSoundsBesideTheProgram) {
  std::filesystem::create_directory(dir + "/log");
  stderr_path = dir + "/stderr.txt";
  spawn({"TAVIMO_SERVER=127.0.0.1", "JACK_NO_START_SERVER=1"});
  Window w = window();
  ASSERT_NE(w, 0u) << "no window";
  expect_login_screen(frame_showing(w, [](const PixelAt& px) { return ink(px, 36, 391, 248, 69, 200) > 1500; }));
  tavimo::testing::send_close_box(x, w);
  EXPECT_EQ(wait_exit(20.0), 0);
  std::string log;
  for (const auto& f : std::filesystem::directory_iterator(dir + "/log")) {
    std::ifstream in(f.path());
    log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(log.find(": sound: no output device; alarms are silent\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("cannot be loaded"), std::string::npos) << log;
  std::ifstream err(stderr_path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()), "");
}

}  // namespace
