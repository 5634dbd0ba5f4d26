/*
 * Tests serial-device autodetection and the per-handle read cache, with pseudo-terminals standing
 * in for the devices. The Autodetect fixture saves and restores the global device list and closes
 * every handle a test hands to keep. A Probe procedure reads back the line setting of each handle
 * it is given, records it and accepts or refuses it. The ReadCache fixture opens one pty at 9600
 * 8N1 and writes bytes from the master side, then checks how rs232_cache_read gathers one message
 * between a start and an end marker across calls. LogLines swaps the log sink so that tests can
 * compare the logged lines exactly.
 */
#include <gtest/gtest.h>
#include <termios.h>

#include <memory>
#include <string>
#include <vector>

#include "comms/serial_detect.h"
#include "core/log.h"
#include "tests/serial/pty.h"

namespace tavimo {
namespace {

using serial_test::Pty;

// Collects the log lines written while it lives.
class LogLines {
 public:
  // Each line is the type, a space and the message, such as "STATUS rs232: found device at ...".
  LogLines() {
    log_set_sink([this](const std::string& type, const std::string& msg) { lines.push_back(type + " " + msg); });
  }
  // Handing back an empty sink on destruction stops the lambda, which captures this, from being
  // called after lines is gone.
  ~LogLines() { log_set_sink({}); }
  std::vector<std::string> lines;
};

// A probe that records each handle's line setting and accepts only when `accept` says so.
struct Probe {
  // For 19200 baud, even parity and one stop bit the entry is std::to_string(B19200) followed by
  // "E1". B constants are platform values, so expectations are built with code() and not with
  // literal rates.
  std::vector<std::string> seen;  // "baud parity-letter stop" per call
  // The default refuses every setting, so autodetect walks its whole list.
  std::function<bool(const struct termios&)> accept = [](const struct termios&) { return false; };

  Value procedure() {
    return Value::procedure("probe", 1, 1, [this](std::span<const Value> a) {
      struct termios t;
      // a[0] is the handle autodetect is trying; if the settings cannot be read back, the probe
      // refuses and records nothing.
      if (tcgetattr(static_cast<int>(a[0].to_int()), &t) != 0) return Value(false);
      // A pty does not keep parity generation (see serial_test), so parity is read from INPCK: off
      // gives N, otherwise PARODD chooses O or E.
      std::string parity = !(t.c_iflag & INPCK) ? "N" : (t.c_cflag & PARODD) ? "O" : "E";
      seen.push_back(std::to_string(cfgetospeed(&t)) + parity + ((t.c_cflag & CSTOPB) ? "2" : "1"));
      return Value(accept(t));
    });
  }
};

class Autodetect : public ::testing::Test {
 protected:
  // devicelist is global; saving it here lets tests replace it and TearDown put it back.
  void SetUp() override { saved_ = rs232::devicelist; }
  void TearDown() override {
    rs232::devicelist = saved_;
    for (int32_t h : opened_) rs232_close(h);
  }
  // Non-fixnum results such as false give 0, so the ASSERT_GT(h, 2) that follows fails and nothing
  // is recorded for closing.
  int32_t keep(const Value& h) {
    if (h.is_fixnum()) opened_.push_back(static_cast<int32_t>(h.as_fixnum()));
    return h.is_fixnum() ? static_cast<int32_t>(h.as_fixnum()) : 0;
  }
  static std::string code(speed_t s, const char* rest) { return std::to_string(s) + rest; }

