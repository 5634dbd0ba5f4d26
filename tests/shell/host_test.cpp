// The window host on the offscreen window system: messages are injected, the events that reach
// the application's hooks are recorded, and frames are read back.
#include "platform/host.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/events.h"
#include "platform/hooks.h"
#include "platform/ws.h"
#include "shell_test_util.h"
#include "tests/support/sanitizer.h"

using namespace tavimo;
using tavimo::test::Call;
using tavimo::test::events;
using tavimo::test::Exited;

namespace {

// Builds a key message for ws_inject. With mods left out, no Shift, Lock or other modifier is
// held.
WsMessage key(WsMsg type, uint32_t sym, uint32_t mods = 0) {
  WsMessage m;
  m.type = type;
  m.key = sym;
  m.mods = mods;
  return m;
}
// Builds a pointer message in window pixels, with y counted from the top, as the row flips in the
// button cases show. button stays 0 for motions.
WsMessage pointer(WsMsg type, int x, int y, int button = 0) {
  WsMessage m;
  m.type = type;
  m.x = x;
  m.y = y;
  m.button = button;
  return m;
}

// Fixture that runs the real host on the offscreen window system, with the recorder's hooks as the
// application. Each test calls start() or host_start itself and drives the frame loop by hand with
// host_turn or ws_pump_messages.
class Host : public tavimo::test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Clears host state that an earlier test left, before the modules and the screen are set up
    // for this test.
    host_reset();
    sys::clear_modules();
    // The init hook receives this screen size, 1920 by 1080, whatever window the application then
    // asks for.
    ws_offscreen_set_screen(1920, 1080);
    // Asks for a 320 by 480 drawing size during init. The y flips in the pointer tests are worked
    // against this height of 480.
    rec.on_init = [](int, int) { make_window(320, 480); };
    // The host runs this module when it starts. register_all hands the recorder's five hooks to
    // tavimo::main.
    sys::add_module("application", [this] { rec.register_all(); });
  }
  void TearDown() override {
    // Undoes the host and module set-up before ShellTest removes the exit handler and the log
    // sink.
    host_reset();
    sys::clear_modules();
    ShellTest::TearDown();
  }
  // Starts the host and forgets the init call, so that tests see only what follows.
  void start() {
    host_start(WsFace::Offscreen);
    ASSERT_TRUE(ws_has_window()) << ws_last_error();
    // Only the init call is expected at this point. It is cleared so that later expectations list
    // only what follows.
    ASSERT_EQ(rec.calls.size(), 1u);
    rec.calls.clear();
  }
  // Runs turns of the frame loop until n redraws have been delivered (or the window closed).
  void frames(int n) {
    auto redraws = [&] {
      int k = 0;
      for (const Call& c : rec.calls) k += c.hook == "event" && c.a == EVENT_REDRAW;
      return k;
    };
    // The target is relative to the redraws already recorded, so frames from earlier in the test
    // do not count toward n.
    int target = redraws() + n;
    // At most 2n+4 turns, e.g. 6 for one frame. A host that never redraws then fails the
    // expectation instead of hanging the test.
    for (int turn = 0; turn < 2 * n + 4 && redraws() < target; ++turn) {
      // host_turn returns false once the window is gone, and no further turns are run after that.
      if (!host_turn()) return;
    }
  }
  // Drops redraw events, since the pointer and signal tests do not fix how many redraws a turn
  // gives.
  std::vector<Call> without_redraws() const {
    std::vector<Call> out;
    for (const Call& c : rec.calls)
      if (!(c.hook == "event" && c.a == EVENT_REDRAW)) out.push_back(c);
    return out;
  }
};

TEST_F(Host, WindowOpensAtTheChosenSizeOnlyAfterTheInitHook) {
  bool window_during_init = true;
  // Replaces the fixture's init hook so it can look at the window system while init runs.
  rec.on_init = [&](int, int) {
    window_during_init = ws_has_window();
    make_window(320, 480);
  };
  host_start(WsFace::Offscreen);
  // init receives the screen size, not the window size that make_window asks for.
  EXPECT_EQ(rec.calls, events({{"init", 1920, 1080}}));
  EXPECT_FALSE(window_during_init);
  EXPECT_EQ(ws_window_width(), 320);
  EXPECT_EQ(ws_window_height(), 480);
}

