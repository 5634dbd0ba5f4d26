// The whole test program runs in a fresh temporary folder (the sound files of the message tests
// land there), with a GL rasteriser that draws on the calling thread only.
#include "tests/support/temporary_folder.h"

namespace {

const auto* const folder =
    ::testing::AddGlobalTestEnvironment(new tavimo::testing::TemporaryFolder("tavimo-session-tests"));

}  // namespace
