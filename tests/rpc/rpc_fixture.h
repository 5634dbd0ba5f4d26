// Helpers for the RPC tests: a scripted peer that plays the other end of a connection byte by byte,
// and a fixture that runs the real RPC server on loopback.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "comms/rpc_client.h"
#include "comms/rpc_frame.h"
#include "comms/rpc_server.h"
#include "comms/rpc_tcp.h"
#include "core/log.h"
#include "core/thread.h"
#include "test_key.h"
#include "tests/support/loopback.h"

namespace tavimo::testing {

inline Value key8(uint8_t first) { return Value::u8vector(test_key(first)); }

// A listening port on loopback whose connections are handed, one after the other, to a script
// running in a thread of its own.
class ScriptedPeer {
 public:
  using Script = std::function<void(const Value& connection, int index)>;
  explicit ScriptedPeer(Script script) {
    listener_ = tcp::listen(Value(LOOPBACK), Value(0));
    port = tcp::local_port(listener_);
    thread_ = thread_start(make_safe_thread([this, script] {
      for (int i = 0;; i++) {
        Value c = tcp::accept(listener_, FOREVER);
        if (c.is_false()) return;
        accepted++;
        try {
          script(c, i);
        } catch (const Error&) {
        }
      }
    }));
  }
  ~ScriptedPeer() {
    end_thread(thread_);
    tcp::close(listener_);
  }
  int port = 0;
  int accepted = 0;

 private:
  Value listener_;
  Value thread_;
};

// Collects the log lines written while it lives.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    log_set_sink([this](const std::string& type, const std::string& msg) { lines.push_back(type + " " + msg); });
  }
  ~LogCapture() { log_set_sink(nullptr); }
};

// Writes raw bytes and sends them at once.
inline void send_raw(const Value& conn, const std::vector<uint8_t>& bytes) {
  tcp::write(conn, bytes);
  tcp::flush(conn);
}

// How a peer stalls after the length of a long frame: the payload bytes it sends together with the
// length, then nothing more or one byte each 0.1 s.
struct Stall {
  const char* what;
  size_t at_once;
  bool trickle;
};
inline constexpr Stall STALLS[] = {{"silent after the length", 0, false},
                                   {"a byte each 0.1 s after the length", 0, true},
                                   {"64 KiB, then a byte each 0.1 s", size_t{64} << 10, true}};

// Sends a frame as a slow link brings it: its length at once, then its payload in `parts` pieces,
// one every 0.15 s.
inline void send_paced(const Value& conn, const std::vector<uint8_t>& payload, size_t parts) {
  send_raw(conn, rupi::length_to_data(static_cast<uint32_t>(payload.size())).bytes());
  const size_t chunk = payload.size() / parts + 1;
  for (size_t at = 0; at < payload.size(); at += chunk) {
    thread_sleep(0.15);  // the pace of the link
    send_raw(conn, std::vector<uint8_t>(payload.begin() + static_cast<long>(at),
                                        payload.begin() + static_cast<long>(std::min(at + chunk, payload.size()))));
  }
}

// n bytes that do not compress (a pseudo-random sequence from seed), so that a frame carries about
// as many.
inline Value noise(size_t n, uint32_t seed = 12345) {
  std::vector<uint8_t> b(n);
  uint32_t x = seed;
  for (auto& c : b) {
    x = x * 1103515245u + 12345u;
    c = static_cast<uint8_t>(x >> 24);
  }
  return Value::u8vector(std::move(b));
}

// Reads one request frame the way the server would.
inline Value read_request(const Value& conn, const Value& slot) {
  tcp::set_input_deadline(conn, 5.0);
  return rupi::readobj(conn, slot);
}

inline void send_reply(const Value& conn, const Value& reply, const Value& slot) {
  rupi::writeobj(conn, reply, slot);
  tcp::flush(conn);
}

// The real server on a free loopback port, its handler recording every call. Every test body
// runs holding the runtime lock, as system code does.
class ServerTest : public ::testing::Test {
 protected:
  static constexpr int SLOT = 0;

  void SetUp() override {
    rupi::server_idle_timeout = 120.0;
    rupi::server_frame_timeout = 5.0;
    rupi::server_max_connections = 128;
    Value handler = Value::procedure("handler", 1, -1, [this](std::span<const Value> a) { return handle(a); });
    port = serve_on_free_port([&](int p) {
      server = rupi_server(Value("group"), Value(SLOT), key8(1), Value(LOOPBACK), Value(p), handler);
      return server.truthy();
    });
    ASSERT_TRUE(server.truthy());
  }

  void TearDown() override {
    close_clients(clients);
    if (server.truthy()) end_thread(server);
    EXPECT_TRUE(eventually([] { return rupi::server_connections() == 0; }));
  }

  Value client(int slot = SLOT, uint8_t key = 1) {
    clients.push_back(rupi_client(Value(slot), key8(key), Value(LOOPBACK), Value(port)));
    return clients.back();
  }

  // The handler's answers by command: ECHO gives its arguments back as a list, ADD sums, FAIL
  // raises, SLOW sleeps for its argument first, WAIT waits until `release_wait` is set.
  Value handle(std::span<const Value> a) {
    calls.push_back(write(list_from(std::vector<Value>(a.begin(), a.end()))));
    std::string cmd = a.size() > 1 && a[1].is_string() ? a[1].utf8() : "";
    if (cmd == "ECHO") return list_from(std::vector<Value>(a.begin() + 2, a.end()));
    if (cmd == "ADD") return Value(a[2].as_fixnum() + a[3].as_fixnum());
    if (cmd == "FAIL") raise("handler failed");
    if (cmd == "SLOW") {
      thread_sleep(a[2].to_double());
      calls.push_back("end SLOW");
      return Value("late");
    }
    if (cmd == "WAIT") {
      eventually([this] { return release_wait; }, 10.0);
      return Value("released");
    }
    return Value(false);
  }

  rt::Lock runtime;
  int port = 0;
  Value server;
  std::vector<Value> clients;
  std::vector<std::string> calls;
  bool release_wait = false;
};

}  // namespace tavimo::testing
