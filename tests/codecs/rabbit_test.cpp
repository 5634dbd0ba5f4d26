/*
 * Checks the Rabbit stream cipher against the RFC 4503 vectors and Crypto++, first through raw
 * key_setup, iv_setup and keystream, then through the slot calls, whose IV comes from
 * rabbit::derived_iv of the data length. Expected text is built by reversing each printed field
 * and rendering bytes with hex, so mismatches show readable byte lists. The slot tests share
 * RABBIT_SLOT and set its key before use.
 */
#include "comms/rabbit.h"

#include <crypto++/rabbit.h>
#include <gtest/gtest.h>

#include <random>

#include "comms/blowfish.h"
#include "hex.h"

using namespace tavimo;
using codecs_test::hex;
using codecs_test::u8;
using codecs_test::unhex;

namespace {

constexpr int RABBIT_SLOT = 2;

// RFC 4503 prints keys, IVs and keystream blocks as numbers, most significant byte first; this
// system's byte order is the reverse of each printed field.
std::vector<uint8_t> reversed(const char* printed) {
  auto b = unhex(printed);
  return {b.rbegin(), b.rend()};
}

// The state is taken by value, so the caller's state is not advanced; each keystream call fills
// the next 16 bytes.
std::string stream_of(rabbit::State s, int blocks) {
  std::vector<uint8_t> out(16 * static_cast<size_t>(blocks));
  for (int i = 0; i < blocks; i++) rabbit::keystream(s, out.data() + 16 * i);
  return hex(out);
}

// Each block is reversed on its own before joining, since each printed block is a separate
// most-significant-first number.
std::string printed_blocks(std::initializer_list<const char*> blocks) {
  std::vector<uint8_t> out;
  for (auto b : blocks) {
    auto r = reversed(b);
    out.insert(out.end(), r.begin(), r.end());
  }
  return hex(out);
}

}  // namespace

// One RFC row: a key, or an IV in the IV test, and the first three 16-byte keystream blocks.
struct KeyVector {
  const char* key;
  const char* s0;
  const char* s1;
  const char* s2;
};

TEST(Rabbit, Rfc4503KeystreamWithoutIvSetup) {
  const KeyVector vectors[] = {
      {"00000000000000000000000000000000", "B15754F036A5D6ECF56B45261C4AF702", "88E8D815C59C0C397B696C4789C68AA7",
       "F416A1C3700CD451DA68D1881673D696"},
      {"912813292E3D36FE3BFC62F1DC51C3AC", "3D2DF3C83EF627A1E97FC38487E2519C", "F576CD61F4405B8896BF53AA8554FC19",
       "E5547473FBDB43508AE53B20204D4C5E"},
      {"8395741587E0C733E9E9AB01C09B0043", "0CB10DCDA041CDAC32EB5CFD02D0609B", "95FC9FCA0F17015A7B7092114CFF3EAD",
       "9649E5DE8BFC7F3F924147AD3A947428"},
  };
  for (const auto& v : vectors) {
    auto key = reversed(v.key);
    auto s = rabbit::key_setup(std::span<const uint8_t, 16>(key.data(), 16));
    EXPECT_EQ(stream_of(s, 3), printed_blocks({v.s0, v.s1, v.s2})) << v.key;
  }
}

TEST(Rabbit, Rfc4503KeystreamWithIvSetup) {
  const KeyVector vectors[] = {
      // key 0; the first field is the IV
      {"0000000000000000", "C6A7275EF85495D87CCD5D376705B7ED", "5F29A6AC04F5EFD47B8F293270DC4A8D",
       "2ADE822B29DE6C1EE52BDB8A47BF8F66"},
      {"C373F575C1267E59", "1FCD4EB9580012E2E0DCCC9222017D6D", "A75F4E10D12125017B2499FFED936F2E",
       "EBC112C393E738392356BDD012029BA7"},
      {"A6EB561AD2F41727", "445AD8C805858DBF70B6AF23A151104D", "96C8F27947F42C5BAEAE67C6ACC35B03",
       "9FCBFC895FA71C17313DF034F01551CB"},
  };
  // The IV vectors all use the all-zero key, so one master state is set up once and each iv_setup
  // starts from it.
  std::vector<uint8_t> zero_key(16, 0);
  auto master = rabbit::key_setup(std::span<const uint8_t, 16>(zero_key.data(), 16));
  for (const auto& v : vectors) {
    auto iv = reversed(v.key);
    auto s = rabbit::iv_setup(master, std::span<const uint8_t, 8>(iv.data(), 8));
    EXPECT_EQ(stream_of(s, 3), printed_blocks({v.s0, v.s1, v.s2})) << v.key;
  }
}

