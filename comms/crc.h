// The 32-bit checksum of blob payloads: a table-driven CRC over the CRC-32 polynomial 0x04C11DB7,
// most significant bit first, whose register starts as the complement of the first four bytes
// and takes the remaining bytes without the four closing zero bytes. For four bytes or more it
// equals CRC-32/BZIP2 of all but the last four bytes XOR the last four read big-endian; inputs
// shorter than four bytes give 0. It is not the published CRC-32 of the input.
#pragma once

#include <cstdint>
#include <span>

#include "core/value.h"

namespace tavimo {

// The checksum of a u8vector as a non-negative exact integer below 2^32; any other argument
// raises an argument error.
Value crc32(const Value& v);
uint32_t crc32(std::span<const uint8_t> bytes);

namespace crc {

// The two ways the checksum is computed, both giving crc32's result: tables, eight bytes per
// step, on any machine; and, where the processor has carry-less multiplication (accelerated_p),
// 64 bytes per step with it. crc32 takes the faster one; crc32_accelerated must only be called
// where accelerated_p holds.
uint32_t crc32_portable(std::span<const uint8_t> bytes);
bool accelerated_p();
uint32_t crc32_accelerated(std::span<const uint8_t> bytes);

}  // namespace crc

}  // namespace tavimo
