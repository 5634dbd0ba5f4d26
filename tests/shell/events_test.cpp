/*
 * Tests the bridge between host and application: c_event takes host events, handles init, suspend,
 * resume and terminate itself, and hands the rest to the application's event hook, while
 * event_push and event_pop keep a queue of application events. A recorder from the shared fixture
 * registers hooks that append each call to rec.calls and each log line to rec.log_lines, so the
 * tests compare the exact sequence of calls. Other tests check that every event refreshes
 * sys::now, that scaling applies only to host pointer events, and that terminating runs the
 * terminate hook and exits with status 0.
 */
#include "platform/events.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/hooks.h"
#include "shell_test_util.h"

using namespace tavimo;
using tavimo::test::Call;
using tavimo::test::events;
using tavimo::test::Exited;

namespace {

class Bridge : public tavimo::test::ShellTest {};

TEST_F(Bridge, EventPushedDuringAnEventArrivesBeforeTheNextOne) {
  rec.register_all();
  c_event(EVENT_INIT, 1920, 1080);
  rec.calls.clear();
  // While handling the key press, the hook queues two events; the expected order shows the first
  // arriving right after the key press and the second only after the next host event.
  rec.on_event = [](int type, int x, int) {
    if (type == EVENT_KEYPRESS && x == 'a') {
      event_push(EVENT_KEYPRESS, 'x', 0);
      event_push(EVENT_KEYRELEASE, 'x', 0);
    }
  };
  c_event(EVENT_KEYPRESS, 'a', 0);
  c_event(EVENT_REDRAW, 0, 0);
  c_event(EVENT_REDRAW, 0, 0);
  c_event(EVENT_REDRAW, 0, 0);
  EXPECT_EQ(rec.calls, events({{"event", EVENT_KEYPRESS, 'a', 0},
                               {"event", EVENT_KEYPRESS, 'x', 0},
                               {"event", EVENT_REDRAW, 0, 0},
                               {"event", EVENT_KEYRELEASE, 'x', 0},
                               {"event", EVENT_REDRAW, 0, 0},
                               {"event", EVENT_REDRAW, 0, 0}}));
  // Both queued events were consumed, so the queue is empty again.
  EXPECT_FALSE(event_pop().truthy());
}

TEST_F(Bridge, QueueIsFirstInFirstOutAndPopGivesFalseWhenEmpty) {
  EXPECT_FALSE(event_pop().truthy());
  event_push(1, 2, 3);
  // The queue holds values of any type, and each popped entry comes back as a three-element list.
  event_push(Value("odd"), Value(2.5), Value::null());
  EXPECT_EQ(write(event_pop()), "(1 2 3)");
  EXPECT_EQ(write(event_pop()), "(\"odd\" 2.5 ())");
  EXPECT_FALSE(event_pop().truthy());
}

TEST_F(Bridge, InitSetsTheSizesAndRunsTheInitHookOnce) {
  rec.register_all();
  // Before EVENT_INIT, mustinit is set and both sizes read 0.
  EXPECT_TRUE(app::mustinit);
  EXPECT_EQ(c_width(), 0);
  EXPECT_EQ(c_height(), 0);
  c_event(EVENT_INIT, 1920, 1080);
  EXPECT_EQ(rec.calls, events({{"init", 1920, 1080}}));
  EXPECT_FALSE(app::mustinit);
  EXPECT_EQ(c_width(), 1920);
  EXPECT_EQ(c_height(), 1080);
  EXPECT_EQ(c_screenwidth(), 1920);
  EXPECT_EQ(c_screenheight(), 1080);

  // A second EVENT_INIT calls no hook and changes no size, but still delivers a queued event and
  // refreshes the time.
  event_push(EVENT_KEYPRESS, 'q', 0);
  // now is zeroed so the check below shows that the second init set it again.
  sys::now = 0.0;
  c_event(EVENT_INIT, 640, 480);
  EXPECT_EQ(rec.calls, events({{"init", 1920, 1080}, {"event", EVENT_KEYPRESS, 'q', 0}}));
  EXPECT_EQ(c_width(), 1920);
  EXPECT_EQ(c_screenheight(), 1080);
  EXPECT_NEAR(sys::now, static_cast<double>(time(nullptr)), 5.0);
}

TEST_F(Bridge, InitWithoutHooksStillEndsTheInitialisation) {
  // With no hooks registered, EVENT_INIT still records the size and clears mustinit.
  c_event(EVENT_INIT, 800, 600);
  EXPECT_FALSE(app::mustinit);
  EXPECT_EQ(c_width(), 800);
}

TEST_F(Bridge, LifeCycleEventsGoOnlyToTheirOwnHooks) {
  struct Case {
    int type, x, y;
    Call expected;
  };
  // Redraw and close reach the hook as 0 0 whatever the host sent, other types including the
  // unknown 99 keep their values, and suspend and resume go only to their own hooks.
  const Case cases[] = {
      {EVENT_REDRAW, 7, 8, {"event", EVENT_REDRAW, 0, 0}},
      {EVENT_CLOSE, 0, 0, {"event", EVENT_CLOSE, 0, 0}},
      {EVENT_BUTTON1DOWN, 10, 470, {"event", EVENT_BUTTON1DOWN, 10, 470}},
      {EVENT_BUTTON3UP, 0, 1, {"event", EVENT_BUTTON3UP, 0, 1}},
      {EVENT_MOTION, 319, 0, {"event", EVENT_MOTION, 319, 0}},
      {EVENT_KEYRELEASE, EVENT_KEYESCAPE, 0, {"event", EVENT_KEYRELEASE, EVENT_KEYESCAPE, 0}},
      {EVENT_BATTERY, 55, 0, {"event", EVENT_BATTERY, 55, 0}},
      {EVENT_ORIENTATION, GUI_LANDSCAPE, 0, {"event", EVENT_ORIENTATION, GUI_LANDSCAPE, 0}},
      {99, -1, -2, {"event", 99, -1, -2}},
      {EVENT_SUSPEND, 0, 0, {"suspend"}},
      {EVENT_RESUME, 0, 0, {"resume"}},
  };
  rec.register_all();
  c_event(EVENT_INIT, 320, 480);
  for (const Case& c : cases) {
    rec.calls.clear();
    c_event(c.type, c.x, c.y);
    EXPECT_EQ(rec.calls, events({c.expected})) << "type " << c.type;
  }
}

TEST_F(Bridge, QueuedEventsArePassedOnUnexaminedAndUnscaled) {
  rec.register_all();
  c_event(EVENT_INIT, 320, 480);
  rec.calls.clear();
  // With scaling on, the host button press at 101 103 arrives as 50 25, the products 50.5 and
  // 25.75 truncated, while the key press and the queued events, even a queued EVENT_INIT, pass
  // through unchanged and leave the width alone.
  app::scale_p = true;
  app::xscale = 0.5;
  app::yscale = 0.25;
  event_push(EVENT_INIT, 1, 2);
  event_push(EVENT_BUTTON1DOWN, 101, 103);
  c_event(EVENT_BUTTON1DOWN, 101, 103);
  c_event(EVENT_KEYPRESS, 101, 103);
  EXPECT_EQ(rec.calls, events({{"event", EVENT_INIT, 1, 2},
                               {"event", EVENT_BUTTON1DOWN, 50, 25},
                               {"event", EVENT_BUTTON1DOWN, 101, 103},
                               {"event", EVENT_KEYPRESS, 101, 103}}));
  EXPECT_EQ(c_width(), 320);
}

TEST_F(Bridge, PointerPositionsArriveUnchangedOnThisPlatform) {
  rec.register_all();
  c_event(EVENT_INIT, 1920, 1080);
  // The window is smaller than the screen, yet scale_p stays false, so pointer positions are
  // passed through as given.
  make_window(320, 480);
  rec.calls.clear();
  c_event(EVENT_BUTTON1DOWN, 17, 479);
  c_event(EVENT_MOTION, 301, 3);
  EXPECT_EQ(rec.calls, events({{"event", EVENT_BUTTON1DOWN, 17, 479}, {"event", EVENT_MOTION, 301, 3}}));
  EXPECT_FALSE(app::scale_p);
}

TEST_F(Bridge, SuspendAndResumeFollowTheLifeCycle) {
  rec.register_all();
  c_event(EVENT_SUSPEND, 0, 0);  // before EVENT_INIT: ignored
  EXPECT_FALSE(app::suspended);
  c_event(EVENT_INIT, 320, 480);
  c_event(EVENT_RESUME, 0, 0);  // not suspended: ignored
  c_event(EVENT_SUSPEND, 0, 0);
  EXPECT_TRUE(app::suspended);
  c_event(EVENT_SUSPEND, 0, 0);  // already suspended: ignored
  c_event(EVENT_RESUME, 0, 0);
  EXPECT_FALSE(app::suspended);
  // Only the one real suspend and the one real resume reach the hooks.
  EXPECT_EQ(rec.calls, events({{"init", 320, 480}, {"suspend"}, {"resume"}}));
}

TEST_F(Bridge, MainWithThreeHooksLeavesSuspendAndResumeUnset) {
  // Given three hooks, main leaves suspend and resume false, yet EVENT_SUSPEND still sets
  // app::suspended without calling anything.
  tavimo::main(rec.init_hook(), rec.event_hook(), rec.nullary("terminate"));
  EXPECT_FALSE(hook::suspend.truthy());
  EXPECT_FALSE(hook::resume.truthy());
  c_event(EVENT_INIT, 320, 480);
  c_event(EVENT_SUSPEND, 0, 0);
  EXPECT_TRUE(app::suspended);
  EXPECT_EQ(rec.calls, events({{"init", 320, 480}}));

  // A later `main` replaces only the hooks that it is given.
  Value suspend = rec.nullary("suspend");
  tavimo::main(rec.init_hook(), rec.event_hook(), rec.nullary("terminate"), suspend);
  EXPECT_TRUE(hook::suspend.identical(suspend));
  EXPECT_FALSE(hook::resume.truthy());
}

TEST_F(Bridge, TimeIsRefreshedForEveryEventEvenIgnoredOnes) {
  // now starts at 0 and is set even by an event that is ignored before init.
  EXPECT_EQ(sys::now, 0.0);
  c_event(EVENT_RESUME, 0, 0);  // ignored before EVENT_INIT
  double first = sys::now;
  EXPECT_NEAR(first, static_cast<double>(time(nullptr)), 5.0);
  // A 2 ms pause makes the next event's time strictly later.
  timespec pause{0, 2000000};
  nanosleep(&pause, nullptr);
  c_event(EVENT_REDRAW, 0, 0);
  EXPECT_GT(sys::now, first);
}

TEST_F(Bridge, TerminateEventLogsThenRunsTheTerminateHookAndExitsWithZero) {
  rec.register_all();
  c_event(EVENT_INIT, 320, 480);
  rec.calls.clear();
  rec.log_lines.clear();
  try {
    // Here the exit comes back as an Exited exception carrying the status, so the test can look at
    // what ran before it.
    c_event(EVENT_TERMINATE, 0, 0);
    FAIL() << "the process did not end";
  } catch (const Exited& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(rec.calls, events({{"terminate"}}));
  EXPECT_EQ(rec.log_lines, std::vector<std::string>{"[SYSTEM] System shutdown"});
}

TEST_F(Bridge, TerminateBeforeMainDoesNothing) {
  // Before main there is no terminate hook, and terminate returns without ending anything.
  terminate();
  EXPECT_TRUE(rec.calls.empty());
  // EVENT_TERMINATE without hooks only logs; the host ends the process itself.
  c_event(EVENT_TERMINATE, 0, 0);
  EXPECT_EQ(rec.log_lines, std::vector<std::string>{"[SYSTEM] System shutdown"});
}

TEST_F(Bridge, TerminateFromInsideTheEventHookEndsAtOnceWithoutShutdownLine) {
  rec.register_all();
  c_event(EVENT_INIT, 320, 480);
  rec.calls.clear();
  rec.on_event = [](int type, int x, int) {
    // terminate from inside the event hook runs the terminate hook and exits at once, so no
    // shutdown line is logged.
    if (type == EVENT_KEYPRESS && x == EVENT_KEYESCAPE) terminate();
  };
  try {
    c_event(EVENT_KEYPRESS, EVENT_KEYESCAPE, 0);
    FAIL() << "the process did not end";
  } catch (const Exited& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(rec.calls, events({{"event", EVENT_KEYPRESS, EVENT_KEYESCAPE, 0}, {"terminate"}}));
  EXPECT_TRUE(rec.log_lines.empty());
}

TEST_F(Bridge, MakeWindowNeedsTheScreenSize) {
  // Without a screen size from EVENT_INIT, make_window throws and the width stays false.
  EXPECT_THROW(make_window(320, 480), Error);
  EXPECT_FALSE(app::width.truthy());
  c_event(EVENT_INIT, 1920, 1080);
  make_window(320, 480);
  EXPECT_EQ(c_width(), 320);
  EXPECT_EQ(c_height(), 480);
  EXPECT_EQ(write(app::screenwidth), "1920");
  EXPECT_EQ(c_screenheight(), 1080);
  EXPECT_FALSE(app::scale_p);
  EXPECT_EQ(app::xscale, 1.0);
}

TEST(BridgeExit, ForceTerminateEndsTheProcessWithStatusZero) {
  // The threadsafe style starts the child afresh instead of forking the running test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit handler is cleared so that force_terminate ends the real child process, which must
  // exit with status 0.
  EXPECT_EXIT(
      {
        sys::set_exit_handler(nullptr);
        force_terminate();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(BridgeExit, TerminateEventEndsTheRealProcessAfterTheApplicationsTerminate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child's terminate hook prints to stderr; matching that text together with status 0 and not
  // 3 shows that the process ended inside c_event after the hook ran.
  EXPECT_EXIT(
      {
        sys::set_exit_handler(nullptr);
        events_init();
        Value term = Value::procedure("t", 0, 0, [](std::span<const Value>) {
          fprintf(stderr, "application terminate ran\n");
          return Value::void_();
        });
        tavimo::main(Value(false), Value(false), term);
        c_event(EVENT_TERMINATE, 0, 0);
        fprintf(stderr, "still running\n");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "application terminate ran");
}

TEST(SystemStart, RunsTheBridgeSetUpThenTheModulesInOrder) {
  std::vector<std::string> order;
  sys::clear_modules();
  // core records mustinit as 1 although the test cleared it, so sys::start prepares the bridge
  // before it runs the modules.
  sys::add_module("core", [&] { order.push_back("core:" + std::to_string(app::mustinit)); });
  sys::add_module("app", [&] {
    order.push_back("app");
    tavimo::main(Value(false), Value(false), Value(false));
  });
  // State set before the start: an event hook, a cleared mustinit and a queued event, which the
  // checks below show were reset.
  hook::event = Value(true);
  app::mustinit = false;
  event_push(1, 2, 3);
  sys::start();
  EXPECT_EQ(order, (std::vector<std::string>{"core:1", "app"}));
  EXPECT_FALSE(event_pop().truthy());
  // main was given false for terminate, yet a procedure is installed.
  EXPECT_TRUE(hook::terminate.is_procedure());
  // Modules and event state are reset so later tests do not see them.
  sys::clear_modules();
  events_init();
}

}  // namespace
