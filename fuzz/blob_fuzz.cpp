// Fuzz target for the blob packet reader. The input is read twice: once as a raw stream of
// packets, and once as the payload of a packet with a correct header and checksum, so that the
// decipher and decompress steps see arbitrary bytes too. No read may fail other than by
// answering false, and every answer is a byte vector.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "comms/blob.h"
#include "comms/crc.h"
#include "comms/rabbit.h"

using namespace tavimo;

namespace {

class MemoryPort : public blob::Port {
 public:
  explicit MemoryPort(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  size_t read(std::span<uint8_t> out) override {
    size_t n = std::min(out.size(), bytes_.size() - pos_);
    if (n) std::memcpy(out.data(), bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  void write(std::span<const uint8_t>) override { abort(); }
  void close() override {}

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

void read_all(std::vector<uint8_t> bytes, const Value& filter) {
  Value port = blob::make_port(std::make_shared<MemoryPort>(std::move(bytes)));
  for (int i = 0; i < 64; i++) {
    Value v = blob_read(3, port, filter);
    if (v.is_false()) break;
    if (!v.is_u8vector()) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool keyed = rabbit_setkey(3, Value::u8vector(std::vector<uint8_t>(16, 0x42))).truthy();
  if (!keyed) abort();
  std::vector<uint8_t> in(data, data + size);
  read_all(in, Value::absent());
  read_all(in, Value::procedure("raw", 3, 3, [](std::span<const Value>) { return Value(true); }));

  // The same bytes as a packet's payload, under a header that matches them.
  std::vector<uint8_t> packet(20, 0);
  uint32_t p = static_cast<uint32_t>(size), crc = crc32(std::span<const uint8_t>(in));
  for (int i = 0; i < 4; i++) {
    packet[i] = static_cast<uint8_t>(p >> (24 - 8 * i));
    packet[10 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  }
  packet.insert(packet.end(), in.begin(), in.end());
  read_all(packet, Value::absent());
  return 0;
}
