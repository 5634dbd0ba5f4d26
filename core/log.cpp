/*
 * Formats log lines and appends them to this run's file, with an optional sink that sees every
 * message. log::start fills the shared LogState once. write_line is the common body: it builds the
 * escaped message, hands it to the sink and appends the line when logging is on. log_submit,
 * submit_nowait and log::start take the runtime lock before touching the log mutex, so those three
 * always take the two locks in that order.
 */
#include "core/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/thread.h"

namespace tavimo {

namespace {

// Set by log::start, before other threads exist, and read under the runtime lock afterwards.
struct LogState {
  std::string path;
  std::string file;
  bool on = false;
  Value mutex = make_mutex();
  LogSink sink;
};

// Never destroyed: a thread may still log while the process ends.
LogState& state() {
  static auto* s = new LogState;
  return *s;
}

// Read by log_debug_parts without the runtime lock, hence atomic; log::start resets it to 0.
std::atomic<int> verbosity{0};

int64_t clock_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string local_time(int64_t seconds, const char* format) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  localtime_r(&t, &tm);
  char buf[64];
  // strftime returns 0 when the text does not fit the 64 bytes, which yields an empty string.
  size_t n = strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

void escape_into(std::string& out, const std::string& text) {
  // Bytes of 32 and above, including the bytes of multibyte characters, are copied unchanged. Only
  // the lower control bytes are escaped, and each \x form needs 4 characters plus the terminator
  // in buf.
  for (unsigned char c : text) {
    if (c >= 32) {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      char buf[5];
      snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
}

std::string message_of(std::span<const Value> parts) {
  std::string raw;
  for (auto& p : parts) {
    // The length is checked before each part, and display is given the room left, so the raw text
    // stops near LOG_MAX_MESSAGE; escaping afterwards can still lengthen it.
    if (raw.size() >= LOG_MAX_MESSAGE) {
      if (raw.size() == LOG_MAX_MESSAGE) raw += "...";  // a part cut short has its "..." already
      break;
    }
    raw += display(p, LOG_MAX_MESSAGE - raw.size());
  }
  std::string msg;
  escape_into(msg, raw);
  return msg;
}

std::string line_of(const std::string& type, const std::string& message, int64_t seconds) {
  std::string line = "[";
  escape_into(line, type);
  line += "] ";
  line += local_time(seconds, "%Y-%m-%d %T");
  line += ": ";
  line += message;
  line += '\n';
  return line;
}

// Appends the line in one write; any failure drops the line.
void append(const std::string& file, const std::string& line) {
  // O_NOFOLLOW makes the open fail when the file name is a symbolic link, and the line is then
  // dropped. O_APPEND places each write at the current end of the file.
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    // An interrupted write is retried; a zero-length or failed write ends the loop and can leave
    // the line partly written.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

// The body of a log call; the caller holds the runtime lock and, when it could, the log lock.
void write_line(const char* type, std::span<const Value> parts) {
  LogState& s = state();
  // The time is read before the message is built, so the stamp is that of the call.
  int64_t now = clock_seconds();
  std::string msg = message_of(parts);
  // The sink gets the message even when logging is off, and it gets it before the file write.
  if (s.sink) s.sink(type, msg);
  if (s.on) append(s.file, line_of(type, msg, now));
}

bool is_directory(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void log_submit(const char* type, std::span<const Value> parts) {
  rt::Lock lock;
  LogState& s = state();
  // With neither a file nor a sink there is nothing to do, and the log lock is not taken.
  if (!s.on && !s.sink) return;
  MutexGuard guard(s.mutex);
  write_line(type, parts);
}

void log_debug_parts(const Value& msg, int level, std::span<const Value> rest) {
  // With the default verbosity 0, only a level of 0 or lower writes; a level-1 call needs
  // log_verbose(1) or higher.
  if (level > verbosity.load()) return;
  std::vector<Value> parts{msg};
  parts.insert(parts.end(), rest.begin(), rest.end());
  log_submit("DEBUG", parts);
}

void log_verbose(int level) { verbosity = level; }

void log_set_sink(LogSink sink) {
  rt::Lock lock;
  state().sink = std::move(sink);
}

std::string log_line(const std::string& type, std::span<const Value> parts, int64_t seconds) {
  return line_of(type, message_of(parts), seconds);
}

namespace log {

void start(const std::string& system_directory, const std::string& separator) {
  start(system_directory, separator, clock_seconds());
}

void start(const std::string& system_directory, const std::string& separator, int64_t start_seconds) {
  rt::Lock lock;
  LogState& s = state();
  MutexGuard guard(s.mutex);
  // tzset loads the time zone rules before localtime_r formats the file name, since localtime_r
  // need not do this itself.
  tzset();
  verbosity = 0;
  s.path = system_directory + separator + "log";
  s.file = s.path + separator + "log_" + local_time(start_seconds, "%Y%m%d_%H%M%S") + ".txt";
  // This is decided once; later calls read s.on without checking the folders again.
  s.on = is_directory(system_directory) && is_directory(s.path);
}

std::string path() {
  rt::Lock lock;
  return state().path;
}

std::string file() {
  rt::Lock lock;
  return state().file;
}

bool on() {
  rt::Lock lock;
  return state().on;
}

Value mutex() {
  rt::Lock lock;
  return state().mutex;
}

// mutex() holds the runtime lock only while it fetches the Value, so the log lock is taken after
// the runtime lock has been released.
void grab() { mutex_lock(mutex()); }

void release() { mutex_unlock(mutex()); }

void submit_nowait(const char* type, std::span<const Value> parts) {
  rt::Lock lock;
  LogState& s = state();
  if (!s.on && !s.sink) return;
  // The line is written whether or not the lock was obtained; only a lock taken by this call is
  // released.
  bool locked = mutex_try_lock(s.mutex);
  write_line(type, parts);
  if (locked) mutex_unlock(s.mutex);
}

}  // namespace log
}  // namespace tavimo
