// The window host: the entry of the process and the owner of the one window.
//
// It opens the window system, delivers EVENT_INIT (which starts the system and runs the
// application's init hook), then opens the window with its GL context at the drawing size the
// application chose and runs the frame loop until the window is closed. It turns window messages
// into events (type, x, y) with the origin at the bottom left, merges pointer motion into at most
// one event per frame, translates keys into key codes and prepares the projection of each frame.
// Every event goes through host_event to the event bridge; an event that arrives while another
// is being delivered is dropped.
#pragma once

#include "platform/ws.h"

namespace tavimo {

// The whole life of the process on the window system that the environment offers (X11 when a
// display is named, offscreen otherwise): start, frame loop, end. Does not return: the process
// ends inside EVENT_TERMINATE. When the window or its GL context cannot be had, it prints the
// reason to standard output and ends the process with status 1.
[[noreturn]] void host_main();

// The pieces of host_main, for tests and for programs that choose the face themselves.

// The allocator's thresholds for the whole process, which host_start sets: blocks of at least
// HOST_MMAP_THRESHOLD bytes are mapped on their own, and free memory at the top of the heap goes
// back to the system only beyond HOST_TRIM_THRESHOLD bytes, so the buffers that the GL driver
// allocates and frees in every frame stay in the process.
inline constexpr int HOST_MMAP_THRESHOLD = 4 * 1024 * 1024;
inline constexpr int HOST_TRIM_THRESHOLD = 8 * 1024 * 1024;
void host_keep_frame_memory();

// Sets the allocator's thresholds, opens the face, registers the window class, delivers EVENT_INIT with the screen size
// and opens the window: full screen when the drawing size equals the screen size, else windowed.
void host_start(WsFace face);
// Makes SIGTERM and SIGINT end the program as closing the window does: the next turn of the frame
// loop delivers EVENT_CLOSE and ends the loop, so the terminate hook runs. host_main does this.
void host_stop_on_signals();
// One turn of the frame loop: every pending message, a redraw request, 10 ms of sleep. Returns
// false once the window has been closed or a stop signal has arrived.
bool host_turn();
// Delivers EVENT_TERMINATE; the process ends inside it.
[[noreturn]] void host_end();

// Delivers one event to the bridge unless another is being delivered; the first delivery starts
// the system. After EVENT_TERMINATE the process ends.
void host_event(int type, int x, int y);

// The window procedure: one window-system message in, events out.
void host_window_proc(const WsMessage& m);

// The key code of a key message (2 for a press, 3 for a release), or 0 for no event. A release
// gives the code that the press of the same key gave.
int host_keymap(const WsMessage& m, int kind);

// Back to the state before host_start, closing the window system (tests only).
void host_reset();

}  // namespace tavimo
