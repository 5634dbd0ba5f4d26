// Fuzz target for the S-expression reader of the settings file: any bytes read as one value or
// are refused, and what is read writes out as text that reads back to the same text.
#include "tests/settings/sexpr_fuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return tavimo::sexpr_fuzz_one(data, size); }
