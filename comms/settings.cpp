#include "comms/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "comms/sexpr.h"
#include "core/sysdir.h"

namespace tavimo {

namespace {

// The system directory and path separator that the settings path is made of; the settings take
// them from here only.
std::string system_directory_text() { return default_system_directory(); }
std::string path_separator() { return default_path_separator(); }

[[noreturn]] void fail(const char* who, const std::string& what, int err) {
  raise(std::string(who) + ": " + what + ": " + std::strerror(err));
}

void require_loaded(const char* who) {
  if (!settings::table.is_table()) raise(std::string(who) + ": settings are not loaded");
}

// A table from an association list; where a key occurs twice the first entry counts.
Value table_from_alist(const Value& alist, const char* who) {
  if (!is_list(alist)) raise(std::string(who) + ": settings are not an association list");
  Value t = Value::table();
  for (Value p = alist; p.is_pair(); p = Value(p.cdr())) {
    const Value& entry = p.car();
    if (!entry.is_pair()) raise(std::string(who) + ": settings are not an association list");
    if (!table_has(t, entry.car())) table_set(t, entry.car(), entry.cdr());
  }
  return t;
}

Value copy_table(const Value& t) {
  Value c = Value::table();
  table_for_each(t, [&](const Value& k, const Value& v) { table_set(c, k, v); });
  return c;
}

// Writes text to a new file beside path and renames it over path, so that path holds either its
// old content or all of text. Raises on any failure, leaving path untouched.
void replace_file(const std::string& path, const std::string& text) {
  const char* who = "settings-save";
  std::string tmp = path + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) fail(who, "cannot write " + path, errno);
  int err = 0;
  struct stat old;
  mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  if (fchmod(fd, mode) != 0) err = errno;
  size_t done = 0;
  while (!err && done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      err = n < 0 ? errno : EIO;
    else
      done += static_cast<size_t>(n);
  }
  if (!err && fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && std::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    fail(who, "cannot write " + path, err);
  }
}

void save_table(const Value& t) { replace_file(settings::file(), sexpr_write(table_to_list(t))); }

// The content of path, or false in `exists` when there is no such file.
std::string read_file(const std::string& path, bool& exists) {
  const char* who = "settings-init";
  exists = true;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      exists = false;
      return {};
    }
    fail(who, "cannot read " + path, errno);
  }
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      fail(who, "cannot read " + path, err);
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

namespace settings {

std::string& file() {
  static std::string path = system_directory_text() + path_separator() + "config" + path_separator() + "settings.scm";
  return path;
}

Value table = Value(false);

}  // namespace settings

void settings_init(const Value& defaults) {
  Value dflt = table_from_alist(defaults, "settings-init");
  bool exists = false;
  std::string text;
  try {
    text = read_file(settings::file(), exists);
  } catch (const Error&) {
    settings::table = dflt;
    throw;
  }
  if (!exists) {
    save_table(dflt);
    settings::table = dflt;
    return;
  }
  // A file that does not parse leaves the defaults in memory.
  settings::table = dflt;
  Value stored = table_from_alist(sexpr_read(text), "settings-init");
  Value empty = Value("");
  table_for_each(dflt, [&](const Value& key, const Value& value) {
    Value have = table_ref(stored, key, empty);
    if (have.is_string() && have.str().empty()) table_set(stored, key, value);
  });
  settings::table = stored;
}

void settings_save() {
  require_loaded("settings-save");
  save_table(settings::table);
}

void settings_set(const Value& key, const Value& value) {
  require_loaded("settings-set!");
  Value next = copy_table(settings::table);
  table_set(next, key, value);
  save_table(next);
  table_set(settings::table, key, value);
}

Value settings_ref(const Value& key, const Value& dflt) {
  require_loaded("settings-ref");
  return table_ref(settings::table, key, dflt);
}

}  // namespace tavimo
