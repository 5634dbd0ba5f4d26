// The client and the stand-in server as programs on an X server of their own: a virtual display
// (Xvfb on a display number it picks itself), processes started and stopped by their ids, the
// stand-in's control channel on the loopback address, the client's window found by its class,
// its frames read back and the pointer moved and clicked through the XTEST extension.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Xlib's macros (None, Bool, Status) clash with other names: the Xlib part stays in this header.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace tavimo::e2e {

using Clock = std::chrono::steady_clock;
using Rgb = std::array<int, 3>;

inline double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
inline void pause_for(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

inline bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string d;
  while (std::getline(dirs, d, ':'))
    if (!d.empty() && access((d + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// A process started by this program; stopped (SIGTERM, then SIGKILL after 5 s) when it goes.
class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() { stop(); }

  // Starts argv[0] (searched on PATH) with the environment plus `extra` (NAME=value, replacing
  // NAME), its standard output and error into out_path (or /dev/null), in the working folder
  // `folder` (or this one).
  bool start(const std::vector<std::string>& argv, const std::vector<std::string>& extra = {},
             const std::string& out_path = "/dev/null", const std::string& folder = "") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string s = *e;
      bool replaced = false;
      for (const auto& x : extra) replaced |= s.substr(0, s.find('=') + 1) == x.substr(0, x.find('=') + 1);
      if (!replaced) env.push_back(s);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp, args;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = argv;
    for (auto& s : a) args.push_back(s.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid_ = 0;
    return rc == 0;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return;
      }
      pause_for(0.01);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  // Whether it still runs; once it has ended it is reaped and forgotten, so that no later stop()
  // signals another process that got its id.
  bool running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    pid_ = 0;
    return false;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

// Xvfb on a free display number, 640 x 600 in 24-bit colour.
class VirtualDisplay {
 public:
  bool start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string fd = std::to_string(fds[1]);
    char* argv[] = {const_cast<char*>("Xvfb"),      const_cast<char*>("-displayfd"), fd.data(),
                    const_cast<char*>("-screen"),   const_cast<char*>("0"),          const_cast<char*>("640x600x24"),
                    const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),        nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid_ = 0;
      return false;
    }
    // Xvfb writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    name_ = ":" + number;
    return true;
  }
  ~VirtualDisplay() { stop(); }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = 0;
  std::string name_;
};

// Whether something listens on the loopback address at port.
inline bool listening(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// One command on the stand-in's control channel (127.0.0.1, port 8032): its answer's lines, the
// last one beginning with "ok" or "error:"; empty when the channel cannot be reached.
inline std::vector<std::string> control(const std::string& command, int port = 8032) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::vector<std::string> lines;
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return lines;
  }
  std::string out = command + "\nquit\n";
  if (::write(s, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
    close(s);
    return lines;
  }
  std::string in;
  char buf[65536];
  pollfd p{s, POLLIN, 0};
  while (poll(&p, 1, 5000) > 0) {
    ssize_t n = ::read(s, buf, sizeof buf);
    if (n <= 0) break;
    in.append(buf, static_cast<size_t>(n));
  }
  close(s);
  std::stringstream ss(in);
  std::string line;
  while (std::getline(ss, line)) {
    lines.push_back(line);
    if (line.rfind("ok", 0) == 0 || line.rfind("error:", 0) == 0) break;
  }
  return lines;
}

// The requests the stand-in recorded that begin with `prefix` (their written form).
inline std::vector<std::string> recorded_requests(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : control("requests")) {
    size_t at = l.find(" (");
    if (at != std::string::npos && l.compare(at + 1, prefix.size(), prefix) == 0) out.push_back(l.substr(at + 1));
  }
  return out;
}

inline bool wait_for(const std::function<bool()>& cond, double seconds, double step = 0.02) {
  auto start = Clock::now();
  while (seconds_since(start) < seconds) {
    if (cond()) return true;
    pause_for(step);
  }
  return cond();
}

inline std::string file_text(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The PINs that the stand-in printed, by user name ("  4711  Amsel  OR1, OR2, OR3").
inline std::map<std::string, std::string> printed_pins(const std::string& output) {
  std::map<std::string, std::string> pins;
  std::stringstream ss(output);
  std::string line;
  bool listed = false;
  while (std::getline(ss, line)) {
    if (line.find("log in with one of these PINs") != std::string::npos) {
      listed = true;
      continue;
    }
    std::stringstream words(line);
    std::string pin, name;
    if (listed && words >> pin >> name && pin.size() == 4 && pin.find_first_not_of("0123456789") == std::string::npos)
      pins[name] = pin;
  }
  return pins;
}

// The display a test runs the client on: its own Xvfb, else the caller's display; empty when
// there is neither.
inline std::string client_display(VirtualDisplay& xvfb) {
  if (xvfb.start()) return xvfb.name();
  const char* d = std::getenv("DISPLAY");
  return d && *d ? d : "";
}

// Whether ports 8031 and 8032 are free within seconds: CTest runs no other program on them
// meanwhile, but the server of an earlier test may still be on its way out.
inline bool ports_free(double seconds) {
  return wait_for([] { return !listening(8031) && !listening(8032); }, seconds, 0.2);
}

// The client's log files (scripts/run-client runs it in the source folder, which it logs to).
inline std::set<std::string> client_logs() {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(std::string(TAVIMO_SOURCE_DIR) + "/log", ec))
    out.insert(f.path().string());
  return out;
}

// Starts scripts/run-client (the stand-in and the client of this build) on display, its output in
// out, and answers the PINs the server printed within seconds (fewer than six when it did not).
inline std::map<std::string, std::string> start_run_client(Process& run, const std::string& display,
                                                           const std::string& out, double seconds = 15.0) {
  std::map<std::string, std::string> pins;
  if (run.start({"bash", std::string(TAVIMO_SOURCE_DIR) + "/scripts/run-client"},
                {"DISPLAY=" + display, std::string("TAVIMO_BUILD_DIR=") + TAVIMO_BINARY_DIR}, out))
    wait_for([&] { return (pins = printed_pins(file_text(out))).size() >= 6; }, seconds);
  return pins;
}

// A frame of the client's window: 320 x 480 pixels, y from the bottom row as GL gives them.
class Frame {
 public:
  Frame() = default;
  explicit Frame(std::vector<Rgb> px) : px_(std::move(px)) {}
  bool empty() const { return px_.empty(); }
  Rgb at(int x, int y) const { return px_[static_cast<size_t>((479 - y) * 320 + x)]; }
  // Pixels of the rectangle brighter than `level` in every channel.
  int ink(int x0, int y0, int w, int h, int level = 150) const {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        Rgb c = at(x, y);
        if (c[0] > level && c[1] > level && c[2] > level) ++n;
      }
    return n;
  }
  // Pixels of the rectangle with a channel above `level` (ink of any colour).
  int lit(int x0, int y0, int w, int h, int level = 120) const {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        Rgb c = at(x, y);
        if (c[0] > level || c[1] > level || c[2] > level) ++n;
      }
    return n;
  }
  // Pixels of the rectangle within `tol` of the colour.
  int count(int x0, int y0, int w, int h, const Rgb& colour, int tol = 8) const {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        Rgb c = at(x, y);
        if (std::abs(c[0] - colour[0]) <= tol && std::abs(c[1] - colour[1]) <= tol && std::abs(c[2] - colour[2]) <= tol)
          ++n;
      }
    return n;
  }
  // Writes the frame as a binary PPM picture.
  void save(const std::string& path) const {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n320 480\n255\n";
    for (const Rgb& c : px_)
      for (int ch : c) f.put(static_cast<char>(ch));
  }

 private:
  std::vector<Rgb> px_;  // rows from the top
};

