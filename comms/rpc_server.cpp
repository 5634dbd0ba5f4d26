#include "comms/rpc_server.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "comms/rpc_codec.h"
#include "comms/rpc_frame.h"
#include "comms/rpc_tcp.h"
#include "core/log.h"
#include "core/thread.h"

namespace tavimo {

namespace rupi {

Value serveraddr(false);
Value serverport(false);
Value serveridx(false);
Value serverupi(false);
Value servergroup(false);

namespace {

std::atomic<int> live_connections{0};

// The connection threads of one accept loop, so that ending the loop ends them too. Touched
// only under the runtime lock.
struct Connections {
  uint64_t next_id = 0;
  std::map<uint64_t, Value> threads;
};

// Closes the listening port when the accept loop ends, however it ends, and ends every
// connection it started.
struct AcceptScope {
  Value listener;
  std::shared_ptr<Connections> conns;
  ~AcceptScope() {
    tcp::close(listener);
    auto threads = std::move(conns->threads);
    for (auto& [id, t] : threads) thread_terminate(t);
  }
};

}  // namespace

int server_connections() { return live_connections.load(); }

Value serve(const Value& connection) {
  struct Close {
    const Value& port;
    ~Close() { tcp::close(port); }
  } close{connection};
  try {
    for (;;) {
      tcp::set_input_deadline(connection, server_idle_timeout.load());
      Value request = readobj(connection, serveridx);
      if (request.is_false()) continue;
      Value reply(false);
      if (request.is_pair() && is_list(request)) {
        std::vector<Value> args{servergroup};
        for (Value p = request; p.is_pair(); p = p.cdr()) args.push_back(p.car());
        reply = serverupi.call(args);
      }
      tcp::set_output_deadline(connection, server_idle_timeout.load());
      writeobj(connection, reply, serveridx);
      tcp::flush(connection);
    }
  } catch (const std::exception&) {
    // The connection ends here; the other connections go on.
  }
  return Value(false);
}

Value server(const Value& listener) {
  AcceptScope scope{listener, std::make_shared<Connections>()};
  auto conns = scope.conns;
  for (;;) {
    if (!tcp::open_p(listener)) return Value::void_();
    Value connection = tcp::accept(listener, FOREVER);
    if (connection.is_false()) continue;
    if (live_connections.load() >= server_max_connections.load()) {
      tcp::close(connection);
      continue;
    }
    uint64_t id = conns->next_id++;
    live_connections++;
    Value thread = make_safe_thread(
        [connection, conns, id] {
          struct Leave {
            std::shared_ptr<Connections> conns;
            uint64_t id;
            ~Leave() {
              conns->threads.erase(id);
              live_connections--;
            }
          } leave{conns, id};
          return serve(connection);
        },
        sym("rupi:connection"));
    conns->threads.emplace(id, thread);
    thread_start(thread);  // it runs once this thread waits again
  }
}

}  // namespace rupi

Value rupi_server(const Value& group, const Value& slot, const Value& key, const Value& address, const Value& port,
                  const Value& handler) {
  rupi::servergroup = group;
  rupi::serveridx = slot;
  rupi::serveraddr = address;
  rupi::serverport = port;
  rupi::serverupi = handler;
  rupi_setkey(slot, key);
  Value listener;
  try {
    listener = tcp::listen(address, port);
  } catch (const Error& e) {
    log_error("rupi: cannot start server: ", e.what());
    return Value(false);
  }
  log_system("rupi: starting server at ", address, ":", port);
  Value thread = make_safe_thread([listener] { return rupi::server(listener); }, sym("rupi-server"));
  thread_start(thread);
  return thread;
}

}  // namespace tavimo
