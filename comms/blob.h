// The blob transport: opaque byte payloads with a little meta data, one self-delimiting packet
// each, over a file or a TCP connection; a request/reply client that keeps its connection, and a
// server that hands every packet it receives to a procedure.
//
// A packet is a 20-byte header of big-endian integers, the meta data in clear, then the payload:
//   offset 0  u32  payload length P
//          4  u32  data length before compression (for information only)
//          8  u16  type (BLOBTYPE_*)
//         10  u32  crc32 (comms/crc.h) of the payload as sent
//         14  u32  the writer's clock in whole seconds, low 32 bits
//         18  u16  meta length M
//         20       M meta bytes, then P payload bytes
// The payload is the FastLZ container of the data (comms/fastlz.h) enciphered with Rabbit
// (comms/rabbit.h) under a key slot; its initialisation vector follows from P, nothing of it is
// sent. Header and meta data are not covered by the checksum.
//
// Limits: meta data holds at most BLOB_MAX_META bytes and the payload at most BLOB_MAX_PAYLOAD;
// a writer refuses more, a reader takes a longer header as a broken stream.
//
// Threads: a blob client must be used by one thread at a time. Every wait on a socket gives the
// runtime lock up (core/thread.h), so server and client may run in one process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "comms/fastlz.h"
#include "core/value.h"

namespace tavimo {

inline constexpr int BLOBTYPE_ANY = 0;
inline constexpr int BLOBTYPE_PCAP = 1;
inline constexpr int BLOBTYPE_OBJECT = 2;

inline constexpr size_t BLOB_HEADER_SIZE = 20;
inline constexpr size_t BLOB_MAX_META = 65535;
inline constexpr size_t BLOB_MAX_DATA = FASTLZ_MAX_OUTPUT;
inline constexpr size_t BLOB_MAX_PAYLOAD = fastlz::max_compressed_size(BLOB_MAX_DATA) + 1;

namespace blob {

// The key slot that the next blob_init without a slot takes; 0 at start.
extern int64_t session;

// A byte stream that packets travel on. Ports are values (blob::make_port) so that a server's
// procedure can be handed the connection a packet came on.
class Port {
 public:
  virtual ~Port() = default;
  // Reads until out is full, the stream ends or the input deadline passes; the count read.
  // Raises an Error when the stream fails.
  virtual size_t read(std::span<uint8_t> out) = 0;
  // Writes all of bytes; raises an Error when that fails or the output deadline passes.
  virtual void write(std::span<const uint8_t> bytes) = 0;
  virtual void flush() {}
  // Input and output deadlines, each the given seconds from now; a negative value removes them.
  virtual void set_deadlines(double seconds) { (void)seconds; }
  virtual void close() = 0;
};

Value make_port(std::shared_ptr<Port> port);
bool port_p(const Value& v);
// The port held by a port value; raises an Error for anything else.
Port& port_of(const Value& v);

// A file opened for reading, or created (truncated) for writing. Raises an Error on failure.
Value open_file(const std::string& path, bool output);
// A TCP connection to host (a name or an address text) and port, made within the given seconds.
// Raises an Error on failure.
Value tcp_connect(const std::string& host, int port, double seconds);

void flush(const Value& port);
void close(const Value& port);

}  // namespace blob

// Keys a Rabbit slot for the transport: slot, or without one (absent) the slot blob::session.
// Returns the slot and sets blob::session to slot + 1. A key shorter than 16 bytes keys nothing:
// the result is then false and blob::session is left as it was.
Value blob_init(const Value& key, const Value& slot = Value::absent());

// Writes one packet of data (a u8vector) with meta (a u8vector or false for none) and type
// (0..65535) to port, enciphered under slot. Does not flush. True when the whole packet was
// written; false, with nothing written, for an argument out of range, and false when the port
// failed.
bool blob_write(const Value& slot, const Value& port, const Value& type, const Value& meta, const Value& data);

// Reads the next packet from port. Without a filter the result is its data. With one, filter is
// called as (filter type meta time) before the checksum is tested (meta is false when the packet
// has none): false drops the packet (the result is false), the integer 1 asks for the data, any
// other value for the raw packet (header, meta and payload as received). False as well for a
// checksum mismatch, a payload that does not decode, a filter that is not a procedure or raises,
// a stream that ends inside a packet, and any failure of the port. Never raises.
Value blob_read(const Value& slot, const Value& port, const Value& filter = Value::absent());

// A client for the server at addr (a host name or address text) and port, enciphering under
// slot. Opens nothing yet.
Value blob_client(const Value& slot, const Value& addr, const Value& port);

// Sends one packet on the client's connection (connecting first when it has none) and returns the
// data of the reply packet, or false. Each call allows 1.0 second for connecting, for sending and
// for the reply; any failure (no server, a broken connection, no complete and valid reply in time)
// closes the connection, so a late reply is never taken for the answer to a later request; the
// next call connects again.
Value blob_remote(const Value& client, const Value& type, const Value& meta, const Value& data);

// Listens on addr and port (address reuse on) and starts a thread that accepts connections, each
// served by a thread of its own: every packet read with blob_read (slot, connection, filter) that
// gives data is handed to proc as (proc slot data connection), which may answer on the connection
// with blob_write; errors of proc are ignored; the connection is flushed after each packet. A
// connection's thread ends, closing it, when the peer closes it or the stream breaks. Returns the
// server thread, or false when the address cannot be listened on. Terminating the server thread
// closes the listening socket and ends its connections' threads.
Value blob_server(const Value& slot, const Value& addr, const Value& port, const Value& proc, const Value& filter);

}  // namespace tavimo
