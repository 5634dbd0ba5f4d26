// The common part of the window-system layer: face selection, the window class, the message queue
// and the redraw request. The faces only produce messages and run the GL surface.
#include "platform/ws.h"

#include <cstdlib>
#include <deque>

#include "platform/gl_core.h"
#include "platform/ws_face.h"

namespace tavimo {

namespace {
// The one state of the layer, shared by the common calls and, through the ws:: accessors, by the
// faces. face is null whenever no face is open. window tells whether the face holds a window, and
// width and height are 0 without one.
struct State {
  std::unique_ptr<ws::Face> face;
  WsFace kind = WsFace::Offscreen;
  std::string error;
  std::string class_name;
  WsProc proc;
  std::deque<WsMessage> queue;
  bool paint = false;
  bool window = false;
  int width = 0, height = 0;
  int pointer_x = 0, pointer_y = 0;
  int screen_w = 1024, screen_h = 768;  // the offscreen face's screen
};
// A function-local static, made on first use, so every call of the layer reaches the same state.
State& st() {
  static State s;
  return s;
}
}  // namespace

namespace ws {
void set_error(std::string text) { st().error = std::move(text); }
int window_width() { return st().width; }
int window_height() { return st().height; }
void last_pointer(int* x, int* y) {
  *x = st().pointer_x;
  *y = st().pointer_y;
}

// Translates as on a US keyboard. XK_a (0x61) with Shift gives 'A', and with Shift and Caps Lock
// gives 'a'. '1' with Shift gives '!' through the two tables, which match by position. XK_KP_7
// gives '7', and the Latin-1 keysyms 0xa0..0xff pass as their own codes.
int us_key_char(uint32_t key, uint32_t mods) {
  static const char unshifted[] = "`1234567890-=[]\\;',./";
  static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
  const bool shift = mods & WS_MOD_SHIFT;
  int c = -1;
  if (key >= 0x20 && key <= 0x7e) {
    c = static_cast<int>(key);
    // XK_A..XK_Z are folded to lower case first, so a letter's case depends only on Shift against
    // Caps Lock.
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c >= 'a' && c <= 'z') {
      if (shift != static_cast<bool>(mods & WS_MOD_LOCK)) c -= 'a' - 'A';
    } else if (shift) {
      for (int i = 0; unshifted[i]; i++)
        if (unshifted[i] == c) c = shifted[i];
    }
  } else if (key >= 0xa0 && key <= 0xff) {
    c = static_cast<int>(key);
  } else if (key >= XK_KP_0 && key <= XK_KP_9) {
    c = '0' + static_cast<int>(key - XK_KP_0);
  } else {
    switch (key) {
      case XK_BackSpace:
        c = 8;
        break;
      case XK_Tab:
      case XK_KP_Tab:
        c = 9;
        break;
      case XK_Return:
      case XK_KP_Enter:
        c = 13;
        break;
      case XK_Escape:
        c = 27;
        break;
      case XK_Delete:
        c = 127;
        break;
      case XK_KP_Space:
        c = ' ';
        break;
      case XK_KP_Multiply:
        c = '*';
        break;
      case XK_KP_Add:
        c = '+';
        break;
      case XK_KP_Subtract:
        c = '-';
        break;
      case XK_KP_Divide:
        c = '/';
        break;
      case XK_KP_Decimal:
        c = '.';
        break;
      case XK_KP_Separator:
        c = ',';
        break;
      case XK_KP_Equal:
        c = '=';
        break;
      default:
        break;
    }
  }
  // Keys outside the cases above (F4, Home, Shift alone) give no character.
  if (c < 0) return 0;
  // Control keeps the low five bits of '@'..'~': Ctrl+A ('a', 0x61) gives 1 and Ctrl+[ gives 27.
  // Ctrl+Space gives 0, the same value as no character.
  if (mods & WS_MOD_CONTROL) {
    if (c >= '@' && c <= '~')
      c &= 0x1f;
    else if (c == ' ')
      c = 0;
  }
  return c;
}
}  // namespace ws

WsFace ws_default_face() {
  // An empty DISPLAY counts as unset.
  const char* d = std::getenv("DISPLAY");
  return d && *d ? WsFace::X11 : WsFace::Offscreen;
}

bool ws_open(WsFace face) {
  // Closing first also destroys any window and forgets the registered class, so the class must be
  // registered again after each open.
  ws_close();
  auto& s = st();
  // The kind is kept even when opening fails, so ws_face reports the face tried last.
  s.kind = face;
  s.face = face == WsFace::X11 ? ws::make_x11_face() : ws::make_offscreen_face();
  if (!s.face->open()) {
    s.face.reset();
    return false;
  }
  return true;
}

