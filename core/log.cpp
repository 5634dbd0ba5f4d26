#include "core/log.h"

#include <atomic>
#include <vector>

namespace tavimo {

namespace {
std::atomic<int> verbosity{0};
}

// Interim line writer: goes to standard error until the log file layer lands.
void log_submit(const char* type, std::span<const Value> parts) {
  std::string line = std::string("[") + type + "] ";
  for (auto& p : parts) line += display(p);
  fprintf(stderr, "%s\n", line.c_str());
}

void log_debug_parts(const Value& msg, int level, std::span<const Value> rest) {
  if (level > verbosity.load()) return;
  std::vector<Value> parts{msg};
  parts.insert(parts.end(), rest.begin(), rest.end());
  log_submit("DEBUG", parts);
}

void log_verbose(int level) { verbosity = level; }

}  // namespace tavimo
