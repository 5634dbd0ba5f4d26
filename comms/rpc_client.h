// The RPC client: every server command is one call of `rupi_cmd`, which sends the request list
// (command argument ...) over the handle's persistent TCP connection and answers the reply.
//
// A handle is a table keyed by strings: "ClientAddr" (host name or address text), "ClientPort",
// "ClientIdx" (the Blowfish key slot of both directions) and, from the first exchange on,
// "CmdPort" (the open connection, or false after a failure). The connection stays open between
// exchanges; any failure closes and forgets it, and the next exchange opens a new one.
//
// One lock, `rupi::mutex`, orders every exchange of the whole program, whatever its server. Once
// it holds the lock, an exchange that needs a new connection has CONNECT_SECONDS to make it; then,
// from the moment its request frame is made, one second for sending it and receiving the whole
// reply, and SECONDS_PER_MIB (comms/rpc_frame.h) more for every MiB of the request that the
// server takes and of the reply that arrives, as those bytes move.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <span>

#include "core/value.h"

namespace tavimo {

namespace rupi {

// Seconds that making a new connection may take.
constexpr double CONNECT_SECONDS = 5.0;
// Seconds that one exchange may take once connected, from the request to the last byte of the
// reply.
constexpr double EXCHANGE_SECONDS = 1.0;
// The time that an exchange starts from: EXCHANGE_SECONDS, unless a test sets another.
extern std::atomic<double> exchange_seconds;

// The lock held for each whole exchange.
const Value& mutex();

// Called once per handle, with what happened, when a reply does not decode under the handle's key
// ("replies do not decode") or the server closes a connection opened for the exchange without
// replying, as it does with a request that it cannot decipher ("the server closed a new
// connection without replying").
extern std::function<void(const char*)> on_undecodable;

// Called once per handle, with what happened, when a reply deciphers but is refused for its
// shape or size (nesting deeper than the reader takes, more than the frame budget).
extern std::function<void(const char*)> on_refused;

// The program's RPC client settings, false until its start-up gives them values: the group, the
// server address and port its clients connect to, and their key slot.
extern Value clientgroup, clientaddr, clientport, clientidx;

// Take and give back the exchange lock. It is not re-entrant: a thread that holds it must give
// it back before it calls rupi_cmd.
void grab();
void release();

}  // namespace rupi

// Keys the Blowfish slot with key (a u8vector) and answers a new handle for address and port. No
// connection is opened yet. Several handles may share a slot; the last key given to it holds.
Value rupi_client(const Value& slot, const Value& key, const Value& address, const Value& port);

// One exchange: the reply value, or false when anything fails (no connection, a write or read
// error, the deadline, a frame that does not decode). A reply of false cannot be told from a
// failure.
Value rupi_cmd(const Value& client, const Value& command, std::span<const Value> args);
// The same exchange for a caller that must tell a failure from a reply of false: the reply, or
// nothing when the exchange failed.
std::optional<Value> rupi_exchange(const Value& client, const Value& command, std::span<const Value> args);
template <class... A>
Value rupi_cmd(const Value& client, const Value& command, A&&... args) {
  Value as[] = {Value(), Value(std::forward<A>(args))...};
  return rupi_cmd(client, command, std::span<const Value>(as + 1, sizeof...(A)));
}

}  // namespace tavimo
