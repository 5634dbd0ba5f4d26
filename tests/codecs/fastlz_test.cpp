#include "comms/fastlz.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "core/log.h"
#include "hex.h"

using namespace tavimo;
using codecs_test::hex;
using codecs_test::u8;
using codecs_test::unhex;

namespace {

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Real text: the licence texts that every Debian system carries.
std::string licence_text() {
  std::string all;
  for (const char* name : {"GPL-3", "GPL-2", "LGPL-3", "Apache-2.0", "Artistic", "MPL-2.0"}) {
    std::ifstream f(std::string("/usr/share/common-licenses/") + name);
    std::stringstream ss;
    ss << f.rdbuf();
    all += ss.str();
  }
  return all;
}

std::vector<uint8_t> decode(const std::vector<uint8_t>& stream, size_t cap) {
  std::vector<uint8_t> out(cap);
  size_t k = fastlz::decompress(stream, out);
  out.resize(k);
  return out;
}

std::vector<uint8_t> roundtrip(int level, const std::vector<uint8_t>& in) {
  std::vector<uint8_t> stream(fastlz::max_compressed_size(in.size()));
  size_t k = fastlz::compress(level, in, stream.data());
  stream.resize(k);
  if (!in.empty()) {
    EXPECT_EQ(stream[0] >> 5, level - 1);
  }
  return decode(stream, in.size());
}

// Captures the ERROR lines written while it lives.
class ErrorLines {
 public:
  ErrorLines() {
    log_set_sink([this](const std::string& type, const std::string& msg) {
      if (type == "ERROR") lines.push_back(msg);
    });
  }
  ~ErrorLines() { log_set_sink(nullptr); }
  std::vector<std::string> lines;
};

}  // namespace

