/*
 * Times named procedure calls and counts frames, and logs summaries of both through log_system.
 * All of it shares one ProfileState from state(). profileproc adds each run to a (count total)
 * list kept per name and reports the mean once the count passes BATCH. profile counts frames in a
 * window of FPS_WINDOW seconds. profile_state reads and clears the same state.
 */
#include "core/profile.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "core/log.h"

namespace tavimo {

namespace {

constexpr int64_t BATCH = 60;       // an entry is reported when its count exceeds this
constexpr double FPS_WINDOW = 5.0;  // seconds

struct ProfileState {
  Value table = Value::table();
  double fps_prv = 0.0;
  int64_t fps_count = 0;
};

// Made on first use and never deleted, so no destructor runs for it at exit.
ProfileState& state() {
  static auto* s = new ProfileState;
  return *s;
}

double clock_now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The "%f" text of x cut after one decimal (not rounded again).
std::string one_decimal(double x) {
  char buf[64];
  snprintf(buf, sizeof buf, "%f", x);
  std::string s = buf;
  size_t dot = s.find('.');
  // "%f" gives six decimals, so 57.692307 becomes "57.6". Texts without a point, such as "inf",
  // pass unchanged.
  if (dot != std::string::npos && dot + 2 < s.size()) s.resize(dot + 2);
  return s;
}

}  // namespace

Value profileproc(const Value& name, const Value& proc, std::span<const Value> args) {
  ProfileState& s = state();
  Value entry = table_ref(s.table, name, Value::false_());
  int64_t count = entry.truthy() ? entry.car().to_int() : 0;
  double total = entry.truthy() ? entry.cdr().car().to_double() : 0.0;
  double t0 = clock_now();
  Value result = proc.call(args);
  double d = clock_now() - t0;
  // Once 61 runs are stored, the 62nd call reports and discards its own time d: a total of 0.61 s
  // over 61 runs logs 1000 * 0.61 / 61 = 10 ms. The next call then starts a new entry from count
  // 0.
  if (count > BATCH) {
    double mean_ms = 1000.0 * (total / static_cast<double>(count));
    log_system("profile: ", name, ": ", mean_ms, "ms");
    table_delete(s.table, name);
  } else {
    table_set(s.table, name, list({Value(count + 1), Value(total + d)}));
  }
  return result;
}

void profile(double now) {
  ProfileState& s = state();
  // fps_prv starts at 0.0, so until reset runs, the first call's e is now itself.
  double e = now - s.fps_prv;
  if (e > FPS_WINDOW) {
    // The frame of this call is not yet counted: 300 earlier frames over e = 5.2 s give 57.69,
    // logged as "57.6".
    double rate = static_cast<double>(s.fps_count) / e;
    s.fps_prv = now;
    s.fps_count = 0;
    log_system("profile: ", one_decimal(rate), "fps");
  }
  ++s.fps_count;
}

namespace profile_state {

Value entry(const Value& name) { return table_ref(state().table, name, Value::false_()); }

void reset(double now) {
  ProfileState& s = state();
  s.table = Value::table();
  s.fps_prv = now;
  s.fps_count = 0;
}

int64_t frame_count() { return state().fps_count; }

}  // namespace profile_state
}  // namespace tavimo