// The X display with the client's window on it.
class ClientWindow {
 public:
  // The window of the class window_class on display: the client's unless another is named.
  // Xvfb now and then refuses a connection made just as another client's goes: opening is
  // tried again for up to 5 s.
  explicit ClientWindow(const std::string& display, std::string window_class = "DizozurClass")
      : class_(std::move(window_class)) {
    wait_for([&] { return (d_ = XOpenDisplay(display.c_str())) != nullptr; }, 5.0, 0.01);
    // The client's window goes when the client ends, at any moment: a request about a window
    // that is gone must fail as a false or empty result, not end this program through Xlib's
    // default handler.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~ClientWindow() {
    if (d_) XCloseDisplay(d_);
  }
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;
  bool open() const { return d_ != nullptr; }
  bool xtest() const {
    int ev, err, major, minor;
    return d_ && XTestQueryExtension(d_, &ev, &err, &major, &minor);
  }

  // Waits for the window of its class; false when none appears in time, or when the display
  // could not be opened.
  bool find_window(double seconds = 15.0) {
    if (!d_) return false;
    return wait_for(
        [this] {
          win_ = find_class(DefaultRootWindow(d_));
          if (!win_) return false;
          XWindowAttributes at{};
          return XGetWindowAttributes(d_, win_, &at) && at.map_state == IsViewable && at.width == 320 &&
                 at.height == 480;
        },
        seconds, 0.01);
  }
  void forget_window() { win_ = 0; }
  // Waits until no window of its class is left: an ended client's window outlives the process
  // until the X server has handled the closed connection.
  bool window_gone(double seconds = 5.0) {
    if (!d_) return false;
    return wait_for([this] { return find_class(DefaultRootWindow(d_)) == 0; }, seconds, 0.01);
  }

