// The log file: one line per call, "[" type "] " local time ": " and the message parts in
// display form, appended to log/log_<start time>.txt of the system directory.
//
// Each line is written under the log lock and the file is opened and closed again for every line,
// so a line is complete on disk when its call returns. Control characters in the type and the
// message are escaped (a line feed as \n, a carriage return as \r, a tab as \t, any other as \xHH),
// so text from outside cannot forge lines. A line that cannot be written is dropped: logging never
// raises an error in its caller. A message longer than LOG_MAX_MESSAGE bytes (before escaping) is
// cut there and ends in "...".
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/value.h"

namespace tavimo {

constexpr size_t LOG_MAX_MESSAGE = 8192;

// Appends one line of the given type ("SYSTEM", "STATUS", "ERROR", "WARNING", "DEBUG").
void log_submit(const char* type, std::span<const Value> parts);

template <class... A>
void log_system(A&&... parts) {
  Value v[] = {Value(std::forward<A>(parts))...};
  log_submit("SYSTEM", v);
}
template <class... A>
void log_status(A&&... parts) {
  Value v[] = {Value(std::forward<A>(parts))...};
  log_submit("STATUS", v);
}
template <class... A>
void log_error(A&&... parts) {
  Value v[] = {Value(std::forward<A>(parts))...};
  log_submit("ERROR", v);
}
template <class... A>
void log_warning(A&&... parts) {
  Value v[] = {Value(std::forward<A>(parts))...};
  log_submit("WARNING", v);
}

// Writes only when level is at most the verbosity set by log_verbose (0 at start-up).
void log_debug_parts(const Value& msg, int level, std::span<const Value> rest);
template <class... A>
void log_debug(const Value& msg, int level, A&&... parts) {
  Value v[] = {Value(), Value(std::forward<A>(parts))...};
  log_debug_parts(msg, level, std::span<const Value>(v + 1, sizeof...(A)));
}
void log_verbose(int level);

// Tests can watch the log: every line written (or that would be written) is also handed to the
// sink as its type and its message text. An empty function removes the sink.
using LogSink = std::function<void(const std::string& type, const std::string& message)>;
void log_set_sink(LogSink sink);

// The text of one log line written at the given time (seconds since the epoch, shown in local
// time), ended by a line feed.
std::string log_line(const std::string& type, std::span<const Value> parts, int64_t seconds);

namespace log {

// Start-up of the log, run once by core_init before anything logs: verbosity 0; the log folder
// system_directory + separator + "log"; this run's file in it, "log_" + the start time as
// "%Y%m%d_%H%M%S" in local time + ".txt"; and whether logging is on, which holds for the whole
// run: only when the system directory and the log folder both exist now. Neither is created; a
// run started without the folder logs nothing, even after the folder appears.
void start(const std::string& system_directory, const std::string& separator);
void start(const std::string& system_directory, const std::string& separator, int64_t start_seconds);

std::string path();  // the log folder
std::string file();  // this run's log file
bool on();

// The log lock (a mutex of core/thread.h): held around every file operation of the log and the
// log folder's clean-up. It is not recursive: a thread that took it with grab must release it
// before it logs (logging while holding it is an error).
Value mutex();
void grab();
void release();

// Writes a line like log_submit, but takes the log lock only when that needs no wait: for the
// fatal-error handler, which may run while the failing thread holds the lock.
void submit_nowait(const char* type, std::span<const Value> parts);

}  // namespace log
}  // namespace tavimo
