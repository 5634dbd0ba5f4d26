/*
 * Tests big-endian conversions between byte vectors and integers at widths of 2, 3, 4, 6, 8 and 12
 * bytes, and at any width n through the XX forms. Readers take an optional offset and raise when
 * the width runs past the end. Signed readers use two's complement. Writers keep only the low 8n
 * bits of any exact integer, and sXX_to_uXX and uXX_to_sXX move between the two readings. Results
 * too large for a fixnum come back as GMP-backed exact integers.
 */
#include "core/bytes.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/exact.h"

namespace tavimo {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const Value& v) { return v.bytes(); }

// Shifting an mpz_class goes past 64 bits, which is needed here for 2^96 and 2^100.
mpz_class pow2(unsigned bits) { return mpz_class(1) << bits; }

TEST(ByteConversions, Reading) {
  // Big-endian: 1 × 256 + 2 = 258.
  EXPECT_TRUE(equal(u8vector_to_u16(Bytes{1, 2}), Value(258)));
  // 0xFFFE is 65534, and minus 65536 that gives -2.
  EXPECT_TRUE(equal(u8vector_to_s16(Bytes{255, 254}), Value(-2)));
  EXPECT_TRUE(equal(u8vector_to_s16(Bytes{128, 0}), Value(-32768)));
  EXPECT_TRUE(equal(u8vector_to_u16(Bytes{128, 0}), Value(32768)));
  // Offset 1 reads 1, 2, 3 = 65536 + 512 + 3 = 66051. Without an offset it reads 9, 1, 2 = 589824
  // + 256 + 2 = 590082.
  EXPECT_TRUE(equal(u8vector_to_u24(Bytes{9, 1, 2, 3}, 1), Value(66051)));
  EXPECT_TRUE(equal(u8vector_to_u24(Bytes{9, 1, 2, 3}), Value(590082)));
  EXPECT_TRUE(equal(u8vector_to_u32(Bytes{0xde, 0xad, 0xbe, 0xef}), Value(3735928559LL)));
  EXPECT_TRUE(equal(u8vector_to_s32(Bytes{0xde, 0xad, 0xbe, 0xef}), Value(-559038737LL)));
  EXPECT_TRUE(equal(u8vector_to_u48(Bytes{0, 1, 0, 0, 0, 0, 0}, 1), Value(1LL << 40)));
  // Five 0xFF bytes then 0 is 2^48 − 256, which read as signed is -256.
  EXPECT_TRUE(equal(u8vector_to_s48(Bytes{255, 255, 255, 255, 255, 0}), Value(-256)));
  Bytes twelve(12, 255);
  EXPECT_TRUE(equal(u8vector_to_u96(twelve), exact_integer(mpz_class(pow2(96) - 1))));
  EXPECT_TRUE(equal(u8vector_to_s96(twelve), Value(-1)));
  Bytes eight{0x80, 0, 0, 0, 0, 0, 0, 1};
  // 2^63 + 1 exceeds a signed 64-bit value, so the unsigned result is a big integer.
  EXPECT_TRUE(equal(u8vector_to_u64(eight), exact_integer(mpz_class(pow2(63) + 1))));
  EXPECT_TRUE(equal(u8vector_to_s64(eight), Value(static_cast<long long>(INT64_MIN + 1))));
  // Width 0 reads no bytes and gives 0, even when bytes are present.
  EXPECT_TRUE(equal(u8vector_to_uXX(Bytes{}, 0), Value(0)));
  EXPECT_TRUE(equal(u8vector_to_sXX(Bytes{7}, 0), Value(0)));
}

TEST(ByteConversions, ReadingPastTheEndRaises) {
  EXPECT_THROW(u8vector_to_u16(Bytes{1}), Error);
  EXPECT_THROW(u8vector_to_u32(Bytes{1, 2, 3, 4}, 1), Error);
  // The offset here is the largest size_t, so offset plus width would wrap around; the call must
  // still raise.
  EXPECT_THROW(u8vector_to_u16(Bytes{1, 2}, static_cast<size_t>(-1)), Error);
}

