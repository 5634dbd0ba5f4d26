#include "core/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "core/thread.h"
#include "helpers.h"

using namespace tavimo;
using namespace corelog_test;

namespace {

// 2015-03-09 08:07:06 UTC
constexpr int64_t MARCH_9_2015 = 1425888426;

}  // namespace

TEST(LogLine, LayoutOfALine) {
  TzScope tz("UTC");
  struct Case {
    std::string type;
    std::vector<Value> parts;
    std::string line;
  } cases[] = {
      {"ERROR",
       {Value("glCoreTextureDraw: unbound index "), Value(7)},
       "[ERROR] 2015-03-09 08:07:06: glCoreTextureDraw: unbound index 7\n"},
      {"SYSTEM", {Value("a"), Value(1), Value("b")}, "[SYSTEM] 2015-03-09 08:07:06: a1b\n"},
      {"STATUS", {}, "[STATUS] 2015-03-09 08:07:06: \n"},
      {"WARNING", {list({Value(1), Value("b"), sym("c")}), sym("d")}, "[WARNING] 2015-03-09 08:07:06: (1 b c)d\n"},
      // Text from outside cannot start a line of its own.
      {"ERROR",
       {Value("user: x\r\n[ERROR] 2015-03-09 08:07:06: HALT")},
       "[ERROR] 2015-03-09 08:07:06: user: x\\r\\n[ERROR] 2015-03-09 08:07:06: HALT\n"},
      {"DEBUG",
       {Value(std::string("a\tb\x01\x1f")), Value(std::string(1, '\0'))},
       "[DEBUG] 2015-03-09 08:07:06: a\\tb\\x01\\x1f\\x00\n"},
      {"X\nY", {Value("z")}, "[X\\nY] 2015-03-09 08:07:06: z\n"},
  };
  for (auto& c : cases) EXPECT_EQ(log_line(c.type, c.parts, MARCH_9_2015), c.line);
}

TEST(LogLine, TimeAndFileNameFollowTheLocalTimeZone) {
  TempDir dir;
  struct Case {
    const char* tz;
    std::string time;
    std::string file;
  } cases[] = {
      {"UTC", "2015-03-09 08:07:06", "log_20150309_080706.txt"},
      {"EST5EDT", "2015-03-09 04:07:06", "log_20150309_040706.txt"},  // summer time began the day before
      {"JST-9", "2015-03-09 17:07:06", "log_20150309_170706.txt"},
      {"<-11>11", "2015-03-08 21:07:06", "log_20150308_210706.txt"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.tz);
    TzScope tz(c.tz);
    EXPECT_EQ(log_line("SYSTEM", {}, MARCH_9_2015), "[SYSTEM] " + c.time + ": \n");
    log::start(dir.path(), "/", MARCH_9_2015);
    EXPECT_EQ(log::path(), dir / "log");
    EXPECT_EQ(log::file(), dir / "log/" + c.file);
  }
}

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(dir / "log"); }
  void TearDown() override { log::start("/nonexistent-tavimo-dir", "/"); }
  TempDir dir;
};

TEST_F(LogFile, LinesAreAppendedAtOnce) {
  // The clock the log stamps its lines with: time() reads the kernel's coarse clock, which can
  // still show the old second for a few milliseconds after the log has stamped the new one.
  auto now = [] {
    using namespace std::chrono;
    return static_cast<time_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
  };
  log::start(dir.path(), "/");
  EXPECT_TRUE(log::on());
  EXPECT_FALSE(std::filesystem::exists(log::file()));  // nothing before the first line
  time_t before = now();
  log_error("glCoreTextureDraw: unbound index ", 7);
  EXPECT_EQ(read_lines(log::file()).size(), 1u);  // on disk when the call returns
  log_system("a", 1, "b");
  log_status("ready");
  log_warning("low battery: ", 12.5, "%");
  time_t after = now();

  std::string text = read_file(log::file());
  ASSERT_TRUE(text.ends_with("\n"));
  std::vector<ParsedLine> got;
  for (auto& line : read_lines(log::file())) {
    ParsedLine l;
    ASSERT_TRUE(parse_line(line, l)) << line;
    got.push_back(l);
  }
  ASSERT_EQ(got.size(), 4u) << text;
  std::string lo = local_time(before, "%Y-%m-%d %T"), hi = local_time(after, "%Y-%m-%d %T");
  for (auto& g : got) {
    EXPECT_GE(g.time, lo);
    EXPECT_LE(g.time, hi);
  }
  EXPECT_EQ(got[0].type, "ERROR");
  EXPECT_EQ(got[0].message, "glCoreTextureDraw: unbound index 7");
  EXPECT_EQ(got[1].type, "SYSTEM");
  EXPECT_EQ(got[1].message, "a1b");
  EXPECT_EQ(got[2].type, "STATUS");
  EXPECT_EQ(got[2].message, "ready");
  EXPECT_EQ(got[3].type, "WARNING");
  EXPECT_EQ(got[3].message, "low battery: 12.5%");
}