#if defined(TAVIMO_UNDER_ASAN) || defined(TAVIMO_UNDER_TSAN)
// Under either sanitizer the allocator is replaced, so the glibc heap checks below would not
// apply.
#define TAVIMO_OWN_ALLOCATOR 1
#endif

// The buffers that a frame allocates and frees stay in the process: a block of a few MiB comes
// from the heap, not from a mapping of its own, and freeing it does not shrink the heap.
TEST_F(Host, FreedFrameMemoryStaysInTheProcess) {
#ifdef TAVIMO_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator ignores glibc's thresholds";
#else
  host_start(WsFace::Offscreen);
  // Half the host's mmap threshold. That is small enough for glibc to serve the block from the
  // heap, yet as large as a frame buffer.
  const size_t block = HOST_MMAP_THRESHOLD / 2;
  // hblks counts the blocks that malloc holds as separate mappings. It must not grow for this
  // block.
  size_t mapped = mallinfo2().hblks;
  void* p = malloc(block);
  ASSERT_NE(p, nullptr);
  // Writes the last byte through volatile so the allocation is really used and not optimised away.
  static_cast<volatile char*>(p)[block - 1] = 1;
  EXPECT_EQ(mallinfo2().hblks, mapped) << "the block was mapped on its own";
  // Records the program break before the free. An unchanged break afterwards means the heap was
  // not trimmed.
  void* top = sbrk(0);
  free(p);
  EXPECT_EQ(sbrk(0), top) << "freeing the block gave the heap's top back";
#endif
}

TEST_F(Host, ApplicationWithoutADrawingSizeGetsTheScreenSize) {
  // With no init hook, nothing calls make_window, so the window takes the whole 1920 by 1080
  // screen.
  rec.on_init = nullptr;
  host_start(WsFace::Offscreen);
  EXPECT_EQ(ws_window_width(), 1920);
  EXPECT_EQ(ws_window_height(), 1080);
}

TEST_F(Host, ButtonsFlipRowsToTheBottomAndMotionsOneRowLower) {
  start();
  struct Case {
    WsMessage msg;
    Call expected;
  };
  // Buttons report y as 480 - y: row 0 becomes 480 and row 479 becomes 1. Motions report 479 - y:
  // row 0 becomes 479 and row 479 becomes 0. Left, right and middle map to buttons 1, 2 and 3.
  const Case cases[] = {
      {pointer(WsMsg::ButtonDown, 5, 0, WS_BUTTON_LEFT), {"event", EVENT_BUTTON1DOWN, 5, 480}},
      {pointer(WsMsg::ButtonUp, 6, 479, WS_BUTTON_LEFT), {"event", EVENT_BUTTON1UP, 6, 1}},
      {pointer(WsMsg::ButtonDown, 319, 100, WS_BUTTON_RIGHT), {"event", EVENT_BUTTON2DOWN, 319, 380}},
      {pointer(WsMsg::ButtonUp, 0, 1, WS_BUTTON_RIGHT), {"event", EVENT_BUTTON2UP, 0, 479}},
      {pointer(WsMsg::ButtonDown, 7, 240, WS_BUTTON_MIDDLE), {"event", EVENT_BUTTON3DOWN, 7, 240}},
      {pointer(WsMsg::ButtonUp, 8, 478, WS_BUTTON_MIDDLE), {"event", EVENT_BUTTON3UP, 8, 2}},
      {pointer(WsMsg::Motion, 9, 0), {"event", EVENT_MOTION, 9, 479}},
      {pointer(WsMsg::Motion, 10, 479), {"event", EVENT_MOTION, 10, 0}},
  };
  for (const Case& c : cases) {
    rec.calls.clear();
    ws_inject(c.msg);
    // One frame runs per message, so the event is delivered before the next case clears the
    // record.
    frames(1);
    EXPECT_EQ(without_redraws(), events({c.expected}));
  }
}

