/*
 * Checks the Blowfish cipher and its message codec from several independent sides. The initial
 * tables are compared with pi computed with GMP, and the one-block cipher with the published
 * vectors and with OpenSSL. The block-run functions are compared with the one-block cipher. The
 * message tests go through numbered key slots whose keys persist between tests, so each test keys
 * its slot before using it; slot 13 is left unkeyed on purpose. A message is a fill-count byte m,
 * the n data bytes, then m fill bytes, where m = (n + 1) mod 8. Its whole 8-byte blocks are
 * enciphered and the tail stays in clear.
 */
#include "comms/blowfish.h"

// OpenSSL serves as an independent Blowfish to compare against.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gmpxx.h>
#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <random>

#include "hex.h"

using namespace tavimo;
using codecs_test::hex;
using codecs_test::u8;
using codecs_test::unhex;

namespace {

// Slots used here: 1 keyed per test, 3 for the slot-number test, 13 never keyed.
constexpr int BLOWFISH_SLOT = 1;
constexpr int NEVER_KEYED = 13;

// Reads four bytes at `at` as one big-endian word, the order the published vectors use; for
// example 01 23 45 67 gives 0x01234567.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The same 8 bytes with each 4-byte half reversed: the published big-endian block as this
// system's little-endian halves lay it out.
std::vector<uint8_t> halves_reversed(std::vector<uint8_t> b) {
  // The vector is taken by value, so the caller's copy is untouched; for example 01 23 45 67 89 ab
  // cd ef becomes 67 45 23 01 ef cd ab 89.
  std::reverse(b.begin(), b.begin() + 4);
  std::reverse(b.begin() + 4, b.end());
  return b;
}

// Returns a local context keyed with blowfish::setkey, for tests that call the cipher directly
// rather than through a numbered slot.
blowfish::Context context(const std::vector<uint8_t>& key) {
  blowfish::Context c;
  blowfish::setkey(c, key);
  return c;
}

}  // namespace

TEST(Blowfish, InitialTablesAreTheHexDigitsOfPi) {
  // pi = 16 atan(1/5) - 4 atan(1/239), to 33408 fractional bits in fixed point.
  const size_t bits = 1042 * 32 + 64;
  // one is 1 scaled by 2^(bits+32). The 32 guard bits absorb the truncation of every division in
  // the series and are dropped by the shift below. The 1042 words are 18 P-array words plus four
  // 256-word S-boxes, and the 64 bits beyond them keep accumulated error away from the last
  // compared word.
  mpz_class one = mpz_class(1) << (bits + 32);
  auto atan_inv = [&](long x) {
    // Sums atan(1/x) = 1/x - 1/(3x^3) + 1/(5x^5) - ... Here term holds one/x^n, so term / n is the
    // nth term. The loop stops once term truncates to zero, which for x = 5 takes about 7200
    // steps.
    mpz_class sum = 0, term = one / x, x2 = x * x;
    for (long n = 1, sign = 1; term != 0; n += 2, sign = -sign) {
      sum += sign * (term / n);
      term /= x2;
    }
    return sum;
  };
  mpz_class pi = (16 * atan_inv(5) - 4 * atan_inv(239)) >> 32;
  // Subtracting 3 at scale 2^bits leaves only the fraction, whose top 32 bits are word 0.
  mpz_class frac = pi - (mpz_class(3) << bits);
  mpz_class mask = 0xffffffffu;
  for (size_t i = 0; i < 1042; i++) {
    // Word i is the ith group of 32 bits below the binary point. For i = 0 the shift is bits - 32,
    // leaving the first 32 fractional bits.
    mpz_class w = (frac >> (bits - 32 * (i + 1))) & mask;
    // Digits 0..17 form the P-array, which the tables hold after the four S-boxes.
    size_t at = i < 18 ? 1024 + i : i - 18;
    // For example, word 17 must sit at index 1041 and word 18 at index 0.
    ASSERT_EQ(blowfish::initial_words[at], w.get_ui()) << "word " << i;
  }
}

// One published case as hex strings; the keys range from one byte to 24 bytes.
struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// Published ECB test vectors (big-endian blocks).
const Vector published[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
};

