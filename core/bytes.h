// Big-endian integer fields in byte vectors: the most significant byte comes first, signed values
// use two's complement. The generic procedures take the byte count n; the fixed-width ones name
// their width in bits. No range is tested: a value wider than n bytes is written by its lowest n
// bytes. Reading past the end of the bytes raises an error.
#pragma once

#include <cstdint>
#include <span>

#include "core/value.h"

namespace tavimo {

// `u8vector->uXX`, `u8vector->sXX`: the n bytes of v from position start.
Value u8vector_to_uXX(std::span<const uint8_t> v, size_t n, size_t start = 0);
Value u8vector_to_sXX(std::span<const uint8_t> v, size_t n, size_t start = 0);

// `uXX->u8vector`, `sXX->u8vector`: a new byte vector of n bytes holding the exact integer x
// (both give the same bytes for every integer).
Value uXX_to_u8vector(const Value& x, size_t n);
Value sXX_to_u8vector(const Value& x, size_t n);

// `uXX->sXX`: u - 2^(8n) when u >= 2^(8n-1), else u. `sXX->uXX`: s + 2^(8n) when s < 0, else s.
Value uXX_to_sXX(const Value& u, size_t n);
Value sXX_to_uXX(const Value& s, size_t n);

// Fixed widths: 16, 24, 32, 48, 64 and 96 bits.
Value u8vector_to_u16(std::span<const uint8_t> v, size_t start = 0);
Value u8vector_to_u24(std::span<const uint8_t> v, size_t start = 0);
Value u8vector_to_u32(std::span<const uint8_t> v, size_t start = 0);
Value u8vector_to_u48(std::span<const uint8_t> v, size_t start = 0);
Value u8vector_to_u64(std::span<const uint8_t> v, size_t start = 0);
Value u8vector_to_u96(std::span<const uint8_t> v, size_t start = 0);
Value u8vector_to_s16(std::span<const uint8_t> v, size_t start = 0);
Value u8vector_to_s24(std::span<const uint8_t> v, size_t start = 0);
Value u8vector_to_s32(std::span<const uint8_t> v, size_t start = 0);
Value u8vector_to_s48(std::span<const uint8_t> v, size_t start = 0);
Value u8vector_to_s64(std::span<const uint8_t> v, size_t start = 0);
Value u8vector_to_s96(std::span<const uint8_t> v, size_t start = 0);
Value u16_to_u8vector(const Value& x);
Value u24_to_u8vector(const Value& x);
Value u32_to_u8vector(const Value& x);
Value u48_to_u8vector(const Value& x);
Value u64_to_u8vector(const Value& x);
Value u96_to_u8vector(const Value& x);
Value s16_to_u8vector(const Value& x);
Value s24_to_u8vector(const Value& x);
Value s32_to_u8vector(const Value& x);
Value s48_to_u8vector(const Value& x);
Value s64_to_u8vector(const Value& x);
Value s96_to_u8vector(const Value& x);

}  // namespace tavimo