TEST_F(Host, ManyMotionsBetweenFramesGiveOneMotionJustBeforeTheRedraw) {
  start();
  // Queues ten motions, the last at (29, 39), before any frame runs.
  for (int i = 0; i < 10; ++i) ws_inject(pointer(WsMsg::Motion, 20 + i, 30 + i));
  frames(1);
  // Only the last position survives, with its y flipped to 480 - 1 - 39 = 440. It arrives just
  // ahead of the redraw.
  EXPECT_EQ(rec.calls, events({{"event", EVENT_MOTION, 29, 480 - 1 - 39}, {"event", EVENT_REDRAW, 0, 0}}));

  // No movement: no motion. A motion pending before a click arrives after the click's event.
  rec.calls.clear();
  // This is the position already delivered, so the frame gives only a redraw.
  ws_inject(pointer(WsMsg::Motion, 29, 39));
  frames(1);
  ws_inject(pointer(WsMsg::Motion, 50, 60));
  // The motion to (50, 60) is queued before the click. Even so, the click (y 480 - 60 = 420) is
  // delivered first and the motion (y 419) follows it.
  ws_inject(pointer(WsMsg::ButtonDown, 50, 60, WS_BUTTON_LEFT));
  frames(1);
  EXPECT_EQ(rec.calls, events({{"event", EVENT_REDRAW, 0, 0},
                               {"event", EVENT_BUTTON1DOWN, 50, 420},
                               {"event", EVENT_MOTION, 50, 419},
                               {"event", EVENT_REDRAW, 0, 0}}));
}

TEST_F(Host, KeysMapToKeyCodes) {
  start();
  struct Case {
    const char* what;
    uint32_t sym, mods;
    int code;  // 0: no event
  };
  // Named keys and keypad keys map to EVENT_KEY codes. Printable keys give their character after
  // Shift or Caps Lock, and Alt is ignored. Control drops a character but not Enter. Keys with no
  // mapping give nothing.
  const Case cases[] = {
      {"Return", XK_Return, 0, EVENT_KEYENTER},
      {"keypad Enter", XK_KP_Enter, 0, EVENT_KEYENTER},
      {"Tab", XK_Tab, 0, EVENT_KEYTAB},
      {"BackSpace", XK_BackSpace, 0, EVENT_KEYBACKSPACE},
      {"Right", XK_Right, 0, EVENT_KEYRIGHT},
      {"Left", XK_Left, 0, EVENT_KEYLEFT},
      {"Up", XK_Up, 0, EVENT_KEYUP},
      {"Down", XK_Down, 0, EVENT_KEYDOWN},
      {"Escape", XK_Escape, 0, EVENT_KEYESCAPE},
      {"keypad Left", XK_KP_Left, 0, EVENT_KEYLEFT},
      {"keypad 4 with Num Lock", XK_KP_4, WS_MOD_NUMLOCK, '4'},
      {"space", XK_space, 0, ' '},
      {"a", XK_a, 0, 'a'},
      {"Shift+a", XK_a, WS_MOD_SHIFT, 'A'},
      {"Caps Lock+a", XK_a, WS_MOD_LOCK, 'A'},
      {"Shift+1", XK_1, WS_MOD_SHIFT, '!'},
      {"Alt+a", XK_a, WS_MOD_ALT, 'a'},
      {"e acute", XK_eacute, 0, 0xe9},
      {"Ctrl+a", XK_a, WS_MOD_CONTROL, 0},
      {"Ctrl+Return is still Enter", XK_Return, WS_MOD_CONTROL, EVENT_KEYENTER},
      {"Delete", XK_Delete, 0, 0},
      {"F1", XK_F1, 0, 0},
      {"Alt+F4", XK_F4, WS_MOD_ALT, 0},
      {"Home", XK_Home, 0, 0},
      {"End", XK_End, 0, 0},
      {"Page Up", XK_Prior, 0, 0},
      {"Page Down", XK_Next, 0, 0},
      {"Shift alone", XK_Shift_L, 0, 0},
  };
  for (const Case& c : cases) {
    rec.calls.clear();
    ws_inject(key(WsMsg::KeyDown, c.sym, c.mods));
    ws_inject(key(WsMsg::KeyUp, c.sym, c.mods));
    // Delivers both queued messages without running a frame, so no redraw appears among the
    // recorded calls.
    ws_pump_messages();
    if (c.code == 0) {
      EXPECT_EQ(rec.calls, events({})) << c.what;
    } else {
      // A mapped key gives a press and a release carrying the same code, with y 0.
      EXPECT_EQ(rec.calls, events({{"event", EVENT_KEYPRESS, c.code, 0}, {"event", EVENT_KEYRELEASE, c.code, 0}}))
          << c.what;
    }
  }
  EXPECT_TRUE(ws_has_window()) << "Alt+F4 must not close the window";
}