TEST(Blowfish, PublishedVectorsWithLittleEndianHalves) {
  for (const auto& v : published) {
    auto ctx = context(unhex(v.key));
    auto plain = unhex(v.plain), cipher = unhex(v.cipher);
    // The vectors write each half big-endian, so reading them with be32 checks the word-level
    // cipher apart from any byte layout.
    uint32_t l = be32(plain, 0), r = be32(plain, 4);
    blowfish::encipher(ctx, l, r);
    EXPECT_EQ(l, be32(cipher, 0)) << v.key;
    EXPECT_EQ(r, be32(cipher, 4)) << v.key;
    // The same block laid out as this system's halves.
    auto block = halves_reversed(plain);
    // encipher_blocks works in place and reads each half little-endian, so the published bytes are
    // reversed per half going in and coming out.
    blowfish::encipher_blocks(ctx, block.data(), 1);
    EXPECT_EQ(hex(block), hex(halves_reversed(cipher))) << v.key;
    blowfish::decipher_blocks(ctx, block.data(), 1);
    EXPECT_EQ(hex(block), hex(halves_reversed(plain))) << v.key;
  }
}

TEST(Blowfish, SevenZeroBytesUnderTheZeroKeyGiveThePublishedBlock) {
  // Seven zero bytes give m = (7 + 1) mod 8 = 0, so the message is the zero header plus seven
  // zeros: one all-zero block. Its cipher is the first published vector, 4EF99745 6198DD78, with
  // each half reversed.
  blowfish_setkey(BLOWFISH_SLOT, Value::u8vector(std::vector<uint8_t>(8, 0)));
  Value msg = blowfish_encode(BLOWFISH_SLOT, Value::u8vector(std::vector<uint8_t>(7, 0)));
  EXPECT_EQ(hex(msg.bytes()), "45 97 f9 4e 78 dd 98 61");
  EXPECT_EQ(blowfish_decode(BLOWFISH_SLOT, msg).bytes(), std::vector<uint8_t>(7, 0));
}

TEST(Blowfish, AgreesWithOpenSSL) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; round++) {
    std::vector<uint8_t> key(1 + rng() % 80);  // up to beyond the 72 bytes that count
    for (auto& b : key) b = static_cast<uint8_t>(rng());
    auto ctx = context(key);
    BF_KEY ref;
    // OpenSSL is given the key length explicitly, so keys longer than 72 bytes must still key both
    // sides alike.
    BF_set_key(&ref, static_cast<int>(key.size()), key.data());
    for (int i = 0; i < 8; i++) {
      uint32_t l = rng(), r = rng();
      // BF_encrypt works on two host-order words, the same form as encipher(l, r), so the pairs
      // compare directly.
      BF_LONG block[2] = {l, r};
      BF_encrypt(block, &ref);
      blowfish::encipher(ctx, l, r);
      ASSERT_EQ(l, block[0]);
      ASSERT_EQ(r, block[1]);
      // Both sides decipher the pair they just enciphered, and the results must agree again.
      BF_decrypt(block, &ref);
      blowfish::decipher(ctx, l, r);
      ASSERT_EQ(l, block[0]);
      ASSERT_EQ(r, block[1]);
    }
    // Whole messages: each enciphered block is OpenSSL's ECB block with the halves reversed.
    blowfish_setkey(BLOWFISH_SLOT, Value::u8vector(key));
    // Data lengths 0..99 give every fill count and up to 13 whole blocks; for n = 99, m = 4 and T
    // = 104.
    std::vector<uint8_t> data(rng() % 100);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    Value msg = blowfish_encode(BLOWFISH_SLOT, Value::u8vector(data));
    auto plain = blowfish_decode(BLOWFISH_SLOT, msg);
    ASSERT_EQ(plain.bytes(), data);
    auto& m = msg.bytes();
    std::vector<uint8_t> clear(m.size());
    // The expected clear message starts with the fill count (n + 1) mod 8 followed by the data;
    // for n = 10 the count is 3.
    clear[0] = static_cast<uint8_t>((data.size() + 1) % 8);
    std::copy(data.begin(), data.end(), clear.begin() + 1);
    std::copy(m.begin() + 1 + static_cast<std::ptrdiff_t>(data.size()), m.end(),
              clear.begin() + 1 + static_cast<std::ptrdiff_t>(data.size()));  // fill in clear when past the blocks
    // BF_ecb_encrypt reads each 8-byte block as two big-endian words. Each whole block is
    // therefore reversed per half into OpenSSL's layout, deciphered, and reversed back.
    for (size_t at = 0; at + 8 <= m.size(); at += 8) {
      std::vector<uint8_t> in(m.begin() + static_cast<std::ptrdiff_t>(at),
                              m.begin() + static_cast<std::ptrdiff_t>(at + 8));
      auto swapped = halves_reversed(in);
      std::vector<uint8_t> out(8);
      BF_ecb_encrypt(swapped.data(), out.data(), &ref, BF_DECRYPT);
      auto back = halves_reversed(out);
      for (size_t k = 0; k < 8; k++) {
        // Only the header and data positions are compared, because the fill bytes are not fixed
        // values, as the seeded-fill test shows.
        if (at + k < 1 + data.size()) {
          ASSERT_EQ(back[k], clear[at + k]);
        }
      }
    }
  }
}

