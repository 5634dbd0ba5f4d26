/*
 * Formats 32-bit second counts as text with a strftime-like expander, and reads text back with a
 * strptime-like parser. A formatter checks its argument with seconds_arg, gets calendar fields
 * from calendar (gmtime_r or localtime_r), and expand writes them through Out into a per-thread
 * TextArea capped at 59 characters. area_text then returns the text without a cut-off multi-byte
 * tail. format_instant keeps a one-entry per-thread Cache whose hit re-reads instant_area, so only
 * instant formatting may write that area; durations use duration_area. Parsing fills a std::tm
 * that string_to_seconds hands to mktime.
 */
#include "core/timetext.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/numtext.h"

namespace tavimo {

namespace {

// Result limit in bytes; the arrays below hold one byte more than this.
constexpr size_t kMaxText = 59;
constexpr uint32_t kCalendarMax = 2147483647;
// Returned by string_to_seconds for any failure; it lies outside the calendar range, so no parsed
// instant can equal it.
constexpr int64_t kFailure = 4294967295;

// Indexed by tm_wday (0 is Sunday) and tm_mon (0 is January), both when formatting and when
// Parser::name looks names up.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kDaysShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kMonthsShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Result areas: one for the cached instant formatter, one for durations. Each thread has its
// own, so formatting needs no lock and allocates nothing but the returned string.
struct TextArea {
  // Holds exactly the written bytes, with no terminating nul; len alone marks the end.
  char text[kMaxText + 1];
  size_t len = 0;
};
thread_local TextArea instant_area;
thread_local TextArea duration_area;

// Key of the last instant formatted on this thread. Its text lives in instant_area. format keeps
// at most 59 bytes, and a lookup only accepts formats of at most that size.
struct Cache {
  bool valid = false;
  uint32_t seconds = 0;
  bool utc = false;
  char format[kMaxText + 1];
  size_t format_len = 0;
};
thread_local Cache cache;

// Writes into a text area up to the 59-character limit.
class Out {
 public:
  // Starting an Out empties its area, so the previous result in that area is lost.
  explicit Out(TextArea& a) : a_(a) { a_.len = 0; }
  bool full() const { return a_.len >= kMaxText; }
  // Characters past the limit are dropped silently; callers check full() only to stop early.
  void put(char c) {
    if (!full()) a_.text[a_.len++] = c;
  }
  void puts(const char* s) {
    while (*s && !full()) a_.text[a_.len++] = *s++;
  }
  // The number rule of the directives: the value's digits (its 8 lowest at most; none for a
  // value of 0 or less), filled on the left up to the width.
  void num(long v, int width, char fill) {
    // Eight digits suffice because v is reduced modulo 10^8 first. Example: num(7, 2, '0') writes
    // "07", and num(0, 2, '0') writes "00" (fill only).
    char digits[8];
    int n = 0;
    if (v > 0) {
      v %= 100000000;
      while (v > 0) {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
      }
    }
    for (int i = n; i < width; i++) put(fill);
    while (n > 0) put(digits[--n]);
  }
  std::string result() const { return area_text(a_); }

  // The text of an area; a multi-byte character that the limit cut short is left out.
  static std::string area_text(const TextArea& a) {
    // Only a full area can end inside a character. Example: the last two bytes are a 0xE2 lead and
    // one continuation byte, so back is 1 and need is 3. Since 2 < 3, the length drops to just
    // before the lead byte.
    size_t len = a.len;
    if (len == kMaxText) {
      size_t i = len;
      size_t back = 0;
      while (i > 0 && back < 3 && (static_cast<unsigned char>(a.text[i - 1]) & 0xc0) == 0x80) {
        i--;
        back++;
      }
      if (i > 0) {
        unsigned char lead = static_cast<unsigned char>(a.text[i - 1]);
        size_t need = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        if (need > 1 && back + 1 < need) len = i - 1;
      }
    }
    return std::string(a.text, len);
  }