void ws_close() {
  auto& s = st();
  if (!s.face) return;
  // The window goes before the face closes, since destroying it needs the face's connection.
  ws_destroy_window();
  s.face->close();
  s.face.reset();
  s.queue.clear();
  s.paint = false;
  s.class_name.clear();
  s.proc = nullptr;
}

bool ws_is_open() { return st().face != nullptr; }
WsFace ws_face() { return st().kind; }
const std::string& ws_last_error() { return st().error; }

bool ws_register_class(const std::string& class_name, WsProc proc) {
  auto& s = st();
  if (!s.face) {
    s.error = "the window system is not open";
    return false;
  }
  s.class_name = class_name;
  s.proc = std::move(proc);
  return true;
}

int ws_screen_width() {
  auto& s = st();
  if (!s.face) return 0;
  // The offscreen face answers 0, so the size kept here stands for its screen.
  return s.kind == WsFace::Offscreen ? s.screen_w : s.face->screen_width();
}

int ws_screen_height() {
  auto& s = st();
  if (!s.face) return 0;
  return s.kind == WsFace::Offscreen ? s.screen_h : s.face->screen_height();
}

void ws_offscreen_set_screen(int w, int h) {
  st().screen_w = w;
  st().screen_h = h;
}

bool ws_create_window(const std::string& title, int w, int h, bool full_screen, const WsPixelFormat& format) {
  auto& s = st();
  if (!s.face) {
    s.error = "the window system is not open";
    return false;
  }
  if (w <= 0 || h <= 0) {
    s.error = "the window size " + std::to_string(w) + "x" + std::to_string(h) + " is empty";
    return false;
  }
  // The size is set before the face makes the window because the faces read it through
  // ws::window_width and window_height. It goes back to 0 when the face fails.
  ws_destroy_window();
  s.width = w;
  s.height = h;
  if (!s.face->create_window(s.class_name, title, w, h, full_screen, format)) {
    s.width = s.height = 0;
    return false;
  }
  s.window = true;
  return true;
}

void ws_destroy_window() {
  auto& s = st();
  if (!s.window) return;
  glCore::flush();  // into the context that it was drawn for
  s.face->destroy_window();
  s.window = false;
  s.width = s.height = 0;
  // Queued messages and a pending paint belong to the old window and would otherwise reach the
  // next one.
  s.queue.clear();
  s.paint = false;
}

bool ws_has_window() { return st().window; }
int ws_window_width() { return st().width; }
int ws_window_height() { return st().height; }

void ws_pump_messages() {
  auto& s = st();
  if (!s.face) return;
  // The face is asked for new messages on every turn, so one that arrives while the procedure runs
  // is handled in this same pump. Messages are taken off the queue even without a window or
  // procedure; they are then lost.
  for (;;) {
    if (s.window) s.face->collect(s.queue, s.paint);
    if (!s.queue.empty()) {
      WsMessage m = s.queue.front();
      s.queue.pop_front();
      if (s.window && s.proc) s.proc(m);
      continue;
    }
    if (s.paint && s.window) {
      s.paint = false;  // the paint validates the window: a request made while it runs waits
      if (s.proc) s.proc(WsMessage{.type = WsMsg::Paint});
    }
    // At most one Paint per pump; messages queued during the paint wait for the next pump.
    return;
  }
}

void ws_request_redraw() {
  // Without a window the request is dropped, not kept for a later window.
  if (st().window) st().paint = true;
}

void ws_swap_buffers() {
  if (!st().window) return;
  glCore::flush();
  st().face->swap_buffers();
}

bool ws_cursor_position(int* x, int* y) {
  auto& s = st();
  if (!s.window) return false;
  return s.face->cursor_position(x, y);
}

int ws_key_char(const WsMessage& m) {
  auto& s = st();
  // An open face may use its window system's keyboard map; with no face open, the US translation
  // is used.
  if (s.face) return s.face->key_char(m);
  return ws::us_key_char(m.key, m.mods);
}

void ws_inject(const WsMessage& m) {
  auto& s = st();
  if (m.type == WsMsg::Paint) {  // a paint is the window system's answer to an invalid window
    s.paint = true;
    return;
  }
  if (m.type == WsMsg::Motion || m.type == WsMsg::ButtonDown || m.type == WsMsg::ButtonUp) {
    // This position is what the offscreen face reports as the cursor position.
    s.pointer_x = m.x;
    s.pointer_y = m.y;
  }
  // Queued even without a window; the pump hands it on only when a window and a procedure exist.
  s.queue.push_back(m);
}

std::vector<uint8_t> ws_read_pixels(int x, int y, int w, int h) {
  auto& s = st();
  if (!s.window || w <= 0 || h <= 0) return {};
  // As in ws_swap_buffers, glCore is flushed before the face reads.
  glCore::flush();
  return s.face->read_pixels(x, y, w, h);
}

}  // namespace tavimo
