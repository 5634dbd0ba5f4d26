// The application's hooks, the system's start and the end of the process.
//
// The application registers five hooks with `main`: init (screen width, height), event (type, x,
// y), terminate, and optionally suspend and resume. The window host drives everything; `main`
// runs no loop. The process ends only through sys::exit_process, which tests can watch.
#pragma once

#include <functional>
#include <string>

#include "core/value.h"

namespace tavimo {

// Registers the hooks. The terminate hook becomes a procedure that runs `terminate` and then
// ends the process (force_terminate). Suspend and resume are kept as they were when not given.
void main(const Value& init, const Value& event, const Value& terminate, const Value& suspend = Value::absent(),
          const Value& resume = Value::absent());

// Ends the application through its terminate hook: the hook's procedure runs, then the process
// ends with status 0. Returns, doing nothing, when no hook is registered.
void terminate();

// Ends the process at once with status 0, after the run-time's orderly clean-up.
[[noreturn]] void force_terminate();

namespace sys {

// The one way out of the process: runs the exit handler (when one is set) with the status, then
// the C++ run-time's orderly clean-up (atexit handlers, static destructors, stream flushes) and
// ends the process. A test sets a handler that records the status and throws, so that the ending
// can be watched without the process going away.
[[noreturn]] void exit_process(int status);
using ExitHandler = std::function<void(int status)>;
void set_exit_handler(ExitHandler handler);

// Module initialisation, in the order of registration. The process entry registers the
// initialisation of each module before it hands over to the window host; the first event that
// the host delivers starts the system, which fills the system information, sets up the event
// bridge, makes sure the system directory exists, and then runs the registered initialisations.
void add_module(std::string name, std::function<void()> init);
void start();
// Forgets every registered module (tests only).
void clear_modules();

}  // namespace sys
}  // namespace tavimo
