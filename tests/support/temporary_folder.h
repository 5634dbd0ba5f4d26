// A test environment that runs the whole test program in a fresh temporary folder, removed again at
// the end, with a GL rasteriser that draws on the calling thread only: its own worker threads would
// be outside the thread sanitizer's view, and the tests start threads of their own.
// Header only; a test program includes it by its path from the project root.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace tavimo::testing {

class TemporaryFolder : public ::testing::Environment {
 public:
  // The folder is /tmp/<prefix>-XXXXXX.
  explicit TemporaryFolder(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    std::string tmpl = "/tmp/" + prefix_ + "-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    setenv("LP_NUM_THREADS", "0", 1);
  }
  void TearDown() override {
    if (chdir("/tmp") != 0) return;
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
  }

 private:
  std::string prefix_;
  std::string dir_;
};

}  // namespace tavimo::testing
