/*
 * Tests the low-level serial layer against pseudo-terminals. It covers how rate, data bits, parity
 * and stop bits map onto termios, and how open, read, write, flush and close set the layer's two
 * global flags, error and timeout. expect_flags checks both the raw flag values and the boolean
 * accessors after each call. A failed rs232_open returns 0 and a failed rs232_openfile returns -1.
 */
#include "comms/serial.h"

#include <gtest/gtest.h>
#include <termios.h>

#include "tests/serial/pty.h"

namespace tavimo {
namespace {

using serial_test::capture_stderr;
using serial_test::Pty;

// error and nodata are the expected raw values; the accessors must report them as booleans.
void expect_flags(int error, int nodata) {
  EXPECT_EQ(rs232::error(), error);
  EXPECT_EQ(rs232::timeout(), nodata);
  EXPECT_EQ(rs232_error(), error != 0);
  EXPECT_EQ(rs232_timeout(), nodata != 0);
}

// How a line setting is mapped: rate, data bits, parity and stop bits.
struct LineCase {
  int32_t baud, bits, parity, stop;
  speed_t speed;
  tcflag_t size;
  bool parity_on, odd, two_stop;
};

// Values out of range fall back: 9601 gives B9600, bits 9 and 4 give CS8, parity 3 and -1 give
// none, and stop 0, 3 and -2 give one stop bit. Parity 1 is odd, parity 2 is even.
const LineCase line_cases[] = {
    {9601, 9, 3, 0, B9600, CS8, false, false, false},   {19200, 7, 2, 2, B19200, CS7, true, false, true},
    {110, 5, 1, 1, B110, CS5, true, true, false},       {115200, 6, 0, 3, B115200, CS6, false, false, false},
    {57600, 8, 0, 1, B57600, CS8, false, false, false}, {300, 4, -1, -2, B300, CS8, false, false, false},
    {38400, 8, 1, 2, B38400, CS8, true, true, true},
};

TEST(SerialLine, SettingsMapToTermios) {
  for (const auto& c : line_cases) {
    SCOPED_TRACE(c.baud);
    struct termios t {};
    // Echo, canonical mode, flow control, translation and output processing start switched on, so
    // the checks below prove that line_termios clears them.
    t.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
    t.c_iflag = IXON | IXOFF | ICRNL | ISTRIP;
    t.c_oflag = OPOST;
    t.c_cflag = CRTSCTS | HUPCL;
    ASSERT_TRUE(rs232::line_termios(c.baud, c.bits, c.parity, c.stop, t));
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parity_on);
    EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parity_on);
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | ISTRIP | PARMRK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    // VMIN and VTIME of 0 make a read return at once even when no byte is queued.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
  }
  struct termios t {};
  // 14400 has no B constant, so the mapping refuses it.
  EXPECT_FALSE(rs232::line_termios(14400, 8, 0, 1, t));
}

class SerialPort : public ::testing::Test {
 protected:
  void TearDown() override {
    if (handle_ > 0) rs232_close(handle_);
  }
  int32_t open(int32_t baud = 9600, int32_t bits = 8, int32_t parity = 0, int32_t stop = 1) {
    handle_ = rs232_open(pty_.name(), baud, bits, parity, stop);
    return handle_;
  }
  Pty pty_;
  int32_t handle_ = 0;
};

