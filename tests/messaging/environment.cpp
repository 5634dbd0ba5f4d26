// The whole test program runs in a fresh temporary folder, with a GL rasteriser that draws on the
// calling thread only.
#include "tests/support/temporary_folder.h"

namespace {

const auto* const folder =
    ::testing::AddGlobalTestEnvironment(new tavimo::testing::TemporaryFolder("tavimo-messaging-tests"));

}  // namespace