 private:
  TextArea& a_;
};

}  // namespace

// The bounds -1 and 2^32 are exclusive, so truncation toward zero lands in 0..4294967295. Example:
// -0.5 is accepted and counts as 0.
bool seconds_formattable_p(const Value& seconds) {
  if (!seconds.is_real()) return false;
  const double d = seconds.to_double();
  return std::isfinite(d) && d > -1.0 && d < 4294967296.0;
}

namespace {

uint32_t seconds_arg(const char* proc, const Value& seconds) {
  Value s = fix(seconds);
  // The error names the procedure and the argument as the caller wrote it, not its truncation.
  if (!s.is_fixnum() || s.as_fixnum() < 0 || s.as_fixnum() > 4294967295LL)
    raise(std::string(proc) + ": (Argument 1) Out of range: " + write(seconds));
  return static_cast<uint32_t>(s.as_fixnum());
}

// The calendar fields of an instant in the 32-bit range; false when there are none.
bool calendar(uint32_t s, bool utc, std::tm& t) {
  // Values above the signed 32-bit maximum yield no fields, and the formatter then writes "".
  if (s > kCalendarMax) return false;
  std::time_t tt = static_cast<std::time_t>(s);
  if (utc) return gmtime_r(&tt, &t) != nullptr;
  if (!localtime_r(&tt, &t)) return false;
  return t.tm_year >= 70;  // local time before the epoch (zones west of UTC)
}

int hour12(int h) { return h % 12 == 0 ? 12 : h % 12; }

// Renumbers weekdays to start on Monday: Sunday (0) becomes 6 and Monday becomes 0.
int days_since_monday(int wday) { return wday == 0 ? 6 : wday - 1; }

void locale_text(Out& o, const char* directive, const std::tm& t) {
  char room[256];
  // strftime returns 0 both for an empty text and for one that does not fit 256 bytes; either way
  // nothing is written.
  if (std::strftime(room, sizeof room, directive, &t) > 0) o.puts(room);
}

void expand(Out& o, std::string_view f, const std::tm& t) {
  const int year = t.tm_year + 1900;
  // Nested calls for %D, %r, %R and %T write into the same Out, so the 59-byte limit covers the
  // whole expansion.
  for (size_t i = 0; i < f.size() && !o.full(); i++) {
    char c = f[i];
    if (c != '%') {
      o.put(c);
      continue;
    }
    // A lone % at the end of the format is written as itself.
    if (i + 1 == f.size()) {
      o.put('%');
      break;
    }
    c = f[++i];
    // The E and O modifiers are read and ignored. A modifier at the very end is written as its
    // letter.
    if (c == 'E' || c == 'O') {
      if (i + 1 == f.size()) {
        o.put(c);
        break;
      }
      c = f[++i];
    }
    switch (c) {
      case 'a':
        if (t.tm_wday >= 0 && t.tm_wday <= 6) o.puts(kDaysShort[t.tm_wday]);
        break;
      case 'A':
        if (t.tm_wday >= 0 && t.tm_wday <= 6) o.puts(kDays[t.tm_wday]);
        break;
      case 'b':
      case 'h':
        if (t.tm_mon >= 0 && t.tm_mon <= 11) o.puts(kMonthsShort[t.tm_mon]);
        break;
      case 'B':
        if (t.tm_mon >= 0 && t.tm_mon <= 11) o.puts(kMonths[t.tm_mon]);
        break;
      case 'c':
        locale_text(o, "%c", t);
        break;
      case 'C':
        // Example: the year 2024 gives 20. A year below 100 gives "00", since num writes no digits
        // for 0.
        o.num(year / 100, 2, '0');
        break;
      case 'd':
        o.num(t.tm_mday, 2, '0');
        break;
      case 'D':
        expand(o, "%m/%d/%y", t);
        break;
      case 'e':
        o.num(t.tm_mday, 2, ' ');
        break;
      case 'H':
        o.num(t.tm_hour, 2, '0');
        break;
      case 'I':
        o.num(hour12(t.tm_hour), 2, '0');
        break;
      case 'j':
        o.num(t.tm_yday + 1, 3, '0');
        break;
      case 'k':
        o.num(t.tm_hour, 2, ' ');
        break;
      case 'l':
        o.num(hour12(t.tm_hour), 2, ' ');
        break;
      case 'm':
        o.num(t.tm_mon + 1, 2, '0');
        break;
      case 'M':
        o.num(t.tm_min, 2, '0');
        break;
      case 'n':
        o.put('\n');
        break;
      case 'p':
        o.puts(t.tm_hour < 12 ? "AM" : "PM");
        break;
      case 'r':
        expand(o, "%I:%M:%S %p", t);
        break;
      case 'R':
        expand(o, "%H:%M", t);
        break;
      case 's': {
        // All fields back through the local-time conversion, daylight-saving flag included;
        // 0 and failures give no text.
        std::tm copy = t;
        std::time_t back = std::mktime(&copy);
        // Requiring back > 0 means the epoch itself also gives no text. On the UTC path mktime
        // still reads the fields as local time.
        if (back > 0 && back <= static_cast<std::time_t>(kCalendarMax)) {
          char digits[14];
          std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(back));
          o.puts(digits);
        }
        break;
      }
      case 'S':
        o.num(t.tm_sec, 2, '0');
        break;
      case 't':
        o.put('\t');
        break;
      case 'T':
        expand(o, "%H:%M:%S", t);
        break;
      case 'u':
        // ISO weekday numbering: Sunday (0) becomes 7.
        o.num(t.tm_wday == 0 ? 7 : t.tm_wday, 1, '0');
        break;
      case 'U':
        // Sunday-based week number. Example: for January 1 on a Sunday, (0+7-0)/7 = 1; on a
        // Saturday, (0+7-6)/7 = 0.
        o.num((t.tm_yday + 7 - t.tm_wday) / 7, 2, '0');
        break;
      case 'V': {
        // ISO-style week inside the year; days before week 1 and late-December days of the
        // next year's week 1 are week 53.
        int x = t.tm_yday + 7 - days_since_monday(t.tm_wday);
        // Example: for January 1 on a Thursday, x is 0+7-3 = 4; 4/7 is 0 and 4%7 > 3 adds one, so
        // week 1. On a Friday, x is 3 and the week is 0, written as 53.
        int week = x / 7 + (x % 7 > 3 ? 1 : 0);
        o.num(week == 0 ? 53 : week, 2, '0');
        break;
      }
      case 'w':
        o.num(t.tm_wday, 1, '0');
        break;
      case 'W':
        o.num((t.tm_yday + 7 - days_since_monday(t.tm_wday)) / 7, 2, '0');
        break;
      case 'x':
        locale_text(o, "%x", t);
        break;
      case 'X':
        locale_text(o, "%X", t);
        break;
      case 'y':
        o.num(year % 100, 2, '0');
        break;
      case 'Y':
        o.num(year, 4, '0');
        break;
      default:
        // Any other directive letter is written bare, so %% gives "%".
        o.put(c);
        break;  // also %% and %q
    }
  }
}

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Writes the year less 1946, the day of the year in thousandths of its length, and the time of day
// in tenths (1440/144 = 10 steps). Example: 2000-01-01 00:00 gives 54, 1*1000/366 = 2 and 0, so
// "Stardate 54002.0".
void stardate(Out& o, const std::tm& t) {
  const int year = t.tm_year + 1900;
  char text[64];
  std::snprintf(text, sizeof text, "Stardate %2d%03d.%01d", year - 1946,
                (t.tm_yday + 1) * 1000 / (leap(year) ? 366 : 365), (t.tm_hour * 60 + t.tm_min) / 144);
  o.puts(text);
}

std::string format_instant(const char* proc, const Value& seconds, std::string_view format, bool utc) {
  uint32_t s = seconds_arg(proc, seconds);
  Cache& c = cache;
  // A hit returns the stored area text without expanding again. Formats longer than the limit
  // never hit, even when their first 59 bytes were stored.
  if (c.valid && c.seconds == s && c.utc == utc && format.size() <= kMaxText &&
      std::string_view(c.format, c.format_len) == format)
    return Out::area_text(instant_area);
  Out o(instant_area);
  std::tm t{};
  if (calendar(s, utc, t)) {
    // Only the first two characters are checked; the rest of a %Q format is not read.
    if (format.substr(0, 2) == "%Q")
      stardate(o, t);
    else
      expand(o, format, t);
  }
  // The key is stored even when calendar failed, so the empty result is cached too.
  c.valid = true;
  c.seconds = s;
  c.utc = utc;
  c.format_len = std::min(format.size(), kMaxText);
  std::memcpy(c.format, format.data(), c.format_len);
  return o.result();
}

// ---- parsing ----

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

class Parser {
 public:
  Parser(std::string_view text, std::tm& t) : text_(text), t_(t) {}

