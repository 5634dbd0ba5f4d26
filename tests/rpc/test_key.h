// The Blowfish key that the RPC tests and their server process share.
#pragma once

#include <cstdint>
#include <vector>

namespace tavimo::testing {

inline std::vector<uint8_t> test_key(uint8_t first) { return {first, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87}; }

}  // namespace tavimo::testing