// Runs of blocks go through eight or four blocks side by side: each block must come out as the
// one-block cipher gives it, whatever the run's length and wherever a block stands in it.
TEST(Blowfish, BlockRunsMatchTheOneBlockCipher) {
  std::mt19937 rng(11);
  auto ctx = context({0x6b, 0x65, 0x79, 0x20, 0x62, 0x79, 0x74, 0x65, 0x31});
  // Block counts 0..13 cover empty runs, runs shorter than four, and every remainder left after
  // groups of eight or four.
  for (size_t blocks = 0; blocks <= 13; blocks++) {
    std::vector<uint8_t> data(8 * blocks + 3);  // bytes past the last block stay as they are
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> expected = data;
    for (size_t at = 0; at < 8 * blocks; at += 8) {
      uint32_t l = 0, r = 0;
      // Builds each half little-endian: bytes 01 02 03 04 give 0x04030201.
      for (int k = 3; k >= 0; k--) {
        l = l << 8 | expected[at + static_cast<size_t>(k)];
        r = r << 8 | expected[at + 4 + static_cast<size_t>(k)];
      }
      blowfish::encipher(ctx, l, r);
      for (size_t k = 0; k < 4; k++) {
        expected[at + k] = static_cast<uint8_t>(l >> (8 * k));
        expected[at + 4 + k] = static_cast<uint8_t>(r >> (8 * k));
      }
    }
    auto run = data;
    blowfish::encipher_blocks(ctx, run.data(), blocks);
    ASSERT_EQ(run, expected) << blocks << " blocks";
    // Deciphering must restore every byte, including the three trailing bytes that neither call
    // may touch.
    blowfish::decipher_blocks(ctx, run.data(), blocks);
    ASSERT_EQ(run, data) << blocks << " blocks";
  }
}

// One expected message shape for n data bytes, with T = 1 + n + m. For example, n = 10 gives m =
// 3, T = 14, one enciphered block and 6 bytes in clear.
struct Layout {
  size_t n;         // data bytes
  size_t fill;      // m
  size_t total;     // T
  size_t in_clear;  // T mod 8
};

