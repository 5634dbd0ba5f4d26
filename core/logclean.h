// Keeps the log folder from growing without end: run once at start-up, before the run's first log
// line, it deletes all but the 9 newest of the system's own log files.
#pragma once

#include <string>

namespace tavimo {

// The number of log files that a clean-up keeps.
constexpr int LOG_FILES_KEPT = 9;

// Whether name is that of one of the system's log files: "log_" + "%Y%m%d_%H%M%S" + ".txt".
bool log_file_name_p(const std::string& name);

// When logging is on: under the log lock, lists the log folder and deletes every regular file
// named like a log file except the LOG_FILES_KEPT whose names sort highest (the newest). Any other
// entry is left alone and not counted. A deletion that fails is logged as a WARNING and skipped.
void log_folder_cleanup();

}  // namespace tavimo
