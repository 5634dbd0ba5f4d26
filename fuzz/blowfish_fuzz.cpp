// Fuzz target for the Blowfish message decoder: the first byte picks a key length, the key
// follows, and the rest is decoded as a message; decoding never reads outside it, and encoding the
// same bytes decodes back to them.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "comms/blowfish.h"

using namespace tavimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t keylen = 1 + data[0] % 16;
  if (size < 1 + keylen) return 0;
  constexpr int SLOT = 5;
  blowfish_setkey(SLOT, Value::u8vector(data + 1, keylen));
  Value message = Value::u8vector(data + 1 + keylen, size - 1 - keylen);
  Value plain = blowfish_decode(SLOT, message);
  if (!plain.is_false() && plain.bytes().size() >= message.bytes().size()) abort();
  Value again = blowfish_decode(SLOT, blowfish_encode(SLOT, message));
  if (!again.is_u8vector() || again.bytes() != message.bytes()) abort();
  return 0;
}
