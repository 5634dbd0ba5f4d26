// FastLZ compression: a codec of the published FastLZ stream format (levels 1 and 2) and the
// container that every RPC frame and blob payload travels in.
//
// The container is one flag byte (0x00: the data stored as it is, 0x01: a FastLZ stream)
// followed by the data; inputs of up to 15 bytes are stored, all others compressed. It carries no
// uncompressed length: the receiver retries the decoder into ever larger buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/value.h"

namespace tavimo {

// The container of a u8vector; false when data is not a u8vector.
Value fastlz_compress(const Value& data);
// The bytes held by a container, as a new u8vector. False when the argument is not a u8vector or
// is empty; false after one ERROR line "fastlz: decompression failed" when the stream does not
// decode into any of the trial capacities (10, 100, 1000, 10000 times the container length, none
// above FASTLZ_MAX_OUTPUT).
Value fastlz_decompress(const Value& container);
// The same within max_output bytes (trial capacities as above, the last one max_output), and
// quiet: false when the stream does not decode into them, the caller tells what failed.
Value fastlz_decompress(const Value& container, size_t max_output);

// No decompression attempt allocates more than this.
constexpr size_t FASTLZ_MAX_OUTPUT = size_t{64} << 20;

namespace fastlz {

// Largest stream that compressing n bytes can produce.
constexpr size_t max_compressed_size(size_t n) { return n + n / 32 + 2; }

// Compresses in into out at level 1 or 2 and returns the stream length (0 for empty input).
// out must hold max_compressed_size(in.size()) bytes. The level travels in the stream's first byte;
// the last instruction is always a run of literals that holds at least the input's last 4 bytes.
size_t compress(int level, std::span<const uint8_t> in, uint8_t* out);

// The automatic level choice: level 1 below 65536 input bytes, level 2 from there.
size_t compress(std::span<const uint8_t> in, uint8_t* out);

// Decodes a stream into out (capacity out.size()) and returns the number of bytes produced, or 0
// when the stream is empty or malformed (an unknown level mark, a reference before the start of
// the output, the input ending inside an instruction) or the output would not fit. Never reads or
// writes outside the two spans.
size_t decompress(std::span<const uint8_t> in, std::span<uint8_t> out);

}  // namespace fastlz

}  // namespace tavimo