TEST(ByteConversions, Writing) {
  EXPECT_EQ(bytes_of(u32_to_u8vector(Value(258))), (Bytes{0, 0, 1, 2}));
  // 65537 is 0x10001; only its low 16 bits, 0 and 1, are kept.
  EXPECT_EQ(bytes_of(u16_to_u8vector(Value(65537))), (Bytes{0, 1}));
  EXPECT_EQ(bytes_of(s16_to_u8vector(Value(-2))), (Bytes{255, 254}));
  // Writers check no range, so an unsigned writer given -2 produces the same bytes as the signed
  // one.
  EXPECT_EQ(bytes_of(u16_to_u8vector(Value(-2))), (Bytes{255, 254}));
  EXPECT_EQ(bytes_of(u24_to_u8vector(Value(0x123456))), (Bytes{0x12, 0x34, 0x56}));
  EXPECT_EQ(bytes_of(s24_to_u8vector(Value(-1))), (Bytes{255, 255, 255}));
  EXPECT_EQ(bytes_of(u48_to_u8vector(Value(1LL << 40))), (Bytes{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bytes_of(s64_to_u8vector(Value(-2))), (Bytes{255, 255, 255, 255, 255, 255, 255, 254}));
  EXPECT_EQ(bytes_of(u64_to_u8vector(exact_integer(mpz_class(pow2(64) - 1)))), Bytes(8, 255));
  EXPECT_EQ(bytes_of(u96_to_u8vector(Value(-1))), Bytes(12, 255));
  EXPECT_EQ(bytes_of(s96_to_u8vector(Value(-1))), Bytes(12, 255));
  EXPECT_EQ(bytes_of(u96_to_u8vector(Value(1))), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // Bits above the width are dropped, for big integers too.
  EXPECT_EQ(bytes_of(u16_to_u8vector(exact_integer(mpz_class(pow2(100) + 0x0102)))), (Bytes{1, 2}));
  // -2^100 − 2 has the same low 16 bits as -2, so the result is 255, 254.
  EXPECT_EQ(bytes_of(s16_to_u8vector(exact_integer(mpz_class(-pow2(100) - 2)))), (Bytes{255, 254}));
  EXPECT_EQ(bytes_of(s32_to_u8vector(exact_integer(mpz_class(-pow2(70))))), (Bytes{0, 0, 0, 0}));
  EXPECT_TRUE(bytes_of(uXX_to_u8vector(Value(5), 0)).empty());
  // An inexact number raises instead of being converted.
  EXPECT_THROW(u16_to_u8vector(Value(1.0)), Error);
}

TEST(ByteConversions, RoundTripsAtEveryWidth) {
  const size_t widths[] = {2, 3, 4, 6, 8, 12};
  for (size_t n : widths) {
    // half = 2^(8n−1), so the cases include both the signed minimum -half and the maximum half −
    // 1.
    mpz_class half = pow2(8 * n - 1);
    for (const mpz_class& x : {mpz_class(0), mpz_class(1), mpz_class(-1), mpz_class(half - 1), mpz_class(-half),
                               mpz_class(12345), mpz_class(-12345)}) {
      Value v = sXX_to_u8vector(exact_integer(x), n);
      ASSERT_EQ(v.bytes().size(), n);
      EXPECT_TRUE(equal(u8vector_to_sXX(v.bytes(), n), exact_integer(x))) << n << " bytes, " << x.get_str();
      // Reading the same bytes as unsigned must agree with sXX_to_uXX applied to the value.
      EXPECT_TRUE(equal(u8vector_to_uXX(v.bytes(), n), sXX_to_uXX(exact_integer(x), n)));
    }
  }
}

TEST(ByteConversions, SignedAndUnsigned) {
  // -1 + 2^32 = 4294967295.
  EXPECT_TRUE(equal(sXX_to_uXX(Value(-1), 4), Value(4294967295LL)));
  EXPECT_TRUE(equal(uXX_to_sXX(Value(4294967295LL), 4), Value(-1)));
  EXPECT_TRUE(equal(uXX_to_sXX(Value(2147483648LL), 4), Value(-2147483648LL)));
  EXPECT_TRUE(equal(uXX_to_sXX(Value(2147483647LL), 4), Value(2147483647LL)));
  // No range test: a non-negative value stays, one far below stays negative.
  EXPECT_TRUE(equal(sXX_to_uXX(Value(70000), 2), Value(70000)));
  // Only 2^16 is added to a negative value, so -70000 becomes -4464.
  EXPECT_TRUE(equal(sXX_to_uXX(Value(-70000), 2), Value(-70000 + 65536)));
  EXPECT_TRUE(equal(sXX_to_uXX(Value(-1), 12), exact_integer(mpz_class(pow2(96) - 1))));
  EXPECT_TRUE(equal(uXX_to_sXX(exact_integer(mpz_class(pow2(96) - 1)), 12), Value(-1)));
  // 2^63 is above the signed 8-byte maximum, so it wraps to INT64_MIN.
  EXPECT_TRUE(equal(uXX_to_sXX(exact_integer(mpz_class(pow2(63))), 8), Value(static_cast<long long>(INT64_MIN))));
}

}  // namespace
}  // namespace tavimo