TEST_F(SerialPort, LineSettingsReadBackFromTheDevice) {
  // A pseudo-terminal always reports 8 data bits without parity generation; it keeps the rest.
  for (const auto& c : line_cases) {
    SCOPED_TRACE(c.baud);
    int32_t h = open(c.baud, c.bits, c.parity, c.stop);
    ASSERT_GT(h, 2);
    expect_flags(0, 0);
    struct termios t;
    ASSERT_EQ(tcgetattr(h, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parity_on);
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    // The handle is left non-blocking as well.
    EXPECT_NE(fcntl(h, F_GETFL) & O_NONBLOCK, 0);
    rs232_close(h);
    expect_flags(0, 0);
    handle_ = 0;
  }
}

TEST_F(SerialPort, MissingDeviceFailsQuietly) {
  // A missing device sets the error flag but writes nothing to stderr.
  std::string err = capture_stderr([] { EXPECT_EQ(rs232_open("/dev/no-such-serial-device", 9600, 8, 0, 1), 0); });
  expect_flags(1, 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(rs232_openfile("/dev/no-such-serial-device"), -1);
  expect_flags(1, 0);
}

TEST_F(SerialPort, RefusedConfigurationIsReportedAndClosed) {
  // Not a terminal: the first configuration step fails.
  std::string err = capture_stderr([] { EXPECT_EQ(rs232_open("/dev/null", 9600, 8, 0, 1), 0); });
  EXPECT_EQ(err, "rs232: SetupComm failed\n");
  expect_flags(1, 0);
  // A rate the platform has no setting for.
  err = capture_stderr([&] { EXPECT_EQ(open(14400), 0); });
  EXPECT_EQ(err, "rs232: SetCommState failed\n");
  expect_flags(1, 0);
  // Both devices were closed again: they open now.
  int32_t h = rs232_openfile("/dev/null");
  EXPECT_GT(h, 2);
  rs232_close(h);
  // The pty opens again after the refused rate, so the failed open closed it; since opens are
  // exclusive, a leftover descriptor would make this open fail.
  EXPECT_GT(open(), 2);
}

TEST_F(SerialPort, OpenIsExclusive) {
  ASSERT_GT(open(), 2);
  // A second open of the same device fails while the first handle is open.
  EXPECT_EQ(rs232_open(pty_.name(), 9600, 8, 0, 1), 0);
  expect_flags(1, 0);
  EXPECT_EQ(rs232_openfile(pty_.name()), -1);
  expect_flags(1, 0);
  rs232_close(handle_);
  handle_ = rs232_openfile(pty_.name());
  EXPECT_GT(handle_, 2);
  expect_flags(0, 0);
}

TEST_F(SerialPort, QuietLineReadsNothingAtOnce) {
  ASSERT_GT(open(), 2);
  // With nothing queued, the read returns 0 at once and sets the timeout flag.
  EXPECT_EQ(rs232_readchar(handle_), 0);
  expect_flags(0, 1);
}

TEST_F(SerialPort, ByteZeroIsToldApartByTheFlag) {
  ASSERT_GT(open(), 2);
  pty_.send(handle_, {0});
  // A received 0 clears the timeout flag, which is the only way to tell it from an empty line.
  EXPECT_EQ(rs232_readchar(handle_), 0);
  expect_flags(0, 0);
  EXPECT_EQ(rs232_readchar(handle_), 0);
  expect_flags(0, 1);
}

TEST_F(SerialPort, EveryByteValuePassesUnchanged) {
  ASSERT_GT(open(19200, 8, 0, 1), 2);
  std::vector<int> all;
  for (int i = 0; i < 256; i++) all.push_back(i);
  pty_.send(handle_, all);
  std::vector<int> got;
  for (;;) {
    int b = rs232_readchar(handle_);
    // The loop ends on the flag and not on value 0, because byte 0 is part of the data.
    if (rs232_timeout()) break;
    got.push_back(b);
  }
  EXPECT_EQ(got, all);
  for (int b : all) {
    rs232_writechar(handle_, b);
    ASSERT_EQ(rs232::error(), 0);
  }
  EXPECT_EQ(pty_.receive(256), all);
}

TEST_F(SerialPort, WriteTakesTheLowEightBits) {
  ASSERT_GT(open(), 2);
  // 321 is 256 + 65, so only 65 reaches the line.
  rs232_writechar(handle_, 321);
  expect_flags(0, 0);
  EXPECT_EQ(pty_.receive(1), std::vector<int>{65});
}

TEST_F(SerialPort, HandleZeroAndUnknownHandlesAreInvalid) {
  ASSERT_GT(open(), 2);
  rs232_writechar(0, 65);
  expect_flags(1, 0);
  EXPECT_EQ(rs232_readchar(0), 0);
  // Reading an invalid handle sets both flags.
  expect_flags(1, 1);
  rs232_close(0);
  expect_flags(1, 0);
  // Descriptors this layer did not open, such as standard output, are refused as well.
  rs232_writechar(1, 65);
  expect_flags(1, 0);
  EXPECT_TRUE(pty_.quiet(50));  // nothing reached the line
  rs232_close(handle_);
  // The successful close clears the flags again; afterwards the closed handle is refused like an
  // unknown one.
  expect_flags(0, 0);
  EXPECT_EQ(rs232_readchar(handle_), 0);
  expect_flags(1, 1);
  rs232_writechar(handle_, 65);
  expect_flags(1, 0);
  handle_ = 0;
}

TEST_F(SerialPort, FlushDropsQueuedInputAndKeepsTheFlags) {
  ASSERT_GT(open(), 2);
  pty_.send(handle_, {'x', 'y', 'z'});
  EXPECT_EQ(rs232_readchar(handle_), 'x');
  expect_flags(0, 0);
  // Flush leaves both flags as the previous call left them, whether that call timed out or failed.
  rs232_flush(handle_);
  expect_flags(0, 0);
  EXPECT_EQ(Pty::queued(handle_), 0);
  EXPECT_EQ(rs232_readchar(handle_), 0);
  expect_flags(0, 1);
  rs232_flush(handle_);
  expect_flags(0, 1);
  rs232_writechar(0, 1);
  rs232_flush(handle_);
  expect_flags(1, 0);
}

TEST_F(SerialPort, StandardDescriptorsAreNeverHandles) {
  // With standard input closed, the next descriptor the system hands out is 0.
  int saved = dup(0);
  ::close(0);
  // Descriptor 0 is free while this open runs, yet the handle it returns is above 2.
  int32_t h = open();
  dup2(saved, 0);
  ::close(saved);
  EXPECT_GT(h, 2);
  expect_flags(0, 0);
  pty_.send(handle_, {'k'});
  EXPECT_EQ(rs232_readchar(handle_), 'k');
}

}  // namespace
}  // namespace tavimo