TEST_F(Host, ReleaseGivesTheCodeOfItsPress) {
  start();
  // Shift let go before the A key.
  ws_inject(key(WsMsg::KeyDown, XK_Shift_L));
  // With Shift held, the press gives 'A'. The Shift press and release give no event of their own.
  ws_inject(key(WsMsg::KeyDown, XK_a, WS_MOD_SHIFT));
  ws_inject(key(WsMsg::KeyUp, XK_Shift_L, WS_MOD_SHIFT));
  // The A key is released after Shift is up and with no modifier, yet the release still reports
  // 'A' from its press.
  ws_inject(key(WsMsg::KeyUp, XK_a));
  // Shift pressed while the A key is held; the key repeats.
  ws_inject(key(WsMsg::KeyDown, XK_a));
  // The repeat gives a second press of 'a'. The release carries Shift but reports 'a', because the
  // press had no Shift.
  ws_inject(key(WsMsg::KeyDown, XK_a));
  ws_inject(key(WsMsg::KeyUp, XK_a, WS_MOD_SHIFT));
  ws_pump_messages();
  EXPECT_EQ(rec.calls, events({{"event", EVENT_KEYPRESS, 'A', 0},
                               {"event", EVENT_KEYRELEASE, 'A', 0},
                               {"event", EVENT_KEYPRESS, 'a', 0},
                               {"event", EVENT_KEYPRESS, 'a', 0},
                               {"event", EVENT_KEYRELEASE, 'a', 0}}));
}

TEST_F(Host, CloseGivesCloseThenTerminateWithNoRedrawBetween) {
  start();
  // Runs two frames first, so a paint request is outstanding when the close arrives.
  frames(2);
  rec.calls.clear();
  // A pending motion that would otherwise have gone out with the next redraw.
  ws_inject(pointer(WsMsg::Motion, 1, 1));
  ws_inject(key(WsMsg::KeyDown, XK_b));
  WsMessage close;
  close.type = WsMsg::Close;
  ws_inject(close);
  ws_inject(key(WsMsg::KeyDown, XK_c));  // queued behind the close: dropped with the window
  int turns = 0;
  while (host_turn()) ASSERT_LT(++turns, 10);
  EXPECT_FALSE(ws_has_window());
  // host_end may end the process through the exit handler, which throws Exited. When it does, the
  // status must be 0.
  try {
    host_end();
  } catch (const Exited& e) {
    EXPECT_EQ(e.status, 0);
  }
  // The paint that the previous turn asked for, and the motion it would have carried, went with
  // the window.
  EXPECT_EQ(rec.calls, events({{"event", EVENT_KEYPRESS, 'b', 0}, {"event", EVENT_CLOSE, 0, 0}, {"terminate"}}));
  // Shutting down writes exactly this one log line.
  EXPECT_EQ(rec.log_lines, std::vector<std::string>{"[SYSTEM] System shutdown"});
}

