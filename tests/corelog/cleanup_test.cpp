#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "core/log.h"
#include "core/logclean.h"
#include "helpers.h"

using namespace tavimo;
using namespace corelog_test;

namespace {

std::string log_name(int day) {
  char buf[32];
  snprintf(buf, sizeof buf, "log_201501%02d_080706.txt", day);
  return buf;
}

class Cleanup : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(folder); }
  void TearDown() override { log::start("/nonexistent-tavimo-dir", "/"); }
  // Log files of the first `count` days of January 2015.
  void make_logs(int count) {
    for (int day = 1; day <= count; ++day) touch(folder + "/" + log_name(day));
  }
  TempDir dir;
  std::string folder = dir / "log";
};

}  // namespace

TEST(LogFileName, OnlyTheSystemsOwnNames) {
  struct Case {
    const char* name;
    bool match;
  } cases[] = {
      {"log_20150309_080706.txt", true},
      {"log_00000000_000000.txt", true},
      {"oldlog_20150309_080706.txt", false},
      {"log_20150309_080706.txt.bak", false},
      {"log_2015030_080706.txt", false},
      {"log_2015030a_080706.txt", false},
      {"Log_20150309_080706.txt", false},
      {"log_20150309-080706.txt", false},
      {"log_x", false},
      {"notes.txt", false},
  };
  for (auto& c : cases) EXPECT_EQ(log_file_name_p(c.name), c.match) << c.name;
}

TEST_F(Cleanup, KeepsTheNineNewestLogFilesAndEverythingElse) {
  make_logs(12);
  touch(folder + "/notes.txt");
  touch(folder + "/oldlog_x");
  std::filesystem::create_directory(folder + "/log_20990101_000000.txt");  // sorts first, not a file
  std::filesystem::create_symlink(folder + "/notes.txt", folder + "/log_20980101_000000.txt");
  log::start(dir.path(), "/");
  log_folder_cleanup();

  std::vector<std::string> expected = {"log_20980101_000000.txt", "log_20990101_000000.txt", "notes.txt", "oldlog_x"};
  for (int day = 4; day <= 12; ++day) expected.push_back(log_name(day));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(folder), expected);
  EXPECT_EQ(read_file(folder + "/notes.txt"), "x\n");  // the link's target is untouched
}

TEST_F(Cleanup, NineOrFewerAreLeftAlone) {
  for (int count : {0, 1, 9}) {
    SCOPED_TRACE(count);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    make_logs(count);
    touch(folder + "/notes.txt");
    log::start(dir.path(), "/");
    log_folder_cleanup();
    EXPECT_EQ(names_in(folder).size(), static_cast<size_t>(count + 1));
  }
}

TEST_F(Cleanup, NothingHappensWhileLoggingIsOff) {
  make_logs(12);
  log::start(dir / "missing", "/");
  log_folder_cleanup();
  EXPECT_EQ(names_in(folder).size(), 12u);
}

// A file that cannot be deleted is reported and skipped; the clean-up goes on with the others and
// never fails. The deletion is made to fail by a folder that the clean-up may read but not change
// (as root, the check runs in a child process that gives up root first).
TEST_F(Cleanup, AFailedDeletionIsLoggedAndSkipped) {
  make_logs(11);
  chmod(folder.c_str(), 0555);
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0) _exit(2);
        LogCapture capture;
        log::start(dir.path(), "/");
        log_folder_cleanup();
        int failures = 0;
        for (auto& [type, msg] : capture.lines) {
          if (type == "WARNING" && (msg == "log-folder-cleanup: cannot delete " + log_name(1) + ": Permission denied" ||
                                    msg == "log-folder-cleanup: cannot delete " + log_name(2) + ": Permission denied"))
            ++failures;
        }
        _exit(failures == 2 && capture.lines.size() == 2 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(names_in(folder).size(), 11u);
}
