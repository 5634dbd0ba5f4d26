// The whole test program runs in a fresh temporary folder, which becomes the client's system
// directory (its log folder lands there), with an audio set-up that has no device and a GL
// rasteriser without threads of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class TemporaryFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/tavimo-app-tests-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    setenv("ALSA_CONFIG_PATH", TAVIMO_ALSA_NONE, 1);
    // The software rasteriser draws on the calling thread only: its own worker threads are outside
    // the thread sanitizer's view, and the tests start threads of their own.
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
