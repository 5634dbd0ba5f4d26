/*
 * Tests launch_url by putting a script with the system opener's name first on PATH. The script
 * appends its argument count and first argument to a record file. Only http or https addresses, in
 * any letter case, should reach it, each as a single argument with no shell interpreting its
 * characters.
 */
#include "core/launchurl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "helpers.h"

using namespace tavimo;
using namespace corelog_test;

// A stand-in opener on the PATH records the arguments it is given, one per line.
TEST(LaunchUrl, HandsOnlyWebAddressesToTheOpenerWithoutAShell) {
  TempDir dir;
  std::string record = dir / "opened";
  {
    std::ofstream script(dir / "xdg-open");
    // Each run writes "$#|$1", so "1|..." means exactly one argument arrived intact.
    script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record << "'\n";
  }
  chmod((dir / "xdg-open").c_str(), 0755);
  std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  // Prepending makes this folder win the PATH lookup over any real opener.
  setenv("PATH", (dir.path() + ":" + old_path).c_str(), 1);

  launch_url("ftp://example.org/file");
  launch_url("file:///etc/passwd");
  launch_url("--help");
  launch_url("javascript:alert(1)");
  std::string tricky = "https://example.org/a b;$(touch " + dir / "pwned" + ")`id`";
  launch_url(tricky);
  launch_url("HTTP://Example.org/");
  setenv("PATH", old_path.c_str(), 1);

  std::vector<std::string> lines;
  // The opener runs asynchronously, so the test polls for up to about ten seconds until the two
  // expected lines appear.
  for (int i = 0; i < 1000 && lines.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lines = read_lines(record);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room for a wrongly started opener
  lines = read_lines(record);
  std::sort(lines.begin(), lines.end());
  // Sorting is needed because the two openers may finish in either order.
  EXPECT_EQ(lines, (std::vector<std::string>{"1|HTTP://Example.org/", "1|" + tricky}));
  // A command substitution inside the address would have created this file if a shell had parsed
  // it.
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(LaunchUrl, AMissingOpenerIsIgnored) {
  std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  // With no opener to be found, launch_url returns quietly instead of throwing.
  setenv("PATH", "/nonexistent-tavimo-dir", 1);
  EXPECT_NO_THROW(launch_url("https://example.org/"));
  setenv("PATH", old_path.c_str(), 1);
}
