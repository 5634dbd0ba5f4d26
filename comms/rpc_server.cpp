#include "comms/rpc_server.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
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

using Clock = std::chrono::steady_clock;

std::atomic<int> live_connections{0};

// What a connection is doing, for choosing which one makes room when the cap is reached.
enum class Phase { Idle, Reading, Handling, Writing };

struct ConnState {
  Phase phase = Phase::Idle;
  Clock::time_point since = Clock::now();  // when the phase began (for a new one, its accept)
  bool served = false;                     // has had a request answered
  bool evicted = false;                    // asked to end to make room
  Value thread{false};
  void enter(Phase p) {
    phase = p;
    since = Clock::now();
  }
};

// The connection threads of one accept loop, so that ending the loop ends them too. Touched
// only under the runtime lock.
struct Connections {
  uint64_t next_id = 0;
  std::map<uint64_t, std::shared_ptr<ConnState>> conns;
};

void flush_undecodable(bool all);

// Closes the listening port when the accept loop ends, however it ends, and ends every
// connection it started.
struct AcceptScope {
  Value listener;
  std::shared_ptr<Connections> conns;
  ~AcceptScope() {
    tcp::close(listener);
    auto all = std::move(conns->conns);
    for (auto& [id, c] : all) thread_terminate(c->thread);
    // A server that ends writes its pending summaries now, not into a later server's time.
    try {
      flush_undecodable(true);
    } catch (...) {
    }
  }
};

// The connection that makes room for a new one: an idle one that has never had a request
// answered, else the one whose request frame has been arriving longest, else the connection idle
// longest. A connection whose request is being handled is never chosen.
std::shared_ptr<ConnState> choose_victim(const Connections& conns) {
  auto rank = [](const ConnState& c) -> int {
    if (c.evicted) return -1;
    switch (c.phase) {
      case Phase::Idle:
        return c.served ? 1 : 3;
      case Phase::Reading:
      case Phase::Writing:
        return 2;
      case Phase::Handling:
        return -1;
    }
    return -1;
  };
  std::shared_ptr<ConnState> best;
  int best_rank = -1;
  for (const auto& [id, c] : conns.conns) {
    int r = rank(*c);
    if (r < 0) continue;
    if (r > best_rank || (r == best_rank && c->since < best->since)) {
      best = c;
      best_rank = r;
    }
  }
  return best;
}

// Undecodable frames are logged once per interval and peer address; the rest of the interval is
// summed up in one line. Touched only under the runtime lock.
constexpr auto UNDECODABLE_INTERVAL = std::chrono::seconds(10);

struct Undecodable {
  Clock::time_point logged;
  uint64_t more = 0;
};

std::map<std::string, Undecodable>& undecodable() {
  static std::map<std::string, Undecodable> peers;
  return peers;
}

void log_more(const std::string& peer, uint64_t more) {
  log_error("rupi: ", std::to_string(more), " more undecodable frames from ", peer);
}

void note_undecodable(const std::string& peer, const std::string& why) {
  auto now = Clock::now();
  auto [it, fresh] = undecodable().try_emplace(peer);
  Undecodable& u = it->second;
  if (!fresh && now - u.logged < UNDECODABLE_INTERVAL) {
    u.more++;
    return;
  }
  if (u.more > 0) log_more(peer, u.more);
  u.more = 0;
  u.logged = now;
  log_error("rupi: undecodable frame from ", peer, ": ", why);
}

// Writes the summaries whose interval has passed (all of them when `all`) and forgets those peers.
void flush_undecodable(bool all) {
  auto now = Clock::now();
  auto& peers = undecodable();
  for (auto it = peers.begin(); it != peers.end();) {
    if (!all && now - it->second.logged < UNDECODABLE_INTERVAL) {
      ++it;
      continue;
    }
    if (it->second.more > 0) log_more(it->first, it->second.more);
    it = peers.erase(it);
  }
}

Value serve_connection(const Value& connection, ConnState& state) {
  struct Close {
    const Value& port;
    ~Close() { tcp::close(port); }
  } close{connection};
  try {
    for (;;) {
      // A new connection has been idle since it was accepted, however late its thread first runs,
      // so that the one accepted first makes room first.
      if (state.phase != Phase::Idle) state.enter(Phase::Idle);
      tcp::set_input_deadline(connection, server_idle_timeout.load());
      if (!tcp::readable(connection)) return Value(false);  // idle too long
      // From its first byte on, a request frame has a deadline of its own, which moves later only
      // with the bytes that arrive.
      state.enter(Phase::Reading);
      tcp::set_input_deadline(connection, server_frame_timeout.load());
      tcp::set_pace(connection, SECONDS_PER_BYTE);
      Value request;
      try {
        request = readobj(connection, serveridx);
        tcp::set_pace(connection, 0);
      } catch (const Error& e) {
        std::string why = e.what();
        if (why == "deserialization error" || why.rfind("rupi: frame too long", 0) == 0)
          note_undecodable(tcp::peer_address(connection), why);
        throw;
      }
      if (request.is_false()) continue;
      state.enter(Phase::Handling);
      Value reply(false);
      if (request.is_pair() && is_list(request)) {
        std::vector<Value> args{servergroup};
        for (Value p = request; p.is_pair(); p = p.cdr()) args.push_back(p.car());
        reply = serverupi.call(args);
      }
      state.enter(Phase::Writing);
      tcp::set_output_deadline(connection, server_idle_timeout.load());
      writeobj(connection, reply, serveridx);
      tcp::flush(connection);
      state.served = true;
    }
  } catch (const std::exception&) {
    // The connection ends here; the other connections go on.
  }
  return Value(false);
}

}  // namespace

int server_connections() { return live_connections.load(); }

Value serve(const Value& connection) {
  ConnState state;
  return serve_connection(connection, state);
}

Value server(const Value& listener) {
  AcceptScope scope{listener, std::make_shared<Connections>()};
  auto conns = scope.conns;
  for (;;) {
    flush_undecodable(false);
    if (!tcp::open_p(listener)) return Value::void_();
    Value connection = tcp::accept(listener, 1.0);
    if (connection.is_false()) continue;
    if (live_connections.load() >= server_max_connections.load()) {
      // Connections asked to end count until they have ended; the new one waits for none.
      int ending = 0;
      for (const auto& [id, c] : conns->conns) ending += c->evicted ? 1 : 0;
      if (live_connections.load() - ending >= server_max_connections.load()) {
        auto victim = choose_victim(*conns);
        if (!victim) {
          tcp::close(connection);
          continue;
        }
        victim->evicted = true;
        thread_terminate(victim->thread);
      }
    }
    uint64_t id = conns->next_id++;
    auto state = std::make_shared<ConnState>();
    live_connections++;
    // The count and the entry go when the thread's function is dropped: after it has run, or
    // at once for a thread ended before it ever ran.
    struct Leave {
      std::shared_ptr<Connections> conns;
      uint64_t id;
      ~Leave() {
        conns->conns.erase(id);
        live_connections--;
      }
    };
    std::shared_ptr<Leave> leave(new Leave{conns, id});
    Value thread = make_safe_thread([connection, leave, state] { return serve_connection(connection, *state); },
                                    sym("rupi:connection"));
    state->thread = thread;
    conns->conns.emplace(id, state);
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
