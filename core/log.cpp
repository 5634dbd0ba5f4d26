#include "core/log.h"

#include <atomic>
#include <vector>

namespace tavimo {

namespace {
std::atomic<int> verbosity{0};
LogSink sink;
}

// Interim line writer: goes to standard error until the log file layer lands.
void log_submit(const char* type, std::span<const Value> parts) {
  std::string msg;
  for (auto& p : parts) msg += display(p);
  if (sink) sink(type, msg);
  fprintf(stderr, "[%s] %s\n", type, msg.c_str());
}

void log_debug_parts(const Value& msg, int level, std::span<const Value> rest) {
  if (level > verbosity.load()) return;
  std::vector<Value> parts{msg};
  parts.insert(parts.end(), rest.begin(), rest.end());
  log_submit("DEBUG", parts);
}

void log_verbose(int level) { verbosity = level; }

}  // namespace tavimo

namespace tavimo {
void log_set_sink(LogSink s) { sink = std::move(s); }
}  // namespace tavimo
