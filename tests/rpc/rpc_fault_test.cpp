#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "rpc_fixture.h"

extern char** environ;

using namespace tavimo;
using namespace tavimo::testing;

namespace {

// The server of rpc_peer in a process of its own, so that it can really be killed.
class PeerProcess {
 public:
  explicit PeerProcess(int port) : port_(port) {}
  ~PeerProcess() { kill(); }

  bool start() {
    std::string p = std::to_string(port_);
    char* argv[] = {const_cast<char*>(RPC_PEER_PATH), p.data(), nullptr};
    if (posix_spawn(&pid_, RPC_PEER_PATH, nullptr, nullptr, argv, environ) != 0) return false;
    // Listening once a connection gets through.
    return eventually([this] {
      try {
        tcp::close(tcp::connect(Value(LOOPBACK), Value(port_), 0.5));
        return true;
      } catch (const Error&) {
        return false;
      }
    });
  }

  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status;
    blocking([&] { waitpid(pid_, &status, 0); });
    pid_ = 0;
  }

 private:
  int port_;
  pid_t pid_ = 0;
};

}  // namespace

// Clients keep sending while the server is killed and started again: while it is away they get
// false, and the first request each client starts after it is back succeeds.
TEST(RpcFault, EveryClientRecoversAfterTheServerIsKilledAndRestarted) {
  rt::Lock runtime;
  constexpr int CLIENTS = 50;
  int port = free_port();
  PeerProcess server(port);
  ASSERT_TRUE(server.start());

  enum Phase { UP, DOWN, BACK } phase = UP;
  bool stop = false;
  std::vector<int> ok(CLIENTS, 0), wrong(CLIENTS, 0), failed_while_down(CLIENTS, 0);
  std::vector<int> first_after_back(CLIENTS, -1);  // -1: none yet, 1: right reply, 0: failure
  std::vector<Value> threads;
  for (int t = 0; t < CLIENTS; t++) {
    Value c = rupi_client(Value(0), key8(1), Value(LOOPBACK), Value(port));
    threads.push_back(thread_start(make_safe_thread([&, t, c] {
      // `stop` is set by the test's own thread, under the runtime lock that thread_sleep gives up.
      for (int i = 0;; i++) {
        if (stop) break;
        Phase at_start = phase;
        Value r = rupi_cmd(c, "ADD", t, i);
        bool right = r.is_fixnum() && r.as_fixnum() == t + i;
        if (right) ok[t]++;
        if (!r.is_false() && !right) wrong[t]++;
        if (at_start == DOWN && !right) failed_while_down[t]++;
        if (at_start == BACK && first_after_back[t] < 0) first_after_back[t] = right ? 1 : 0;
        thread_sleep(0.002);
      }
    })));
  }
  EXPECT_TRUE(eventually([&] {
    for (int n : ok)
      if (n < 5) return false;
    return true;
  }));

  phase = DOWN;
  server.kill();
  EXPECT_TRUE(eventually(
      [&] {
        for (int n : failed_while_down)
          if (n == 0) return false;
        return true;
      },
      20.0));

  ASSERT_TRUE(server.start());
  phase = BACK;
  EXPECT_TRUE(eventually(
      [&] {
        for (int n : first_after_back)
          if (n < 0) return false;
        return true;
      },
      20.0));
  stop = true;
  for (auto& th : threads) thread_join(th);

  for (int t = 0; t < CLIENTS; t++) {
    EXPECT_EQ(first_after_back[t], 1) << "client " << t;
    EXPECT_EQ(wrong[t], 0) << "client " << t;
    EXPECT_GT(failed_while_down[t], 0) << "client " << t;
  }
}
