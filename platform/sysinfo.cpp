#include "platform/sysinfo.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

namespace tavimo {

namespace sysinfo_build {
extern const char* const repository;
extern const char* const repository_date;
extern const char* const build_hash;
extern const long long build_epoch;
}  // namespace sysinfo_build

namespace {

bool filled = false;
std::string directory;

// The build time in the local time of this machine. The time formatter of the core utilities
// gives the same text for these two formats.
Value format_epoch(const char* fmt) {
  time_t t = static_cast<time_t>(sysinfo_build::build_epoch);
  struct tm tm_local {};
  localtime_r(&t, &tm_local);
  char buf[64];
  size_t n = strftime(buf, sizeof buf, fmt, &tm_local);
  return Value(std::string(buf, n));
}

}  // namespace

void sysinfo_setup() {
  if (filled) return;
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  // A working directory that cannot be named still works as the relative directory ".".
  directory = ec ? std::string(".") : cwd.string();
  filled = true;
}

void sysinfo_ensure_directory() {
  sysinfo_setup();
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(directory, ec))) {
    std::filesystem::create_directories(directory, ec);
  }
}

Value system_platform() { return Value("linux"); }

Value system_directory() {
  sysinfo_setup();
  return Value(directory);
}

Value system_appdirectory() { return Value(false); }

Value system_appname() { return Value("Tavimo"); }

Value system_pathseparator() { return Value("/"); }

Value system_cmdarg() { return Value(false); }

Value system_buildepoch() { return Value(sysinfo_build::build_epoch); }

Value system_builddate() { return format_epoch("%Y-%m-%d"); }

Value system_builddatetime() { return format_epoch("%Y-%m-%d %H:%M:%S"); }

Value system_buildhash() { return Value(sysinfo_build::build_hash); }

Value system_repository() { return Value(sysinfo_build::repository); }

Value system_repositorydate() { return Value(sysinfo_build::repository_date); }

}  // namespace tavimo