  // Walks the format over the text from the current position; false when they do not match.
  bool run(std::string_view f) {
    // Local to this call, so each sub-format run by sub starts without a year memory.
    bool year_set = false;  // %y or %C has set the year in this format
    for (size_t i = 0; i < f.size(); i++) {
      char c = f[i];
      // Whitespace in the format skips any amount of whitespace in the text, including none.
      if (space(c)) {
        skip_space();
        continue;
      }
      if (c != '%') {
        if (pos_ < text_.size() && text_[pos_] == c) {
          pos_++;
          continue;
        }
        return false;
      }
      if (++i >= f.size()) return false;
      char mod = 0;
      c = f[i];
      if (c == 'E' || c == 'O') {
        mod = c;
        if (++i >= f.size()) return false;
        c = f[i];
        // Two modifiers in a row make the format fail.
        if (c == 'E' || c == 'O') return false;
      }
      auto allows = [mod](bool e, bool o) { return mod == 0 || (mod == 'E' && e) || (mod == 'O' && o); };
      int v = 0;
      switch (c) {
        case '%':
          if (!allows(true, true) || pos_ >= text_.size() || text_[pos_] != '%') return false;
          pos_++;
          break;
        case 'a':
        case 'A':
          // mktime ignores tm_wday and tm_yday, so %a, %A and %j check the text without changing
          // the result.
          if (!allows(false, false) || !name(kDays, kDaysShort, 7, t_.tm_wday)) return false;
          break;
        case 'b':
        case 'B':
        case 'h':
          if (!allows(false, false) || !name(kMonths, kMonthsShort, 12, t_.tm_mon)) return false;
          break;
        case 'C':
          if (!allows(true, false) || !number(0, 99, v)) return false;
          // A %C after %y keeps that year's last two digits. Example: "%y%C" on "9919" gives 1999.
          t_.tm_year = (year_set ? v * 100 + (t_.tm_year + 1900) % 100 : v * 100) - 1900;
          year_set = true;
          break;
        case 'c':
          if (!allows(true, false) || !sub("%x %X")) return false;
          break;
        case 'D':
          if (!allows(false, false) || !sub("%m/%d/%y")) return false;
          break;
        case 'd':
        case 'e':
          if (!allows(false, true) || !number(1, 31, t_.tm_mday)) return false;
          break;
        case 'H':
          if (!allows(false, true) || !number(0, 23, t_.tm_hour)) return false;
          break;
        case 'I':
          if (!allows(false, true) || !number(1, 12, v)) return false;
          // Noon and midnight are stored as 0 here; a later %p adds 12 for "pm", so "12 pm" gives
          // 12 and "12 am" gives 0.
          t_.tm_hour = v % 12;
          break;
        case 'j':
          if (!allows(false, false) || !number(1, 366, v)) return false;
          t_.tm_yday = v - 1;
          break;
        case 'k':
          if (!allows(false, false) || !number(0, 23, t_.tm_hour)) return false;
          break;
        case 'l':
          if (!allows(false, false) || !number(1, 12, v)) return false;
          t_.tm_hour = v % 12;
          break;
        case 'm':
          if (!allows(false, true) || !number(1, 12, v)) return false;
          t_.tm_mon = v - 1;
          break;
        case 'M':
          if (!allows(false, true) || !number(0, 59, t_.tm_min)) return false;
          break;
        case 'n':
        case 't':
          if (!allows(false, false)) return false;
          skip_space();
          break;
        case 'p': {
          if (!allows(false, false) || pos_ + 2 > text_.size()) return false;
          char a = lower(text_[pos_]), b = lower(text_[pos_ + 1]);
          if (b != 'm' || (a != 'a' && a != 'p') || t_.tm_hour < 0 || t_.tm_hour > 11) return false;
          if (a == 'p') t_.tm_hour += 12;
          pos_ += 2;
          break;
        }
        case 'r':
          if (!allows(false, false) || !sub("%I:%M:%S %p")) return false;
          break;
        case 'R':
          if (!allows(false, false) || !sub("%H:%M")) return false;
          break;
        case 'S':
          if (!allows(false, true) || !number(0, 61, t_.tm_sec)) return false;
          break;
        case 'T':
          if (!allows(false, false) || !sub("%H:%M:%S")) return false;
          break;
        case 'U':
        case 'W':
          // Week numbers are checked for range and then dropped.
          if (!allows(false, true) || !number(0, 53, v)) return false;
          break;
        case 'w':
          if (!allows(false, true) || !number(0, 6, t_.tm_wday)) return false;
          break;
        case 'x':
          if (!allows(true, false) || !sub("%m/%d/%y")) return false;
          break;
        case 'X':
          if (!allows(true, false) || !sub("%H:%M:%S")) return false;
          break;
        case 'y':
          if (!allows(true, true) || !number(0, 99, v)) return false;
          // After %C the century stays and %y sets the last two digits. Example: "%C%y" on "1999"
          // gives 1900, then 1999.
          if (year_set)
            t_.tm_year = ((t_.tm_year + 1900) / 100 * 100 + v) - 1900;
          else
            t_.tm_year = (v <= 68 ? 2000 + v : 1900 + v) - 1900;
          year_set = true;
          break;
        case 'Y':
          if (!allows(true, false) || !number(0, 9999, v)) return false;
          t_.tm_year = v - 1900;
          break;
        default:
          return false;
      }
    }
    return true;
  }

