// The X11 face, against an X server of the test's own (Xvfb). A second connection plays the window
// manager's and the user's part.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/ws.h"

// Xlib's macros (None, Bool, Status) come last: they clash with GoogleTest's own names.
#include <GL/gl.h>
#include <X11/Xatom.h>

#include "tests/support/xvfb.h"

namespace tavimo {
namespace {

using testing::find_class;

TEST(WsX11, WindowClassTitleSizeCloseBoxKeysAndPixels) {
  // The window system keeps its X connection until the process ends, so the server lives as long;
  // CTest runs this case in a process of its own.
  static testing::Xvfb server;
  ASSERT_NO_FATAL_FAILURE(server.start());
  if (IsSkipped()) return;
  setenv("DISPLAY", server.display().c_str(), 1);
  ASSERT_TRUE(ws_open(WsFace::X11)) << ws_last_error();
  std::vector<WsMessage> got;
  ASSERT_TRUE(ws_register_class("DizozurClass", [&](const WsMessage& m) { got.push_back(m); }));
  EXPECT_GT(ws_screen_width(), 0);
  EXPECT_GT(ws_screen_height(), 0);
  ASSERT_TRUE(ws_create_window("Tavimo", 320, 480, false)) << ws_last_error();

  Display* peer = XOpenDisplay(nullptr);
  ASSERT_NE(peer, nullptr);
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
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(peer, w, &hints, &supplied));
  EXPECT_EQ(hints.min_width, 320);
  EXPECT_EQ(hints.max_width, 320);
  EXPECT_EQ(hints.min_height, 480);
  EXPECT_EQ(hints.max_height, 480);
  Atom wm_delete = XInternAtom(peer, "WM_DELETE_WINDOW", False);
  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_TRUE(XGetWMProtocols(peer, w, &protocols, &count));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(protocols[0], wm_delete);
  XFree(protocols);

  // A frame: red below, blue in the top-left corner; read back from the window itself.
  glViewport(0, 0, 320, 480);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 470, 10, 10);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  ws_swap_buffers();
  auto px = ws_read_pixels(0, 0, 320, 480);
  ASSERT_EQ(px.size(), 320u * 480 * 4);
  EXPECT_EQ(std::vector<uint8_t>(&px[0], &px[4]), (std::vector<uint8_t>{255, 0, 0, 255}));
  size_t top_left = (479u * 320) * 4;
  EXPECT_EQ(std::vector<uint8_t>(&px[top_left], &px[top_left + 4]), (std::vector<uint8_t>{0, 0, 255, 255}));

  // A key press with Shift, a click, and the close box, sent by the peer.
  XEvent key{};
  key.xkey.type = KeyPress;
  key.xkey.display = peer;
  key.xkey.window = w;
  key.xkey.root = DefaultRootWindow(peer);
  key.xkey.keycode = XKeysymToKeycode(peer, XK_a);
  key.xkey.state = ShiftMask;
  key.xkey.same_screen = True;
  XSendEvent(peer, w, False, KeyPressMask, &key);
  XEvent click{};
  click.xbutton.type = ButtonPress;
  click.xbutton.window = w;
  click.xbutton.button = Button3;
  click.xbutton.x = 5;
  click.xbutton.y = 6;
  click.xbutton.same_screen = True;
  XSendEvent(peer, w, False, ButtonPressMask, &click);
  testing::send_close_box(peer, w);

  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  auto has_close = [&] {
    for (auto& m : got)
      if (m.type == WsMsg::Close) return true;
    return false;
  };
  while (!has_close() && std::chrono::steady_clock::now() < until) {
    ws_pump_messages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<WsMessage> msgs;
  for (auto& m : got)
    if (m.type != WsMsg::Paint) msgs.push_back(m);  // the map may have asked for a paint
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0].type, WsMsg::KeyDown);
  EXPECT_EQ(msgs[0].key, static_cast<uint32_t>(XK_a));
  EXPECT_EQ(msgs[0].mods, WS_MOD_SHIFT);
  EXPECT_EQ(ws_key_char(msgs[0]), 'A');
  EXPECT_EQ(msgs[1].type, WsMsg::ButtonDown);
  EXPECT_EQ(msgs[1].button, WS_BUTTON_RIGHT);
  EXPECT_EQ(msgs[1].x, 5);
  EXPECT_EQ(msgs[1].y, 6);
  EXPECT_EQ(msgs[2].type, WsMsg::Close);

  ws_close();
  XSync(peer, False);
  EXPECT_EQ(find_class(peer, DefaultRootWindow(peer), "DizozurClass"), 0u);
  XCloseDisplay(peer);
}

}  // namespace
}  // namespace tavimo
