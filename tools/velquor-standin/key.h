// The RPC key of the stand-in server. Client and stand-in share a development key unless the
// environment gives another one in TAVIMO_RPC_KEY as 16 hexadecimal digits. The key is a secret of
// the installation: nothing here logs or prints it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavimo::velquor {

using RpcKey = std::array<uint8_t, 8>;

// The development key ("tavimo!!"), for machines that set no key of their own.
inline constexpr RpcKey kDevelopmentKey = {0x74, 0x61, 0x76, 0x69, 0x6d, 0x6f, 0x21, 0x21};

// The 8 bytes written as exactly 16 hexadecimal digits (either case); nullopt for anything else.
std::optional<RpcKey> parse_rpc_key(std::string_view hex);

// TAVIMO_RPC_KEY when it is set and not empty, else the development key; nullopt when the
// variable holds something that is not 16 hexadecimal digits.
std::optional<RpcKey> rpc_key_from_env();

}  // namespace tavimo::velquor