// SIGTERM and SIGINT end the program as closing the window does: the close event, then the
// terminate hook.
TEST_F(Host, StopSignalsGiveCloseThenTerminate) {
  // Each signal gets a fresh host, started again with the record cleared.
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    host_reset();
    rec.calls.clear();
    start();
    frames(1);
    rec.calls.clear();
    // Installed after start, so the signal raised next becomes a close for the running host.
    host_stop_on_signals();
    // raise delivers the signal to this process before it returns.
    ASSERT_EQ(raise(sig), 0);
    int turns = 0;
    while (host_turn()) ASSERT_LT(++turns, 10);
    EXPECT_FALSE(ws_has_window());
    try {
      host_end();
    } catch (const Exited& e) {
      EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(without_redraws(), events({{"event", EVENT_CLOSE, 0, 0}, {"terminate"}}));
  }
  // Restores the default dispositions so the handlers installed above do not outlive this test.
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

TEST_F(Host, WithoutATerminateHookTheHostEndsTheProcess) {
  // With no modules, no hooks are registered, so there is no terminate hook either.
  sys::clear_modules();  // no application: `main` is never called
  host_start(WsFace::Offscreen);
  ASSERT_TRUE(ws_has_window());
  try {
    host_end();
    // Reached only if host_end returned instead of ending through the exit handler.
    FAIL() << "the process did not end";
  } catch (const Exited& e) {
    EXPECT_EQ(e.status, 0);
  }
}

TEST_F(Host, EventsArrivingDuringADeliveryAreDropped) {
  start();
  // While 'a' is being delivered, the hook injects and pumps a key and a click and calls
  // host_event directly. None of the three may reach the hook.
  rec.on_event = [](int type, int x, int) {
    if (type == EVENT_KEYPRESS && x == 'a') {
      // The handling code lets the window system deliver messages.
      ws_inject(key(WsMsg::KeyDown, XK_z));
      ws_inject(pointer(WsMsg::ButtonDown, 1, 1, WS_BUTTON_LEFT));
      ws_pump_messages();
      host_event(EVENT_KEYPRESS, 'y', 0);
    }
  };
  ws_inject(key(WsMsg::KeyDown, XK_a));
  ws_pump_messages();
  // Once the delivery is over, a later key gets through, so delivery was not left switched off.
  ws_inject(key(WsMsg::KeyDown, XK_b));
  ws_pump_messages();
  EXPECT_EQ(rec.calls, events({{"event", EVENT_KEYPRESS, 'a', 0}, {"event", EVENT_KEYPRESS, 'b', 0}}));
}

TEST_F(Host, PushedEventsComeOnePerHostEvent) {
  start();
  // Handling 'k' pushes two events from inside the hook.
  rec.on_event = [](int type, int x, int) {
    if (type == EVENT_KEYPRESS && x == 'k') {
      event_push(EVENT_KEYPRESS, '1', 0);
      event_push(EVENT_KEYRELEASE, '1', 0);
    }
  };
  ws_inject(key(WsMsg::KeyDown, XK_k));
  frames(3);
  // Each event the host delivers lets one pushed event follow it. The '1' press comes after 'k',
  // the '1' release after the first redraw, and the third redraw has nothing left to carry.
  EXPECT_EQ(rec.calls, events({{"event", EVENT_KEYPRESS, 'k', 0},
                               {"event", EVENT_KEYPRESS, '1', 0},
                               {"event", EVENT_REDRAW, 0, 0},
                               {"event", EVENT_KEYRELEASE, '1', 0},
                               {"event", EVENT_REDRAW, 0, 0},
                               {"event", EVENT_REDRAW, 0, 0}}));
}

// Reads one RGBA pixel of the shown frame, y from the bottom.
std::vector<uint8_t> pixel(int x, int y) { return ws_read_pixels(x, y, 1, 1); }
// Each frame is cleared to all-zero RGBA, alpha included.
const std::vector<uint8_t> kBlack = {0, 0, 0, 0};

TEST_F(Host, EveryFrameIsClearedAndProjectedOntoTheDrawingSize) {
  start();
  // Draws only on redraw; other events leave the frame alone.
  rec.on_event = [](int type, int, int) {
    if (type != EVENT_REDRAW) return;
    // Drawing units are pixels with the origin at the bottom left.
    glBegin(GL_QUADS);
    glColor4ub(255, 0, 0, 255);
    // Red covers x 0..10 and y 0..20 in drawing units, in the bottom-left corner.
    glVertex2f(0, 0), glVertex2f(10, 0), glVertex2f(10, 20), glVertex2f(0, 20);
    glColor4ub(0, 0, 255, 255);
    // Blue fills the top-right 10 by 10 corner of the 320 by 480 drawing size.
    glVertex2f(310, 470), glVertex2f(320, 470), glVertex2f(320, 480), glVertex2f(310, 480);
    glEnd();
  };
  frames(1);
  EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
  // A pixel is filled when its centre lies inside the quad. Column 9 and row 19 are the last red
  // ones; column 10 and row 20 are outside.
  EXPECT_EQ(pixel(9, 19), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(10, 19), kBlack);
  EXPECT_EQ(pixel(9, 20), kBlack);
  EXPECT_EQ(pixel(319, 479), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(309, 479), kBlack);
  EXPECT_EQ(pixel(160, 240), kBlack);

  // The projection follows a later drawing size; the window keeps its size.
  make_window(160, 240);
  frames(1);
  // The red 10 by 20 units now cover 20 by 40 pixels, so (19, 39) is red and (20, 39) is not. The
  // blue quad, at x 310 and beyond, lies outside the 160-unit width.
  EXPECT_EQ(pixel(19, 39), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(20, 39), kBlack);
  EXPECT_EQ(pixel(0, 479), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(ws_window_width(), 320);

  // A frame that draws nothing is black: the last frame's drawing does not stay.
  rec.on_event = nullptr;
  frames(1);
  EXPECT_EQ(pixel(0, 0), kBlack);
}

TEST_F(Host, WindowThatCannotBeOpenedEndsTheProcessWithAnError) {
  // A zero width makes the window impossible to open.
  rec.on_init = [](int, int) { make_window(0, 480); };
  ::testing::internal::CaptureStdout();
  int status = -1;
  try {
    // host_start reports the error and calls the exit handler with 1, which throws Exited.
    host_start(WsFace::Offscreen);
  } catch (const Exited& e) {
    status = e.status;
  }
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "Error: dizozur: cannot open the window: the window size 0x480 is empty\n");
}

TEST_F(Host, DisplayThatCannotBeOpenedEndsTheProcessWithAnError) {
  // Saves DISPLAY so it can be restored whether or not it was set.
  const char* old = getenv("DISPLAY");
  std::string saved = old ? old : "";
  // Points the X11 face at a display the test expects nothing to answer on.
  setenv("DISPLAY", "127.0.0.1:87", 1);
  ::testing::internal::CaptureStdout();
  int status = -1;
  try {
    host_start(WsFace::X11);
  } catch (const Exited& e) {
    status = e.status;
  }
  std::string out = ::testing::internal::GetCapturedStdout();
  // Restores DISPLAY before any expectation is checked, so later tests see the original value.
  if (old) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  EXPECT_EQ(status, 1);
  // Only the start of the message is fixed, since the rest comes from the window system.
  EXPECT_EQ(out.rfind("Error: dizozur: cannot open the window system: ", 0), 0u) << out;
  EXPECT_TRUE(rec.calls.empty()) << "nothing starts without a window system";
}

TEST(HostExit, WindowThatCannotBeOpenedExitsWithStatusOne) {
  // The threadsafe style runs the death test in a fresh run of the test program instead of a plain
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In the child, DISPLAY is removed and the exit handler is cleared so the process really exits.
  // An application is registered whose init asks for a 320 by 0 window, and the process must end
  // with code 1.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        sys::set_exit_handler(nullptr);
        sys::clear_modules();
        sys::add_module("application", [] {
          Value init = Value::procedure("init", 2, 2, [](std::span<const Value>) {
            make_window(320, 0);
            return Value::void_();
          });
          // Only init is a procedure; the event and terminate hooks are passed as false.
          tavimo::main(init, Value(false), Value(false));
        });
        host_main();
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
