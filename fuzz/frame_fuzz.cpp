// Fuzz target for the whole path of an RPC frame as it arrives: the 4-byte length, the Blowfish
// payload under the development key, the FastLZ container and the wire reader with the frame's
// budget. Any input is read as a value or refused; nothing read contains itself, and what is read
// travels back through a frame of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "comms/blowfish.h"
#include "comms/rpc_frame.h"
#include "comms/serialize.h"
#include "tools/velquor-standin/key.h"

using namespace tavimo;

namespace {

constexpr int SLOT = 1;

bool keyed() {
  const auto& k = velquor::kDevelopmentKey;
  blowfish_setkey(Value(SLOT), Value::u8vector(std::vector<uint8_t>(k.begin(), k.end())));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = keyed();
  (void)ready;
  if (size < 4) return 0;
  Value head = Value::u8vector(data, 4);
  uint32_t n = rupi::data_to_length(head);
  if (n > rupi::MAX_FRAME || n != size - 4) return 0;  // the reader refuses or waits for more
  Value payload = Value::u8vector(data + 4, n);
  Value bytes = rupi::payload_to_data(Value(SLOT), payload);
  if (bytes.is_false()) return 0;
  if (bytes.hlength() > rupi::MAX_DATA) abort();
  Value v;
  try {
    v = u8vector_to_object(bytes, rupi::FRAME_BUDGET);
  } catch (const Error& e) {
    if (std::strcmp(e.what(), "deserialization error") != 0) abort();
    return 0;
  }
  // Written again, it fits a frame and reads back to the same bytes.
  Value once = object_to_u8vector(v);
  if (once.hlength() > rupi::MAX_DATA) return 0;
  Value container = fastlz_compress(once);
  Value again = rupi::payload_to_data(Value(SLOT), blowfish_encode(Value(SLOT), container));
  if (again.is_false() || again.bytes() != once.bytes()) abort();
  return 0;
}
