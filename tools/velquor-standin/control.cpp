#include "tools/velquor-standin/control.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "comms/rpc_tcp.h"
#include "comms/sexpr.h"
#include "core/log.h"
#include "core/thread.h"

namespace tavimo::velquor {

namespace {

// A longer line makes read_line fail, which ends that connection; kIdleSeconds is the input
// deadline set again before each line.
constexpr size_t kMaxLine = 4096;
constexpr double kIdleSeconds = 600;

// Only a whole decimal string from 0 to 1000000 is accepted: "12x" fails because end stops at 'x',
// and "-3" fails the range check.
bool parse_int(const std::string& s, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < 0 || v > 1000000) return false;
  *out = static_cast<int>(v);
  return true;
}

bool parse_number(const std::string& s, double max, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // Writing !(v >= 0) rather than v < 0 also refuses NaN, because every comparison with NaN is
  // false.
  if (*end != '\0' || !(v >= 0) || v > max) return false;
  *out = v;
  return true;
}

bool parse_seconds(const std::string& s, double* out) { return parse_number(s, 3600, out); }

// The rest of the line after the first n words.
std::string rest_after(const std::string& line, int n) {
  // Words are runs of non-spaces. After the n-th word one separating space is dropped and the rest
  // keeps its spacing: for "inject 3 2  hi there" and n = 3 the result is " hi there".
  size_t i = 0;
  for (int w = 0; w < n; ++w) {
    while (i < line.size() && line[i] == ' ') ++i;
    while (i < line.size() && line[i] != ' ') ++i;
  }
  if (i < line.size() && line[i] == ' ') ++i;
  return line.substr(std::min(i, line.size()));
}

// "+SECONDS": a skip of the clock of up to a week.
bool parse_skip(const std::string& s, double* out) {
  // Needs '+' and at least one more character, so "+90" gives 90 while "90" and "+" are refused;
  // the limit is 604800 seconds.
  if (s.size() < 2 || s[0] != '+') return false;
  return parse_number(s.substr(1), 7 * 86400.0, out);
}

std::string ok(long n) { return "ok " + std::to_string(n) + "\n"; }
std::string ok_time(double t) {
  char text[48];
  std::snprintf(text, sizeof text, "ok %.3f\n", t);
  return text;
}
const char* kUsage =
    "error: unknown command (inject, message, page, drop, delay, malformed, flood, refuse, requests, users, offer, "
    "received, "
    "clock, phase, dialect, quit)\n";

// The alert answers and chat messages the server received, in order of arrival.
std::vector<std::string> received_lines(const Sim& sim) {
  std::vector<std::pair<double, std::string>> all;
  for (const AlertAnswer& a : sim.answers())
    all.emplace_back(a.time, "answer " + a.user + " " + a.to + " " + write(a.alert_time) + " " + a.answer);
  for (const ChatReceived& c : sim.chats()) all.emplace_back(c.time, "chat " + c.user + " " + c.to + " " + c.text);
  // The stable sort keeps each list's own order, and on equal times it puts answers before chats.
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& [t, line] : all) out.push_back(std::move(line));
  return out;
}

}  // namespace

