/*
 * Turns errors that nobody catches into two log lines and an immediate exit. exception_to_string
 * rethrows the stored error to reach its text, and one_line turns a multi-line description into
 * one line. Both exception_handler and the terminate handler end in halt, which logs in the
 * calling thread's name and then calls halt_exit. A shared atomic flag lets only the first halt
 * write to the log.
 */
#include "core/fatal.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "core/log.h"
#include "core/thread.h"

namespace tavimo {

namespace {

// A final line feed adds no empty piece, so "a\n" gives the single piece "a". An empty description
// gives an empty text.
std::string one_line(const std::string& description) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < description.size()) {
    size_t lf = description.find('\n', start);
    if (lf == std::string::npos) lf = description.size();
    pieces.push_back(description.substr(start, lf - start));
    start = lf + 1;
  }
  std::string text;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    if (it != pieces.rbegin()) text += ": ";
    text += *it;
  }
  return text;
}

// It is set by the first halt and never cleared, because the process ends right after.
std::atomic<bool> halting{false};

[[noreturn]] void halt(const std::string& text) {
  // A second failure while halting (in the handler itself or in another thread) ends the process
  // without logging again.
  if (halting.exchange(true)) halt_exit(FATAL_EXIT_STATUS);
  Value name = current_thread_name();
  Value first[] = {name, Value(": "), Value(text)};
  log::submit_nowait("ERROR", first);
  Value second[] = {Value("HALT")};
  log::submit_nowait("ERROR", second);
  halt_exit(FATAL_EXIT_STATUS);
}

// If std::terminate is reached while an exception is pending, that error is logged; otherwise a
// fixed text is logged.
[[noreturn]] void on_terminate() {
  if (auto e = std::current_exception()) exception_handler(e);
  halt("terminate called without an active exception");
}

}  // namespace

std::string exception_to_string(const std::exception& e) { return one_line(e.what()); }

// Rethrowing is the only way to inspect an exception_ptr. A null pointer gives "".
std::string exception_to_string(const std::exception_ptr& e) {
  if (!e) return "";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return exception_to_string(x);
  } catch (const ThreadTerminated&) {
    return "thread terminated";
  } catch (...) {
    return "unknown error";
  }
}

void exception_handler(const std::exception_ptr& e) { halt(exception_to_string(e)); }

void install_fatal_handler() { std::set_terminate(on_terminate); }

// _exit skips atexit handlers and static destructors, so buffered stdio output is flushed by hand
// first.
void halt_exit(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

}  // namespace tavimo
