#include "comms/crc.h"

#include <array>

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

}  // namespace

uint32_t crc32(std::span<const uint8_t> bytes) {
  size_t n = bytes.size();
  if (n < 4) return 0;
  // CRC-32/BZIP2 of all but the last four bytes, then the last four XORed in.
  const uint8_t* p = bytes.data();
  size_t body = n - 4;
  uint32_t r = 0xFFFFFFFFu;
  for (; body >= 8; body -= 8, p += 8) {
    r ^= load_be(p);
    r = tables[7][r >> 24] ^ tables[6][(r >> 16) & 0xff] ^ tables[5][(r >> 8) & 0xff] ^ tables[4][r & 0xff] ^
        tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^ tables[0][p[7]];
  }
  for (; body > 0; body--, p++) r = tables[0][(r >> 24) ^ *p] ^ (r << 8);
  return ~r ^ load_be(p);
}

Value crc32(const Value& v) {
  if (!v.is_u8vector()) raise("bad argument type passed to procedure crc32: argument 1: " + write(v));
  return Value(static_cast<long long>(crc32(std::span<const uint8_t>(v.bytes()))));
}

}  // namespace tavimo
