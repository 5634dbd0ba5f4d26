// What the tests of servers and clients on the loopback address share: a free port, waiting for a
// condition while other threads run, ending a server thread, and closing the clients' connections.
// Header only; a test program includes it by its path from the project root.
#pragma once

#include <functional>
#include <vector>

#include "comms/rpc_tcp.h"
#include "core/thread.h"
#include "core/value.h"

namespace tavimo::testing {

// The only address the tests talk to.
inline constexpr const char* LOOPBACK = "127.0.0.1";

// A port on the loopback address that nothing listens on at the moment of the call.
inline int free_port() {
  Value l = tcp::listen(Value(LOOPBACK), Value(0));
  int port = tcp::local_port(l);
  tcp::close(l);
  return port;
}

// Starts a server on a free loopback port and answers that port; start(port) answers whether the
// server listens there. Another test program may take a port found free before the server binds
// it, so a start that fails is tried again on another port. 0 when every try failed.
template <class Start>
int serve_on_free_port(Start start, int tries = 20) {
  for (int i = 0; i < tries; i++) {
    int port = free_port();
    if (start(port)) return port;
  }
  return 0;
}

// Waits (giving the other threads their turns) until cond holds or seconds have passed.
inline bool eventually(const std::function<bool()>& cond, double seconds = 5.0) {
  for (int i = 0; i < static_cast<int>(seconds * 100); i++) {
    if (cond()) return true;
    thread_sleep(0.01);
  }
  return cond();
}

// Ends a thread and waits for it; a thread that ends this way reports an error when joined.
inline void end_thread(const Value& t, double seconds = 10.0) {
  thread_terminate(t);
  try {
    thread_join(t, seconds);
  } catch (const Error&) {
  }
}

// Closes the command connection of each RPC client that still has one.
inline void close_clients(const std::vector<Value>& clients) {
  for (const auto& c : clients) {
    Value p = table_ref(c, "CmdPort", Value(false));
    if (tcp::port_p(p)) tcp::close(p);
  }
}

}  // namespace tavimo::testing
