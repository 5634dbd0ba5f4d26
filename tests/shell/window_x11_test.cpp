// End to end on an X server of the test's own (Xvfb): the window
// probe runs the window host, input goes in through the XTEST extension (xdotool), the events its
// hooks receive come back on its standard output, and its frame is read back from the window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status) come last: they clash with GoogleTest's own names.
#include "tests/support/xvfb.h"

namespace {

using tavimo::testing::find_class;

// The probe's output, line by line.
class Lines {
 public:
  explicit Lines(int fd) : fd_(fd) {}
  // Reads until `line` has arrived after the lines already matched; false on time-out or end.
  bool wait_for(const std::string& line, int timeout_ms = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      for (; matched_ < all_.size(); ++matched_) {
        if (all_[matched_] == line) {
          ++matched_;
          return true;
        }
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return false;
    }
  }
  // Reads to the end of the output.
  void drain() {
    while (read_some(5000)) {
    }
  }
  const std::vector<std::string>& all() const { return all_; }

 private:
  bool read_some(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\n') {
        all_.push_back(partial_);
        partial_.clear();
      } else {
        partial_ += buf[i];
      }
    }
    return true;
  }
  int fd_;
  std::vector<std::string> all_;
  std::string partial_;
  size_t matched_ = 0;
};

// Runs xdotool with the arguments and waits for it; true when it succeeded.
bool xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// The colour of one window pixel as 0xRRGGBB (y from the top row).
unsigned long rgb(XImage* img, int x, int y) {
  auto c = tavimo::testing::ximage_channels(img, x, y);
  return static_cast<unsigned long>(c[0]) << 16 | static_cast<unsigned long>(c[1]) << 8 |
         static_cast<unsigned long>(c[2]);
}

TEST(WindowEndToEnd, RealWindowInputEventsAndFrame) {
  tavimo::testing::Xvfb server;
  ASSERT_NO_FATAL_FAILURE(server.start());
  if (IsSkipped()) return;
  // The probe, xdotool and the peer connection below find the server through DISPLAY.
  tavimo::testing::UseDisplay use(server.display());

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char probe_path[] = TAVIMO_WINDOW_PROBE;
  char* argv[] = {probe_path, nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, probe_path, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  Lines lines(out[0]);
  auto stop_probe = [&] {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(out[0]);
  };

  Display* peer = XOpenDisplay(nullptr);
  ASSERT_NE(peer, nullptr);
  const std::string init = "init " + std::to_string(DisplayWidth(peer, DefaultScreen(peer))) + " " +
                           std::to_string(DisplayHeight(peer, DefaultScreen(peer)));
  if (!lines.wait_for(init) || !lines.wait_for("event 15 0 0") || !lines.wait_for("event 15 0 0")) {
    stop_probe();
    FAIL() << "the probe did not start and draw";
  }

  // The window: class, title, size.
  Window w = find_class(peer, DefaultRootWindow(peer), "DizozurClass");
  ASSERT_NE(w, 0u);
  char* name = nullptr;
  ASSERT_TRUE(XFetchName(peer, w, &name));
  EXPECT_STREQ(name, "Tavimo");
  XFree(name);
  XWindowAttributes wa;
  ASSERT_TRUE(XGetWindowAttributes(peer, w, &wa));
  EXPECT_EQ(wa.width, 320);
  EXPECT_EQ(wa.height, 480);
  EXPECT_EQ(wa.map_state, IsViewable);

  // The frame, read back from the window: red block bottom left, green top right, black between.
  XImage* img = XGetImage(peer, w, 0, 0, 320, 480, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(rgb(img, 0, 479), 0xff0000u);
  EXPECT_EQ(rgb(img, 39, 450), 0xff0000u);
  EXPECT_EQ(rgb(img, 40, 450), 0u);
  EXPECT_EQ(rgb(img, 39, 449), 0u);
  EXPECT_EQ(rgb(img, 319, 0), 0x00ff00u);
  EXPECT_EQ(rgb(img, 280, 29), 0x00ff00u);
  EXPECT_EQ(rgb(img, 279, 29), 0u);
  EXPECT_EQ(rgb(img, 160, 240), 0u);
  XDestroyImage(img);

  // Input through XTEST, at positions given in the window's own pixels.
  int ox = 0, oy = 0;
  Window child;
  XTranslateCoordinates(peer, w, DefaultRootWindow(peer), 0, 0, &ox, &oy, &child);
  const std::string at_x = std::to_string(ox + 30), at_y = std::to_string(oy + 40);
  struct Step {
    std::vector<std::string> args;
    std::string last_line;  // the line that shows the step has been handled
  };
  const Step steps[] = {
      {{"mousemove", at_x, at_y}, "event 1 30 439"},
      {{"click", "1"}, "event 4 30 440"},
      {{"click", "3"}, "event 6 30 440"},
      {{"keydown", "shift", "keydown", "a", "keyup", "shift", "keyup", "a"}, "event 3 65 0"},
      {{"key", "Return", "KP_Enter", "F4", "alt+F4", "ctrl+a", "Home", "space"}, "event 3 32 0"},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(xdotool(s.args)) << "xdotool " << s.args[0];
    if (!lines.wait_for(s.last_line)) {
      stop_probe();
      FAIL() << "no " << s.last_line << " after xdotool " << s.args[0];
    }
  }

  // The close box: the window manager's WM_DELETE_WINDOW message.
  tavimo::testing::send_close_box(peer, w);
  lines.drain();
  int st = 0;
  waitpid(pid, &st, 0);
  ::close(out[0]);
  XCloseDisplay(peer);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);

  std::vector<std::string> got;
  for (const std::string& l : lines.all())
    if (l != "event 15 0 0") got.push_back(l);
  // clang-format off
  const std::vector<std::string> expected = {
      init,
      "event 1 30 439",                    // the motion, one row below the clicks
      "event 5 30 440", "event 4 30 440",  // left button
      "event 7 30 440", "event 6 30 440",  // right button
      "event 2 65 0",   "event 3 65 0",    // Shift+A, Shift let go first
      "event 2 1 0",    "event 3 1 0",     // Return
      "event 2 1 0",    "event 3 1 0",     // keypad Enter; F4, Alt+F4, Ctrl+A and Home give nothing
      "event 2 32 0",   "event 3 32 0",    // space
      "event 14 0 0",   "terminate",
  };
  // clang-format on
  EXPECT_EQ(got, expected);
  ASSERT_GE(lines.all().size(), 2u);
  EXPECT_EQ(lines.all()[lines.all().size() - 2], "event 14 0 0") << "no frame between close and terminate";
}

}  // namespace
