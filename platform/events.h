// The event bridge: the side of the platform shell that the rest of the system sees.
//
// The window host hands every event to `c_event` as three integers (type, x, y). The bridge
// refreshes the current time, delivers at most one queued event, keeps the drawing and screen
// size, runs the life cycle (init once, suspend and resume, terminate) and hands everything else
// to the application's event hook. Everything here runs on the one thread of the window host and
// takes no lock.
#pragma once

#include <functional>

#include "core/now.h"
#include "core/value.h"

namespace tavimo {

// Event types: the first element of every event triple.
constexpr int EVENT_MOTION = 1;
constexpr int EVENT_KEYPRESS = 2;
constexpr int EVENT_KEYRELEASE = 3;
constexpr int EVENT_BUTTON1UP = 4;
constexpr int EVENT_BUTTON1DOWN = 5;
constexpr int EVENT_BUTTON2UP = 6;
constexpr int EVENT_BUTTON2DOWN = 7;
constexpr int EVENT_BUTTON3UP = 8;
constexpr int EVENT_BUTTON3DOWN = 9;
constexpr int EVENT_CLOSE = 14;
constexpr int EVENT_REDRAW = 15;
constexpr int EVENT_SUSPEND = 16;
constexpr int EVENT_RESUME = 17;
constexpr int EVENT_BATTERY = 32;
constexpr int EVENT_ORIENTATION = 33;
constexpr int EVENT_INIT = 127;
constexpr int EVENT_TERMINATE = 128;

// Key codes (x of key events); every other key code is a printable character, 32..126 or 160..255.
constexpr int EVENT_KEYENTER = 1;
constexpr int EVENT_KEYTAB = 2;
constexpr int EVENT_KEYBACKSPACE = 3;
constexpr int EVENT_KEYRIGHT = 4;
constexpr int EVENT_KEYLEFT = 5;
constexpr int EVENT_KEYUP = 6;
constexpr int EVENT_KEYDOWN = 7;
constexpr int EVENT_KEYESCAPE = 8;

// Screen orientations.
constexpr int GUI_PORTRAIT = 1;
constexpr int GUI_LANDSCAPE = 2;
constexpr int GUI_SEASCAPE = 3;
constexpr int GUI_UPSIDEDOWN = 4;

namespace sys {
// Makes `now` follow a clock that a test sets, so that time passes at will; an empty function
// restores the system's real-time clock.
void set_clock(std::function<double()> clock);
}  // namespace sys

namespace app {
// The drawing size (exact integers, or false while not set): the screen size from EVENT_INIT on,
// then whatever make_window sets. Every frame's projection is 0..width by 0..height, y up.
extern Value width;
extern Value height;
// The screen size that EVENT_INIT carried (false before).
extern Value screenwidth;
extern Value screenheight;
// Pointer scaling; it stays off on this platform, so pointer positions arrive unchanged.
extern bool scale_p;
extern double xscale;
extern double yscale;
// True until the first EVENT_INIT has been handled.
extern bool mustinit;
// True between a handled EVENT_SUSPEND and the next handled EVENT_RESUME.
extern bool suspended;
}  // namespace app

namespace event {
// The queued events, oldest first, each the list (type x y).
extern Value fifo;
}  // namespace event

namespace hook {
// The application's hooks, false until `main` registers them.
extern Value init;
extern Value event;
extern Value terminate;
extern Value suspend;
extern Value resume;
}  // namespace hook

// Sets every value above to its start state. Runs as the first step of the system's start.
void events_init();

// Delivers one event from the window host: refreshes sys::now, hands one queued event (if any) to
// the event hook, then handles this one. EVENT_INIT goes only to the init hook (once),
// EVENT_TERMINATE only to the terminate hook, EVENT_SUSPEND and EVENT_RESUME only to theirs.
void c_event(int type, int x, int y);

// The drawing size, the screen size (0 while not set) and the run flag (always 1), as the host asks.
int c_width();
int c_height();
int c_screenwidth();
int c_screenheight();
int c_runflag();

// Chooses the drawing size. Needs the screen size, so it raises before EVENT_INIT has been handled.
// The window host opens its window at this size after the init hook returns; a later call changes
// only the projection of the following frames.
void make_window(const Value& w, const Value& h);

// The event queue. A pushed event is delivered, exactly as pushed, at the start of the next event
// that the host delivers: one queued event per host event.
void event_push(const Value& type, const Value& x, const Value& y);
// The oldest queued event as the list (type x y), removed from the queue; false when it is empty.
Value event_pop();

}  // namespace tavimo