  Value saved_;
  std::vector<int32_t> opened_;
};

// saved_ holds the list as it stood at SetUp, so these are the built-in defaults. commlist entries
// are (rate bits parity stop) in the order autodetect tries them, as the probe traces below show.
TEST_F(Autodetect, DefaultListsAreThoseOfTheSystem) {
  EXPECT_EQ(write(saved_), "(\"/dev/ttyU0\" \"/dev/ttyU1\" \"/dev/ttyU2\" \"/dev/ttyU3\")");
  EXPECT_EQ(write(rs232::commlist), "((9600 8 0 1) (19200 8 0 1) (19200 8 2 1) (38400 8 0 1) (115200 8 0 1))");
  EXPECT_EQ(write(rs232::ratelist), "(9600 19200 38400 115200)");
}

TEST_F(Autodetect, FirstDeviceThatOpensWithoutProbe) {
  Pty pty;
  rs232::devicelist = list({"/dev/no-such-serial-0", Value(pty.name())});
  LogLines log;
  // Neither a device name nor a probe is given: the first device that opens with the first setting
  // is accepted. The missing device ahead of it is skipped without a log line.
  int32_t h = keep(rs232_autodetect(Value(false), Value(false)));
  // Standard descriptors are never handed out as handles, so anything above 2 is an open device.
  ASSERT_GT(h, 2);
  struct termios t;
  ASSERT_EQ(tcgetattr(h, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_iflag & INPCK, 0u);
  EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(log.lines, std::vector<std::string>{"STATUS rs232: found device at " + pty.name() + " using 9600 8N1"});
}

TEST_F(Autodetect, ProbeChoosesTheSetting) {
  Pty pty;
  Probe probe;
  // Only the third setting in commlist, 19200 with even parity, is accepted, so the trace stops
  // there.
  probe.accept = [](const struct termios& t) { return cfgetospeed(&t) == B19200 && (t.c_iflag & INPCK); };
  LogLines log;
  // A named device is tried instead of devicelist.
  int32_t h = keep(rs232_autodetect(Value(pty.name()), probe.procedure()));
  ASSERT_GT(h, 2);
  // The device was closed after each refusal, or the exclusive open of the next setting would fail.
  EXPECT_EQ(probe.seen, (std::vector<std::string>{code(B9600, "N1"), code(B19200, "N1"), code(B19200, "E1")}));
  EXPECT_EQ(log.lines, std::vector<std::string>{"STATUS rs232: found device at " + pty.name() + " using 19200 8E1"});
}

// The missing device in the middle adds nothing to the trace; each pty gets all five settings, and
// a failed search logs nothing.
TEST_F(Autodetect, RefusingProbeTriesEverySettingOnEveryDevice) {
  Pty a, b;
  rs232::devicelist = list({Value(a.name()), Value("/dev/no-such-serial-1"), Value(b.name())});
  Probe probe;
  LogLines log;
  EXPECT_TRUE(rs232_autodetect(Value(false), probe.procedure()).is_false());
  const std::vector<std::string> five = {code(B9600, "N1"), code(B19200, "N1"), code(B19200, "E1"), code(B38400, "N1"),
                                         code(B115200, "N1")};
  std::vector<std::string> both = five;
  both.insert(both.end(), five.begin(), five.end());
  EXPECT_EQ(probe.seen, both);
  EXPECT_TRUE(log.lines.empty());
  // All closed again.
  int32_t h = rs232_open(a.name(), 9600, 8, 0, 1);
  EXPECT_GT(h, 2);
  rs232_close(h);
}

// Naming a device restricts the search to it even though devicelist holds a working pty; since the
// named one cannot open, the probe is never called.
TEST_F(Autodetect, NamedDeviceOnly) {
  Pty pty;
  rs232::devicelist = list({Value(pty.name())});
  Probe probe;
  LogLines log;
  EXPECT_TRUE(rs232_autodetect(Value("/dev/no-such-serial-2"), probe.procedure()).is_false());
  EXPECT_TRUE(probe.seen.empty());
  EXPECT_TRUE(log.lines.empty());
}

// rs232_try returns false after one refused probe, and returns the handle when there is no probe.
// While that handle is open, both try and tryfile fail because opens are exclusive.
TEST_F(Autodetect, TryAndTryfile) {
  Pty pty;
  Probe probe;
  EXPECT_TRUE(rs232_try(pty.name(), 38400, 8, 0, 1, probe.procedure()).is_false());
  EXPECT_EQ(probe.seen.size(), 1u);
  int32_t h = keep(rs232_try(pty.name(), 38400, 8, 0, 1, Value(false)));
  EXPECT_GT(h, 2);
  EXPECT_TRUE(rs232_try(pty.name(), 38400, 8, 0, 1, Value(false)).is_false());  // already open
  EXPECT_TRUE(rs232_tryfile(pty.name()).is_false());
  rs232_close(h);
  // The handle was closed by hand, so it is dropped from opened_; otherwise TearDown would close a
  // number that may since belong to a new handle.
  opened_.clear();
  EXPECT_GT(keep(rs232_tryfile(pty.name())), 2);
  EXPECT_TRUE(rs232_tryfile("/dev/no-such-serial-3").is_false());
}

class ReadCache : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = rs232_open(pty_.name(), 9600, 8, 0, 1);
    ASSERT_GT(handle_, 2);
  }
  void TearDown() override {
    if (handle_ > 0) rs232_close(handle_);
  }
  // Pty::send waits until the bytes are queued on handle_, so the following read sees all of them.
  void send(const std::vector<int>& bytes) { pty_.send(handle_, bytes); }
  // Each byte becomes one code point, so values 0 and 255 compare exactly.
  static Value text(const std::vector<int>& bytes) {
    std::u32string s;
    for (int b : bytes) s.push_back(static_cast<char32_t>(b));
    return Value::string(s);
  }
  Value read() { return rs232_cache_read(handle_); }

