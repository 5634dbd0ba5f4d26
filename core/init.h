// The core's start-up: run once on the main thread, after the platform shell has fixed its system
// information and before any other module starts. From then on every module may log, and an error
// that escapes the main thread is logged and ends the process.
#pragma once

#include <chrono>
#include <string>

#include "core/sysdir.h"

namespace tavimo {

// What the platform shell passes in: where the system runs and which build it is.
struct CoreStartInfo {
  std::string system_directory = default_system_directory();
  std::string path_separator = default_path_separator();
  std::string appname = "Tavimo";
  std::string builddatetime;   // the build time, "%Y-%m-%d %H:%M:%S" in local time
  std::string repository;      // the source tree's name
  std::string repositorydate;  // the time of its last change
  std::string buildhash;       // the source revision
  // The frame time (sys::now) at start-up: the frame-rate window of `profile` begins here.
  double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
};

// In this order: sets up the log (core/log.h) and prunes the log folder (core/logclean.h),
// installs the fatal-error handler of the main thread (core/fatal.h), writes the three SYSTEM lines
// "Application <name> built <time>", "Repository <name> created <date>" and "Git hash <hash>",
// and starts the profiler afresh (core/profile.h).
//
// The globals that the other libraries keep (the RPC state and mutex, serial ports, codec and blob
// globals, the settings file, the named colours and gradients) are set by those libraries' own
// start-up functions, which the platform shell runs right after this one.
void core_init(const CoreStartInfo& info = CoreStartInfo());

}  // namespace tavimo
