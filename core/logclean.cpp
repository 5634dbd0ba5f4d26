/*
 * Lists the log folder under the log lock, keeps the LOG_FILES_KEPT newest log files by name and
 * deletes the rest. Failed deletions are collected and logged only after the lock is released.
 */
#include "core/logclean.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/thread.h"

namespace tavimo {

bool log_file_name_p(const std::string& name) {
  // Each 'd' must be a decimal digit and every other character must match exactly; the size check
  // rejects any name that is not the pattern's 23 characters long.
  static const char pattern[] = "log_dddddddd_dddddd.txt";
  if (name.size() != sizeof pattern - 1) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != pattern[i]) return false;
  }
  return true;
}

void log_folder_cleanup() {
  if (!log::on()) return;
  std::string folder = log::path();
  std::vector<std::pair<std::string, std::string>> failures;  // name, reason
  {
    MutexGuard guard(log::mutex());
    std::vector<std::string> names;
    // If the folder cannot be opened, nothing is listed, so nothing is deleted and no warning is
    // logged.
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (!log_file_name_p(name)) continue;
        struct stat st {};
        std::string full = folder + "/" + name;
        // lstat does not follow links, so a symbolic link named like a log file is neither counted
        // nor deleted.
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
      }
      closedir(d);
    }
    // The digit fields have a fixed width, so descending name order puts the newest first. With 12
    // matching files, indexes 9 to 11 (the three oldest) are deleted.
    std::sort(names.begin(), names.end(), std::greater<>());
    for (size_t i = LOG_FILES_KEPT; i < names.size(); ++i) {
      std::string full = folder + "/" + names[i];
      if (unlink(full.c_str()) != 0) failures.emplace_back(names[i], std::strerror(errno));
    }
  }
  // Logged after the lock is released: it is not recursive.
  for (auto& [name, reason] : failures) log_warning("log-folder-cleanup: cannot delete ", name, ": ", reason);
}

}  // namespace tavimo
