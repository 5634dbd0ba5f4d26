// What happens to an error that nobody catches: it is written to the log as two ERROR lines, the
// thread's name with the error text and then "HALT", and the process ends with FATAL_EXIT_STATUS.
// Safe threads (core/thread.h) run their body under this handler; core_init makes it the handler
// of the main thread.
#pragma once

#include <exception>
#include <string>

namespace tavimo {

// The exit status of a process ended by an uncaught error (EX_SOFTWARE).
constexpr int FATAL_EXIT_STATUS = 70;

// The one-line text of an error: its description (what() of a standard exception) split at line
// feeds, the pieces in reverse order joined with ": ". "first\nsecond\n" gives "second: first".
std::string exception_to_string(const std::exception_ptr& e);
std::string exception_to_string(const std::exception& e);

// Writes the two halt lines for e in the name of the calling thread and ends the process.
[[noreturn]] void exception_handler(const std::exception_ptr& e);

// Makes exception_handler the handler of errors that escape the main thread (or any thread that
// is not a safe thread): the C++ run-time's terminate handler.
void install_fatal_handler();

// Ends the process at once with the given status: standard output and error are flushed, no
// static destructor runs (other threads may still be running). The log is complete already,
// since every log line is on disk when its call returns.
[[noreturn]] void halt_exit(int status);

}  // namespace tavimo
