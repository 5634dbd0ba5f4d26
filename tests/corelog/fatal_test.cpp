/*
 * Checks that an error nobody catches stops the process with FATAL_EXIT_STATUS after the log gets
 * two ERROR lines: the error's text prefixed by the failing thread's name, then "HALT". Each case
 * runs in a gtest death-test child. The fixture prepares a scratch system directory with a log
 * folder and fills `info` before the child starts. After the child exits, the parent reads the
 * single log file the child left behind. exception_to_string, which builds that first message, is
 * also tested directly.
 */
#include "core/fatal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/init.h"
#include "core/log.h"
#include "core/thread.h"
#include "helpers.h"

using namespace tavimo;
using namespace corelog_test;

namespace {

// Being [[noreturn]] lets the Value-returning lambdas below call this without a return statement
// of their own.
[[noreturn]] void fail_with(const std::string& text) { raise(text); }

// An error that nothing catches on the main thread.
void escape_main_thread(const std::string& text) noexcept { fail_with(text); }

// The fixture's `dir` and `info` are built in the parent, and a forked death-test child inherits
// them.
class Fatal : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the default "threadsafe" style, the child re-runs the test from the start and SetUp
    // would create a different mkdtemp folder. "fast" forks in place instead.
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's folder
    // The folder has to exist before core_init, or logging stays off for the run, as
    // HaltsWithLoggingOff relies on.
    std::filesystem::create_directory(dir / "log");
    info.system_directory = dir.path();
    info.path_separator = "/";
  }
  // The lines of the one log file that the child wrote.
  std::vector<std::string> log_lines() {
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(dir / "log")) files.push_back(e.path().string());
    // Each child writes exactly one file, because the loop in the safe-thread test empties the
    // folder between cases.
    EXPECT_EQ(files.size(), 1u);
    // The empty check keeps a failed count from indexing past the end; the test then fails on the
    // size check in expect_halt_lines.
    return files.empty() ? std::vector<std::string>{} : read_lines(files[0]);
  }
  // Checks that the log ends with the two halt lines for `first`.
  void expect_halt_lines(const std::string& first) {
    auto lines = log_lines();
    // ASSERT_* here only returns from this helper, not from the calling test, so callers must not
    // depend on it stopping them.
    ASSERT_GE(lines.size(), 2u);
    ParsedLine a, b;
    ASSERT_TRUE(parse_line(lines[lines.size() - 2], a)) << lines[lines.size() - 2];
    ASSERT_TRUE(parse_line(lines.back(), b)) << lines.back();
    EXPECT_EQ(a.type, "ERROR");
    EXPECT_EQ(a.message, first);
    EXPECT_EQ(b.type, "ERROR");
    EXPECT_EQ(b.message, "HALT");
  }
  TempDir dir;
  CoreStartInfo info;
};

}  // namespace

// The description is split at '\n', with one trailing newline dropped, and the pieces are joined
// last-first with ": ". For example "a\n\nb\n" gives a, "", b, which becomes "b: : a". An empty
// description gives "".
TEST(ExceptionText, LinesInReverseOrder) {
  struct Case {
    std::string description;
    std::string text;
  } cases[] = {
      {"one line\n", "one line"}, {"one line", "one line"}, {"first\nsecond\n", "second: first"},
      {"a\nb\nc", "c: b: a"},     {"a\n\nb\n", "b: : a"},   {"", ""},
  };
  for (auto& c : cases) {
    // Both the runtime's Error and a standard exception carried in an exception_ptr take the same
    // path.
    EXPECT_EQ(exception_to_string(Error(c.description)), c.text);
    EXPECT_EQ(exception_to_string(std::make_exception_ptr(std::runtime_error(c.description))), c.text);
  }
  // A thrown value that is not an exception has no text, so a fixed phrase stands in for it.
  EXPECT_EQ(exception_to_string(std::make_exception_ptr(42)), "unknown error");
}

TEST_F(Fatal, AnUncaughtErrorOnTheMainThreadHalts) {
  EXPECT_EXIT(
      {
        core_init(info);
        escape_main_thread("unbound variable: x");
      },
      ::testing::ExitedWithCode(FATAL_EXIT_STATUS), "");
  auto lines = log_lines();
  ASSERT_EQ(lines.size(), 5u);  // the three start-up lines, then the two halt lines
  // The main thread's name in the first halt line is "primordial".
  expect_halt_lines("primordial: unbound variable: x");
}

// The first line is prefixed with the thread's name: the given text or symbol, or "unnamed_thread"
// when none is given.
TEST_F(Fatal, AnUncaughtErrorInASafeThreadHalts) {
  Value proc = Value::procedure("body", 0, 0, [](std::span<const Value>) -> Value { fail_with("boom"); });
  Value extra[] = {Value("comms"), Value(1)};
  struct Case {
    const char* what;
    std::function<Value()> make;
    std::string first_line;
  } cases[] = {
      {"named", [] { return make_safe_thread([] { fail_with("first\nsecond\n"); }, Value("comms")); },
       "comms: second: first"},
      {"unnamed", [] { return make_safe_thread([] { fail_with("boom"); }); }, "unnamed_thread: boom"},
      {"two extra arguments", [&] { return make_safe_thread(proc, extra); }, "unnamed_thread: boom"},
      {"non-standard error", [] { return make_safe_thread([] { throw 42; }, sym("server")); }, "server: unknown error"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own child process. The runtime lock is held while joining, as the runtime
    // expects of thread calls.
    EXPECT_EXIT(
        {
          core_init(info);
          rt::Lock lock;
          thread_join(thread_start(c.make()));
        },
        ::testing::ExitedWithCode(FATAL_EXIT_STATUS), "");
    expect_halt_lines(c.first_line);
    // Emptying the folder lets the next case's log_lines find exactly one file again.
    for (auto& e : std::filesystem::directory_iterator(dir / "log")) std::filesystem::remove(e.path());
  }
}

// The handler does not wait for the log lock, which the failing thread may hold itself.
TEST_F(Fatal, HaltsWhileTheFailingThreadHoldsTheLogLock) {
  EXPECT_EXIT(
      {
        core_init(info);
        log::grab();
        escape_main_thread("inside");
      },
      ::testing::ExitedWithCode(FATAL_EXIT_STATUS), "");
  // The halt lines still reach the file even though the child itself holds the log lock when it
  // fails.
  expect_halt_lines("primordial: inside");
}

TEST_F(Fatal, HaltsWithLoggingOff) {
  std::filesystem::remove(dir / "log");
  EXPECT_EXIT(
      {
        core_init(info);
        escape_main_thread("unlogged");
      },
      ::testing::ExitedWithCode(FATAL_EXIT_STATUS), "");
  // The fatal path does not create the log folder when logging is off.
  EXPECT_FALSE(std::filesystem::exists(dir / "log"));
}
