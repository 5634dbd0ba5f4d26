// The Rabbit stream cipher (RFC 4503) with sixteen key slots, as the blob transport uses it.
//
// A slot is keyed once with `rabbit_setkey` (16 key bytes) and afterwards named by its number
// (taken modulo 16; these slots are separate from the Blowfish slots). `rabbit_encode` enciphers
// a u8vector in place; deciphering is the same operation. The initialisation vector is not sent:
// both sides derive it from the data length, so every message of one length under one key uses
// the same keystream (see the README's security notes).
//
// Byte order: key words k0..k3 from key bytes 0-3 .. 12-15, IV words from bytes 0-3 and 4-7, and
// keystream words s0..s3 into bytes 0-3 .. 12-15, all little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/value.h"

namespace tavimo {

// Keys the slot with the first 16 bytes of key and returns true; returns false, leaving the slot
// as it was, when key has fewer than 16 bytes. A key that is not a u8vector, or a slot that is not
// an integer in the 32-bit signed range, raises an argument error.
Value rabbit_setkey(const Value& slot, const Value& key);
// Enciphers data in place with the slot and returns data itself; false when data is not a
// u8vector.
Value rabbit_encode(const Value& slot, const Value& data);
// The same operation as rabbit_encode.
Value rabbit_decode(const Value& slot, const Value& data);

namespace rabbit {

struct State {
  uint32_t x[8];
  uint32_t c[8];
  uint32_t carry;
};

// RFC 4503's key setup of a 16-byte key.
State key_setup(std::span<const uint8_t, 16> key);
// RFC 4503's IV setup: the working state for one message, derived from the master state.
State iv_setup(const State& master, std::span<const uint8_t, 8> iv);
void next_state(State& s);
// Advances the state once and writes the next 16 keystream bytes.
void keystream(State& s, uint8_t out[16]);
// XORs the keystream into n bytes in place; a last partial block drops the rest of its keystream.
void crypt(State& s, uint8_t* data, size_t n);
// The initialisation vector of data of the given length: byte i holds the length shifted right by
// i + 1 bits (as a 32-bit signed integer), so only bits 1 to 15 of the length matter.
std::array<uint8_t, 8> derived_iv(size_t length);

}  // namespace rabbit

}  // namespace tavimo
