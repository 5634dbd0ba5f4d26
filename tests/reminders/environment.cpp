// The whole test program runs in a fresh temporary folder, in the time zone Europe/Berlin, so
// that local times and the daylight-saving changes of the reminders are the same everywhere.
#include <cstdlib>
#include <ctime>

#include "tests/support/temporary_folder.h"

namespace {

class BerlinTime : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
};

const auto* const folder =
    ::testing::AddGlobalTestEnvironment(new tavimo::testing::TemporaryFolder("tavimo-reminders-tests"));
const auto* const zone = ::testing::AddGlobalTestEnvironment(new BerlinTime);

}  // namespace
