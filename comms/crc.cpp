#include "comms/crc.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tavimo {

namespace {

constexpr uint32_t POLY = 0x04C11DB7;

// tables[k][i]: the register contribution of byte i followed by k zero bytes, for processing
// eight bytes per step.
constexpr std::array<std::array<uint32_t, 256>, 8> make_tables() {
  std::array<std::array<uint32_t, 256>, 8> t{};
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t r = i << 24;
    for (int b = 0; b < 8; b++) r = (r & 0x80000000u) ? (r << 1) ^ POLY : r << 1;
    t[0][i] = r;
  }
  for (int k = 1; k < 8; k++)
    for (uint32_t i = 0; i < 256; i++) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
  return t;
}

constexpr auto tables = make_tables();

inline uint32_t load_be(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}

// The CRC-32/BZIP2 register r carried through n more bytes, eight at a time through the tables.
uint32_t update(uint32_t r, const uint8_t* p, size_t n) {
  for (; n >= 8; n -= 8, p += 8) {
    r ^= load_be(p);
    r = tables[7][r >> 24] ^ tables[6][(r >> 16) & 0xff] ^ tables[5][(r >> 8) & 0xff] ^ tables[4][r & 0xff] ^
        tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^ tables[0][p[7]];
  }
  for (; n > 0; n--, p++) r = tables[0][(r >> 24) ^ *p] ^ (r << 8);
  return r;
}

#if defined(__x86_64__)

// x^n modulo the polynomial, most significant bit first.
constexpr uint64_t x_pow_mod(int n) {
  uint32_t r = 1;
  for (int i = 0; i < n; i++) r = (r & 0x80000000u) ? (r << 1) ^ POLY : r << 1;
  return r;
}

#define CLMUL_TARGET __attribute__((target("pclmul,ssse3")))

CLMUL_TARGET inline __m128i load_block(const uint8_t* q) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), reverse);
}

CLMUL_TARGET inline __m128i fold(__m128i a, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00));
}

// Carry-less multiplication folds 16-byte blocks (read most significant byte first) forward over
// the bytes that follow them: a block A = H x^64 + L moved k bits on is congruent to
// H (x^(k+64) mod P) + L (x^k mod P), which fits in 128 bits. Four accumulators fold 64 bytes per
// step; what is left folds into one 128-bit remainder congruent to the bytes read, and the tables
// take it, and the last few bytes, from there. n must be at least 64.
CLMUL_TARGET uint32_t update_clmul(uint32_t r, const uint8_t* p, size_t n) {
  const __m128i k512 =
      _mm_set_epi64x(static_cast<long long>(x_pow_mod(512 + 64)), static_cast<long long>(x_pow_mod(512)));
  const __m128i k128 =
      _mm_set_epi64x(static_cast<long long>(x_pow_mod(128 + 64)), static_cast<long long>(x_pow_mod(128)));

  // The register enters as the first four bytes XORed with it.
  __m128i a0 = _mm_xor_si128(load_block(p), _mm_set_epi32(static_cast<int>(r), 0, 0, 0));
  __m128i a1 = load_block(p + 16), a2 = load_block(p + 32), a3 = load_block(p + 48);
  p += 64;
  n -= 64;
  for (; n >= 64; n -= 64, p += 64) {
    a0 = _mm_xor_si128(fold(a0, k512), load_block(p));
    a1 = _mm_xor_si128(fold(a1, k512), load_block(p + 16));
    a2 = _mm_xor_si128(fold(a2, k512), load_block(p + 32));
    a3 = _mm_xor_si128(fold(a3, k512), load_block(p + 48));
  }
  __m128i a = _mm_xor_si128(fold(a0, k128), a1);
  a = _mm_xor_si128(fold(a, k128), a2);
  a = _mm_xor_si128(fold(a, k128), a3);
  for (; n >= 16; n -= 16, p += 16) a = _mm_xor_si128(fold(a, k128), load_block(p));

  alignas(16) uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest),
                  _mm_shuffle_epi8(a, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
  return update(update(0, rest, 16), p, n);
}

bool has_clmul() {
  static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return yes;
}

#endif

// Below this many bytes the tables are as fast as folding.
constexpr size_t CLMUL_MIN = 64;

uint32_t finish(uint32_t r, const uint8_t* last4) { return ~r ^ load_be(last4); }

}  // namespace

namespace crc {

uint32_t crc32_portable(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return 0;
  // CRC-32/BZIP2 of all but the last four bytes, then the last four XORed in.
  size_t body = bytes.size() - 4;
  return finish(update(0xFFFFFFFFu, bytes.data(), body), bytes.data() + body);
}

bool accelerated_p() {
#if defined(__x86_64__)
  return has_clmul();
#else
  return false;
#endif
}

uint32_t crc32_accelerated(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return 0;
  size_t body = bytes.size() - 4;
#if defined(__x86_64__)
  if (body >= CLMUL_MIN) return finish(update_clmul(0xFFFFFFFFu, bytes.data(), body), bytes.data() + body);
#endif
  return finish(update(0xFFFFFFFFu, bytes.data(), body), bytes.data() + body);
}

}  // namespace crc

uint32_t crc32(std::span<const uint8_t> bytes) {
  return crc::accelerated_p() ? crc::crc32_accelerated(bytes) : crc::crc32_portable(bytes);
}

Value crc32(const Value& v) {
  if (!v.is_u8vector()) raise("bad argument type passed to procedure crc32: argument 1: " + write(v));
  return Value(static_cast<long long>(crc32(std::span<const uint8_t>(v.bytes()))));
}

}  // namespace tavimo
