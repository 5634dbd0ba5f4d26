// Fuzz target for the reader of framed serial replies (the read cache of the autodetection): the
// first two bytes are the start and end bytes of a message, the rest is what the device sends,
// served from a file opened as the device. Every message gathered starts with the start byte,
// ends with the end byte and is no longer than what was sent.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "comms/serial.h"
#include "comms/serial_detect.h"

using namespace tavimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const std::string path = "/tmp/serial_reply_fuzz." + std::to_string(::getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  std::fwrite(data + 2, 1, size - 2, f);
  std::fclose(f);
  int32_t h = rs232_openfile(path);
  if (h < 0) abort();
  rs232_cache_setup(h, Value(data[0]), Value(data[1]));
  size_t total = 0;
  for (;;) {
    Value m = rs232_cache_read(h);
    if (m.is_false()) break;
    const auto& s = m.str();
    total += s.size();
    if (s.size() < 2 || s.front() != data[0] || s.back() != data[1] || total > size - 2) abort();
  }
  rs232_close(h);
  return 0;
}
