// The self tests of the wire codecs and the blob transport, registered with unit_test
// (core/selftest.h) under the names "fastlz", "blowfish", "rabbit" and "blob". Each runs 1000
// rounds of fresh random data through its component and back and passes when every round gives
// the data back.
//
// They key only their own slots (Blowfish slot SELFTEST_BLOWFISH_SLOT, Rabbit slot
// SELFTEST_RABBIT_SLOT), leave blob::session as they found it, and write their scratch file in a
// temporary directory of their own, which they remove.
#pragma once

namespace tavimo {

inline constexpr int SELFTEST_BLOWFISH_SLOT = 15;
inline constexpr int SELFTEST_RABBIT_SLOT = 15;

// Registers the six tests; none of them runs.
void register_comms_selftests();

}  // namespace tavimo
