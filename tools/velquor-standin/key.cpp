/*
 * Reads the server's eight-byte RPC key from TAVIMO_RPC_KEY as hexadecimal text, and falls back to
 * the built-in key when the variable is unset or empty.
 */
#include "tools/velquor-standin/key.h"

#include <cstdlib>

namespace tavimo::velquor {

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Each byte comes from two digits, the high one first: "0aFF" begins the key with 0x0a, then 0xff.
std::optional<RpcKey> parse_rpc_key(std::string_view hex) {
  if (hex.size() != 16) return std::nullopt;
  RpcKey key{};
  for (size_t i = 0; i < 8; ++i) {
    int hi = hex_digit(hex[2 * i]), lo = hex_digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return key;
}

std::optional<RpcKey> rpc_key_from_env() {
  const char* v = std::getenv("TAVIMO_RPC_KEY");
  if (!v || !*v) return kDevelopmentKey;
  return parse_rpc_key(v);
}

}  // namespace tavimo::velquor
