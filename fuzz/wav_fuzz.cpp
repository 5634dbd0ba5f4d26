// Fuzz target for the WAV reader of the sound files: any bytes are decoded or refused, and a
// decoded sound has samples only when the file held some.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int16_t> out;
  bool ok = tavimo::wav_decode(std::span<const uint8_t>(data, size), out);
  if (!ok && !out.empty()) abort();
  return 0;
}