TEST(Rabbit, SlotEncodingMeetsTheRfcWhereTheDerivedIvIsZero) {
  // Lengths 0, 1 and multiples of 65536 derive the all-zero IV.
  for (size_t n : {size_t{0}, size_t{1}, size_t{65536}, size_t{131073}})
    EXPECT_EQ(rabbit::derived_iv(n), (std::array<uint8_t, 8>{})) << n;
  // 0x1ffe sets bits one to twelve, giving a non-zero IV that the test pins byte by byte.
  EXPECT_EQ(rabbit::derived_iv(0x1ffe), (std::array<uint8_t, 8>{0xff, 0xff, 0xff, 0xff, 0xff, 0x7f, 0x3f, 0x1f}));
  ASSERT_TRUE(rabbit_setkey(RABBIT_SLOT, Value::u8vector(std::vector<uint8_t>(16, 0))).truthy());
  // 65536 zero bytes derive the zero IV, so with the zero key the result is the keystream itself,
  // and its first 48 bytes must match the RFC's zero-IV blocks.
  Value data = Value::u8vector(std::vector<uint8_t>(65536, 0));
  rabbit_encode(RABBIT_SLOT, data);
  std::vector<uint8_t> head(data.bytes().begin(), data.bytes().begin() + 48);
  EXPECT_EQ(hex(head), printed_blocks({"C6A7275EF85495D87CCD5D376705B7ED", "5F29A6AC04F5EFD47B8F293270DC4A8D",
                                       "2ADE822B29DE6C1EE52BDB8A47BF8F66"}));
  Value one = u8("00");
  rabbit_encode(RABBIT_SLOT, one);
  // A length of 1 also derives the zero IV, so one zero byte becomes the first keystream byte, ed,
  // which is the last printed byte of the first block.
  EXPECT_EQ(hex(one.bytes()), "ed");
}

TEST(Rabbit, AgreesWithCryptoPP) {
  std::mt19937 rng(5);
  for (int round = 0; round < 100; round++) {
    // Keys run from 16 to 19 bytes while the reference gets only the first 16, so rabbit_setkey
    // must ignore the extra bytes.
    std::vector<uint8_t> key(16 + rng() % 4);
    for (auto& b : key) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> data(rng() % 100);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    auto iv = rabbit::derived_iv(data.size());
    std::vector<uint8_t> expected(data.size());
    CryptoPP::RabbitWithIV::Encryption ref;
    ref.SetKeyWithIV(key.data(), 16, iv.data(), 8);
    ref.ProcessData(expected.data(), data.data(), data.size());
    ASSERT_TRUE(rabbit_setkey(RABBIT_SLOT, Value::u8vector(key)).truthy());
    Value v = Value::u8vector(data);
    rabbit_encode(RABBIT_SLOT, v);
    ASSERT_EQ(hex(v.bytes()), hex(expected)) << "round " << round;
  }
}

TEST(Rabbit, EncodingTwiceGivesTheDataBack) {
  rabbit_setkey(RABBIT_SLOT, u8("00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff"));
  for (size_t n = 0; n <= 33; n++) {
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; i++) data[i] = static_cast<uint8_t>(i * 31 + 1);
    Value v = Value::u8vector(data);
    Value r = rabbit_encode(RABBIT_SLOT, v);
    EXPECT_TRUE(r.identical(v));  // enciphered in place
    if (n > 0) {
      EXPECT_NE(v.bytes(), data) << n;
    }
    rabbit_decode(RABBIT_SLOT, v);
    EXPECT_EQ(v.bytes(), data) << n;
  }
}

