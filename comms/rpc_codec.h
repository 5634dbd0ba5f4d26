// The codec of the RPC frames under the names the RPC code uses: the Blowfish cipher with its key
// slots and the fastlz container. Each name is the very function it stands for, not a wrapper, so
// a slot keyed through one name is keyed for the other. rupi_decompress is the unbounded form; the
// frame reader bounds what a peer's frame may unpack to.
#pragma once

#include "comms/blowfish.h"
#include "comms/fastlz.h"

namespace tavimo {

inline constexpr auto& rupi_setkey = blowfish_setkey;
inline constexpr auto& rupi_encode = blowfish_encode;
inline constexpr auto& rupi_decode = blowfish_decode;
inline constexpr auto& rupi_compress = fastlz_compress;
inline constexpr Value (&rupi_decompress)(const Value&) = fastlz_decompress;

}  // namespace tavimo
