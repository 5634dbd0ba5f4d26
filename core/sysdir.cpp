/*
 * Gives the working directory as the default system directory, or "." when getcwd fails for any
 * reason except a buffer too short, and "/" as separator.
 */
#include "core/sysdir.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tavimo {

std::string default_system_directory() {
  std::vector<char> buf(1024);
  for (;;) {
    if (getcwd(buf.data(), buf.size())) return buf.data();
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
}

std::string default_path_separator() { return "/"; }

}  // namespace tavimo