// Trailing CR and LF are stripped, so lines ending in "\r\n" work. Arguments come from the
// whitespace-split words, but free text is cut from the line itself so its spacing survives. n is
// the default count of 1 for drop, delay, malformed and refuse; quit may be null.
std::string control_command(Standin& standin, const std::string& raw, bool* quit) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  if (w.empty()) return "error: empty command\n";
  const std::string& cmd = w[0];
  int n = 1;

  if (cmd == "inject" || cmd == "page") {
    int priority = 0;
    if (w.size() < 4 || !parse_int(w[2], &priority)) return "error: " + cmd + " TO PRIORITY TEXT\n";
    const std::string text = rest_after(line, 3);
    if (cmd == "inject") return ok(standin.sim().inject(w[1], priority, text));
    // A negative count from page means the room is unknown.
    int reached = standin.sim().page(w[1], priority, text);
    return reached < 0 ? "error: no room " + w[1] + "\n" : ok(reached);
  }
  if (cmd == "message") {
    // TIME and PRIORITY are one value each in the data syntax.
    auto datum = [](const std::string& word) {
      try {
        // A word holds no spaces, so a value such as "(1 2)" cannot be given here; "(1" fails to
        // read and becomes absent.
        Value v = sexpr_read("(" + word + "\n)");
        return is_list(v) && list_length(v) == 1 ? v.car() : Value::absent();
      } catch (const Error&) {
        return Value::absent();
      }
    };
    // With fewer than five words both values stay absent and the command is refused.
    const Value time = w.size() >= 5 ? datum(w[2]) : Value::absent();
    const Value priority = w.size() >= 5 ? datum(w[3]) : Value::absent();
    if (time.is_absent() || priority.is_absent()) return "error: message TO TIME PRIORITY TEXT\n";
    return ok(standin.sim().inject_as(w[1], time, priority, rest_after(line, 4)));
  }
  if (cmd == "drop") {
    if (w.size() > 2 || (w.size() == 2 && !parse_int(w[1], &n))) return "error: drop [N]\n";
    standin.drop_next(n);
    return "ok\n";
  }
  if (cmd == "delay") {
    double seconds = 0;
    if (w.size() < 2 || w.size() > 3 || !parse_seconds(w[1], &seconds) || (w.size() == 3 && !parse_int(w[2], &n)))
      return "error: delay SECONDS [N]\n";
    standin.delay_next(seconds, n);
    return "ok\n";
  }
  if (cmd == "malformed") {
    if (w.size() < 2 || w.size() > 3 || (w[1] != "shape" && w[1] != "element" && w[1] != "elements") ||
        (w.size() == 3 && !parse_int(w[2], &n)))
      return "error: malformed shape|element|elements [N]\n";
    standin.malformed_next(w[1] == "shape"     ? Malformed::Shape
                           : w[1] == "element" ? Malformed::Element
                                               : Malformed::Elements,
                           n);
    return "ok\n";
  }
  if (cmd == "flood") {
    int priority = 2;
    // Unlike the other counts, COUNT must be given here and may be 0; PRIORITY defaults to 2.
    if (w.size() < 2 || w.size() > 3 || !parse_int(w[1], &n) || n > 100000 ||
        (w.size() == 3 && (!parse_int(w[2], &priority) || priority < 1 || priority > 10)))
      return "error: flood COUNT [PRIORITY], COUNT 0 to 100000, PRIORITY 1 to 10\n";
    standin.flood(n, priority);
    return "ok\n";
  }
  if (cmd == "requests") {
    int from = 0;
    if (w.size() > 2 || (w.size() == 2 && !parse_int(w[1], &from))) return "error: requests [FROM]\n";
    auto reqs = standin.sim().requests();
    std::string out;
    long count = 0;
    // The indices are absolute, so a client can poll again from the count it has seen; a FROM past
    // the end lists nothing and replies "ok 0".
    for (size_t i = static_cast<size_t>(from); i < reqs.size(); ++i, ++count) {
      char t[32];
      std::snprintf(t, sizeof t, "%.3f", reqs[i].time);
      out += std::to_string(i) + " " + t + " " + write(reqs[i].request) + "\n";
    }
    return out + ok(count);
  }
  if (cmd == "users") {
    std::string out;
    for (const auto& u : Sim::users()) {
      out += u.name + " " + u.pin;
      for (const auto& r : standin.sim().rooms_of(u.name)) out += " " + r;
      out += "\n";
    }
    return out + ok(static_cast<long>(Sim::users().size()));
  }
  if (cmd == "refuse") {
    if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && !parse_int(w[2], &n))) return "error: refuse COMMAND [N]\n";
    standin.refuse_next(w[1], n);
    return "ok\n";
  }
  if (cmd == "offer") {
    if (w.size() != 3) return "error: offer FROM TO\n";
    return standin.sim().offer(w[1], w[2]) ? "ok\n" : "error: no offer from " + w[1] + " to " + w[2] + "\n";
  }
  if (cmd == "received") {
    int from = 0;
    if (w.size() > 2 || (w.size() == 2 && !parse_int(w[1], &from))) return "error: received [FROM]\n";
    std::vector<std::string> lines = received_lines(standin.sim());
    std::string out;
    long count = 0;
    for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i, ++count)
      out += std::to_string(i) + " " + lines[i] + "\n";
    return out + ok(count);
  }
  if (cmd == "clock") {
    double skip = 0;
    if (w.size() > 2 || (w.size() == 2 && !parse_skip(w[1], &skip))) return "error: clock [+SECONDS]\n";
    // A skip replies with the clock that skip_clock returns; without one it replies with now(),
    // both with three decimals.
    return ok_time(w.size() == 2 ? standin.sim().skip_clock(skip) : standin.sim().now());
  }
  if (cmd == "phase") {
    int phase = 0;
    // parse_int has already refused negatives, so only 0 to 3 get through.
    if (w.size() != 3 || !parse_int(w[2], &phase) || phase > 3) return "error: phase ROOM 0..3\n";
    return standin.sim().enter_phase(w[1], phase) ? "ok\n" : "error: no operating room " + w[1] + "\n";
  }
  if (cmd == "dialect") {
    // d is a copy, so changes take effect only through set_dialect.
    Dialect d = standin.sim().dialect();
    if (w.size() == 1) {
      std::vector<std::string> on;
      if (d.room_fields) on.push_back("room-fields on");
      if (d.bare_offers) on.push_back("bare-offers on");
      if (!d.answer.is_absent()) on.push_back("answer " + sexpr_write(d.answer));
      std::string out;
      for (const std::string& l : on) out += l + "\n";
      return out + ok(static_cast<long>(on.size()));
    }
    if (w[1] == "answer" && w.size() >= 3) {
      // "off" counts only as the sole word after "answer"; anything longer is read as data.
      if (w.size() == 3 && w[2] == "off") {
        d.answer = Value::absent();
      } else {
        // Exactly one value in the data syntax.
        Value values(false);
        try {
          values = sexpr_read("(" + rest_after(line, 2) + "\n)");
        } catch (const Error&) {
          // Not data: refused below.
        }
        if (!is_list(values) || list_length(values) != 1)
          return "error: dialect answer VALUE|off, VALUE as data: #f, (), 0, \"done\"\n";
        d.answer = values.car();
      }
      standin.sim().set_dialect(d);
      return "ok\n";
    }
    // flag points into the copy d, which is written back below.
    bool* flag = w[1] == "room-fields" ? &d.room_fields : w[1] == "bare-offers" ? &d.bare_offers : nullptr;
    if (!flag || w.size() != 3 || (w[2] != "on" && w[2] != "off"))
      return "error: dialect [room-fields|bare-offers on|off] or dialect answer VALUE|off\n";
    *flag = w[2] == "on";
    standin.sim().set_dialect(d);
    return "ok\n";
  }
  if (cmd == "quit") {
    if (quit) *quit = true;
    return "ok\n";
  }
  return kUsage;
}

