#include "comms/serial.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

namespace tavimo {

namespace {

std::atomic<int> error_flag{0};
std::atomic<int> nodata_flag{0};

void clear_flags() {
  error_flag.store(0, std::memory_order_relaxed);
  nodata_flag.store(0, std::memory_order_relaxed);
}
void set_error() { error_flag.store(1, std::memory_order_relaxed); }
void set_nodata() { nodata_flag.store(1, std::memory_order_relaxed); }

// The descriptors opened here and not yet closed.
std::mutex open_mutex;
std::set<int> open_handles;

bool is_open(int32_t handle) {
  if (handle <= 0) return false;
  std::lock_guard<std::mutex> lock(open_mutex);
  return open_handles.count(handle) > 0;
}

// Opens device for reading and writing without waiting for a carrier, and takes it for this
// handle alone. Returns the descriptor (3 or above) or -1.
int open_exclusive(const std::string& device) {
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fd < 3) {
    // The standard descriptors were closed; keep the device off them.
    int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    if (high < 0) return -1;
    fd = high;
  }
  // The lock keeps out every other open through this layer; TIOCEXCL also keeps out other
  // programs (except privileged ones). Devices that are not terminals have no TIOCEXCL.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  ioctl(fd, TIOCEXCL);
  {
    std::lock_guard<std::mutex> lock(open_mutex);
    open_handles.insert(fd);
  }
  rs232::forget_handle(fd);
  return fd;
}

void close_handle(int fd) {
  {
    std::lock_guard<std::mutex> lock(open_mutex);
    open_handles.erase(fd);
  }
  rs232::forget_handle(fd);
  ::close(fd);
}

speed_t speed_of(int32_t baud) {
  switch (baud) {
    case 110:
      return B110;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;  // 14400: accepted as a rate, but there is no termios setting for it
  }
}

bool is_accepted_rate(int32_t baud) {
  switch (baud) {
    case 110:
    case 300:
    case 600:
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 14400:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
      return true;
    default:
      return false;
  }
}

void report(const char* line) { std::fprintf(stderr, "%s\n", line); }

}  // namespace

namespace rs232 {

const Value ratelist = list({9600, 19200, 38400, 115200});

int error() { return error_flag.load(std::memory_order_relaxed); }
int timeout() { return nodata_flag.load(std::memory_order_relaxed); }

bool line_termios(int32_t baud, int32_t databits, int32_t parity, int32_t stopbits, struct termios& t) {
  speed_t speed = speed_of(is_accepted_rate(baud) ? baud : 9600);
  if (speed == B0) return false;
  cfmakeraw(&t);
  t.c_iflag &= ~(IXON | IXOFF | IXANY | IGNPAR | INPCK | PARMRK | ISTRIP | IGNBRK);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD;
  switch (databits) {
    case 5:
      t.c_cflag |= CS5;
      break;
    case 6:
      t.c_cflag |= CS6;
      break;
    case 7:
      t.c_cflag |= CS7;
      break;
    default:
      t.c_cflag |= CS8;
  }
  if (parity == 1 || parity == 2) {
    t.c_cflag |= PARENB;
    if (parity == 1) t.c_cflag |= PARODD;
    t.c_iflag |= INPCK;
  }
  if (stopbits == 2) t.c_cflag |= CSTOPB;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  return true;
}

}  // namespace rs232

int32_t rs232_open(const std::string& device, int32_t baud, int32_t databits, int32_t parity, int32_t stopbits) {
  clear_flags();
  int fd = open_exclusive(device);
  if (fd < 0) {
    set_error();
    return 0;
  }
  struct termios t;
  const char* failed = nullptr;
  if (tcgetattr(fd, &t) != 0) {
    failed = "rs232: SetupComm failed";
  } else if (!rs232::line_termios(baud, databits, parity, stopbits, t) || tcsetattr(fd, TCSANOW, &t) != 0) {
    failed = "rs232: SetCommState failed";
  } else {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) failed = "rs232: SetCommTimeouts failed";
  }
  if (failed) {
    report(failed);
    close_handle(fd);
    set_error();
    return 0;
  }
  // Modem lines on; a device without them (a pseudo-terminal) refuses, which does not matter.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIS, &lines);
  return fd;
}

int32_t rs232_openfile(const std::string& device) {
  clear_flags();
  int fd = open_exclusive(device);
  if (fd < 0) {
    set_error();
    return -1;
  }
  // Opened without waiting for a carrier; reads then wait as the device's own settings say.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

void rs232_close(int32_t handle) {
  clear_flags();
  if (handle == 0) {
    set_error();
    return;
  }
  if (is_open(handle)) close_handle(handle);
}

int32_t rs232_readchar(int32_t handle) {
  clear_flags();
  unsigned char byte = 0;
  ssize_t n = -1;
  if (is_open(handle)) {
    do n = ::read(handle, &byte, 1);
    while (n < 0 && errno == EINTR);
  } else {
    errno = EBADF;
  }
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK)
      set_nodata();
    else
      set_error();
  }
  if (n <= 0) {
    set_nodata();
    return 0;
  }
  return byte;
}

void rs232_writechar(int32_t handle, int32_t byte) {
  clear_flags();
  if (!is_open(handle)) {
    set_error();
    return;
  }
  unsigned char b = static_cast<unsigned char>(byte & 0xFF);
  ssize_t n;
  do n = ::write(handle, &b, 1);
  while (n < 0 && errno == EINTR);
  if (n != 1) set_error();
}

void rs232_flush(int32_t handle) {
  if (is_open(handle)) tcflush(handle, TCIOFLUSH);
}

bool rs232_error() { return rs232::error() != 0; }
bool rs232_timeout() { return rs232::timeout() != 0; }

}  // namespace tavimo
