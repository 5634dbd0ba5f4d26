/*
 * Checks crc32 against a bit-by-bit reference on worked values, random inputs of every length up
 * to 599, single-byte changes and the Value wrapper. When the processor supports it, the
 * carry-less-multiplication path is also checked against the table path. As tested, inputs under
 * four bytes give 0 and the first four bytes, complemented, load the register. Each later byte is
 * shifted in through polynomial 0x04C11DB7.
 */
#include "comms/crc.h"

#include <gtest/gtest.h>

#include <random>

using namespace tavimo;

namespace {

uint32_t checksum(const std::string& s) {
  return crc32(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

// The checksum as its definition reads: one byte at a time, the polynomial division done bit by bit.
uint32_t by_definition(const std::vector<uint8_t>& v) {
  if (v.size() < 4) return 0;
  // The table entry for top byte i: i moves to the top of the register and is divided one bit at a
  // time, XORing in the polynomial whenever a set bit falls out.
  auto entry = [](uint32_t i) {
    uint32_t r = i << 24;
    for (int b = 0; b < 8; b++) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    return r;
  };
  // The first four bytes enter complemented and undivided. For "abcd" the loop never runs, and the
  // result is ~~0x61626364, the bytes themselves.
  uint32_t r = ~(uint32_t{v[0]} << 24 | uint32_t{v[1]} << 16 | uint32_t{v[2]} << 8 | v[3]);
  // For each further byte, the top byte of r is replaced by its table entry, the other three shift
  // up, and the new byte enters at the bottom.
  for (size_t i = 4; i < v.size(); i++) r = entry(r >> 24) ^ ((r << 8) | v[i]);
  return ~r;
}

}  // namespace

TEST(Crc, WorkedValues) {
  // Fewer than four bytes give 0 whatever their values; exactly four give the bytes read
  // big-endian.
  EXPECT_EQ(checksum("abc"), 0u);
  EXPECT_EQ(checksum("abcd"), 0x61626364u);
  EXPECT_EQ(checksum("123456789"), 0x74527081u);
  EXPECT_EQ(checksum(std::string(5, '\0')), 0xB1F7404Bu);
  for (size_t n = 0; n < 4; n++) EXPECT_EQ(checksum(std::string(n, '\xff')), 0u) << n;
}

TEST(Crc, MatchesTheDefinitionAtEveryLength) {
  std::mt19937 rng(9);
  for (size_t n = 0; n < 600; n++) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    ASSERT_EQ(crc32(v), by_definition(v)) << n;
  }
}

TEST(Crc, EverySingleByteChangeShows) {
  std::vector<uint8_t> v(40);
  for (size_t i = 0; i < v.size(); i++) v[i] = static_cast<uint8_t>(i);
  uint32_t base = crc32(v);
  for (size_t i = 0; i < v.size(); i++) {
    for (uint8_t delta : {1, 0x80, 0xff}) {
      auto w = v;
      w[i] ^= delta;
      EXPECT_NE(crc32(w), base) << i;
    }
  }
}

TEST(Crc, ValueIsANonNegativeInteger) {
  Value r = crc32(Value::u8vector({0x80, 0, 0, 0}));
  EXPECT_TRUE(r.is_fixnum());
  // By definition the bytes 80 00 00 00 give 0x80000000, which must come back as a positive
  // fixnum. A string input throws.
  EXPECT_EQ(r.as_fixnum(), 0x80000000LL);
  EXPECT_THROW(crc32(Value("abcd")), Error);
}

// The folding path against the tables at every length up to past four folding steps, from every
// alignment, and at a few block sizes the blob transport sends.
TEST(Crc, CarryLessPathAgreesWithTheTables) {
  if (!crc::accelerated_p()) GTEST_SKIP() << "no carry-less multiplication on this processor";
  std::mt19937 rng(17);
  std::vector<uint8_t> buf(70000 + 16);
  for (auto& b : buf) b = static_cast<uint8_t>(rng());
  // Offsets 0..15 start the data at every position within 16 bytes, and lengths 0..699 cover short
  // inputs and several folding steps.
  for (size_t offset = 0; offset < 16; offset++) {
    for (size_t n = 0; n < 700; n++) {
      std::span<const uint8_t> s(buf.data() + offset, n);
      ASSERT_EQ(crc::crc32_accelerated(s), crc::crc32_portable(s)) << "offset " << offset << ", length " << n;
    }
  }
  // Larger sizes from an odd offset. Here crc32 itself, whichever path it takes, is also checked
  // against the bit-by-bit reference.
  for (size_t n : {4096u, 16384u, 16387u, 65536u, 70000u}) {
    std::span<const uint8_t> s(buf.data() + 3, n);
    ASSERT_EQ(crc::crc32_accelerated(s), crc::crc32_portable(s)) << n;
    std::vector<uint8_t> v(s.begin(), s.end());
    EXPECT_EQ(crc32(s), by_definition(v)) << n;
  }
}

TEST(Crc, CarryLessPathKeepsWorkedValuesOfConstantBlocks) {
  if (!crc::accelerated_p()) GTEST_SKIP() << "no carry-less multiplication on this processor";
  // All-zero and all-ones blocks exercise the register's entry into the first block.
  for (uint8_t fill : {0x00, 0xff, 0x5a}) {
    for (size_t n : {68u, 83u, 132u, 1000u}) {
      std::vector<uint8_t> v(n, fill);
      EXPECT_EQ(crc::crc32_accelerated(v), by_definition(v)) << int{fill} << " x " << n;
    }
  }
}
