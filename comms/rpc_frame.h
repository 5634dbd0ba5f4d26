// The rupi frame that carries every RPC request and reply, the same in both directions: a 4-byte
// little-endian payload length N, then N bytes of payload. The payload is a blowfish message
// (under the key slot of the connection) whose data is a fastlz container whose content is one
// serialised value. There is no magic, version, request number or checksum; requests and replies
// strictly alternate on a connection.
#pragma once

#include <cstdint>

#include "comms/fastlz.h"
#include "comms/serialize.h"
#include "core/value.h"

namespace tavimo::rupi {

// What one frame may carry once decompressed. Most replies (trends and waveforms of a room) are a
// few tens of kilobytes; the largest frames are the message lists of a long shift, which "LOGOUT"
// hands the server and "LOGIN" hands back (tens of thousands of records, up to megabytes with long
// chat lines).
constexpr size_t MAX_DATA = size_t{8} << 20;

// The largest payload accepted from a peer (and sent to one): the most that MAX_DATA bytes
// compress to, enciphered. A longer frame is a failure that is detected before anything is
// allocated for it; the buffer of a frame grows with the bytes that arrive, so an announced
// length commits no memory by itself.
constexpr uint32_t MAX_FRAME = static_cast<uint32_t>(1 + fastlz::max_compressed_size(MAX_DATA) + 8);

// Seconds that each MiB of a frame adds to the deadlines of its exchange as its bytes actually
// arrive or are taken by the peer (tcp::set_pace), for moving it and for handling it: the message
// lists of a long shift ("LOGOUT", "LOGIN") pass a link of a few megabits a second, while the
// length that a frame announces buys nothing and a trickle next to nothing.
constexpr double SECONDS_PER_MIB = 2.0;
constexpr double SECONDS_PER_BYTE = SECONDS_PER_MIB / (1 << 20);

// What the value of one frame may build: values counted as a tree, bytes of text (four per
// character) and homogeneous vectors, and bits of exact integers wider than 64 bits. A message
// record counts about a dozen values. The server's numbers (times, vital signs, priorities,
// phases, reminder times) fit in 64 bits in everyday use; 2^18 bits (32 KiB) still take odd ones
// whole (thousands of 65-bit integers, or a handful of integers of thousands of digits), and keep
// the dearest exact number a frame may hold (a fraction of two 2^17-bit integers, reduced with a
// gcd) at about ten milliseconds, against hundreds of milliseconds for a frame of ordinary values
// at its limits.
constexpr DecodeBudget FRAME_BUDGET{size_t{3} << 18, size_t{32} << 20, uint64_t{1} << 18};

// The 4-byte little-endian form of n (a u8vector).
Value length_to_data(uint32_t n);
// The number held little-endian by the first four bytes of a u8vector.
uint32_t data_to_length(const Value& bytes);

// Writes one frame carrying data (a u8vector) into port's buffer: compressed, enciphered with
// slot, then length and payload. Nothing is flushed.
void write(const Value& slot, const Value& data, const Value& port);

// Reads one frame and answers its data, deciphered with slot and decompressed (at most MAX_DATA
// bytes), or false when the payload does not decode. Raises an Error when the stream ends or the input deadline passes
// before the whole frame has arrived, and when the length exceeds MAX_FRAME.
Value read(const Value& slot, const Value& port);

// The data of a frame's payload: deciphered with slot and decompressed (at most MAX_DATA bytes);
// false when it does not decode. `read` uses it on every payload it receives.
Value payload_to_data(const Value& slot, const Value& payload);

// Serialises value and writes it as one frame (port first, slot last).
void writeobj(const Value& port, const Value& value, const Value& slot);

// Reads one frame and answers the value it carries, read within FRAME_BUDGET; raises
// "deserialization error" when the frame does not decode.
Value readobj(const Value& port, const Value& slot);

}  // namespace tavimo::rupi
