// Blowfish with sixteen key slots, and the message layout in which every RPC frame travels.
//
// A slot is keyed once with `blowfish_setkey` and afterwards named by its number (taken modulo
// 16, so -1 is slot 15). A blowfish message of n data bytes is
//   [m] data fill   with m = (n + 1) mod 8 bytes of random fill,
// whose first floor(T / 8) mod 65536 whole 8-byte blocks (T the message length) are enciphered
// one by one (ECB); the remaining 0, 2, 4 or 6 bytes stay in clear. Each block is two 32-bit
// halves read little-endian. This is the layout the server speaks; see the README's security
// notes for what it does not protect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/value.h"

namespace tavimo {

// Resets the slot to the initial tables and runs the key expansion with key (a u8vector of at
// least one byte; bytes past the 72nd have no effect). A key that is not a non-empty u8vector,
// or a slot that is not an integer in the 32-bit signed range, raises an argument error.
Value blowfish_setkey(const Value& slot, const Value& key);
// The blowfish message of data enciphered with the slot; false when data is not a u8vector.
Value blowfish_encode(const Value& slot, const Value& data);
// The data of a message deciphered with the slot; false when message is not a u8vector or its
// first deciphered byte exceeds its length minus one. A wrong key is not otherwise detected.
Value blowfish_decode(const Value& slot, const Value& message);

namespace blowfish {

// One key schedule: four S-boxes, then the P-array.
struct Context {
  uint32_t s[4][256];
  uint32_t p[18];
};

// The initial tables: the fractional hexadecimal digits of pi, S-boxes first, then the P-array.
extern const uint32_t initial_words[1042];

void setkey(Context& ctx, std::span<const uint8_t> key);
void encipher(const Context& ctx, uint32_t& left, uint32_t& right);
void decipher(const Context& ctx, uint32_t& left, uint32_t& right);
// Enciphers or deciphers `blocks` whole 8-byte blocks in place, halves little-endian.
void encipher_blocks(const Context& ctx, uint8_t* data, size_t blocks);
void decipher_blocks(const Context& ctx, uint8_t* data, size_t blocks);

// Restarts the source of fill bytes from a seed, so that encoded messages are reproducible.
// At start the source is seeded from the system's entropy.
void seed_fill(uint64_t seed);

}  // namespace blowfish

}  // namespace tavimo