namespace {

// Reads one line (without its end); false at the end of the stream or after a too long line.
bool read_line(const Value& conn, std::string* line) {
  // Reading one byte at a time consumes nothing past the newline. The '\n' is not stored, but a
  // '\r' stays in the line and control_command strips it.
  line->clear();
  uint8_t c = 0;
  for (;;) {
    if (tcp::read(conn, std::span<uint8_t>(&c, 1)) != 1) return false;
    if (c == '\n') return true;
    if (line->size() >= kMaxLine) return false;
    line->push_back(static_cast<char>(c));
  }
}

// The input deadline is set again before every line, so an idle connection lasts kIdleSeconds;
// each reply gets 10 seconds to go out. The connection is closed on every way out.
void serve_control(Standin& standin, const Value& conn) {
  try {
    std::string line;
    bool quit = false;
    while (!quit) {
      tcp::set_input_deadline(conn, kIdleSeconds);
      if (!read_line(conn, &line)) break;
      std::string reply = control_command(standin, line, &quit);
      tcp::set_output_deadline(conn, 10);
      tcp::write(conn, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(reply.data()), reply.size()));
      tcp::flush(conn);
    }
  } catch (const Error&) {
    // The peer went away.
  }
  tcp::close(conn);
}

}  // namespace

// Returns the accept thread, or false when the port cannot be opened.
Value start_control(Standin& standin, const std::string& address, int port) {
  Value listener;
  try {
    listener = tcp::listen(Value(address), Value(port));
  } catch (const Error& e) {
    log_error("velquor-standin: cannot open the control channel: ", e.what());
    return Value(false);
  }
  // Only a pointer is captured, so the Standin must outlive the accept thread and all connection
  // threads.
  Standin* s = &standin;
  Value thread = make_safe_thread(
      [listener, s] {
        // Ending the accept thread closes the port and ends the connections it started.
        struct Scope {
          Value listener;
          std::map<uint64_t, Value> threads;
          ~Scope() {
            tcp::close(listener);
            for (auto& [id, t] : threads) thread_terminate(t);
          }
        };
        // The accept thread holds the only owning pointer. Connection threads get a weak one, so a
        // finishing connection never keeps Scope alive and skips erasing once it is gone.
        auto scope = std::make_shared<Scope>();
        scope->listener = listener;
        for (uint64_t id = 0;; ++id) {
          Value conn = tcp::accept(listener, FOREVER);
          // A false result from accept is skipped and the loop waits again.
          if (conn.is_false()) continue;
          std::weak_ptr<Scope> weak = scope;
          Value t = make_safe_thread(
              [s, conn, weak, id] {
                serve_control(*s, conn);
                if (auto sc = weak.lock()) sc->threads.erase(id);
              },
              sym("velquor-control-connection"));
          // The entry is added before the thread starts, so a connection that ends at once cannot
          // erase its id before it is recorded.
          scope->threads.emplace(id, t);
          thread_start(t);
        }
      },
      sym("velquor-control"));
  thread_start(thread);
  return thread;
}

}  // namespace tavimo::velquor