TEST(Blowfish, MessageLayout) {
  const Layout layouts[] = {{0, 1, 2, 2}, {3, 4, 8, 0}, {7, 0, 8, 0}, {8, 1, 10, 2}, {10, 3, 14, 6}, {17, 2, 20, 4}};
  blowfish_setkey(BLOWFISH_SLOT, u8("01 02 03 04 05 06 07 08"));
  // A separate context with the same key deciphers the blocks, so the header and data the slot
  // wrote can be read back.
  blowfish::Context ctx = context(unhex("01 02 03 04 05 06 07 08"));
  for (const auto& l : layouts) {
    std::vector<uint8_t> data(l.n);
    for (size_t i = 0; i < l.n; i++) data[i] = static_cast<uint8_t>(0xa0 + i);
    auto msg = blowfish_encode(BLOWFISH_SLOT, Value::u8vector(data)).bytes();
    ASSERT_EQ(msg.size(), l.total) << l.n;
    // The tail after the whole blocks travels in clear: the end of the data, then the fill.
    size_t blocks = l.total / 8;
    EXPECT_EQ(l.total - blocks * 8, l.in_clear);
    // Data byte i sits at message byte i + 1. Clear data therefore starts just past the blocks, or
    // at 1 when there are none, so the header is skipped; the trailing fill bytes are not checked.
    // For n = 10 this compares message bytes 8..10 with data bytes 7..9.
    for (size_t at = std::max<size_t>(blocks * 8, 1); at < 1 + l.n; at++) EXPECT_EQ(msg[at], data[at - 1]) << l.n;
    if (l.total < 8) {
      // With no whole block nothing is enciphered, so the header can be read as sent.
      EXPECT_EQ(msg[0], l.fill);
    }
    std::vector<uint8_t> clear = msg;
    blowfish::decipher_blocks(ctx, clear.data(), blocks);
    EXPECT_EQ(clear[0], l.fill);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), clear.begin() + 1)) << l.n;
    EXPECT_EQ(blowfish_decode(BLOWFISH_SLOT, Value::u8vector(msg)).bytes(), data);
  }
}

TEST(Blowfish, EveryLengthRoundTrips) {
  blowfish_setkey(BLOWFISH_SLOT, u8("73 65 63 72 65 74"));
  std::mt19937 rng(3);
  // Lengths 0..299 run through every fill count and up to 38 whole blocks.
  for (size_t n = 0; n < 300; n++) {
    std::vector<uint8_t> data(n);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    Value v = Value::u8vector(data);
    Value msg = blowfish_encode(BLOWFISH_SLOT, v);
    ASSERT_EQ(blowfish_decode(BLOWFISH_SLOT, msg).bytes(), data) << n;
    ASSERT_EQ(v.bytes(), data);  // the argument is left alone
  }
}

TEST(Blowfish, OnlyTheFirst65536BlocksAreEnciphered) {
  blowfish_setkey(BLOWFISH_SLOT, u8("6b 65 79"));
  // 524295 data bytes: m = 0, T = 524296, 65537 blocks, of which 1 (65537 mod 65536) is enciphered.
  std::vector<uint8_t> data(524295);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 7);
  auto msg = blowfish_encode(BLOWFISH_SLOT, Value::u8vector(data)).bytes();
  ASSERT_EQ(msg.size(), 524296u);
  // Data from byte 7 on lines up with message bytes 8 onward, so everything after the first block
  // must be in clear.
  EXPECT_TRUE(std::equal(data.begin() + 7, data.end(), msg.begin() + 8));
  // The first block's data bytes must differ from the plain data, showing that this one block was
  // enciphered.
  EXPECT_FALSE(std::equal(data.begin(), data.begin() + 7, msg.begin() + 1));
  EXPECT_EQ(blowfish_decode(BLOWFISH_SLOT, Value::u8vector(msg)).bytes(), data);
}

TEST(Blowfish, DecodingRefusals) {
  blowfish_setkey(BLOWFISH_SLOT, u8("6b 31"));
  // A header of 0 with nothing after it means T = 1, m = 0 and n = 0, which decodes to no data.
  EXPECT_EQ(blowfish_decode(BLOWFISH_SLOT, u8("00")).bytes().size(), 0u);
  // A header of 1 promises a fill byte that is absent, so n would be negative and decoding gives
  // false.
  EXPECT_TRUE(blowfish_decode(BLOWFISH_SLOT, u8("01")).is_false());
  EXPECT_TRUE(blowfish_decode(BLOWFISH_SLOT, u8("")).is_false());
  // A header of 2 followed by two bytes is all fill, so n = 0; a header of 3 would need three fill
  // bytes.
  EXPECT_EQ(hex(blowfish_decode(BLOWFISH_SLOT, u8("02 aa bb")).bytes()), "");
  EXPECT_TRUE(blowfish_decode(BLOWFISH_SLOT, u8("03 aa bb")).is_false());
  // Not a u8vector: false whatever the slot, before the slot is looked at.
  EXPECT_TRUE(blowfish_encode(Value("x"), Value(5)).is_false());
  EXPECT_TRUE(blowfish_decode(Value("x"), Value("abc")).is_false());
  EXPECT_TRUE(blowfish_encode(BLOWFISH_SLOT, Value::hvector(HKind::S8, 3)).is_false());
  // Once the data is a u8vector, a non-integer slot or the integer 2^31 throws Error instead of
  // returning false. An empty key throws when it is set.
  EXPECT_THROW(blowfish_encode(Value("x"), u8("00")), Error);
  EXPECT_THROW(blowfish_encode(Value(1LL << 31), u8("00")), Error);
  EXPECT_THROW(blowfish_setkey(BLOWFISH_SLOT, u8("")), Error);
}

