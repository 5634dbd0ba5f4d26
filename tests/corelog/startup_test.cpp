/*
 * Tests core_init, which prunes old log files, starts a new log file with three SYSTEM lines built
 * from CoreStartInfo, and resets the profiler with info.now as its window start. The fixture fills
 * every field the start-up lines use. It restarts the log elsewhere afterwards so the removed temp
 * folder is not written to. Without a log folder the run logs nothing to disk, but the sink still
 * gets every line.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/init.h"
#include "core/log.h"
#include "core/profile.h"
#include "core/sysdir.h"
#include "helpers.h"

using namespace tavimo;
using namespace corelog_test;

namespace {

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    info.system_directory = dir.path();
    info.path_separator = "/";
    info.appname = "Tavimo";
    info.builddatetime = "2020-03-10 23:30:00";
    info.repository = "tavimo";
    info.repositorydate = "Mon 2 Jan 2012 10:11:12 PST";
    info.buildhash = "0123456789abcdef0123456789abcdef01234567";
    info.now = 100.0;
  }
  // Pointing the log at a folder that does not exist turns file logging off for whatever test runs
  // next.
  void TearDown() override { log::start("/nonexistent-tavimo-dir", "/"); }
  TempDir dir;
  CoreStartInfo info;
};

}  // namespace

TEST_F(Startup, PrunesTheFolderThenWritesTheThreeSystemLines) {
  std::filesystem::create_directory(dir / "log");
  // Twelve dated names that sort in time order, January 1 to 12.
  for (int day = 1; day <= 12; ++day) {
    char name[48];
    snprintf(name, sizeof name, "log_201401%02d_000000.txt", day);
    touch(dir / "log/" + name);
  }
  core_init(info);
  EXPECT_EQ(log::path(), dir / "log");
  auto names = names_in(dir / "log");
  // Twelve old files are cut to the nine newest, days 4 to 12, and this run's file is added.
  ASSERT_EQ(names.size(), 10u);  // the 9 newest old files and this run's
  EXPECT_EQ(names[0], "log_20140104_000000.txt");
  // This run's name carries the current time, so it sorts after every old name.
  EXPECT_EQ(dir / "log/" + names[9], log::file());

  auto lines = read_lines(log::file());
  ASSERT_EQ(lines.size(), 3u);
  std::string expected[] = {
      "Application Tavimo built 2020-03-10 23:30:00",
      "Repository tavimo created Mon 2 Jan 2012 10:11:12 PST",
      "Git hash 0123456789abcdef0123456789abcdef01234567",
  };
  for (int i = 0; i < 3; ++i) {
    ParsedLine l;
    ASSERT_TRUE(parse_line(lines[i], l)) << lines[i];
    EXPECT_EQ(l.type, "SYSTEM");
    EXPECT_EQ(l.message, expected[i]);
  }
}

TEST_F(Startup, WithoutALogFolderNothingIsWritten) {
  LogCapture capture;
  core_init(info);
  EXPECT_FALSE(log::on());
  log_error("later");
  std::filesystem::create_directory(dir / "log");
  log_error("after the folder appeared");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "log"));
  // Five lines: the three start-up lines plus the two errors, none of them written to disk.
  EXPECT_EQ(capture.lines.size(), 5u);  // the sink still sees every line
}

TEST_F(Startup, StartsTheProfilerAfresh) {
  Value p = Value::procedure("p", 0, 0, [](std::span<const Value>) { return Value(1); });
  profileproc(Value("x"), p, {});
  profile(101.0);
  // Profiling data recorded before init must be gone after it.
  core_init(info);
  EXPECT_TRUE(profile_state::entry(Value("x")).is_false());
  EXPECT_EQ(profile_state::frame_count(), 0);
  LogCapture capture;
  // info.now is 100.0, so 105.0 is exactly five seconds in and not yet past the limit.
  profile(105.0);  // 5.0 seconds after info.now: not yet a report
  EXPECT_TRUE(capture.lines.empty());
  profile(105.5);
  ASSERT_EQ(capture.lines.size(), 1u);
}

// With no system directory given, CoreStartInfo falls back to the working directory.
TEST(SystemDirectory, DefaultsToTheWorkingDirectory) {
  EXPECT_EQ(default_system_directory(), std::filesystem::current_path().string());
  EXPECT_EQ(default_path_separator(), "/");
  CoreStartInfo info;
  EXPECT_EQ(info.system_directory, std::filesystem::current_path().string());
}
