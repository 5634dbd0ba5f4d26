// The whole test program runs in a fresh temporary folder, which becomes the client's system
// directory (its log folder lands there), with an audio set-up that has no device and a GL
// rasteriser without threads of its own.
#include <cstdlib>

#include "tests/support/temporary_folder.h"

namespace {

class AppFolder : public tavimo::testing::TemporaryFolder {
 public:
  AppFolder() : TemporaryFolder("tavimo-app-tests") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TemporaryFolder::SetUp());
    setenv("ALSA_CONFIG_PATH", TAVIMO_ALSA_NONE, 1);
  }
};

const auto* const folder = ::testing::AddGlobalTestEnvironment(new AppFolder);

}  // namespace
