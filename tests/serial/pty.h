// Pseudo-terminal pairs standing in for serial devices: the layer opens the slave side by its
// name, and the test plays the far end of the line on the master side.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace tavimo::serial_test {

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    char buf[128] = {};
    EXPECT_EQ(ptsname_r(master_, buf, sizeof buf), 0);
    name_ = buf;
  }
  ~Pty() {
    if (master_ >= 0) ::close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& name() const { return name_; }

  // Sends bytes down the line and waits until the device behind handle has them all queued.
  void send(int handle, const std::vector<int>& bytes) {
    int before = queued(handle);
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    ASSERT_EQ(::write(master_, s.data(), s.size()), static_cast<ssize_t>(s.size()));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (queued(handle) < before + static_cast<int>(s.size())) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "bytes did not arrive";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // The bytes the device has sent, waiting up to a second for the first n.
  std::vector<int> receive(size_t n) {
    std::vector<int> out;
    while (out.size() < n) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) break;
      unsigned char buf[256];
      ssize_t got = ::read(master_, buf, sizeof buf);
      if (got <= 0) break;
      out.insert(out.end(), buf, buf + got);
    }
    return out;
  }
  // Whether anything at all arrives within the given time.
  bool quiet(int ms) {
    pollfd p{master_, POLLIN, 0};
    return poll(&p, 1, ms) == 0;
  }

  static int queued(int handle) {
    int n = 0;
    if (ioctl(handle, FIONREAD, &n) != 0) return -1;
    return n;
  }

 private:
  int master_ = -1;
  std::string name_;
};

// Captures what a piece of code writes to the process's standard error.
template <class F>
std::string capture_stderr(F&& f) {
  std::fflush(stderr);
  char path[] = "/tmp/serial-stderr-XXXXXX";
  int tmp = mkstemp(path);
  int saved = dup(2);
  dup2(tmp, 2);
  f();
  std::fflush(stderr);
  dup2(saved, 2);
  ::close(saved);
  std::string out;
  lseek(tmp, 0, SEEK_SET);
  char buf[512];
  ssize_t n;
  while ((n = ::read(tmp, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(tmp);
  unlink(path);
  return out;
}

}  // namespace tavimo::serial_test
