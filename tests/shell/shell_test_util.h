// Helpers shared by the shell tests: recording hooks and watching the end of the process.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/value.h"
#include "platform/events.h"
#include "platform/hooks.h"

namespace tavimo::test {

// Thrown by the exit handler that the tests install: the process would have ended here.
struct Exited {
  int status;
};

struct Call {
  std::string hook;  // "init", "event", "terminate", "suspend" or "resume"
  int a = 0, b = 0, c = 0;
  bool operator==(const Call&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << c.hook << "(" << c.a << "," << c.b << "," << c.c << ")";
}

// Registers hooks that record every call, in order, together with the log lines written.
struct Recorder {
  std::vector<Call> calls;
  std::vector<std::string> log_lines;

  static int num(const Value& v) { return static_cast<int>(v.to_int()); }

  Value init_hook() {
    return Value::procedure("init", 2, 2, [this](std::span<const Value> a) {
      calls.push_back({"init", num(a[0]), num(a[1])});
      if (on_init) on_init(num(a[0]), num(a[1]));
      return Value::void_();
    });
  }
  Value event_hook() {
    return Value::procedure("event", 3, 3, [this](std::span<const Value> a) {
      calls.push_back({"event", num(a[0]), num(a[1]), num(a[2])});
      if (on_event) on_event(num(a[0]), num(a[1]), num(a[2]));
      return Value::void_();
    });
  }
  Value nullary(const char* name) {
    return Value::procedure(name, 0, 0, [this, name](std::span<const Value>) {
      calls.push_back({name});
      return Value::void_();
    });
  }
  void register_all() {
    tavimo::main(init_hook(), event_hook(), nullary("terminate"), nullary("suspend"), nullary("resume"));
  }

  std::function<void(int, int)> on_init;
  std::function<void(int, int, int)> on_event;
};

// The calls a test expects, in order.
inline std::vector<Call> events(std::initializer_list<Call> c) { return c; }

// Starts every test from the bridge's start state with the end of the process made observable
// and the log watched.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events_init();
    sys::set_exit_handler([](int status) { throw Exited{status}; });
    log_set_sink(
        [this](const std::string& type, const std::string& msg) { rec.log_lines.push_back("[" + type + "] " + msg); });
  }
  void TearDown() override {
    log_set_sink(nullptr);
    sys::set_exit_handler(nullptr);
    events_init();
  }
  Recorder rec;
};

}  // namespace tavimo::test