TEST(FastLZ, RoundTripsAtBothLevels) {
  std::mt19937 rng(1);
  std::string text = licence_text();
  ASSERT_GT(text.size(), 50000u);
  std::vector<std::vector<uint8_t>> inputs = {{}, {7}, bytes_of("abc"), bytes_of("abcabcabcabcabcabcabcabc")};
  std::vector<uint8_t> noise(200000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  inputs.push_back(noise);
  inputs.push_back(std::vector<uint8_t>(3 << 20, 'z'));
  std::vector<uint8_t> cycle(100000);
  for (size_t i = 0; i < cycle.size(); i++) cycle[i] = static_cast<uint8_t>(i % 251);
  inputs.push_back(cycle);
  inputs.push_back(bytes_of(text));
  // Several MiB of text with scattered changes, so that matches reach far back.
  std::string big;
  while (big.size() < (5u << 20)) {
    std::string copy = text;
    for (int i = 0; i < 50; i++) copy[rng() % copy.size()] = static_cast<char>('A' + rng() % 26);
    big += copy;
  }
  inputs.push_back(bytes_of(big));
  for (int level : {1, 2}) {
    for (const auto& in : inputs) ASSERT_TRUE(roundtrip(level, in) == in) << "level " << level << " size " << in.size();
  }
  // Text compresses; a run of one byte collapses.
  std::vector<uint8_t> stream(fastlz::max_compressed_size(text.size()));
  EXPECT_LT(fastlz::compress(1, bytes_of(text), stream.data()), text.size() * 6 / 10);
  EXPECT_LT(fastlz::compress(2, std::vector<uint8_t>(3 << 20, 'z'), stream.data()), 20000u);
}

// The search steps over incompressible stretches; it must look closely again once matches return.
TEST(FastLZ, MatchesAfterIncompressibleStretchesAreFound) {
  std::mt19937 rng(5);
  for (int level : {1, 2}) {
    for (size_t noise_len : {100u, 5000u, 40000u}) {
      std::vector<uint8_t> in(noise_len);
      for (auto& b : in) b = static_cast<uint8_t>(rng());
      std::vector<uint8_t> phrase(600);
      for (auto& b : phrase) b = static_cast<uint8_t>(rng());
      for (int copies = 0; copies < 10; copies++) in.insert(in.end(), phrase.begin(), phrase.end());
      ASSERT_EQ(roundtrip(level, in), in) << level << " " << noise_len;
      std::vector<uint8_t> stream(fastlz::max_compressed_size(in.size()));
      size_t k = fastlz::compress(level, in, stream.data());
      // The noise costs its length and run marks, and so may the first two phrases while the search
      // still steps; the other eight copies a few bytes each.
      EXPECT_LT(k, fastlz::max_compressed_size(noise_len + 2 * 600) + 8 * 16) << level << " " << noise_len;
    }
  }
}

namespace {

// One instruction of a stream, as an independent reading of the format finds it.
struct Instruction {
  bool match;
  size_t at;  // output position where it starts
  size_t length;
  size_t distance;  // matches only
};

// Reads a stream instruction by instruction into its instructions and output; false when the
// stream is malformed. Written apart from the codec so that the two check each other.
bool walk(const std::vector<uint8_t>& s, std::vector<Instruction>& instructions, std::vector<uint8_t>& out) {
  if (s.empty()) return true;
  int level = (s[0] >> 5) + 1;
  if (level > 2) return false;
  size_t i = 0;
  while (i < s.size()) {
    unsigned ctrl = i == 0 ? s[0] & 31u : s[i];
    i++;
    if (ctrl < 32) {
      size_t run = ctrl + 1;
      if (s.size() - i < run) return false;
      instructions.push_back({false, out.size(), run, 0});
      out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(i),
                 s.begin() + static_cast<std::ptrdiff_t>(i + run));
      i += run;
      continue;
    }
    size_t length = ctrl >> 5;  // 1..7: length - 2
    if (length == 7) {
      unsigned more;
      do {
        if (i >= s.size()) return false;
        more = s[i++];
        length += more;
      } while (level == 2 && more == 255);
    }
    length += 2;
    if (i >= s.size()) return false;
    size_t low = s[i++];
    size_t distance = ((ctrl & 31u) << 8) + low + 1;
    if (level == 2 && distance == 8192) {
      if (s.size() - i < 2) return false;
      distance = (size_t{s[i]} << 8) + s[i + 1] + 8192;
      i += 2;
    }
    if (distance > out.size()) return false;
    instructions.push_back({true, out.size(), length, distance});
    for (size_t k = 0; k < length; k++) out.push_back(out[out.size() - distance]);
  }
  return true;
}

// What is wrong with the stream that compressing in at level gives, or "" when nothing is.
std::string stream_fault(int level, const std::vector<uint8_t>& in) {
  std::vector<uint8_t> stream(fastlz::max_compressed_size(in.size()));
  stream.resize(fastlz::compress(level, in, stream.data()));
  std::vector<Instruction> instructions;
  std::vector<uint8_t> walked;
  if (!walk(stream, instructions, walked)) return "malformed";
  if (walked != in) return "walks to other bytes";
  if (decode(stream, in.size()) != in) return "does not round-trip";
  if (in.empty()) return stream.empty() ? "" : "not empty";
  if (stream[0] >> 5 != level - 1) return "wrong level mark";
  if (instructions.back().match) return "ends with a match";
  size_t n = in.size();
  for (size_t k = 0; k < instructions.size(); k++) {
    const Instruction& m = instructions[k];
    if (!m.match) continue;
    if (m.at + m.length + 4 > n)
      return "match at " + std::to_string(m.at) + " of " + std::to_string(m.length) + " reaches the last 4 bytes";
    // A long level-1 match goes out as several instructions at one distance; it was found where
    // the first of them starts.
    bool continues = k > 0 && instructions[k - 1].match && instructions[k - 1].distance == m.distance;
    if (!continues && m.at + 12 >= n) return "match found at " + std::to_string(m.at) + ", in the last 12 bytes";
  }
  return "";
}

}  // namespace

