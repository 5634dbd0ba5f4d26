// A C stdio file that closes itself, and the error that reading or writing one raises, shared by the
// byte-vector and CSV file procedures.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/value.h"

namespace tavimo::cfile {

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// Raises "<proc>: <what> <path>: <the system's reason>".
[[noreturn]] inline void file_error(const char* proc, const char* what, const std::string& path) {
  raise(std::string(proc) + ": " + what + " " + path + ": " + std::strerror(errno));
}

}  // namespace tavimo::cfile
