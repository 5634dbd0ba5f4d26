// The offscreen face of the window-system layer: messages injected into the queue reach the
// window procedure in order, redraws are merged into one paint, and drawn pixels read back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/ws.h"

namespace tavimo {
namespace {

// Each test gets a freshly opened offscreen window system with the class registered. The
// registered procedure first appends every delivered message to got and then hands it to
// on_message, so a test can check the order of delivery and also react from inside the procedure.
class WsOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ws_open(WsFace::Offscreen)) << ws_last_error();
    // The procedure captures this, so got and on_message belong to the running test; TearDown's
    // ws_close ends the registration with the test.
    ASSERT_TRUE(ws_register_class("DizozurClass", [this](const WsMessage& m) {
      got.push_back(m);
      if (on_message) on_message(m);
    }));
  }
  void TearDown() override { ws_close(); }
  // Opening the window is left to each test so some can act before any window exists. An ASSERT
  // inside this helper returns only from open, not from the test body.
  void open(int w = 64, int h = 32) { ASSERT_TRUE(ws_create_window("Tavimo", w, h, false)) << ws_last_error(); }

  std::vector<WsMessage> got;
  // Empty unless a test sets it, in which case messages are only recorded.
  std::function<void(const WsMessage&)> on_message;
};

TEST_F(WsOffscreen, ClearedWindowReadsBackItsColourAndSize) {
  open(64, 32);
  EXPECT_EQ(ws_window_width(), 64);
  EXPECT_EQ(ws_window_height(), 32);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // GL window y counts from the bottom, so this scissor box covers x 48..63, y 24..31. Finding
  // green at (48, 24) and (63, 31) in the readback shows that row 0 of ws_read_pixels is the
  // bottom row, as in GL.
  glEnable(GL_SCISSOR_TEST);  // a green block in the top-right corner shows the row order
  glScissor(48, 24, 16, 8);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  ws_swap_buffers();
  auto px = ws_read_pixels(0, 0, 64, 32);
  ASSERT_EQ(px.size(), 64u * 32 * 4);
  // Copies the four RGBA bytes at (y * 64 + x) * 4; for example (48, 24) starts at byte 6336.
  auto at = [&](int x, int y) { return std::vector<uint8_t>(&px[(y * 64 + x) * 4], &px[(y * 64 + x) * 4 + 4]); };
  EXPECT_EQ(at(0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(at(47, 31), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(at(48, 24), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(at(63, 31), (std::vector<uint8_t>{0, 255, 0, 255}));
  // A 1 x 1 read at (50, 30) falls inside the green block, so the offsets of a sub-rectangle are
  // honoured.
  auto one = ws_read_pixels(50, 30, 1, 1);
  EXPECT_EQ(one, (std::vector<uint8_t>{0, 255, 0, 255}));
}

TEST_F(WsOffscreen, ContextIsDesktopGlCompatibility) {
  open();
  std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_NE(version.find("Compatibility"), std::string::npos) << version;
  GLint depth = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  EXPECT_GE(depth, 16);
}

// Two redraw requests and an injected Paint collapse into one Paint, which is delivered after
// every other message wherever it was queued.
TEST_F(WsOffscreen, MessagesArriveInOrderAndPaintComesLastOnce) {
  open();
  ws_inject({.type = WsMsg::Motion, .x = 1, .y = 2});
  ws_request_redraw();
  ws_inject({.type = WsMsg::ButtonDown, .x = 3, .y = 4, .button = WS_BUTTON_LEFT});
  ws_inject({.type = WsMsg::Paint});
  ws_inject({.type = WsMsg::KeyDown, .key = XK_a, .mods = WS_MOD_SHIFT});
  ws_request_redraw();
  EXPECT_TRUE(got.empty());  // nothing is delivered outside a pump
  ws_pump_messages();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].type, WsMsg::Motion);
  EXPECT_EQ(got[0].x, 1);
  EXPECT_EQ(got[0].y, 2);
  EXPECT_EQ(got[1].type, WsMsg::ButtonDown);
  EXPECT_EQ(got[1].button, WS_BUTTON_LEFT);
  EXPECT_EQ(got[2].type, WsMsg::KeyDown);
  EXPECT_EQ(got[2].key, static_cast<uint32_t>(XK_a));
  EXPECT_EQ(got[2].mods, WS_MOD_SHIFT);
  EXPECT_EQ(got[3].type, WsMsg::Paint);
  got.clear();
  // After the paint the window no longer needs drawing, so a second pump delivers nothing.
  ws_pump_messages();  // the paint validated the window
  EXPECT_TRUE(got.empty());
}

TEST_F(WsOffscreen, MessageInjectedByTheProcedureIsHandledInTheSamePump) {
  open();
  // A KeyUp injected while handling KeyDown arrives in the same pump ahead of the pending paint,
  // while a redraw requested during Paint is left for the next pump.
  on_message = [](const WsMessage& m) {
    if (m.type == WsMsg::KeyDown) ws_inject({.type = WsMsg::KeyUp, .key = m.key});
    if (m.type == WsMsg::Paint) ws_request_redraw();  // waits for the next pump
  };
  ws_inject({.type = WsMsg::KeyDown, .key = XK_b});
  ws_request_redraw();
  ws_pump_messages();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].type, WsMsg::KeyUp);
  EXPECT_EQ(got[2].type, WsMsg::Paint);
  got.clear();
  ws_pump_messages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, WsMsg::Paint);
}

