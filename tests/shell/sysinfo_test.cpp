/*
 * Checks the platform facts the program reports. Platform, name and path separator are fixed
 * values, and each separator call returns a new string. The directory is the working directory at
 * the first set-up. The build hash, repository date and build epoch each have a fixed form. The
 * build date and time are shown in whatever zone TZ names when they are asked for.
 */
#include "platform/sysinfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>

using namespace tavimo;

namespace {

TEST(SystemInfo, PlatformValues) {
  EXPECT_EQ(system_platform().utf8(), "linux");
  EXPECT_EQ(system_appname().utf8(), "Tavimo");
  EXPECT_FALSE(system_appdirectory().truthy());
  EXPECT_FALSE(system_cmdarg().truthy());
  Value a = system_pathseparator();
  Value b = system_pathseparator();
  EXPECT_EQ(a.utf8(), "/");
  EXPECT_TRUE(equal(a, b));
  EXPECT_FALSE(a.identical(b)) << "each call gives a string of its own";
  // Changing the first string's characters must not change what later calls return.
  a.str_mut()[0] = U'x';
  EXPECT_EQ(system_pathseparator().utf8(), "/");
}

TEST(SystemInfo, DirectoryIsTheWorkingDirectoryAtSetUpAndStaysSo) {
  sysinfo_setup();
  std::filesystem::path start = std::filesystem::path(system_directory().utf8());
  EXPECT_TRUE(std::filesystem::is_directory(start));
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  // A second set-up from another directory must still report the first directory, so the old
  // working directory is restored afterwards.
  sysinfo_setup();
  EXPECT_EQ(system_directory().utf8(), start.string());
  std::filesystem::current_path(here);
}

// True only for a non-empty string made wholly of `chars`; an empty string gives false.
bool all_of(const std::string& s, const char* chars) { return !s.empty() && s.find_first_not_of(chars) == s.npos; }

TEST(SystemInfo, BuildIdentityHasItsForm) {
  std::string hash = system_buildhash().utf8();
  EXPECT_EQ(hash.size(), 40u);
  EXPECT_TRUE(all_of(hash, "0123456789abcdef")) << hash;

  // For example "Mon 2 Jan 2012 10:11:12 PST".
  std::string date = system_repositorydate().utf8();
  std::istringstream in(date);
  std::string weekday, day, month, year, clock, zone, rest;
  in >> weekday >> day >> month >> year >> clock >> zone >> rest;
  EXPECT_NE(std::string("Mon Tue Wed Thu Fri Sat Sun").find(weekday), std::string::npos) << date;
  EXPECT_EQ(weekday.size(), 3u) << date;
  // The day has one or two digits and no leading zero, so "2", not "02".
  EXPECT_TRUE(all_of(day, "0123456789") && day.size() <= 2 && day[0] != '0') << date;
  EXPECT_NE(std::string("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec").find(month), std::string::npos) << date;
  EXPECT_EQ(month.size(), 3u) << date;
  EXPECT_TRUE(all_of(year, "0123456789") && year.size() == 4) << date;
  EXPECT_TRUE(clock.size() == 8 && clock[2] == ':' && clock[5] == ':') << date;
  EXPECT_FALSE(zone.empty()) << date;
  EXPECT_TRUE(rest.empty()) << date;

  EXPECT_FALSE(system_repository().utf8().empty());
  Value epoch = system_buildepoch();
  ASSERT_TRUE(epoch.is_integer_exact());
  EXPECT_GT(epoch.to_int(), 1600000000);
  EXPECT_LE(epoch.to_int(), static_cast<int64_t>(time(nullptr)));
}

// The build date follows the time zone of the machine that runs the program.
TEST(SystemInfo, BuildDateIsInTheLocalTimeOfTheRunningMachine) {
  const char* old = getenv("TZ");
  std::string saved = old ? old : "";
  time_t epoch = static_cast<time_t>(system_buildepoch().to_int());
  struct Zone {
    const char* tz;
    int offset;
  };
  // POSIX TZ signs run west-positive, so "<+02>-2" is two hours east (7200 s) and "<-0930>9:30" is
  // 9.5 h west (-34200 s).
  for (Zone z : {Zone{"UTC0", 0}, Zone{"<+02>-2", 7200}, Zone{"<-0930>9:30", -34200}}) {
    setenv("TZ", z.tz, 1);
    tzset();
    // Shifting the epoch by the offset and formatting it as UTC gives the expected local wall
    // clock without using the library's local-time conversion.
    time_t shifted = epoch + z.offset;
    struct tm tm {};
    gmtime_r(&shifted, &tm);
    char date[32], datetime[32];
    strftime(date, sizeof date, "%Y-%m-%d", &tm);
    strftime(datetime, sizeof datetime, "%Y-%m-%d %H:%M:%S", &tm);
    EXPECT_EQ(system_builddate().utf8(), date) << z.tz;
    EXPECT_EQ(system_builddatetime().utf8(), datetime) << z.tz;
  }
  // TZ is restored, or unset if it was unset, and tzset is run again so that later tests see the
  // original zone.
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
