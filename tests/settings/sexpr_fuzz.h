#pragma once

#include <cstddef>
#include <cstdint>

namespace tavimo {

// Runs the S-expression reader over one input and, when it reads a value, checks that writing
// the value and reading the text again gives the same text once more. Aborts when that fails;
// returns 0 otherwise. Any input is fine: a refusal (an Error) is a normal outcome.
int sexpr_fuzz_one(const uint8_t* data, size_t size);

}  // namespace tavimo
