// The log file: one line per call, "[" type "] " local time ": " and the message parts in
// display form, appended to log/log_<start time>.txt of the system directory.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "core/value.h"

namespace tavimo {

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

}  // namespace tavimo