TEST_F(WsOffscreen, DestroyedWindowGetsNoMoreMessages) {
  open();
  // The window is destroyed while Close is handled, so the queued KeyDown and redraw are never
  // delivered.
  on_message = [](const WsMessage& m) {
    if (m.type == WsMsg::Close) ws_destroy_window();
  };
  ws_inject({.type = WsMsg::Close});
  ws_inject({.type = WsMsg::KeyDown, .key = XK_c});
  ws_request_redraw();
  ws_pump_messages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, WsMsg::Close);
  EXPECT_FALSE(ws_has_window());
  ws_request_redraw();
  ws_pump_messages();
  EXPECT_EQ(got.size(), 1u);
  // With no window, the read returns no bytes.
  EXPECT_TRUE(ws_read_pixels(0, 0, 1, 1).empty());
}

TEST_F(WsOffscreen, ClosingForgetsQueuedMessages) {
  ws_inject({.type = WsMsg::KeyDown, .key = XK_d});  // no window yet: it waits in the queue
  ws_inject({.type = WsMsg::Paint});
  // ws_close drops the two queued messages; the system is then reopened and the class registered
  // again, as in SetUp.
  ws_close();
  ASSERT_TRUE(ws_open(WsFace::Offscreen));
  ASSERT_TRUE(ws_register_class("DizozurClass", [this](const WsMessage& m) { got.push_back(m); }));
  open();
  ws_pump_messages();
  EXPECT_TRUE(got.empty());
}

TEST_F(WsOffscreen, CursorFollowsInjectedPointerAndScreenIsSettable) {
  int x = -1, y = -1;
  EXPECT_FALSE(ws_cursor_position(&x, &y));  // no window yet
  open();
  ws_inject({.type = WsMsg::Motion, .x = 7, .y = 9});
  // No pump runs, so the cursor is taken from the last injected pointer message as it is queued.
  ws_inject({.type = WsMsg::ButtonUp, .x = 11, .y = 13, .button = WS_BUTTON_RIGHT});
  ASSERT_TRUE(ws_cursor_position(&x, &y));
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 13);
  ws_offscreen_set_screen(320, 480);
  EXPECT_EQ(ws_screen_width(), 320);
  EXPECT_EQ(ws_screen_height(), 480);
  // Sets the screen back to 1024 x 768 so later tests do not inherit 320 x 480.
  ws_offscreen_set_screen(1024, 768);
}

TEST_F(WsOffscreen, FailuresSayWhat) {
  EXPECT_FALSE(ws_create_window("Tavimo", 0, 480, false));
  // The error text names the refused size as width x height.
  EXPECT_NE(ws_last_error().find("0x480"), std::string::npos) << ws_last_error();
  EXPECT_FALSE(ws_has_window());
  // Once the system is closed, both registration and window creation fail with a fixed message.
  ws_close();
  EXPECT_FALSE(ws_register_class("DizozurClass", nullptr));
  EXPECT_FALSE(ws_create_window("Tavimo", 64, 64, false));
  EXPECT_EQ(ws_last_error(), "the window system is not open");
}

// Translation of injected key messages, as a US keyboard gives the characters.
TEST(WsKeyChar, InjectedKeysTranslateAsOnAUsKeyboard) {
  // Keysym, modifier mask and the character expected. Control gives the letter's place in the
  // alphabet, so a gives 1 and z gives 26. Lock changes letters only, and Shift together with Lock
  // cancels it. Keys that give no character yield 0.
  struct Case {
    uint32_t key, mods;
    int want;
  } cases[] = {
      {XK_a, 0, 'a'},
      {XK_a, WS_MOD_SHIFT, 'A'},
      {XK_a, WS_MOD_LOCK, 'A'},
      {XK_a, WS_MOD_SHIFT | WS_MOD_LOCK, 'a'},
      {XK_a, WS_MOD_CONTROL, 1},
      {XK_z, WS_MOD_CONTROL | WS_MOD_SHIFT, 26},
      {XK_1, 0, '1'},
      {XK_1, WS_MOD_SHIFT, '!'},
      {XK_1, WS_MOD_LOCK, '1'},
      {XK_slash, WS_MOD_SHIFT, '?'},
      {XK_apostrophe, WS_MOD_SHIFT, '"'},
      {XK_space, 0, ' '},
      {XK_space, WS_MOD_ALT, ' '},
      {XK_Return, 0, 13},
      {XK_KP_Enter, 0, 13},
      {XK_Tab, 0, 9},
      {XK_BackSpace, 0, 8},
      {XK_Escape, 0, 27},
      {XK_KP_5, WS_MOD_NUMLOCK, '5'},
      {XK_KP_Add, 0, '+'},
      {XK_eacute, 0, 0xe9},
      {XK_F4, WS_MOD_ALT, 0},
      {XK_Home, 0, 0},
      {XK_Shift_L, WS_MOD_SHIFT, 0},
      {XK_Left, 0, 0},
  };
  for (const auto& c : cases) {
    // Only type, key and mods are named, so the other fields of the message keep their defaults.
    EXPECT_EQ(ws_key_char({.type = WsMsg::KeyDown, .key = c.key, .mods = c.mods}), c.want)
        << "key 0x" << std::hex << c.key << " mods " << c.mods;
  }
}

TEST(WsFaceChoice, DisplayVariableChoosesX11) {
  const char* old = getenv("DISPLAY");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string keep = old ? old : "";
  setenv("DISPLAY", ":99", 1);
  EXPECT_EQ(ws_default_face(), WsFace::X11);
  setenv("DISPLAY", "", 1);
  EXPECT_EQ(ws_default_face(), WsFace::Offscreen);
  // Puts DISPLAY back as it was, or removes it again if it was unset.
  if (old)
    setenv("DISPLAY", keep.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

}  // namespace
}  // namespace tavimo