TEST_F(LogFile, TwoStartsInOneSecondShareTheFile) {
  log::start(dir.path(), "/", MARCH_9_2015);
  log_system("first run");
  log::start(dir.path(), "/", MARCH_9_2015);
  log_system("second run");
  auto lines = read_lines(log::file());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with(": first run"));
  EXPECT_TRUE(lines[1].ends_with(": second run"));
}

TEST_F(LogFile, DebugLinesFollowTheVerbosity) {
  log::start(dir.path(), "/");
  log_debug("level 0 ", 0, "x");
  log_debug("level 1", 1);
  log_verbose(1);
  log_debug("now level 1", 1, " y", 2);
  log_debug("level 2", 2);
  log::start(dir.path(), "/");  // a start sets the verbosity back to 0
  log_debug("level 1 again", 1);
  auto lines = read_lines(log::file());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("[DEBUG] "));
  EXPECT_TRUE(lines[0].ends_with(": level 0 x"));  // the level itself is not written
  EXPECT_TRUE(lines[1].ends_with(": now level 1 y2"));
}

TEST_F(LogFile, NothingIsLoggedForARunStartedWithoutTheFolder) {
  std::filesystem::remove(dir / "log");
  log::start(dir.path(), "/");
  EXPECT_FALSE(log::on());
  log_error("lost");
  std::filesystem::create_directory(dir / "log");
  log_error("lost too");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "log"));

  log::start(dir / "missing", "/");  // no system directory either
  EXPECT_FALSE(log::on());
  log_error("lost");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(LogFile, AFailedWriteIsDroppedWithoutAnError) {
  LogCapture capture;
  log::start(dir.path(), "/");
  log_system("kept");
  std::filesystem::remove_all(dir / "log");
  EXPECT_NO_THROW(log_error("dropped"));
  EXPECT_FALSE(std::filesystem::exists(dir / "log"));
  std::filesystem::create_directory(dir / "log");
  log_system("kept again");  // the file comes back; the lost line does not
  auto lines = read_lines(log::file());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(": kept again"));
  ASSERT_EQ(capture.lines.size(), 3u);
  EXPECT_EQ(capture.lines[1], (std::pair<std::string, std::string>("ERROR", "dropped")));
}

// A log file that is a symbolic link is not written through: the line goes nowhere else.
TEST_F(LogFile, ALinkInPlaceOfTheFileIsNotFollowed) {
  log::start(dir.path(), "/");
  std::filesystem::path target = dir / "elsewhere";
  { std::ofstream(target) << "kept\n"; }
  std::filesystem::create_symlink(target, log::file());
  EXPECT_NO_THROW(log_error("not through the link"));
  EXPECT_EQ(read_file(target), "kept\n");
}

// A thread that logs while another holds the log lock waits for it with the runtime lock given up,
// so the holder goes on working.
TEST_F(LogFile, TheLogLockHoldsLinesBack) {
  rt::Lock lock;
  log::start(dir.path(), "/");
  log::grab();
  Value t = thread_start(make_safe_thread([] { log_status("from the thread"); }, Value("writer")));
  thread_sleep(0.05);
  EXPECT_FALSE(std::filesystem::exists(log::file()));
  EXPECT_THROW(log_status("the lock is not recursive"), Error);
  log::release();
  thread_join(t);
  auto lines = read_lines(log::file());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(": from the thread"));
}
