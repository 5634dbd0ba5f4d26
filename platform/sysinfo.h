// Where the system runs and which build it is. The values are fixed when the system starts (the
// first event) and never change afterwards; every procedure returns a new string (or false for a
// value that this platform does not have).
#pragma once

#include "core/value.h"

namespace tavimo {

Value system_platform();        // "linux"
Value system_directory();       // the working directory at start-up; the data folders lie below it
Value system_appdirectory();    // false on this platform
Value system_appname();         // "Tavimo"
Value system_pathseparator();   // "/"
Value system_cmdarg();          // false on this platform
Value system_buildepoch();      // the build time, seconds since 1970-01-01 UTC (exact integer)
Value system_builddate();       // the build time as "%Y-%m-%d" in the local time of the running machine
Value system_builddatetime();   // the build time as "%Y-%m-%d %H:%M:%S", local time likewise
Value system_buildhash();       // the source revision: 40 lower-case hexadecimal digits
Value system_repository();      // the name of the source tree the build was made from
Value system_repositorydate();  // the time of that tree's last change, as "Mon 2 Jan 2012 10:11:12 PST"

// Fills the values once; later calls change nothing. The system's start calls it first; the
// procedures above call it themselves when asked before that.
void sysinfo_setup();

// Creates the system directory when nothing of that name exists.
void sysinfo_ensure_directory();

}  // namespace tavimo
