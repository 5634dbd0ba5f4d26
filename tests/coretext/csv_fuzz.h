#pragma once

#include <cstddef>
#include <cstdint>

namespace tavimo {

// Runs the CSV reader and writer over one input; aborts when a property fails, else returns 0.
int csv_fuzz_one(const uint8_t* data, size_t size);

}  // namespace tavimo