// Every stream ends as other FastLZ writers end theirs, since some decoders refuse anything else:
// no match begins in the input's last 12 bytes or reaches its last 4, and a run of literals
// carries the rest.
TEST(FastLZ, StreamsEndWithLiteralsClearOfTheLastBytes) {
  std::mt19937 rng(6);
  std::string text = licence_text();
  std::vector<uint8_t> noise(300000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  struct Kind {
    const char* name;
    std::function<uint8_t(size_t)> byte;
  };
  const Kind kinds[] = {
      // Its repeats lie far back, so that level 2 writes far matches, up to the end if let.
      {"stepped", [](size_t i) { return static_cast<uint8_t>(i * 7 + (i >> 10)); }},
      {"noise", [&](size_t i) { return noise[i]; }},
      {"text", [&](size_t i) { return static_cast<uint8_t>(text[(i + 1000) % text.size()]); }},
      {"one value", [](size_t) { return uint8_t{0x55}; }},
      {"four values", [&](size_t i) { return static_cast<uint8_t>(noise[i] & 3); }},
      {"cycle of 13", [&](size_t i) { return noise[i % 13]; }},
      {"noise then a repeat", [&](size_t i) { return noise[i % 20000]; }},
  };
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 40; n++) sizes.push_back(n);
  for (size_t n : {63, 64, 100, 257, 1000, 4099, 8200, 20011, 40000, 65535, 65536, 100000, 131072, 270000})
    sizes.push_back(n);
  std::vector<std::string> faults;
  for (int level : {1, 2}) {
    for (const Kind& kind : kinds) {
      for (size_t n : sizes) {
        std::vector<uint8_t> in(n);
        for (size_t i = 0; i < n; i++) in[i] = kind.byte(i);
        std::string fault = stream_fault(level, in);
        if (!fault.empty())
          faults.push_back("level " + std::to_string(level) + ", " + kind.name + ", " + std::to_string(n) +
                           " bytes: " + fault);
      }
    }
  }
  std::string first;
  for (size_t k = 0; k < faults.size() && k < 12; k++) first += "\n  " + faults[k];
  EXPECT_TRUE(faults.empty()) << faults.size() << " streams at fault, among them:" << first;
}

TEST(FastLZ, OutputStaysWithinTheContainersWorstCaseBound) {
  std::mt19937 rng(2);
  for (size_t n = 16; n < 5000; n += 1 + n / 8) {
    std::vector<uint8_t> in(n);
    for (auto& b : in) b = static_cast<uint8_t>(rng() % (n % 3 == 0 ? 4 : 256));
    std::vector<uint8_t> out(fastlz::max_compressed_size(n));
    size_t k = fastlz::compress(in, out.data());
    EXPECT_LE(k, std::max<size_t>(66, static_cast<size_t>(1.05 * static_cast<double>(n)))) << n;
  }
}

struct Stream {
  const char* what;
  const char* stream;
  const char* expected;  // nullptr: malformed
};

TEST(FastLZ, HandMadeStreams) {
  const Stream streams[] = {
      {"literal run", "02 61 62 63", "61 62 63"},
      {"short match", "00 61 20 00", "61 61 61 61"},
      {"short match of 8", "01 61 62 c0 01", "61 62 61 62 61 62 61 62 61 62"},
      {"level 1 long match", "00 61 e0 05 00", "61 61 61 61 61 61 61 61 61 61 61 61 61 61 61"},
      {"match then literals", "01 61 62 20 01 00 63", "61 62 61 62 61 63"},
      {"level 2 literal run", "22 61 62 63", "61 62 63"},
      {"level 2 long match, one length byte", "20 61 e0 05 00", "61 61 61 61 61 61 61 61 61 61 61 61 61 61 61"},
      {"reference before the start", "00 61 20 01", nullptr},
      {"literal run cut short", "02 61 62", nullptr},
      {"match without its distance", "00 61 20", nullptr},
      {"level 1 long match without length", "00 61 e0", nullptr},
      {"level 2 length bytes cut short", "20 61 e0 ff", nullptr},
      {"level 2 far escape cut short", "20 61 3f ff 00", nullptr},
      {"level mark 3", "40 61", nullptr},
      {"level mark 8", "e0 61", nullptr},
      {"empty stream", "", nullptr},
  };
  for (const auto& s : streams) {
    auto out = decode(unhex(s.stream), 1000);
    EXPECT_EQ(hex(out), s.expected ? hex(unhex(s.expected)) : "") << s.what;
  }
}