 private:
  void skip_space() {
    while (pos_ < text_.size() && space(text_[pos_])) pos_++;
  }

  // A sub-format starts with its own memory of the year.
  bool sub(std::string_view f) { return run(f); }

  // Digits up to the count of the upper bound's digits, stopping early once another digit
  // could only exceed the bound; the value must lie within the bounds.
  bool number(int lo, int hi, int& out) {
    if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') return false;
    int digits = 0;
    // Counts the digits of hi: 2 for 12, 4 for 9999.
    for (int h = hi; h > 0; h /= 10) digits++;
    int v = 0;
    do {
      v = v * 10 + (text_[pos_++] - '0');
    } while (--digits > 0 && v * 10 <= hi && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9');
    if (v < lo || v > hi) return false;
    out = v;
    return true;
  }

  // Compares ASCII letters without regard to case; only the name's length of text has to match,
  // whatever follows.
  bool matches(const char* name) const {
    size_t n = std::strlen(name);
    if (pos_ + n > text_.size()) return false;
    for (size_t i = 0; i < n; i++)
      if (lower(text_[pos_ + i]) != lower(name[i])) return false;
    return true;
  }

  bool name(const char* const* full, const char* const* brief, int count, int& out) {
    for (int i = 0; i < count; i++) {
      // The full name is tried before the short one, so "March" consumes five characters rather
      // than three.
      for (const char* n : {full[i], brief[i]}) {
        if (matches(n)) {
          pos_ += std::strlen(n);
          out = i;
          return true;
        }
      }
    }
    return false;
  }

  std::string_view text_;
  std::tm& t_;
  // Shared across nested sub calls, so a sub-format continues where the outer format stopped.
  size_t pos_ = 0;
};

}  // namespace

std::string seconds_to_string(const Value& seconds, std::string_view format) {
  return format_instant("seconds->string", seconds, format, false);
}

std::string localseconds_to_string(const Value& seconds, std::string_view format) {
  // Passes utc as true, so the seconds' fields come from gmtime_r with no zone shift.
  return format_instant("localseconds->string", seconds, format, true);
}

std::string seconds_to_timestamp(const Value& seconds) {
  return format_instant("seconds->timestamp", seconds, "%y%m%d-%H%M%S", false);
}

namespace {
Value clock_seconds(std::chrono::system_clock::time_point t) {
  // Keeps the fraction; seconds_arg then truncates it.
  return Value(std::chrono::duration<double>(t.time_since_epoch()).count());
}
}  // namespace

std::string time_to_string(std::chrono::system_clock::time_point t, std::string_view format) {
  return format_instant("time->string", clock_seconds(t), format, false);
}

std::string time_to_timestamp(std::chrono::system_clock::time_point t) {
  return format_instant("time->timestamp", clock_seconds(t), "%y%m%d-%H%M%S", false);
}

std::string secondselapsed_to_string(const Value& seconds, std::string_view format) {
  // Uses duration_area, so the cached instant text in instant_area stays intact.
  uint32_t s = seconds_arg("secondselapsed->string", seconds);
  std::tm t{};
  // Hours are not reduced modulo 24. Example: 90061 gives 25 hours, then 61 % 60 gives 1 minute
  // and 1 second.
  t.tm_hour = static_cast<int>(s / 3600);
  t.tm_min = static_cast<int>(s % 3600 / 60);
  t.tm_sec = static_cast<int>(s % 60);
  Out o(duration_area);
  // The other fields stay zero, so day, month and year directives write zero-based or filler text.
  expand(o, format, t);
  return o.result();
}

Value string_to_seconds(std::string_view text, std::string_view format) {
  std::tm t{};
  t.tm_mday = 1;  // a parse that sets no day means the first of the month
  if (!Parser(text, t).run(format)) return Value(kFailure);
  // -1 lets mktime decide whether daylight-saving time applies to the parsed local fields.
  t.tm_isdst = -1;
  std::time_t r = std::mktime(&t);
  // mktime's -1 failure value also lands here. Without a year the fields stay at 1900, before the
  // epoch, so the result is below 0 and fails.
  if (r < 0 || r > static_cast<std::time_t>(kCalendarMax)) return Value(kFailure);
  return Value(static_cast<long long>(r));
}

double current_time_seconds() {
  // Returns the clock's value as a double, including the fraction of a second.
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace tavimo
