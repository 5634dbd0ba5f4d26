/*
 * Holds the bridge's global state (time, sizes, life-cycle flags, hooks and queue) and routes each
 * host event through `c_event`. Each call first refreshes `sys::now`, then delivers one queued
 * event, then dispatches the host event by type. Init is guarded by `app::mustinit`, and suspend
 * and resume by `app::suspended`. `make_window` depends on the screen size that EVENT_INIT stores.
 */
#include "platform/events.h"

#include <cmath>
#include <ctime>
#include <functional>

#include "core/log.h"

namespace tavimo {

namespace {
// Empty until a test installs one; while set, `c_event` reads time from it instead of the system
// clock.
std::function<double()> test_clock;
}  // namespace

void sys::set_clock(std::function<double()> clock) { test_clock = std::move(clock); }

namespace app {
Value width(false);
Value height(false);
Value screenwidth(false);
Value screenheight(false);
bool scale_p = false;
double xscale = 1.0;
double yscale = 1.0;
bool mustinit = true;
bool suspended = false;
}  // namespace app

namespace event {
// `events_init` sets this to the empty list; `event_push` appends at the end and `event_pop` takes
// from the front.
Value fifo;
}  // namespace event

namespace hook {
Value init(false);
Value event(false);
Value terminate(false);
Value suspend(false);
Value resume(false);
}  // namespace hook

namespace {

double current_time_seconds() {
  struct timespec ts {};
  // Wall-clock time in seconds with a nanosecond fraction; it can step backwards if the system
  // clock is changed.
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void call_if_procedure(const Value& hook) {
  if (hook.is_procedure()) hook();
}

// The event hook is called only when one is registered: an event delivered before `main` has
// run is dropped rather than failing.
void to_event_hook(const Value& type, const Value& x, const Value& y) {
  if (hook::event.is_procedure()) hook::event(type, x, y);
}

// Non-real sizes, which are false before EVENT_INIT, read as 0; a fractional size is truncated.
int as_int_or_zero(const Value& v) { return v.is_real() ? static_cast<int>(v.to_double()) : 0; }

bool is_pointer_event(int type) {
  switch (type) {
    case EVENT_BUTTON1DOWN:
    case EVENT_BUTTON1UP:
    case EVENT_BUTTON2DOWN:
    case EVENT_BUTTON2UP:
    case EVENT_BUTTON3DOWN:
    case EVENT_BUTTON3UP:
    case EVENT_MOTION:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Resetting `mustinit` means the next EVENT_INIT runs the init hook again.
void events_init() {
  sys::now = 0.0;
  app::xscale = 1.0;
  app::yscale = 1.0;
  app::width = Value(false);
  app::height = Value(false);
  app::screenwidth = Value(false);
  app::screenheight = Value(false);
  app::scale_p = false;
  hook::init = Value(false);
  hook::event = Value(false);
  hook::terminate = Value(false);
  hook::suspend = Value(false);
  hook::resume = Value(false);
  app::mustinit = true;
  app::suspended = false;
  event::fifo = Value::null();
}

void c_event(int type, int x, int y) {
  // Refreshed first so that every hook called during this event sees its time.
  sys::now = test_clock ? test_clock() : current_time_seconds();
  // At most one queued event per host event. Its stored list (type x y) is split into the hook's
  // three arguments.
  Value queued = event_pop();
  if (queued.truthy()) {
    std::vector<Value> e = list_to_vector(queued);
    to_event_hook(e.at(0), e.at(1), e.at(2));
  }
  if (type == EVENT_REDRAW) {
    to_event_hook(Value(type), Value(0), Value(0));
  } else if (is_pointer_event(type)) {
    if (app::scale_p) {
      // Truncation toward zero: with an xscale of 0.5, an x of 301 becomes 150.
      x = static_cast<int>(std::trunc(x * app::xscale));
      y = static_cast<int>(std::trunc(y * app::yscale));
    }
    to_event_hook(Value(type), Value(x), Value(y));
  } else if (type == EVENT_INIT) {
    // A repeated EVENT_INIT is ignored once the first has been handled.
    if (!app::mustinit) return;
    // Sizes are stored before the init hook runs, so the hook can call `make_window`, which needs
    // `screenwidth` and `screenheight`.
    app::width = Value(x);
    app::height = Value(y);
    app::screenwidth = Value(x);
    app::screenheight = Value(y);
    if (hook::init.is_procedure()) hook::init(Value(x), Value(y));
    app::mustinit = false;
  } else if (type == EVENT_TERMINATE) {
    log_system("System shutdown");
    call_if_procedure(hook::terminate);
  } else if (type == EVENT_SUSPEND) {
    // Before init, or when already suspended, the event is dropped, so duplicate suspends reach
    // the hook once.
    if (app::mustinit || app::suspended) return;
    app::suspended = true;
    call_if_procedure(hook::suspend);
  } else if (type == EVENT_RESUME) {
    if (app::mustinit || !app::suspended) return;
    app::suspended = false;
    call_if_procedure(hook::resume);
  } else {
    // Key, close, battery, orientation and unknown types reach the event hook with x and y
    // unscaled.
    to_event_hook(Value(type), Value(x), Value(y));
  }
}

int c_width() { return as_int_or_zero(app::width); }
int c_height() { return as_int_or_zero(app::height); }
int c_screenwidth() { return as_int_or_zero(app::screenwidth); }
int c_screenheight() { return as_int_or_zero(app::screenheight); }
int c_runflag() { return 1; }

void make_window(const Value& w, const Value& h) {
  // The screen size is false until EVENT_INIT, so the call fails rather than dividing by a
  // non-number.
  if (!app::screenwidth.is_real() || !app::screenheight.is_real()) {
    raise("make-window: the screen size is not known before EVENT_INIT");
  }
  // The scale factors only matter where pointer positions are scaled, which this platform never
  // does; computing them keeps the check that both sizes are numbers.
  double xs = w.to_double() / app::screenwidth.to_double();
  double ys = h.to_double() / app::screenheight.to_double();
  (void)xs;
  (void)ys;
  app::width = w;
  app::height = h;
}

void event_push(const Value& type, const Value& x, const Value& y) {
  // Appending at the tail keeps the queue oldest first, matching `event_pop`, which takes the
  // head.
  event::fifo = list_append(event::fifo, list({list({type, x, y})}));
}

Value event_pop() {
  // Returns false on an empty queue, which `c_event` tests with `truthy` before delivering.
  if (!event::fifo.is_pair()) return Value(false);
  Value first = event::fifo.car();
  event::fifo = event::fifo.cdr();
  return first;
}

}  // namespace tavimo
