// The whole test program runs in a fresh temporary folder (the sound files of the message tests
// land there), with a GL rasteriser that draws on the calling thread only: its own worker threads
// would be outside the thread sanitizer's view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class TemporaryFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/tavimo-session-tests-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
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
  std::string dir_;
};

const auto* const folder = ::testing::AddGlobalTestEnvironment(new TemporaryFolder);

}  // namespace
