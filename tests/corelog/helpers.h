// Small aids shared by the log tests: a scratch folder, a fixed time zone, reading a file's lines.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"

namespace corelog_test {

// A fresh folder under the temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavimo_corelog_XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
    chmod(path_.c_str(), 0755);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs the enclosed code in the given time zone.
class TzScope {
 public:
  explicit TzScope(const char* tz) {
    if (const char* old = getenv("TZ")) old_ = std::make_pair(true, std::string(old));
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TzScope() {
    if (old_.first) {
      setenv("TZ", old_.second.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::pair<bool, std::string> old_{false, ""};
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline void touch(const std::string& path) { std::ofstream(path) << "x\n"; }

// The names in a folder, sorted.
inline std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string local_time(time_t t, const char* format) {
  struct tm tm {};
  localtime_r(&t, &tm);
  char buf[64];
  return std::string(buf, strftime(buf, sizeof buf, format, &tm));
}

// A log line taken apart: "[" type "] " time ": " message. False when the line has another form.
struct ParsedLine {
  std::string type, time, message;
};
inline bool parse_line(const std::string& line, ParsedLine& out) {
  if (line.empty() || line[0] != '[') return false;
  size_t close = line.find("] ");
  if (close == std::string::npos) return false;
  out.type = line.substr(1, close - 1);
  std::string rest = line.substr(close + 2);
  static const char shape[] = "dddd-dd-dd dd:dd:dd: ";
  if (rest.size() < sizeof shape - 1) return false;
  for (size_t i = 0; i < sizeof shape - 1; ++i) {
    if (shape[i] == 'd' ? !isdigit(static_cast<unsigned char>(rest[i])) : rest[i] != shape[i]) return false;
  }
  out.time = rest.substr(0, 19);
  out.message = rest.substr(21);
  return true;
}

// Collects what the log hands to its sink while in scope.
class LogCapture {
 public:
  LogCapture() {
    tavimo::log_set_sink([this](const std::string& type, const std::string& msg) { lines.emplace_back(type, msg); });
  }
  ~LogCapture() { tavimo::log_set_sink(nullptr); }
  std::vector<std::pair<std::string, std::string>> lines;
};

}  // namespace corelog_test