  Pty pty_;
  int32_t handle_ = 0;
};

// Start byte 2 and end byte 3: the 65 before the start is dropped, and reading stops right after
// the end byte, so 68 is still queued on the device. A batch holding two messages gives one per
// call, then false.
TEST_F(ReadCache, OneMessagePerCallWithItsDelimiters) {
  rs232_cache_setup(handle_, 2, 3);
  send({65, 2, 66, 67, 3, 68});
  EXPECT_TRUE(equal(read(), text({2, 66, 67, 3})));
  EXPECT_EQ(rs232_readchar(handle_), 68);  // left in the device's queue
  send({2, 0, 255, 3, 2, 7, 3});
  EXPECT_TRUE(equal(read(), text({2, 0, 255, 3})));
  EXPECT_TRUE(equal(read(), text({2, 7, 3})));
  EXPECT_TRUE(read().is_false());
}

// A start directly followed by an end yields no message. A later end without a start is also
// dropped, and the next complete message is still found.
TEST_F(ReadCache, StartDirectlyFollowedByEndGivesFalseAndWaits) {
  rs232_cache_setup(handle_, 2, 3);
  send({2, 3});
  EXPECT_TRUE(read().is_false());
  send({66, 3});  // no start byte: dropped
  EXPECT_TRUE(read().is_false());
  send({2, 66, 3});
  EXPECT_TRUE(equal(read(), text({2, 66, 3})));
}

// Bytes gathered so far are kept between calls until the end byte arrives.
TEST_F(ReadCache, MessageGrowsAcrossCalls) {
  rs232_cache_setup(handle_, 2, 3);
  send({2, 66});
  EXPECT_TRUE(read().is_false());
  EXPECT_TRUE(read().is_false());  // a quiet line keeps what was gathered
  send({67, 3});
  EXPECT_TRUE(equal(read(), text({2, 66, 67, 3})));
}

// An end byte with no start seen before it is dropped even across calls.
TEST_F(ReadCache, QuietLineLeavesAWaitingEntryWaiting) {
  rs232_cache_setup(handle_, 2, 3);
  EXPECT_TRUE(read().is_false());
  send({66, 3});
  EXPECT_TRUE(read().is_false());
}

// The end procedure gets the byte and the message length including that byte: 'a' after 'S' gives
// 2, then 3 and 4. The observer sees every byte read, including 'x' before the start, but not 'y',
// because reading stops at the end.
TEST_F(ReadCache, PredicatesAndObserver) {
  std::vector<long long> lengths;
  Value start = Value::procedure("start", 1, 1, [](std::span<const Value> a) { return Value(a[0].to_int() == 'S'); });
  Value end = Value::procedure("end", 2, 2, [&](std::span<const Value> a) {
    lengths.push_back(a[1].to_int());
    return Value(a[0].to_int() == '\n');
  });
  std::vector<int> seen;
  Value observer = Value::procedure("observer", 1, 1, [&](std::span<const Value> a) {
    seen.push_back(static_cast<int>(a[0].to_int()));
    return Value();
  });
  rs232_cache_setup(handle_, start, end);
  send({'x', 'S', 'a', 'b', '\n', 'y'});
  EXPECT_TRUE(equal(rs232_cache_read(handle_, observer), Value("Sab\n")));
  EXPECT_EQ(lengths, (std::vector<long long>{2, 3, 4}));
  EXPECT_EQ(seen, (std::vector<int>{'x', 'S', 'a', 'b', '\n'}));
}

// Without setup, read returns false and both read and clear log an error.
TEST_F(ReadCache, MissingEntryIsLogged) {
  LogLines log;
  EXPECT_TRUE(read().is_false());
  rs232_cache_clear(handle_);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"ERROR rs232-cache-read: cache not initialized",
                                                 "ERROR rs232-cache-clear: cache not initialized"}));
}

// Clear drops the gathered 2, 66, so the following 67, 3 have no start and are discarded.
TEST_F(ReadCache, ClearDropsThePartialMessage) {
  rs232_cache_setup(handle_, 2, 3);
  send({2, 66});
  EXPECT_TRUE(read().is_false());
  rs232_cache_clear(handle_);
  send({67, 3, 2, 68, 3});
  EXPECT_TRUE(equal(read(), text({2, 68, 3})));
}

// A second setup discards the partial message and applies the new end byte 4.
TEST_F(ReadCache, SetupAgainStartsAfresh) {
  rs232_cache_setup(handle_, 2, 3);
  send({2, 66});
  EXPECT_TRUE(read().is_false());
  rs232_cache_setup(handle_, 2, 4);
  send({67, 3, 2, 69, 4});
  EXPECT_TRUE(equal(read(), text({2, 69, 4})));
}

// Closing removes the entry, so the next read on the old number and on the reopened device both
// log a missing cache.
TEST_F(ReadCache, ClosingDropsTheEntry) {
  rs232_cache_setup(handle_, 2, 3);
  send({2, 66});
  EXPECT_TRUE(read().is_false());
  int32_t old = handle_;
  rs232_close(handle_);
  handle_ = 0;
  LogLines log;
  EXPECT_TRUE(rs232_cache_read(old).is_false());
  // The device opened again (very likely under the same number) finds no entry of its past.
  handle_ = rs232_open(pty_.name(), 9600, 8, 0, 1);
  ASSERT_GT(handle_, 2);
  EXPECT_TRUE(read().is_false());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"ERROR rs232-cache-read: cache not initialized",
                                                 "ERROR rs232-cache-read: cache not initialized"}));
}

// Start and end must each be a byte from 0 to 255 or a procedure; a string, 256 or -1 throws
// Error.
TEST_F(ReadCache, StartAndEndMustBeBytesOrProcedures) {
  EXPECT_THROW(rs232_cache_setup(handle_, Value("S"), 3), Error);
  EXPECT_THROW(rs232_cache_setup(handle_, 2, 256), Error);
  EXPECT_THROW(rs232_cache_setup(handle_, -1, 3), Error);
}

}  // namespace
}  // namespace tavimo