TEST(Blowfish, WrongKeyIsRefusedOrGivesGarbage) {
  std::mt19937 rng(11);
  // Under the wrong key the header deciphers to an arbitrary byte m. Decoding is refused when m
  // exceeds what follows the header, and otherwise returns fewer than T bytes. Over 200 messages
  // both outcomes must occur.
  int refused = 0, garbage = 0;
  for (int i = 0; i < 200; i++) {
    // At least 8 data bytes give T of at least 10, so every message here has an enciphered block.
    std::vector<uint8_t> data(8 + rng() % 40);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    blowfish_setkey(BLOWFISH_SLOT, u8("01 01 01 01"));
    Value msg = blowfish_encode(BLOWFISH_SLOT, Value::u8vector(data));
    blowfish_setkey(BLOWFISH_SLOT, u8("02 02 02 02"));
    Value out = blowfish_decode(BLOWFISH_SLOT, msg);
    size_t t = msg.bytes().size();
    if (out.is_false()) {
      refused++;
    } else {
      garbage++;
      EXPECT_LT(out.bytes().size(), t);
      EXPECT_NE(out.bytes(), data);
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(garbage, 0);
  // Without a whole block nothing is enciphered, so any key decodes it.
  blowfish_setkey(BLOWFISH_SLOT, u8("01"));
  // Two bytes give m = 3 and T = 6, which is less than one block.
  Value msg = blowfish_encode(BLOWFISH_SLOT, u8("aa bb"));
  blowfish_setkey(BLOWFISH_SLOT, u8("02"));
  EXPECT_EQ(hex(blowfish_decode(BLOWFISH_SLOT, msg).bytes()), "aa bb");
}

TEST(Blowfish, SlotNumbersAreTakenModulo16) {
  // Slots 19 and -13 both reduce to 3 (19 - 16 and -13 + 16). So a message encoded under 19
  // decodes under -13, and rekeying -13 rekeys slot 3.
  blowfish_setkey(3, u8("33"));
  Value msg = blowfish_encode(19, u8("01 02 03 04 05 06 07"));
  EXPECT_EQ(write(blowfish_decode(-13, msg)), "#u8(1 2 3 4 5 6 7)");
  blowfish_setkey(-13, u8("34"));
  EXPECT_NE(write(blowfish_decode(3, msg)), "#u8(1 2 3 4 5 6 7)");
}

TEST(Blowfish, UnkeyedSlotSwapsTheHalves) {
  // Seven bytes make the single block 00 11 22 33 44 55 66 77, the header followed by the data.
  // With no key set, each half comes out unchanged and only the two halves trade places.
  Value msg = blowfish_encode(NEVER_KEYED, u8("11 22 33 44 55 66 77"));
  EXPECT_EQ(hex(msg.bytes()), "44 55 66 77 00 11 22 33");
}

TEST(Blowfish, SeededFillIsReproducible) {
  blowfish_setkey(BLOWFISH_SLOT, u8("01 02"));
  // The input "aa" gives m = 2 and T = 4 with no block, so the fill bytes from the generator that
  // seed_fill restarts appear in clear.
  blowfish::seed_fill(42);
  Value a = blowfish_encode(BLOWFISH_SLOT, u8("aa"));
  Value b = blowfish_encode(BLOWFISH_SLOT, u8("aa"));
  blowfish::seed_fill(42);
  Value c = blowfish_encode(BLOWFISH_SLOT, u8("aa"));
  EXPECT_EQ(a.bytes(), c.bytes());
  EXPECT_NE(a.bytes(), b.bytes());  // the fill moves on between messages
}