TEST(FastLZ, LongLengthsAndFarDistances) {
  // Level 2: length bytes 255, 3 extend a match to 6 + 255 + 3 + 3 = 267 bytes.
  EXPECT_EQ(decode(unhex("20 61 e0 ff 03 00"), 1000), std::vector<uint8_t>(268, 0x61));
  // 9000 literal bytes, then three bytes copied from distance d.
  std::vector<uint8_t> text(9000);
  for (size_t i = 0; i < text.size(); i++) text[i] = static_cast<uint8_t>(i * 13 + i / 256);
  auto literal_stream = [&](int level) {
    std::vector<uint8_t> s;
    for (size_t at = 0; at < text.size(); at += 32) {
      size_t run = std::min<size_t>(32, text.size() - at);
      s.push_back(static_cast<uint8_t>(run - 1));
      s.insert(s.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
               text.begin() + static_cast<std::ptrdiff_t>(at + run));
    }
    s[0] |= static_cast<uint8_t>((level - 1) << 5);
    return s;
  };
  auto expect_copy = [&](const std::vector<uint8_t>& out, size_t distance) {
    ASSERT_EQ(out.size(), text.size() + 3);
    for (size_t k = 0; k < 3; k++) EXPECT_EQ(out[text.size() + k], text[text.size() - distance + k]) << distance;
  };
  // Level 1: (31, 255) is the farthest distance, 8192.
  auto s1 = literal_stream(1);
  s1.insert(s1.end(), {0x3f, 0xff});
  expect_copy(decode(s1, 20000), 8192);
  // Level 2: (31, 255) escapes to a 16-bit far distance + 8192; here 9000. Like all the streams
  // here, it ends with a match, which other writers may do: the decoder reads it to its last byte.
  auto s2 = literal_stream(2);
  s2.insert(s2.end(), {0x3f, 0xff, 0x03, 0x28});
  expect_copy(decode(s2, 20000), 9000);
  auto s3 = literal_stream(2);
  s3.insert(s3.end(), {0x3f, 0xff, 0x03, 0x29});  // 9001: one byte before the start
  EXPECT_TRUE(decode(s3, 20000).empty());
  // Level 2 near distance: (31, 254) is 8191.
  auto s4 = literal_stream(2);
  s4.insert(s4.end(), {0x3f, 0xfe});
  expect_copy(decode(s4, 20000), 8191);
}

TEST(FastLZ, OutputLimitIsExact) {
  auto in = bytes_of(std::string(1000, 'q') + "the end");
  std::vector<uint8_t> stream(fastlz::max_compressed_size(in.size()));
  stream.resize(fastlz::compress(1, in, stream.data()));
  EXPECT_EQ(decode(stream, in.size()), in);
  EXPECT_TRUE(decode(stream, in.size() - 1).empty());
}

TEST(FastLZ, GarbageNeverDecodesOutOfBounds) {
  std::mt19937 rng(4);
  for (int i = 0; i < 20000; i++) {
    std::vector<uint8_t> stream(rng() % 64);
    for (auto& b : stream) b = static_cast<uint8_t>(rng());
    if (!stream.empty()) stream[0] &= 0x3f;
    size_t cap = rng() % 300;
    std::vector<uint8_t> out(cap);
    EXPECT_LE(fastlz::decompress(stream, out), cap);
  }
}

// ---------------------------------------------------------------------------------------------
// The container

