// Fuzz target for the FastLZ decoder: any stream decodes within its output buffer or is refused,
// and the input itself, compressed at either level, decodes back to itself.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "comms/fastlz.h"

using namespace tavimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  // The decoder writes into a buffer of exactly the capacity, so that any overrun is caught.
  size_t cap = size == 0 ? 0 : (static_cast<size_t>(data[0]) * 37) % (16 * size + 64);
  std::vector<uint8_t> out(cap);
  if (fastlz::decompress(in, out) > cap) abort();
  for (int level : {1, 2}) {
    std::vector<uint8_t> stream(fastlz::max_compressed_size(size));
    size_t k = fastlz::compress(level, in, stream.data());
    if (k > stream.size()) abort();
    stream.resize(k);
    std::vector<uint8_t> back(size);
    if (fastlz::decompress(stream, back) != size || back != std::vector<uint8_t>(data, data + size)) abort();
  }
  Value container = fastlz_compress(Value::u8vector(data, size));
  Value plain = fastlz_decompress(container);
  if (!plain.is_u8vector() || plain.bytes() != std::vector<uint8_t>(data, data + size)) abort();
  return 0;
}
