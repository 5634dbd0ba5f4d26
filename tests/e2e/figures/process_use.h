// What another process uses, from /proc: its memory and its CPU time so far.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "harness.h"

namespace tavimo::e2e {

// A field of the process's status in KiB ("VmRSS:", "VmHWM:"); 0 when it is not there.
inline double kib_of(pid_t pid, const char* field) {
  std::stringstream ss(file_text("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(ss, line))
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field));
  return 0;
}

// The CPU time of another process so far, in seconds (in clock ticks of 10 ms).
inline double cpu_of(pid_t pid) {
  std::string text = file_text("/proc/" + std::to_string(pid) + "/stat");
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::stringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::atof(field.c_str());
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace tavimo::e2e
