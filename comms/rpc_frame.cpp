/*
 * Carries serialised values over a port as length-prefixed frames. Writing serialises, compresses
 * with fastlz, enciphers with the slot's Blowfish key, then writes the 4-byte length and the
 * payload unflushed. Reading reverses this: length, payload, decipher, then decompress capped at
 * MAX_DATA, then deserialise within FRAME_BUDGET.
 */
#include "comms/rpc_frame.h"

#include <algorithm>
#include <vector>

#include "comms/rpc_codec.h"
#include "comms/rpc_tcp.h"
#include "comms/serialize.h"

namespace tavimo::rupi {

Value length_to_data(uint32_t n) {
  // Least significant byte first: 0x01020304 becomes bytes 04 03 02 01.
  return Value::u8vector({static_cast<uint8_t>(n & 255), static_cast<uint8_t>((n >> 8) & 255),
                          static_cast<uint8_t>((n >> 16) & 255), static_cast<uint8_t>((n >> 24) & 255)});
}

uint32_t data_to_length(const Value& bytes) {
  if (!bytes.is_u8vector() || bytes.hlength() < 4) raise("rupi: length needs four bytes, got " + write(bytes));
  const auto& b = bytes.bytes();
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

void write(const Value& slot, const Value& data, const Value& port) {
  // Only a u8vector is measured here; any other data fails at compression below.
  if (data.is_u8vector() && data.hlength() > MAX_DATA)
    raise("rupi: frame data too long (" + std::to_string(data.hlength()) + " bytes)");
  Value container = rupi_compress(data);
  if (container.is_false()) raise("rupi: frame data must be a byte vector, got " + tavimo::write(data));
  Value payload = rupi_encode(slot, container);
  if (payload.is_false()) raise("rupi: cannot encipher the frame");
  // Checked before any byte is written, so an oversized frame leaves the port's buffer untouched.
  if (payload.hlength() > MAX_FRAME) raise("rupi: frame too long (" + std::to_string(payload.hlength()) + " bytes)");
  tcp::write(port, length_to_data(static_cast<uint32_t>(payload.hlength())).bytes());
  tcp::write(port, payload.bytes());
}

Value read(const Value& slot, const Value& port) {
  Value head = Value::u8vector(std::vector<uint8_t>(4, 0));
  size_t head_got = tcp::read(port, head.bytes());
  // Zero bytes means the peer closed between frames; the client reads this exact text to detect a
  // server that dropped a new connection.
  if (head_got < 4) raise(head_got == 0 ? "rupi: connection closed" : "rupi: frame length cut short");
  uint32_t n = data_to_length(head);
  if (n > MAX_FRAME) raise("rupi: frame too long (" + std::to_string(n) + " bytes)");
  // The buffer grows as the bytes arrive, doubling from 64 KiB.
  std::vector<uint8_t> buf;
  size_t got = 0;
  while (got < n) {
    // For n = 200000 the chunks are 65536, 65536, then 68928, so memory follows the bytes that
    // actually arrive.
    size_t chunk = std::min<size_t>(n - got, std::max<size_t>(got, size_t{64} << 10));
    buf.resize(got + chunk);
    size_t k = tcp::read(port, std::span<uint8_t>(buf.data() + got, chunk));
    got += k;
    if (k < chunk) raise("rupi: frame cut short");
  }
  return payload_to_data(slot, Value::u8vector(std::move(buf)));
}

Value payload_to_data(const Value& slot, const Value& payload) {
  Value container = rupi_decode(slot, payload);
  // A payload that does not decipher stays false, which readobj turns into "deserialization
  // error".
  if (container.is_false()) return container;
  return fastlz_decompress(container, MAX_DATA);
}

void writeobj(const Value& port, const Value& value, const Value& slot) {
  write(slot, object_to_u8vector(value), port);
}

Value readobj(const Value& port, const Value& slot) {
  Value data = read(slot, port);
  if (data.is_false()) raise("deserialization error");
  return u8vector_to_object(data, FRAME_BUDGET);
}

}  // namespace tavimo::rupi
