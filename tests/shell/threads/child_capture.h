// Helpers of the tests that run the real output stream: the stream is opened once and never
// closed, so each such test runs it in a child process of its own, and reads back what the ALSA
// file device (alsa-null.conf) recorded.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tavimo::test {

// Runs `body` in a child process and returns its exit status (or -1 when it did not exit).
template <class F>
int in_child(F body) {
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    int status = 1;
    try {
      status = body();
    } catch (...) {
      status = 2;
    }
    _exit(status);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The 16-bit samples of a raw capture file.
inline std::vector<int16_t> read_capture(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> out(raw.size() / 2);
  std::memcpy(out.data(), raw.data(), out.size() * 2);
  return out;
}

}  // namespace tavimo::test