TEST(FastLZContainer, StoredBelowSixteenBytes) {
  EXPECT_EQ(hex(fastlz_compress(u8("")).bytes()), "00");
  EXPECT_EQ(fastlz_decompress(u8("00")).bytes().size(), 0u);
  Value fifteen = Value::u8vector(bytes_of("abcdefghijklmno"));
  Value c = fastlz_compress(fifteen);
  EXPECT_EQ(hex(c.bytes()), "00 " + hex(fifteen.bytes()));
  EXPECT_EQ(fastlz_decompress(c).bytes(), fifteen.bytes());
  // Stored data of any length comes back as it is.
  EXPECT_EQ(hex(fastlz_decompress(u8("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12")).bytes()),
            "01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12");
}

TEST(FastLZContainer, CompressedFromSixteenBytesEvenWhenLonger) {
  Value sixteen = Value::u8vector(bytes_of("abcdefghijklmnop"));
  Value c = fastlz_compress(sixteen);
  EXPECT_EQ(c.bytes()[0], 0x01);
  EXPECT_GT(c.bytes().size(), 17u);
  EXPECT_EQ(fastlz_decompress(c).bytes(), sixteen.bytes());
  EXPECT_EQ(sixteen.bytes(), bytes_of("abcdefghijklmnop"));  // the argument is left alone
}

TEST(FastLZContainer, LevelFollowsTheInputSize) {
  std::string text = licence_text();
  for (size_t n : {size_t{65535}, size_t{65536}}) {
    std::vector<uint8_t> in(n);
    for (size_t i = 0; i < n; i++) in[i] = static_cast<uint8_t>(text[i % text.size()]);
    Value c = fastlz_compress(Value::u8vector(in));
    EXPECT_EQ(c.bytes()[1] >> 5, n < 65536 ? 0 : 1) << n;
    EXPECT_EQ(fastlz_decompress(c).bytes(), in);
  }
}

TEST(FastLZContainer, AnyNonZeroFlagMeansCompressed) {
  Value c = fastlz_compress(Value::u8vector(bytes_of("hello hello hello hello")));
  for (int flag : {0x02, 0x7f, 0xff}) {
    auto b = c.bytes();
    b[0] = static_cast<uint8_t>(flag);
    EXPECT_EQ(fastlz_decompress(Value::u8vector(b)).bytes(), bytes_of("hello hello hello hello")) << flag;
  }
}

TEST(FastLZContainer, LargeRatiosTakeLaterAttempts) {
  for (size_t n : {size_t{5000}, size_t{1} << 20, size_t{40} << 20}) {
    std::vector<uint8_t> in(n, 0x55);
    Value c = fastlz_compress(Value::u8vector(in));
    ASSERT_GT(n, 10 * c.bytes().size());
    EXPECT_EQ(fastlz_decompress(c).bytes(), in) << n;
  }
}

TEST(FastLZContainer, OutputAbove64MiBIsRefused) {
  // 80 MiB of one byte compresses to a few hundred KiB; no attempt may allocate its full size.
  std::vector<uint8_t> in(size_t{80} << 20, 0);
  Value c = fastlz_compress(Value::u8vector(std::move(in)));
  ErrorLines log;
  EXPECT_TRUE(fastlz_decompress(c).is_false());
  EXPECT_EQ(log.lines, std::vector<std::string>{"fastlz: decompression failed"});
}

TEST(FastLZContainer, UndecodableStreamsFailWithOneErrorLine) {
  for (const char* bad : {"01", "01 40 61", "01 e0 00 00", "01 00 61 20 05"}) {
    ErrorLines log;
    EXPECT_TRUE(fastlz_decompress(u8(bad)).is_false()) << bad;
    EXPECT_EQ(log.lines, std::vector<std::string>{"fastlz: decompression failed"}) << bad;
  }
}

TEST(FastLZContainer, NonBytesAreRefusedQuietly) {
  ErrorLines log;
  for (const Value& v : {Value(5), Value("abc"), Value(false), Value::hvector(HKind::S8, 20)}) {
    EXPECT_TRUE(fastlz_compress(v).is_false());
    EXPECT_TRUE(fastlz_decompress(v).is_false());
  }
  EXPECT_TRUE(fastlz_decompress(u8("")).is_false());
  EXPECT_TRUE(log.lines.empty());
}
