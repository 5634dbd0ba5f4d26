// Fuzz target for the wire reader: any input either reads or raises "deserialization error", and
// what is read writes back to bytes that read and write again to the same bytes. Nothing read
// contains itself, so the leak checker sees everything freed.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "comms/serialize.h"

using namespace tavimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Value v;
  try {
    v = u8vector_to_object(Value::u8vector(data, size));
  } catch (const Error& e) {
    if (std::strcmp(e.what(), "deserialization error") != 0) abort();
    return 0;
  }
  Value once = object_to_u8vector(v);
  Value back = u8vector_to_object(once);
  Value twice = object_to_u8vector(back);
  if (once.bytes() != twice.bytes()) abort();
  return 0;
}
