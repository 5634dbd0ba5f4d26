// TCP streams for the RPC layer, under the thread layer: every wait (connecting, reading, writing,
// accepting) gives the runtime lock up while it waits, and waits in short slices so that a thread
// asked to terminate ends soon.
//
// A port is a Value (opaque kind "tcp-port") holding one connected socket, its output buffer and
// two deadlines. Writes go into the buffer and leave with `flush`, so one frame is one send. A
// read waits until all requested bytes have arrived, the stream has ended or the input deadline
// has passed, and reports how many arrived; a flush that cannot finish before the output deadline
// fails. Deadlines are points on a monotonic clock, given as seconds from now; without one a
// port waits without end. A port with a pace moves its deadlines later as bytes move (see
// set_pace). The socket is closed by `close` or when the last reference goes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/value.h"

namespace tavimo::tcp {

// A connection to host (a name or an address text) and port, made within the given seconds
// (resolving a host name is not bounded). Raises an Error naming the cause when no connection
// could be made.
Value connect(const Value& host, const Value& port, double seconds);

// A listening port on address and port with address reuse; raises an Error naming the cause
// when the address cannot be bound.
Value listen(const Value& address, const Value& port);

// The next connection of a listening port, or false when none arrived within seconds.
Value accept(const Value& listener, double seconds);

// The local TCP port number of a listening or connected port.
int local_port(const Value& port);

void set_input_deadline(const Value& port, double seconds);
void set_output_deadline(const Value& port, double seconds);

// Gives a port time for the bytes that actually move, seconds_per_byte each (0, the start, gives
// none): every byte that arrives moves the input deadline later, and every byte that the peer
// acknowledges of the output sent from now on moves both deadlines later, since the peer has it
// to handle before it answers. Output still in this side's send buffer adds nothing, so a peer
// that takes nothing, or a trickle, gains next to nothing.
void set_pace(const Value& port, double seconds_per_byte);

// Waits until input is ready (bytes, or the end of the stream) within the input deadline; false
// when the deadline passed first.
bool readable(const Value& port);

// The address of the peer of a connected port as text ("127.0.0.1"), or "?" when unknown.
std::string peer_address(const Value& port);

// Reads up to out.size() bytes, as described above; the number read.
size_t read(const Value& port, std::span<uint8_t> out);

// Appends bytes to the output buffer.
void write(const Value& port, std::span<const uint8_t> bytes);

// Sends the output buffer; raises an Error when the peer is gone or the output deadline passes.
void flush(const Value& port);

// Closes the socket; later reads see the end of the stream, later flushes fail.
void close(const Value& port);

bool port_p(const Value& v);
bool open_p(const Value& port);

}  // namespace tavimo::tcp
