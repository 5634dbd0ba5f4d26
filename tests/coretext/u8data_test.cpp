/*
 * Tests byte windows over one current buffer: a window is a pair (start . end) of absolute indices
 * into the buffer last set by u8vector_to_u8data and emptied by u8data_. Integer readers are
 * big-endian unless named le, f32 and f64 are little-endian, and sub-windows and skips take
 * offsets counted from the window start. Out-of-range reads and sub-windows are printed on
 * standard output and give zero or the window unchanged. Malformed windows, bad lengths and
 * refused stores go to the error log instead.
 */
#include "core/u8data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/exact.h"
#include "core/log.h"

namespace tavimo {
namespace {

using Bytes = std::vector<uint8_t>;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Builds a window from absolute indices without checking them against the buffer.
Value win(long long s, long long e) { return Value::cons(Value(s), Value(e)); }

std::string text_of(const Value& w) { return write(w); }

// Collects the log lines written while a test runs and clears the current buffer around it.
class ByteViews : public ::testing::Test {
 protected:
  // Clearing first keeps a buffer left by another test from making windows valid here; the sink
  // records each log line as (type, message).
  void SetUp() override {
    u8data_();
    log_set_sink([this](const std::string& type, const std::string& message) { log.emplace_back(type, message); });
  }
  // The sink captures this fixture, so it is removed before the fixture goes away.
  void TearDown() override {
    log_set_sink(nullptr);
    u8data_();
  }
  std::vector<std::pair<std::string, std::string>> log;
  using Line = std::pair<std::string, std::string>;
  static Line error(const char* text) { return {"ERROR", text}; }
};

TEST_F(ByteViews, WorkedExample) {
  CaptureStdout();
  Value all = u8vector_to_u8data(Value::u8vector(Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(text_of(all), "(0 . 5)");
  // Big-endian 1 * 256 + 2 = 258; the le reader takes 2 * 256 + 1 = 513.
  EXPECT_EQ(u8data_u16(all), 258);
  EXPECT_EQ(u8data_le_u16(all), 513);
  // 1 * 16777216 + 2 * 65536 + 3 * 256 + 4 = 16909060.
  EXPECT_EQ(u8data_u32(all), 16909060);
  EXPECT_EQ(u8data_le_u32(all), 67305985);
  EXPECT_EQ(u8data_length(all), 5);
  Value rest = u8data_skip(all, 2);
  EXPECT_EQ(text_of(rest), "(2 . 5)");
  EXPECT_EQ(u8data_u8(rest), 3);
  // Offsets count from the window start: 1 + 1 = 2 and 1 + 3 = 4.
  EXPECT_EQ(text_of(subu8data(Value::cons(Value(1), Value(5)), 1, 3)), "(2 . 4)");
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_TRUE(log.empty());
}

TEST_F(ByteViews, BadRangesOfSubwindowsAreReportedOnStandardOutput) {
  u8vector_to_u8data(Value::u8vector(Bytes{1, 2, 3, 4, 5}));
  CaptureStdout();
  // Window (2 . 5) holds 3 bytes, so a relative end of 5 overruns it and the window comes back
  // unchanged.
  EXPECT_EQ(text_of(subu8data(win(2, 5), 0, 5)), "(2 . 5)");
  EXPECT_EQ(GetCapturedStdout(), "subu8data: invalid range: [0 -> 5] really ends 5 (5) \n");
  CaptureStdout();
  EXPECT_EQ(text_of(subu8data(win(2, 5), 2, 1)), "(2 . 5)");
  EXPECT_EQ(GetCapturedStdout(), "subu8data: invalid range: [2 -> 1] \n");
  // A sub-window never reaches beyond its window, nor before it.
  CaptureStdout();
  EXPECT_EQ(text_of(subu8data(win(0, 3), 1, 5)), "(1 . 3)");
  EXPECT_EQ(GetCapturedStdout(), "subu8data: invalid range: [1 -> 5] really ends 3 (5) \n");
  CaptureStdout();
  EXPECT_EQ(text_of(subu8data(win(2, 5), -1, 2)), "(2 . 5)");
  EXPECT_EQ(GetCapturedStdout(), "subu8data: invalid range: [-1 -> 2] \n");
  // Skipping more than the window holds.
  CaptureStdout();
  // Skipping n asks for the sub-window [n -> length], here [4 -> 3], which is reversed.
  EXPECT_EQ(text_of(u8data_skip(win(2, 5), 4)), "(2 . 5)");
  EXPECT_EQ(GetCapturedStdout(), "subu8data: invalid range: [4 -> 3] \n");
  EXPECT_TRUE(log.empty());
}

TEST_F(ByteViews, ReadsOutsideTheWindowAreReportedAndGiveZero) {
  u8vector_to_u8data(Value::u8vector(Bytes{1, 2, 3, 4, 5}));
  CaptureStdout();
  EXPECT_EQ(u8data_ref(win(2, 5), 3), 0);
  EXPECT_EQ(GetCapturedStdout(), "u8data-ref: invalid range: 5 in 5 (5) \n");
  CaptureStdout();
  // Byte 5 is read and the missing byte after it counts as 0: 5 * 256 + 0 = 1280.
  EXPECT_EQ(u8data_u16(win(4, 5)), 1280);
  EXPECT_EQ(GetCapturedStdout(), "u8data-ref: invalid range: 5 in 5 (5) \n");
  // Inside the buffer but outside the window, on either side.
  CaptureStdout();
  EXPECT_EQ(u8data_ref(win(1, 3), 2), 0);
  EXPECT_EQ(u8data_ref(win(2, 5), -1), 0);
  EXPECT_EQ(GetCapturedStdout(),
            "u8data-ref: invalid range: 3 in 3 (5) \n"
            "u8data-ref: invalid range: 1 in 5 (5) \n");
  // Each missing byte of a multi-byte read is reported in reading order.
  CaptureStdout();
  // Absolute bytes 3 and 4 hold 4 and 5 at the low positions; absolute 5 and 6 are missing and
  // count as 0, reported from the highest offset down.
  EXPECT_EQ(u8data_le_u32(win(3, 5)), 5 * 256 + 4);
  EXPECT_EQ(GetCapturedStdout(),
            "u8data-ref: invalid range: 6 in 5 (5) \n"
            "u8data-ref: invalid range: 5 in 5 (5) \n");
  EXPECT_TRUE(log.empty());
}

TEST_F(ByteViews, InvalidWindowsAreLogged) {
  u8vector_to_u8data(Value::u8vector(Bytes{1, 2, 3, 4, 5}));
  // Reversed, past the buffer, negative, not a pair, empty, non-integer and string bounds.
  const Value invalid[] = {win(3, 2),
                           win(0, 6),
                           win(-1, 2),
                           win(-3, -1),
                           Value(7),
                           Value(),
                           Value::cons(Value(0.0), Value(2.0)),
                           Value::cons(Value("0"), Value(1))};
  CaptureStdout();
  for (const Value& w : invalid) {
    SCOPED_TRACE(write(w));
    log.clear();
    EXPECT_FALSE(u8data::sane_p(w));
    EXPECT_EQ(u8data_length(w), 0);
    EXPECT_EQ(u8data_ref(w, 0), 0);
    EXPECT_TRUE(eq(subu8data(w, 0, 1), w));
    EXPECT_TRUE(u8data_to_u8vector(w).is_false());
    EXPECT_TRUE(equal(u8data_set(w, 0, Value(9)), Value(0)));
    EXPECT_EQ(u8data_f64(w), 0.0);
    // The last line, from u8data_f64, carries the name u8data->u8vector.
    EXPECT_EQ(log, (std::vector<Line>{error("u8data-length: invalid data"), error("u8data-ref: invalid data"),
                                      error("subu8data: invalid data"), error("u8data->u8vector: invalid data"),
                                      error("u8data-set!: invalid data"), error("u8data->u8vector: invalid data")}));
  }
  EXPECT_EQ(GetCapturedStdout(), "");
  // The stores in the loop were refused, so byte 0 is still 1.
  EXPECT_EQ(u8data_u8(win(0, 5)), 1);  // nothing was stored
  log.clear();
  Value bad = win(3, 2);
  // A malformed window fails once in the length step and again in subu8data, and comes back as
  // itself.
  EXPECT_TRUE(eq(u8data_skip(bad, 1), bad));
  EXPECT_EQ(log, (std::vector<Line>{error("u8data-length: invalid data"), error("subu8data: invalid data")}));
  EXPECT_TRUE(u8data::sane_p(win(0, 5)));
  // An empty window at the buffer's end is well formed.
  EXPECT_TRUE(u8data::sane_p(win(5, 5)));
}

TEST_F(ByteViews, UsableLength) {
  Value four = Value::u8vector(Bytes{1, 2, 3, 4});
  // A length beyond the vector's 4 bytes is logged and replaced by the vector's length.
  EXPECT_EQ(text_of(u8vector_to_u8data(four, 10)), "(0 . 4)");
  EXPECT_EQ(log, (std::vector<Line>{error("u8vector->u8data: invalid length")}));
  EXPECT_EQ(u8data::length, 4);
  log.clear();
  // A shorter length limits every window, so (0 . 3) fails though the vector holds 4 bytes.
  EXPECT_EQ(text_of(u8vector_to_u8data(four, 2)), "(0 . 2)");
  EXPECT_FALSE(u8data::sane_p(win(0, 3)));
  CaptureStdout();
  EXPECT_EQ(u8data_ref(win(0, 2), 2), 0);
  EXPECT_EQ(GetCapturedStdout(), "u8data-ref: invalid range: 2 in 2 (2) \n");
  // A negative length is kept; no window is valid until the next buffer.
  EXPECT_EQ(text_of(u8vector_to_u8data(four, -1)), "(0 . -1)");
  EXPECT_FALSE(u8data::sane_p(win(0, 0)));
  EXPECT_TRUE(log.empty());
  // A value that is not a u8vector throws instead of logging.
  EXPECT_THROW(u8vector_to_u8data(Value("bytes")), Error);
}

TEST_F(ByteViews, ClearingLeavesOnlyEmptyWindows) {
  u8vector_to_u8data(Value::u8vector(Bytes{1, 2}));
  // With length 0 the only well-formed window is (0 . 0), which holds no byte to read.
  EXPECT_EQ(text_of(u8data_()), "(0 . 0)");
  EXPECT_TRUE(u8data::vector.is_false());
  EXPECT_EQ(u8data::length, 0);
  EXPECT_FALSE(u8data::sane_p(win(0, 1)));
  CaptureStdout();
  EXPECT_EQ(u8data_u8(win(0, 0)), 0);
  EXPECT_EQ(GetCapturedStdout(), "u8data-ref: invalid range: 0 in 0 (0) \n");
}

TEST_F(ByteViews, WindowsFollowTheCurrentBuffer) {
  // A window keeps only indices, so after a new buffer it reads that one: 7 * 256 + 8.
  Value w = u8vector_to_u8data(Value::u8vector(Bytes{1, 2, 3}));
  u8vector_to_u8data(Value::u8vector(Bytes{7, 8, 9}));
  EXPECT_EQ(u8data_u16(w), 7 * 256 + 8);
}

TEST_F(ByteViews, NeverReadsBeyondTheBufferItHolds) {
  Value v = Value::u8vector(Bytes{1, 2, 3, 4, 5});
  Value w = u8vector_to_u8data(v);
  // The views share this vector, so the shrink shows through while the recorded length stays 5.
  v.bytes().resize(2);  // someone shrank the buffer behind the views' back
  CaptureStdout();
  // Index 3 passes the window and the recorded length but lies past the 2 bytes left, so it reads
  // 0; the copy holds only those 2 bytes.
  EXPECT_EQ(u8data_ref(w, 3), 0);
  EXPECT_EQ(u8data_to_u8vector(w).bytes(), (Bytes{1, 2}));
  // A store out of range is logged rather than printed and returns 0.
  EXPECT_TRUE(equal(u8data_set(w, 4, Value(1)), Value(0)));
  EXPECT_EQ(GetCapturedStdout(), "u8data-ref: invalid range: 3 in 5 (5) \n");
  EXPECT_EQ(log, (std::vector<Line>{error("u8data-set!: invalid range")}));
}

TEST_F(ByteViews, Storing) {
  Value v = Value::u8vector(Bytes{0, 0, 0, 0, 0});
  Value all = u8vector_to_u8data(v);
  // A store keeps the low 8 bits and returns the vector: 258 stores 2.
  EXPECT_TRUE(eq(u8data_set(all, 1, Value(258)), v));
  // Offset 2 of (2 . 5) is absolute 4; -1 stores 255.
  EXPECT_TRUE(eq(u8data_set(win(2, 5), 2, Value(-1)), v));
  EXPECT_TRUE(eq(u8data_set(all, 0, exact_integer(mpz_class("1208925819614629174706177"))), v));  // 2^80 + 1
  EXPECT_EQ(v.bytes(), (Bytes{1, 2, 0, 0, 255}));
  // Offset 2 of (2 . 4) is absolute 4, the window's end, so this and offset -1 are refused and the
  // bytes stay as they were.
  EXPECT_TRUE(equal(u8data_set(win(2, 4), 2, Value(7)), Value(0)));
  EXPECT_TRUE(equal(u8data_set(win(2, 4), -1, Value(7)), Value(0)));
  EXPECT_EQ(v.bytes(), (Bytes{1, 2, 0, 0, 255}));
  EXPECT_EQ(log, (std::vector<Line>{error("u8data-set!: invalid range"), error("u8data-set!: invalid range")}));
}

TEST_F(ByteViews, SignedReaders) {
  struct Case {
    Bytes bytes;
    int64_t s8, s16, le_s16, s32, le_s32;
  };
  // E.g. 255, 255, 255, 254 is 4294967294 big-endian, so s32 = -2; read little-endian it is
  // 4278190079, so le_s32 = -16777217.
  const Case cases[] = {
      {{255, 255, 255, 254}, -1, -1, -1, -2, -16777217},
      {{128, 0, 0, 0}, -128, -32768, 128, -2147483648LL, 128},
      {{127, 255, 255, 255}, 127, 32767, -129, 2147483647, -129},
      {{0, 128, 0, 128}, 0, 128, -32768, 8388736, -2147450880LL},
  };
  for (const auto& c : cases) {
    Value w = u8vector_to_u8data(Value::u8vector(c.bytes));
    EXPECT_EQ(u8data_s8(w), c.s8);
    EXPECT_EQ(u8data_s16(w), c.s16);
    EXPECT_EQ(u8data_le_s16(w), c.le_s16);
    EXPECT_EQ(u8data_s32(w), c.s32);
    EXPECT_EQ(u8data_le_s32(w), c.le_s32);
  }
  // Values from the sign bit up are taken as negative: 128 - 256 = -128.
  EXPECT_EQ(u8data::u8_to_s8(128), -128);
  EXPECT_EQ(u8data::u8_to_s8(127), 127);
  EXPECT_EQ(u8data::u16_to_s16(32768), -32768);
  EXPECT_EQ(u8data::u24_to_s24(8388607), 8388607);
  EXPECT_EQ(u8data::u24_to_s24(8388608), -8388608);
  EXPECT_EQ(u8data::u32_to_s32(4294967295LL), -1);
}

TEST_F(ByteViews, FloatingPoint) {
  // Little-endian 1.0 as f32 in the first 4 bytes and as f64 in the next 8.
  Value w = u8vector_to_u8data(Value::u8vector(Bytes{0, 0, 128, 63, 0, 0, 0, 0, 0, 0, 240, 63}));
  EXPECT_EQ(u8data_f32(w), 1.0);
  EXPECT_EQ(u8data_f64(u8data_skip(w, 4)), 1.0);
  // 0.1f widens without change of value.
  EXPECT_EQ(u8data::u8vector_to_f32(Value::u8vector(Bytes{0xcd, 0xcc, 0xcc, 0x3d})), static_cast<double>(0.1f));
  // Bytes after the eighth are ignored.
  EXPECT_EQ(u8data::u8vector_to_f64(Value::u8vector(Bytes{0, 0, 0, 0, 0, 0, 0xf0, 0xbf, 99})), -1.0);
  // Too short: no bytes beyond the window are used.
  EXPECT_EQ(u8data_f32(win(9, 12)), 0.0);
  EXPECT_EQ(u8data_f64(win(4, 11)), 0.0);
  EXPECT_EQ(u8data::u8vector_to_f64(Value::u8vector(Bytes{1, 2, 3})), 0.0);
  EXPECT_TRUE(log.empty());
}

TEST_F(ByteViews, CopiesAreIndependent) {
  Value v = Value::u8vector(Bytes{1, 2, 3, 4});
  u8vector_to_u8data(v);
  // The copy is separate storage; writing to it leaves the buffer unchanged.
  Value copy = u8data_to_u8vector(win(1, 3));
  EXPECT_EQ(copy.bytes(), (Bytes{2, 3}));
  copy.bytes()[0] = 99;
  EXPECT_EQ(v.bytes()[1], 2);
  EXPECT_TRUE(u8data_to_u8vector(win(2, 2)).bytes().empty());
}

}  // namespace
}  // namespace tavimo
