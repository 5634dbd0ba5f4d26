// What the tests on a real X server share: an X server of a test's own (Xvfb), finding the client's
// window by its class, reading a window pixel's channels, and the window manager's close box.
// Header only; a test program includes it by its path from the project root, after its other
// headers: Xlib's macros (None, Bool, Status) clash with GoogleTest's own names.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

// Xlib's macros come last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace tavimo::testing {

// The first window at or below w whose class is cls, or 0.
inline Window find_class(Display* d, Window w, const char* cls) {
  XClassHint hint{};
  if (XGetClassHint(d, w, &hint)) {
    bool match = hint.res_class && std::string(hint.res_class) == cls;
    XFree(hint.res_name);
    XFree(hint.res_class);
    if (match) return w;
  }
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n && !found; i++) found = find_class(d, kids[i], cls);
    XFree(kids);
  }
  return found;
}

// The red, green and blue of one pixel of an image (y from the top row), each 0..255.
inline std::array<int, 3> ximage_channels(XImage* img, int x, int y) {
  unsigned long p = XGetPixel(img, x, y);
  auto channel = [&](unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return static_cast<int>(((p >> shift) & mask) * 255 / (mask ? mask : 1));
  };
  return {channel(img->red_mask), channel(img->green_mask), channel(img->blue_mask)};
}

// Sends w the window manager's WM_DELETE_WINDOW message, as a click on its close box does.
inline void send_close_box(Display* d, Window w) {
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = w;
  close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, w, False, NoEventMask, &close);
  XSync(d, False);
}

// An X server of a test's own: Xvfb on a display number it picks itself, so that tests running
// side by side never see each other's windows. Ended by stop() or when it goes.
class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() { stop(); }

  // Starts the server with one screen of the given geometry and waits (up to 10 s) until it accepts
  // connections. Skips the test where Xvfb cannot be run and fails it where the server does not
  // come up; the caller goes on only when neither happened:
  //   ASSERT_NO_FATAL_FAILURE(xvfb.start());
  //   if (IsSkipped()) return;
  void start(const std::string& screen = "640x600x24") {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid_ = 0;
      GTEST_SKIP() << "no Xvfb";
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }

  // The display name (":N") once the server is up, else empty.
  const std::string& display() const { return display_; }

  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
    display_.clear();
  }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// Points DISPLAY, for this process and the programs it starts, at `display` for as long as it
// lives, and back at what it was then.
class UseDisplay {
 public:
  explicit UseDisplay(const std::string& display) {
    const char* old = getenv("DISPLAY");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("DISPLAY", display.c_str(), 1);
  }
  UseDisplay(const UseDisplay&) = delete;
  UseDisplay& operator=(const UseDisplay&) = delete;
  ~UseDisplay() {
    if (had_)
      setenv("DISPLAY", old_.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace tavimo::testing
