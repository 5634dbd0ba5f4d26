// The RPC server: the counterpart of rupi_cmd. `rupi_server` listens on an address and port and
// serves each accepted connection in a thread of its own: it reads request frames, calls the
// handler as (handler group command argument ...) and writes the handler's value back as the
// reply frame. A request that is not a non-empty proper list gets the reply false without the
// handler being called; a request of false gets no reply at all.
//
// Any failure on a connection (the client went away, a frame that does not decode or is too
// long, an error raised by the handler, a write error, a time-out) closes that connection only.
// Frames that do not decode or are too long are logged as ERROR lines, at most one per peer
// address in ten seconds, and the others of those ten seconds in one line "rupi: N more
// undecodable frames from ADDRESS".
//
// Connections are capped. When a new one arrives at the cap, one of the open ones makes room
// for it: an idle one that has never had a request answered (the one accepted first), else the
// one whose request frame has been arriving longest (or whose reply is waiting to be taken),
// else the one idle longest.
// A connection whose request is being handled is not ended; when only such remain, the new
// connection is closed at once.
//
// The settings below form one set for the whole program; every rupi_server call replaces them,
// also for the connections already open, which read them afresh for every request. Ending the
// server thread (thread_terminate) closes the listening port and ends its connections.
#pragma once

#include <atomic>

#include "core/value.h"

namespace tavimo {

namespace rupi {

extern Value serveraddr;   // local address listened on
extern Value serverport;   // TCP port listened on
extern Value serveridx;    // key slot of requests and replies
extern Value serverupi;    // the handler procedure
extern Value servergroup;  // first argument of every handler call

// A connection that sends nothing for this many seconds between requests (or does not take its
// reply within them) is closed.
inline std::atomic<double> server_idle_timeout{120.0};
// A request frame must arrive whole within this many seconds of its first byte, and
// SECONDS_PER_MIB (comms/rpc_frame.h) more per MiB that has arrived, or its connection is closed.
inline std::atomic<double> server_frame_timeout{5.0};
// The most connections served at once.
inline std::atomic<int> server_max_connections{128};

// The number of connections being served at the moment, by all servers of the program.
int server_connections();

// The accept loop of a listening port: serves every connection in a thread named
// rupi:connection until the port is closed or the thread is ended.
Value server(const Value& listener);

// Serves one connection until it fails or ends, then closes it; answers false.
Value serve(const Value& connection);

}  // namespace rupi

// Sets the server settings, keys the slot with key and starts listening on address and port in
// a new thread named rupi-server, which it answers. When the address cannot be bound it logs an
// ERROR line with the cause and answers false.
Value rupi_server(const Value& group, const Value& slot, const Value& key, const Value& address, const Value& port,
                  const Value& handler);

}  // namespace tavimo