TEST(Rabbit, KeystreamDependsOnlyOnTheLengthsBitsOneToFifteen) {
  rabbit_setkey(RABBIT_SLOT, u8("0f 0e 0d 0c 0b 0a 09 08 07 06 05 04 03 02 01 00"));
  auto stream = [](size_t n) {
    Value v = Value::u8vector(std::vector<uint8_t>(n, 0));
    rabbit_encode(RABBIT_SLOT, v);
    return v.bytes();
  };
  auto prefix = [](std::vector<uint8_t> v, size_t n) {
    v.resize(n);
    return hex(v);
  };
  // 3 and 2 differ only in bit zero and share an IV; 4 differs in bit two and gets another
  // keystream.
  EXPECT_EQ(prefix(stream(3), 2), hex(stream(2)));
  EXPECT_NE(prefix(stream(4), 2), hex(stream(2)));
  // Equal lengths share the keystream: the XOR of two results is the XOR of the inputs.
  Value a = u8("01 02 03 04 05"), b = u8("f0 e0 d0 c0 b0");
  rabbit_encode(RABBIT_SLOT, a);
  rabbit_encode(RABBIT_SLOT, b);
  // Both inputs meet the same keystream bytes, which cancel: at i = 0, 01 ^ f0 = f1.
  for (size_t i = 0; i < 5; i++) EXPECT_EQ(a.bytes()[i] ^ b.bytes()[i], (i + 1) ^ (0xf0 - 0x10 * i));
  // 20 bytes: one whole block and four bytes of the next.
  auto twenty = stream(20);
  std::vector<uint8_t> key = unhex("0f 0e 0d 0c 0b 0a 09 08 07 06 05 04 03 02 01 00");
  auto iv = rabbit::derived_iv(20);
  auto s = rabbit::iv_setup(rabbit::key_setup(std::span<const uint8_t, 16>(key.data(), 16)), iv);
  // Twenty bytes print as 59 characters, two digits each plus 19 spaces, so only four bytes of the
  // second block are compared.
  EXPECT_EQ(hex(twenty), stream_of(s, 2).substr(0, 20 * 3 - 1));
}

TEST(Rabbit, ShortKeysAreRefusedAndLeaveTheSlotAlone) {
  ASSERT_TRUE(rabbit_setkey(RABBIT_SLOT, u8("01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10")).truthy());
  Value before = u8("00 00 00 00 00 00");
  rabbit_encode(RABBIT_SLOT, before);
  // A 15-byte key returns false and must leave the earlier key in place, so the same six zero
  // bytes encode as before.
  EXPECT_TRUE(rabbit_setkey(RABBIT_SLOT, u8("ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff")).is_false());
  Value after = u8("00 00 00 00 00 00");
  rabbit_encode(RABBIT_SLOT, after);
  EXPECT_EQ(hex(after.bytes()), hex(before.bytes()));
  // A 17th byte has no effect.
  ASSERT_TRUE(rabbit_setkey(RABBIT_SLOT, u8("01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 99")).truthy());
  Value longer = u8("00 00 00 00 00 00");
  rabbit_encode(RABBIT_SLOT, longer);
  EXPECT_EQ(hex(longer.bytes()), hex(before.bytes()));
}

TEST(Rabbit, SlotsAndArguments) {
  rabbit_setkey(3, u8("33 33 33 33 33 33 33 33 33 33 33 33 33 33 33 33"));
  Value a = u8("00 00 00 00"), b = u8("00 00 00 00"), c = u8("00 00 00 00");
  // Only slot 3 has a key set here; slots 19 and -13, 32 apart, must give equal results.
  rabbit_encode(19, a);
  rabbit_encode(-13, b);
  EXPECT_EQ(a.bytes(), b.bytes());
  // Rabbit slot 0 and Blowfish slot 0 are unrelated stores.
  rabbit_setkey(0, u8("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"));
  Value r0 = u8("00 00 00 00");
  rabbit_encode(0, r0);
  blowfish_setkey(0, u8("99"));
  Value r1 = u8("00 00 00 00");
  rabbit_encode(0, r1);
  // Setting Blowfish slot 0 in between must not change Rabbit slot 0's keystream.
  EXPECT_EQ(r0.bytes(), r1.bytes());
  // Data that is not a u8vector returns false rather than throwing, and an empty u8vector comes
  // back as the same object.
  EXPECT_TRUE(rabbit_encode(RABBIT_SLOT, Value("text")).is_false());
  EXPECT_TRUE(rabbit_encode(RABBIT_SLOT, Value(12)).is_false());
  Value empty = u8("");
  EXPECT_TRUE(rabbit_encode(RABBIT_SLOT, empty).identical(empty));
  // A non-integer slot or a string key throws instead of returning false.
  EXPECT_THROW(rabbit_encode(Value(2.0), c), Error);
  EXPECT_THROW(rabbit_setkey(RABBIT_SLOT, Value("0123456789abcdef")), Error);
}
