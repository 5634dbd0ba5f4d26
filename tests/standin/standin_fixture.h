// The stand-in server on a free loopback port in this process, and RPC clients for it. Every test
// body holds the runtime lock, as system code does; the RPC calls give it up while they wait.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "comms/rpc_client.h"
#include "comms/rpc_server.h"
#include "comms/rpc_tcp.h"
#include "core/thread.h"
#include "tools/velquor-standin/standin.h"

namespace tavimo::velquor::test {

inline constexpr const char* kLoopback = "127.0.0.1";
inline constexpr double kT0 = 1765699200.0;

inline Value key_value(const RpcKey& k) { return Value::u8vector(std::vector<uint8_t>(k.begin(), k.end())); }

inline int free_port() {
  Value l = tcp::listen(Value(kLoopback), Value(0));
  int port = tcp::local_port(l);
  tcp::close(l);
  return port;
}

// Waits, giving the other threads their turns, until cond holds or seconds have passed.
inline bool eventually(const std::function<bool()>& cond, double seconds = 5.0) {
  for (int i = 0; i < static_cast<int>(seconds * 100); i++) {
    if (cond()) return true;
    thread_sleep(0.01);
  }
  return cond();
}

inline StandinOptions test_options() {
  StandinOptions o;
  o.port = 0;
  o.sim.seed = 7;
  o.sim.start = kT0;
  o.sim.alert_every = o.sim.emergency_every = o.sim.chat_every = o.sim.offer_every = 0;
  return o;
}

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(standin.start()); }

  void TearDown() override {
    for (auto& c : clients) {
      Value p = table_ref(c, "CmdPort", Value(false));
      if (tcp::port_p(p)) tcp::close(p);
    }
    standin.stop();
    EXPECT_TRUE(eventually([] { return rupi::server_connections() == 0; }));
  }

  // A client as the application makes it: slot 0, the development key unless another is given.
  Value client(const RpcKey& key = kDevelopmentKey) {
    clients.push_back(rupi_client(Value(0), key_value(key), Value(kLoopback), Value(standin.port())));
    return clients.back();
  }

  template <class... A>
  Value cmd(const Value& c, const char* command, A&&... args) {
    return rupi_cmd(c, Value(command), std::forward<A>(args)...);
  }

  std::vector<std::string> recorded_commands() {
    std::vector<std::string> out;
    for (const auto& r : standin.sim().requests()) out.push_back(r.request.car().utf8());
    return out;
  }

  rt::Lock runtime;
  Standin standin{test_options()};
  std::vector<Value> clients;
};

}  // namespace tavimo::velquor::test