  Frame frame() {
    if (!win_) return {};
    XImage* img = XGetImage(d_, win_, 0, 0, 320, 480, AllPlanes, ZPixmap);
    if (!img) return {};
    std::vector<Rgb> px(320 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 320; ++x) px[static_cast<size_t>(y * 320 + x)] = channels(img, x, y);
    XDestroyImage(img);
    return Frame(std::move(px));
  }

  // A tap at (x, y) of the window, y from the bottom: the pointer moves there, the left button
  // goes down and comes up again, each step as an XTEST event; returns `settle` seconds after.
  void tap(int x, int y, double hold = 0.08, double settle = 0.12) {
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(d_, win_, DefaultRootWindow(d_), x, 479 - y, &rx, &ry, &child);
    XTestFakeMotionEvent(d_, DefaultScreen(d_), rx, ry, CurrentTime);
    XFlush(d_);
    pause_for(0.06);
    XTestFakeButtonEvent(d_, 1, True, CurrentTime);
    XFlush(d_);
    pause_for(hold);
    XTestFakeButtonEvent(d_, 1, False, CurrentTime);
    XFlush(d_);
    pause_for(settle);
  }

  // A drag from (x0, y0) to (x1, y1) of the window, y from the bottom: the left button goes down,
  // the pointer moves there in `steps` even steps, one every `step` seconds, and the button comes
  // up at the end.
  void drag(int x0, int y0, int x1, int y1, int steps = 10, double step = 0.04) {
    auto move = [&](int x, int y) {
      int rx = 0, ry = 0;
      Window child;
      XTranslateCoordinates(d_, win_, DefaultRootWindow(d_), x, 479 - y, &rx, &ry, &child);
      XTestFakeMotionEvent(d_, DefaultScreen(d_), rx, ry, CurrentTime);
      XFlush(d_);
    };
    move(x0, y0);
    pause_for(0.06);
    XTestFakeButtonEvent(d_, 1, True, CurrentTime);
    XFlush(d_);
    for (int i = 1; i <= steps; ++i) {
      pause_for(step);
      move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    }
    pause_for(step);
    XTestFakeButtonEvent(d_, 1, False, CurrentTime);
    XFlush(d_);
    pause_for(0.12);
  }

  // Types text (lower-case letters, digits, spaces, and '\n' for the Return key) as XTEST key
  // presses and releases; the window under the pointer receives them.
  void type(const std::string& text) {
    for (char c : text) {
      KeySym sym = c == '\n' ? XK_Return : static_cast<KeySym>(static_cast<unsigned char>(c));
      KeyCode code = XKeysymToKeycode(d_, sym);
      XTestFakeKeyEvent(d_, code, True, CurrentTime);
      XFlush(d_);
      pause_for(0.04);
      XTestFakeKeyEvent(d_, code, False, CurrentTime);
      XFlush(d_);
      pause_for(0.06);
    }
  }

