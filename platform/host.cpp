#include "platform/host.h"

#include <GL/gl.h>
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <unordered_map>

#include "core/thread.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/hooks.h"

namespace tavimo {

namespace {

struct Host {
  int width = 0, height = 0;         // the drawing size given to window creation
  int last_x = -1, last_y = -1;      // the last reported pointer position (y from the bottom)
  int pending_x = 0, pending_y = 0;  // the newest pointer position not yet delivered
  bool pending = false;
  bool run = true;
  bool busy = false;
  bool started = false;
  // The code each held key gave when pressed, by key, so that its release gives the same code.
  std::unordered_map<uint64_t, int> pressed;
};

Host host;

// Set by SIGTERM and SIGINT; the frame loop then ends the program as a closed window does.
volatile std::sig_atomic_t stop_requested = 0;

extern "C" void request_stop(int) { stop_requested = 1; }

[[noreturn]] void fail(const char* what, const std::string& why) {
  printf("Error: dizozur: %s: %s\n", what, why.c_str());
  fflush(stdout);
  sys::exit_process(1);
}

void create_window(int w, int h, bool full_screen) {
  host.width = w;
  host.height = h;
  WsPixelFormat format;
  format.color_bits = 16;
  format.alpha_bits = 0;
  format.depth_bits = 16;
  format.double_buffer = true;
  if (!ws_create_window("Tavimo", w, h, full_screen, format)) fail("cannot open the window", ws_last_error());
  int cx = 0, cy = 0;
  if (ws_cursor_position(&cx, &cy)) {
    host.last_x = cx;
    host.last_y = h - 1 - cy;
  }
  glCore::flush();
  glClear(GL_COLOR_BUFFER_BIT);
  ws_swap_buffers();
}

void destroy_window() { ws_destroy_window(); }

void win_event(int type, int x, int y) {
  if (type == EVENT_CLOSE) {
    host_event(EVENT_CLOSE, 0, 0);
    destroy_window();
    host.run = false;
  } else if (type == EVENT_REDRAW) {
    glCore::flush();
    glClearColor(0, 0, 0, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, c_width(), 0, c_height(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    glCore::cleared = true;
    host_event(EVENT_REDRAW, 0, 0);
    ws_swap_buffers();
  } else {
    host_event(type, x, y);
  }
}

uint64_t key_id(const WsMessage& m) { return m.keycode ? (uint64_t{1} << 32 | m.keycode) : m.key; }

int translate(const WsMessage& m) {
  switch (m.key) {
    case XK_Return:
    case XK_KP_Enter:
      return EVENT_KEYENTER;
    case XK_Tab:
      return EVENT_KEYTAB;
    case XK_BackSpace:
      return EVENT_KEYBACKSPACE;
    case XK_Right:
      return EVENT_KEYRIGHT;
    case XK_Left:
      return EVENT_KEYLEFT;
    case XK_Up:
      return EVENT_KEYUP;
    case XK_Down:
      return EVENT_KEYDOWN;
    case XK_Escape:
      return EVENT_KEYESCAPE;
    default:
      break;
  }
  // The keypad's arrows count as arrows while Num Lock is off.
  if (!(m.mods & WS_MOD_NUMLOCK)) {
    switch (m.key) {
      case XK_KP_Right:
        return EVENT_KEYRIGHT;
      case XK_KP_Left:
        return EVENT_KEYLEFT;
      case XK_KP_Up:
        return EVENT_KEYUP;
      case XK_KP_Down:
        return EVENT_KEYDOWN;
      default:
        break;
    }
  }
  int ch = ws_key_char(m);
  return (ch >= 32 && ch <= 126) || (ch >= 160 && ch <= 255) ? ch : 0;
}

int button_event(int button, bool down) {
  switch (button) {
    case WS_BUTTON_LEFT:
      return down ? EVENT_BUTTON1DOWN : EVENT_BUTTON1UP;
    case WS_BUTTON_RIGHT:
      return down ? EVENT_BUTTON2DOWN : EVENT_BUTTON2UP;
    case WS_BUTTON_MIDDLE:
      return down ? EVENT_BUTTON3DOWN : EVENT_BUTTON3UP;
    default:
      return 0;
  }
}

// Clears the busy flag however the delivery ends.
struct Busy {
  Busy() { host.busy = true; }
  ~Busy() { host.busy = false; }
};

}  // namespace

// Mesa allocates and frees several hundred KiB of buffers inside every draw call. With glibc's
// adaptive defaults the freed top of the heap goes back to the system after each frame and the
// next frame faults it in again, page by page. Fixed thresholds keep that memory in the process.
void host_keep_frame_memory() {
  mallopt(M_MMAP_THRESHOLD, HOST_MMAP_THRESHOLD);
  mallopt(M_TRIM_THRESHOLD, HOST_TRIM_THRESHOLD);
}

int host_keymap(const WsMessage& m, int kind) {
  uint64_t id = key_id(m);
  if (kind == EVENT_KEYRELEASE) {
    auto it = host.pressed.find(id);
    if (it != host.pressed.end()) {
      int code = it->second;
      host.pressed.erase(it);
      return code;
    }
    return translate(m);
  }
  int code = translate(m);
  host.pressed[id] = code;
  return code;
}

void host_event(int type, int x, int y) {
  if (host.busy) return;
  Busy busy;
  if (!host.started) {
    host.started = true;
    sys::start();
  }
  c_event(type, x, y);
  if (type == EVENT_TERMINATE) sys::exit_process(0);
}

void host_window_proc(const WsMessage& m) {
  const int h = host.height;
  switch (m.type) {
    case WsMsg::KeyDown:
      if (int code = host_keymap(m, EVENT_KEYPRESS)) win_event(EVENT_KEYPRESS, code, 0);
      break;
    case WsMsg::KeyUp:
      if (int code = host_keymap(m, EVENT_KEYRELEASE)) win_event(EVENT_KEYRELEASE, code, 0);
      break;
    case WsMsg::ButtonDown:
    case WsMsg::ButtonUp:
      if (int type = button_event(m.button, m.type == WsMsg::ButtonDown)) {
        host.last_x = m.x;
        host.last_y = h - 1 - m.y;
        win_event(type, m.x, h - m.y);
      }
      break;
    case WsMsg::Motion:
      host.pending_x = m.x;
      host.pending_y = h - 1 - m.y;
      if (host.pending_x != host.last_x || host.pending_y != host.last_y) {
        host.last_x = host.pending_x;
        host.last_y = host.pending_y;
        host.pending = true;
      }
      break;
    case WsMsg::Paint:
      if (host.pending) {
        win_event(EVENT_MOTION, host.pending_x, host.pending_y);
        host.pending = false;
      }
      win_event(EVENT_REDRAW, 0, 0);
      break;
    case WsMsg::Close:
      win_event(EVENT_CLOSE, 0, 0);
      break;
  }
}

void host_start(WsFace face) {
  host_keep_frame_memory();
  if (!ws_open(face) || !ws_register_class("DizozurClass", host_window_proc)) {
    fail("cannot open the window system", ws_last_error());
  }
  int sw = ws_screen_width();
  int sh = ws_screen_height();
  host_event(EVENT_INIT, sw, sh);
  int w = c_width();
  int h = c_height();
  glCore::drawing_size = [] {
    return std::pair<double, double>(app::width.is_fixnum() ? app::width.to_double() : 0.0,
                                     app::height.is_fixnum() ? app::height.to_double() : 0.0);
  };
  create_window(w, h, w == sw && h == sh);
}

void host_stop_on_signals() {
  struct sigaction sa {};
  sa.sa_handler = request_stop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

bool host_turn() {
  host.run = c_runflag() != 0;
  if (stop_requested) {
    stop_requested = 0;
    win_event(EVENT_CLOSE, 0, 0);
    return false;
  }
  ws_pump_messages();
  ws_request_redraw();
  // The background threads run while the window thread sleeps.
  blocking([] {
    struct timespec pause {
      0, 10 * 1000 * 1000
    };
    nanosleep(&pause, nullptr);
  });
  return host.run;
}

void host_end() {
  host_event(EVENT_TERMINATE, 0, 0);
  // A delivery that was dropped still ends the process.
  sys::exit_process(0);
}

void host_main() {
  // The window thread runs system code for the whole run; it gives the runtime lock up only while
  // it sleeps between turns.
  rt::Lock lock;
  host_stop_on_signals();
  host_start(ws_default_face());
  while (host_turn()) {
  }
  host_end();
}

void host_reset() {
  ws_close();
  host = Host();
}

}  // namespace tavimo
