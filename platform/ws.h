// The window-system layer: the one window of the process, its GL context, and the messages the
// window system sends it. The window host is written on this layer; the layer itself holds no
// application logic (no event codes, no key map, no motion merging).
//
// Two faces stand behind the same calls:
// - X11: a real window through Xlib and GLX (a legacy, compatibility-profile GL context), fixed in
//   size through the size hints, closed through WM_DELETE_WINDOW;
// - Offscreen: an EGL pbuffer on Mesa's surfaceless platform with a desktop GL compatibility
//   context. No display is needed; tests inject messages and read the pixels back.
// GL calls go to the same libGL in both faces.
//
// Calling order: ws_open, ws_register_class, then ws_create_window; ws_pump_messages hands every
// pending message to the registered procedure. Everything runs on one thread.
#pragma once

#include <X11/keysym.h>  // key symbols (XK_Return, XK_a, ...) for WsMessage::key

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavimo {

enum class WsFace { X11, Offscreen };

// X11 when the environment names a display (DISPLAY is set and not empty), else Offscreen.
WsFace ws_default_face();

// Connects to the display (X11) or to Mesa's surfaceless EGL platform (Offscreen). False on
// failure, with the reason in ws_last_error. Opening again first closes what is open.
bool ws_open(WsFace face);
// Destroys the window if there is one and disconnects; the registered class is forgotten.
void ws_close();
bool ws_is_open();
WsFace ws_face();  // the face opened last

// What the last failing call of the layer could not do, as a sentence for the user.
const std::string& ws_last_error();

// Paint asks the procedure to draw the window; Close tells it that the close box was pressed (the
// layer itself does nothing more: the procedure decides whether to destroy the window).
enum class WsMsg : uint8_t { KeyDown, KeyUp, ButtonDown, ButtonUp, Motion, Paint, Close };

constexpr int WS_BUTTON_LEFT = 1;
constexpr int WS_BUTTON_MIDDLE = 2;
constexpr int WS_BUTTON_RIGHT = 3;

// Modifier bits of WsMessage::mods (the same bits as X11's state masks).
constexpr uint32_t WS_MOD_SHIFT = 1u << 0;
constexpr uint32_t WS_MOD_LOCK = 1u << 1;  // Caps Lock
constexpr uint32_t WS_MOD_CONTROL = 1u << 2;
constexpr uint32_t WS_MOD_ALT = 1u << 3;
constexpr uint32_t WS_MOD_NUMLOCK = 1u << 4;

struct WsMessage {
  WsMsg type = WsMsg::Paint;
  // Pointer messages: the position in client pixels, x from the left edge and y from the TOP row.
  int x = 0, y = 0;
  int button = 0;  // ButtonDown, ButtonUp: WS_BUTTON_LEFT, WS_BUTTON_MIDDLE or WS_BUTTON_RIGHT
  // KeyDown, KeyUp: the key's symbol at its base level (XK_a for the A key whatever the Shift
  // state, XK_Return, XK_KP_Enter, XK_F4), so that a press and its release name the same key.
  uint32_t key = 0;
  uint32_t mods = 0;     // WS_MOD_* held when the message was made (key and pointer messages)
  uint32_t keycode = 0;  // the window system's code of the physical key; 0 in injected messages
};

// The window procedure: called for every message of the window, one at a time.
using WsProc = std::function<void(const WsMessage&)>;

// Registers the window class: its name (the X11 face puts it in WM_CLASS) and its procedure.
// False when no face is open.
bool ws_register_class(const std::string& class_name, WsProc proc);

// Screen metrics: the size of the screen in pixels. The offscreen face reports the size set by
// ws_offscreen_set_screen (1024 x 768 until then).
int ws_screen_width();
int ws_screen_height();

// What the GL surface must offer. Colour bits are split evenly over red, green and blue and are
// minimums. The offscreen face always renders into an 8-bit-per-channel RGBA buffer, so that
// read-back bytes are exact; it honours the depth bits.
struct WsPixelFormat {
  int color_bits = 16;
  int alpha_bits = 0;
  int depth_bits = 16;
  bool double_buffer = true;
};

// Opens the one window with a client area of w x h pixels and the given title, makes its GL
// context current and shows it with the keyboard focus. Full screen asks the window manager for
// its full-screen state. The window keeps its size. False, with ws_last_error set, when the
// window, the pixel format or the GL context cannot be had; nothing is left open then.
bool ws_create_window(const std::string& title, int w, int h, bool full_screen, const WsPixelFormat& format = {});
// Releases the GL context and destroys the window; messages still queued for it are dropped.
void ws_destroy_window();
bool ws_has_window();
int ws_window_width();  // the client size given to ws_create_window; 0 without a window
int ws_window_height();

// Hands every pending message to the procedure, in arrival order, until none is left; then, when
// a redraw was requested (or the window system asked for one), one Paint message. A message that
// arrives while the procedure runs is handled by the same pump.
void ws_pump_messages();
// Asks for a Paint message at the end of the next pump (requests are merged).
void ws_request_redraw();
// Shows the frame drawn since the last swap.
void ws_swap_buffers();

// The pointer's position in client pixels (y from the top row): X11 asks the server; the
// offscreen face answers the position of the last injected pointer message. False without a
// window.
bool ws_cursor_position(int* x, int* y);

// Character translation of a key message under its modifier state, as the keyboard gives it:
// the character code (0..255; control characters included, so Ctrl+A gives 1 and Return 13), or
// 0 when the key gives no character (Shift alone, F4, Home). X11 asks the server's keyboard map
// when the message carries a keycode; injected messages are translated as on a US keyboard.
int ws_key_char(const WsMessage& m);

// Queues a message as if the window system had sent it; it reaches the procedure in the next
// pump. An injected Paint is a redraw request: it comes once, after the other messages. Works in
// both faces; the offscreen face has no other source of messages.
void ws_inject(const WsMessage& m);

// Reads back w x h pixels of the shown frame from (x, y), with y from the BOTTOM row: RGBA bytes,
// rows bottom first (as glReadPixels gives them). The offscreen face reads its GL surface; the
// X11 face reads the window's contents from the server. Empty without a window.
std::vector<uint8_t> ws_read_pixels(int x, int y, int w, int h);

// Offscreen face only: the screen size that ws_screen_width and ws_screen_height report.
void ws_offscreen_set_screen(int w, int h);

}  // namespace tavimo
