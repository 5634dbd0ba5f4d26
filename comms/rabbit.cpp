/*
 * Encrypts and decrypts with the Rabbit stream cipher over 16 key slots. rabbit_setkey expands the
 * first 16 key bytes into a master state stored in a slot. Each encode copies that master state
 * under the slot's lock, mixes in an IV derived from the data length, and then XORs keystream over
 * the data outside the lock. The data's bytes are overwritten in place, and the same value is
 * returned. Because XOR with the same keystream undoes itself, decode is encode.
 */
#include "comms/rabbit.h"

#include <cstring>
#include <mutex>

#include "comms/keyslots.h"

namespace tavimo {

namespace rabbit {

namespace {

inline uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

inline uint32_t load_le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline void store_le(uint8_t* p, uint32_t x) {
  p[0] = static_cast<uint8_t>(x);
  p[1] = static_cast<uint8_t>(x >> 8);
  p[2] = static_cast<uint8_t>(x >> 16);
  p[3] = static_cast<uint8_t>(x >> 24);
}

// The high 32 bits XOR the low 32 bits of the square of u.
inline uint32_t g(uint32_t u) {
  uint64_t sq = static_cast<uint64_t>(u) * u;
  return static_cast<uint32_t>(sq >> 32) ^ static_cast<uint32_t>(sq);
}

}  // namespace

// The counters c advance by the constants a, with the carry chained across the eight words and
// into the next call through s.carry. Each x is then rebuilt from g of x plus c of itself and its
// neighbours.
void next_state(State& s) {
  static constexpr uint32_t a[8] = {0x4D34D34D, 0xD34D34D3, 0x34D34D34, 0x4D34D34D,
                                    0xD34D34D3, 0x34D34D34, 0x4D34D34D, 0xD34D34D3};
  uint32_t carry = s.carry;
#pragma GCC unroll 8
  for (int j = 0; j < 8; j++) {
    uint64_t t = static_cast<uint64_t>(s.c[j]) + a[j] + carry;
    s.c[j] = static_cast<uint32_t>(t);
    carry = static_cast<uint32_t>(t >> 32);
  }
  s.carry = carry;
  uint32_t gg[8];
#pragma GCC unroll 8
  for (int j = 0; j < 8; j++) gg[j] = g(s.x[j] + s.c[j]);
  s.x[0] = gg[0] + rotl(gg[7], 16) + rotl(gg[6], 16);
  s.x[1] = gg[1] + rotl(gg[0], 8) + gg[7];
  s.x[2] = gg[2] + rotl(gg[1], 16) + rotl(gg[0], 16);
  s.x[3] = gg[3] + rotl(gg[2], 8) + gg[1];
  s.x[4] = gg[4] + rotl(gg[3], 16) + rotl(gg[2], 16);
  s.x[5] = gg[5] + rotl(gg[4], 8) + gg[3];
  s.x[6] = gg[6] + rotl(gg[5], 16) + rotl(gg[4], 16);
  s.x[7] = gg[7] + rotl(gg[6], 8) + gg[5];
}

State key_setup(std::span<const uint8_t, 16> key) {
  uint32_t k0 = load_le(&key[0]), k1 = load_le(&key[4]), k2 = load_le(&key[8]), k3 = load_le(&key[12]);
  State s;
  s.x[0] = k0;
  s.x[2] = k1;
  s.x[4] = k2;
  s.x[6] = k3;
  s.x[1] = (k3 << 16) | (k2 >> 16);
  s.x[3] = (k0 << 16) | (k3 >> 16);
  s.x[5] = (k1 << 16) | (k0 >> 16);
  s.x[7] = (k2 << 16) | (k1 >> 16);
  s.c[0] = rotl(k2, 16);
  s.c[2] = rotl(k3, 16);
  s.c[4] = rotl(k0, 16);
  s.c[6] = rotl(k1, 16);
  s.c[1] = (k0 & 0xFFFF0000) | (k1 & 0xFFFF);
  s.c[3] = (k1 & 0xFFFF0000) | (k2 & 0xFFFF);
  s.c[5] = (k2 & 0xFFFF0000) | (k3 & 0xFFFF);
  s.c[7] = (k3 & 0xFFFF0000) | (k0 & 0xFFFF);
  s.carry = 0;
  for (int i = 0; i < 4; i++) next_state(s);
  // After four rounds, each counter is XORed with the x word four places on, so that every counter
  // depends on all the key words.
  for (int i = 0; i < 8; i++) s.c[i] ^= s.x[(i + 4) & 7];
  return s;
}

State iv_setup(const State& master, std::span<const uint8_t, 8> iv) {
  uint32_t i0 = load_le(&iv[0]), i2 = load_le(&iv[4]);
  // i1 takes the high halves of i0 and i2, and i3 takes their low halves.
  uint32_t i1 = (i0 >> 16) | (i2 & 0xFFFF0000), i3 = (i2 << 16) | (i0 & 0x0000FFFF);
  const uint32_t w[4] = {i0, i1, i2, i3};
  State s = master;
  // Counters 0..3 and 4..7 take the same four IV words.
  for (int j = 0; j < 8; j++) s.c[j] ^= w[j & 3];
  for (int i = 0; i < 4; i++) next_state(s);
  return s;
}

void keystream(State& s, uint8_t out[16]) {
  next_state(s);
  store_le(out, s.x[0] ^ (s.x[5] >> 16) ^ (s.x[3] << 16));
  store_le(out + 4, s.x[2] ^ (s.x[7] >> 16) ^ (s.x[5] << 16));
  store_le(out + 8, s.x[4] ^ (s.x[1] >> 16) ^ (s.x[7] << 16));
  store_le(out + 12, s.x[6] ^ (s.x[3] >> 16) ^ (s.x[1] << 16));
}

void crypt(State& s0, uint8_t* data, size_t n) {
  State s = s0;  // a local copy keeps the state in registers
  for (; n >= 16; n -= 16, data += 16) {
    next_state(s);
    store_le(data, load_le(data) ^ s.x[0] ^ (s.x[5] >> 16) ^ (s.x[3] << 16));
    store_le(data + 4, load_le(data + 4) ^ s.x[2] ^ (s.x[7] >> 16) ^ (s.x[5] << 16));
    store_le(data + 8, load_le(data + 8) ^ s.x[4] ^ (s.x[1] >> 16) ^ (s.x[7] << 16));
    store_le(data + 12, load_le(data + 12) ^ s.x[6] ^ (s.x[3] >> 16) ^ (s.x[1] << 16));
  }
  // A partial final block still draws a whole 16-byte keystream block and advances the state once;
  // the unused keystream bytes are discarded.
  if (n) {
    uint8_t ks[16];
    keystream(s, ks);
    for (size_t i = 0; i < n; i++) data[i] ^= ks[i];
  }
  // The advanced state is written back, so a later crypt on the same state continues the stream.
  s0 = s;
}

// The length is cut to 32 bits and read as signed. Byte i is that value shifted right by i+1: a
// length of 256 gives 0x80 0x40 0x20 0x10 0x08 0x04 0x02 0x01.
std::array<uint8_t, 8> derived_iv(size_t length) {
  auto l = static_cast<int32_t>(static_cast<uint32_t>(length));
  std::array<uint8_t, 8> iv;
  for (int i = 0; i < 8; i++) iv[i] = static_cast<uint8_t>(l >> (i + 1));
  return iv;
}

}  // namespace rabbit

namespace {

// The slot store: all-zero master states at start.
KeySlots<rabbit::State> rabbit_slots("rabbit");

}  // namespace

Value rabbit_setkey(const Value& slot, const Value& key) {
  if (!key.is_u8vector()) raise("bad argument type passed to procedure rabbit-setkey: argument 2: " + write(key));
  // The slot number is checked, and may raise, before a short key is refused.
  auto& s = rabbit_slots[slot];
  // A key shorter than 16 bytes returns false and leaves the slot unchanged.
  if (key.bytes().size() < 16) return false;
  // The expansion runs outside the lock; only the store into the slot is locked.
  rabbit::State master = rabbit::key_setup(std::span<const uint8_t, 16>(key.bytes().data(), 16));
  std::lock_guard<std::mutex> g(s.m);
  s.state = master;
  return true;
}

Value rabbit_encode(const Value& slot, const Value& data) {
  if (!data.is_u8vector()) return false;
  auto& s = rabbit_slots[slot];
  auto& bytes = data.bytes();
  auto iv = rabbit::derived_iv(bytes.size());
  rabbit::State work;
  {
    std::lock_guard<std::mutex> g(s.m);
    // Only the read of the master state is locked, so encodes on the same slot run their passes
    // over data concurrently, each on its own working state.
    work = rabbit::iv_setup(s.state, iv);
  }
  rabbit::crypt(work, bytes.data(), bytes.size());
  return data;
}

// The same length gives the same IV and so the same keystream, which XORed again restores the
// data.
Value rabbit_decode(const Value& slot, const Value& data) { return rabbit_encode(slot, data); }

}  // namespace tavimo
