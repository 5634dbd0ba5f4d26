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
#include "tests/support/loopback.h"
#include "tools/velquor-standin/standin.h"

namespace tavimo::velquor::test {

using tavimo::testing::end_thread;
using tavimo::testing::eventually;
using tavimo::testing::free_port;
using tavimo::testing::LOOPBACK;
using tavimo::testing::serve_on_free_port;

inline constexpr double kT0 = 1765699200.0;

inline Value key_value(const RpcKey& k) { return Value::u8vector(std::vector<uint8_t>(k.begin(), k.end())); }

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
    tavimo::testing::close_clients(clients);
    standin.stop();
    EXPECT_TRUE(eventually([] { return rupi::server_connections() == 0; }));
  }

  // A client as the application makes it: slot 0, the development key unless another is given.
  Value client(const RpcKey& key = kDevelopmentKey) {
    clients.push_back(rupi_client(Value(0), key_value(key), Value(LOOPBACK), Value(standin.port())));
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