 private:
  Window find_class(Window w) {
    XClassHint hint{};
    if (XGetClassHint(d_, w, &hint)) {
      bool match = hint.res_class && hint.res_class == class_;
      XFree(hint.res_name);
      XFree(hint.res_class);
      if (match) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d_, w, &root, &parent, &kids, &n)) {
      for (unsigned i = 0; i < n && !found; i++) found = find_class(kids[i]);
      XFree(kids);
    }
    return found;
  }
  static Rgb channels(XImage* img, int x, int y) {
    unsigned long p = XGetPixel(img, x, y);
    auto channel = [&](unsigned long mask) {
      int shift = 0;
      while (mask && !(mask & 1)) mask >>= 1, ++shift;
      return static_cast<int>(((p >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    return {channel(img->red_mask), channel(img->green_mask), channel(img->blue_mask)};
  }

  Display* d_ = nullptr;
  std::string class_;
  Window win_ = 0;
};

// What a client plays, as the ALSA file device of tests/shell/alsa-null.conf writes it into a named
// pipe: a thread reads the 16-bit samples at twice the real-time rate and keeps the runs of equal
// non-zero samples. Sounds of one constant sample each (see tests/support/test_sounds.h) then show
// as runs of their value and length. Start it before the client, which opens the pipe at its
// start, and stop the client first: a client whose pipe is no longer read blocks in its output.
class SoundCapture {
 public:
  struct Run {
    int16_t value;
    uint64_t start;  // the sample's position in the stream
    uint64_t count;
    bool operator==(const Run&) const = default;
  };

  ~SoundCapture() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
    if (keep_open_ >= 0) close(keep_open_);
    if (!path_.empty()) unlink(path_.c_str());
  }

  // Makes the pipe at path and starts reading it.
  bool start(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0) return false;
    path_ = path;
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    // A writer of the test's own keeps the pipe from reading as ended between the client's opens.
    keep_open_ = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd_ < 0 || keep_open_ < 0) return false;
    reader_ = std::thread([this] { read_loop(); });
    return true;
  }

  // The environment of a client whose sound output goes into the pipe.
  std::vector<std::string> environment(const std::string& source_dir) const {
    return {"ALSA_CONFIG_PATH=" + source_dir + "/tests/shell/alsa-null.conf", "TAVIMO_SOUND_CAPTURE=" + path_,
            "JACK_NO_START_SERVER=1"};
  }

  // The samples read so far.
  uint64_t position() {
    std::lock_guard<std::mutex> lock(mu_);
    return position_;
  }
  // The runs that begin at position `from` or later.
  std::vector<Run> runs_from(uint64_t from) {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<Run> out;
    for (const Run& r : runs_)
      if (r.start >= from) out.push_back(r);
    return out;
  }
  // The runs from `from` on that have ended (a sample of another value came after them).
  std::vector<Run> ended_runs_from(uint64_t from) {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<Run> out;
    for (const Run& r : runs_)
      if (r.start >= from && r.start + r.count < position_) out.push_back(r);
    return out;
  }

 private:
  void read_loop() {
    constexpr double kRate = 2 * 44100.0;  // samples a second, twice the stream's rate
    const Clock::time_point begin = Clock::now();
    uint8_t buf[4096];
    size_t held = 0;  // a byte of a sample whose second byte has not come yet
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      ssize_t n = ::read(fd_, buf + held, sizeof buf - held);
      if (n <= 0) continue;
      size_t bytes = held + static_cast<size_t>(n);
      {
        std::lock_guard<std::mutex> lock(mu_);
        for (size_t i = 0; i + 1 < bytes; i += 2) {
          int16_t s = static_cast<int16_t>(buf[i] | (buf[i + 1] << 8));
          if (s != 0) {
            if (!runs_.empty() && runs_.back().value == s && runs_.back().start + runs_.back().count == position_)
              ++runs_.back().count;
            else
              runs_.push_back({s, position_, 1});
          }
          ++position_;
        }
      }
      held = bytes % 2;
      if (held) buf[0] = buf[bytes - 1];
      // The stream runs as fast as it is read: reading at a steady rate keeps the client's output
      // thread from spinning.
      const double ahead = static_cast<double>(position()) / kRate - seconds_since(begin);
      if (ahead > 0) pause_for(ahead);
    }
  }

  std::string path_;
  int fd_ = -1, keep_open_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  uint64_t position_ = 0;
  std::vector<Run> runs_;
};

// The keys of the login keypad: the centre of each digit's key, y from the bottom.
inline std::pair<int, int> key_centre(char digit) {
  int d = digit - '0';
  if (d == 0) return {150, 480 - 445 + 30};
  int i = (d - 1) / 3, j = (d - 1) % 3;
  return {50 + 70 * j + 30, 480 - 235 - 70 * i + 30};
}

// What the screens look like, from their key pixels.
inline bool login_screen(const Frame& f) {
  return !f.empty() && f.ink(36, 391, 248, 69, 200) > 1500 && f.ink(50, 330, 250, 25) > 200;
}
// The overview: its header's green heart-rate icon below the menu bar, and the navigation bar.
inline bool overview_screen(const Frame& f) {
  return !f.empty() && f.count(150, 429, 30, 16, {0, 255, 0}, 40) > 20 && !login_screen(f);
}
// The pop-up: its white timer bar starts across the box's bottom edge (y 240 to 251) and shrinks
// from the right over 4 s; its title line (y 335 to 359) holds white text.
inline bool popup_shown(const Frame& f) {
  return !f.empty() && f.count(40, 245, 60, 1, {255, 255, 255}, 3) == 60 && f.ink(40, 335, 240, 25, 200) > 40;
}

// Pixels that differ between two frames in a box.
inline int changed(const Frame& a, const Frame& b, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

}  // namespace tavimo::e2e
