// The RPC server against hostile peers on the loopback address, while a valid client makes a
// request every 200 ms: requests that contain themselves, shared structure that stands for a huge
// tree, decompression bombs, bare frame headers, idle and trickling connections, and a flood of
// random frames. Every valid request must be answered (the client gives each exchange one
// second), the process's resident memory must stay bounded, and the log must not flood.
#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "comms/blowfish.h"
#include "comms/serialize.h"
#include "rpc_fixture.h"
#include "tests/support/sanitizer.h"

// Under a sanitizer (address or thread) its own bookkeeping takes memory of its own.
#if defined(TAVIMO_UNDER_ASAN) || defined(TAVIMO_UNDER_TSAN)
#define TAVIMO_SANITIZED 1
#endif

namespace tavimo::testing {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// The key slot of the fixture's server.
constexpr int kSlot = 0;

// Resident memory of this process in kB (the server runs in it), and its peak since the last
// reset.
long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}
bool reset_peak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  return static_cast<bool>(out.flush());
}

void put_varint(Bytes& out, uint64_t x) {
  while (x >= 0x80) {
    out.push_back(static_cast<uint8_t>(x | 0x80));
    x >>= 7;
  }
  out.push_back(static_cast<uint8_t>(x));
}

// A level-2 FastLZ container whose stream is `prefix` and then `count` more copies of its last
// byte: one literal run and long matches at distance 1, about one stream byte per 255 out.
Bytes fastlz_run(const Bytes& prefix, uint64_t count) {
  Bytes out{0x01};
  size_t i = 0;
  bool first = true;
  while (i < prefix.size()) {
    size_t run = std::min<size_t>(32, prefix.size() - i);
    out.push_back(static_cast<uint8_t>((run - 1) | (first ? 0x20 : 0)));
    first = false;
    out.insert(out.end(), prefix.begin() + static_cast<std::ptrdiff_t>(i),
               prefix.begin() + static_cast<std::ptrdiff_t>(i + run));
    i += run;
  }
  while (count >= 9) {
    uint64_t len = std::min<uint64_t>(count, 1u << 20);  // one match: 9 + the sum of its length bytes
    out.push_back(0xe0);
    uint64_t code = len - 9;
    for (; code >= 255; code -= 255) out.push_back(255);
    out.push_back(static_cast<uint8_t>(code));
    out.push_back(0);  // distance 1
    count -= len;
  }
  for (; count > 0; count--) {  // the last few as literals
    out.push_back(0);
    out.push_back(prefix.back());
  }
  return out;
}

// A frame around a container, enciphered under the server's slot.
Bytes frame_of_container(const Bytes& container) {
  Value payload = blowfish_encode(Value(kSlot), Value::u8vector(container));
  Bytes out = rupi::length_to_data(static_cast<uint32_t>(payload.hlength())).bytes();
  out.insert(out.end(), payload.bytes().begin(), payload.bytes().end());
  return out;
}

// A frame carrying serialised bytes, stored as they are.
Bytes frame_of_data(const Bytes& data) {
  Bytes container{0x00};
  container.insert(container.end(), data.begin(), data.end());
  return frame_of_container(container);
}

Bytes serialised(const Value& v) { return object_to_u8vector(v).bytes(); }

Bytes from_hex(const char* text) {
  Bytes out;
  std::istringstream in(text);
  unsigned b;
  while (in >> std::hex >> b) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// Sends bytes on a new connection.
Value send_on_new(int port, const Bytes& bytes) {
  Value c = tcp::connect(Value(LOOPBACK), Value(port), 5.0);
  tcp::set_output_deadline(c, 5.0);
  if (!bytes.empty()) send_raw(c, bytes);
  return c;
}

// True when the server ends the connection within 10 seconds without a reply.
bool ended_without_reply(const Value& conn) {
  tcp::set_input_deadline(conn, 10.0);
  if (!tcp::readable(conn)) return false;
  uint8_t b;
  return tcp::read(conn, std::span<uint8_t>(&b, 1)) == 0;
}

// The valid client: a request every 200 ms in a thread of its own, each checked.
struct Background {
  Value client;
  int sent = 0;
  int answered = 0;
  std::vector<std::string> failures;
  bool stop = false;
  Value thread;

  explicit Background(Value c) : client(std::move(c)) {
    thread = thread_start(make_safe_thread([this] {
      while (!stop) {
        int n = sent++;
        Value r = rupi_cmd(client, "ECHO", n);
        if (write(r) == "(" + std::to_string(n) + ")")
          answered++;
        else
          failures.push_back("request " + std::to_string(n) + " got " + write(r));
        thread_sleep(0.2);
      }
      return Value(true);
    }));
  }
  void finish() {
    stop = true;
    thread_join(thread, 10.0);
  }
};

struct Probe {
  const char* name;
  std::function<void(int port)> run;
};

// Requests that the server must refuse by closing their connection.
void refused(int port, const Bytes& frame) {
  Value c = send_on_new(port, frame);
  EXPECT_TRUE(ended_without_reply(c));
  tcp::close(c);
}

Value self_vector(int strings) {
  std::vector<Value> elems;
  for (int i = 0; i < strings; i++) elems.push_back(Value("entry " + std::to_string(i)));
  elems.push_back(Value());
  Value v = Value::vector(std::move(elems));
  v.vec().back() = v;
  return v;
}

// Frames whose values must never be built: they contain themselves, stand for a huge tree, or
// expand past what a frame may carry. Each carries a request, but a reply of the same bytes is
// as hostile.
struct HostileFrame {
  const char* name;
  std::function<Bytes()> make;
};

const HostileFrame hostile_frames[] = {
    {"request with a list that holds itself",
     [] { return frame_of_data(from_hex("64 13 4c 4f 47 64 14 30 30 30 30 64 64 85 00 72 72")); }},
    {"request with a circular argument",
     [] { return frame_of_data(from_hex("64 13 4c 4f 47 64 14 30 30 30 30 64 64 70 85 00 72")); }},
    {"8 KB request with a vector that holds itself",
     [] {
       Value v = self_vector(800);
       Bytes data = serialised(list({Value("LOG"), Value("0000"), v}));
       v.vec().clear();
       EXPECT_GT(data.size(), 7000u);
       return frame_of_data(data);
     }},
    {"shared structure 24 levels deep",
     [] {
       Value shared("x");
       for (int i = 0; i < 24; i++) shared = list({shared, shared});
       Bytes data = serialised(list({Value("LOG"), Value("0000"), shared}));
       EXPECT_LT(data.size(), 200u);
       return frame_of_data(data);
     }},
    {"64 MiB decompression bomb",
     [] {
       Bytes prefix{0x1f};  // a string of 64 Mi characters "a"
       put_varint(prefix, uint64_t{64} << 20);
       prefix.push_back(0x61);
       Bytes container = fastlz_run(prefix, (uint64_t{64} << 20) - 1);
       EXPECT_LT(container.size(), 300000u);
       return frame_of_container(container);
     }},
    {"bomb of a 60-million-element vector",
     [] {
       Bytes prefix{0x2f};
       put_varint(prefix, 60000000);
       prefix.push_back(0x50);
       return frame_of_container(fastlz_run(prefix, 60000000 - 1));
     }},
    {"vector of a million elements within the size limit",
     [] {
       Bytes prefix{0x2f};
       put_varint(prefix, 1000000);
       prefix.push_back(0x50);
       return frame_of_container(fastlz_run(prefix, 1000000 - 1));
     }},
};

const Probe probes[] = {
    {"each hostile frame on a connection of its own",
     [](int port) {
       for (const auto& f : hostile_frames) {
         SCOPED_TRACE(f.name);
         refused(port, f.make());
       }
     }},
    {"64 bare headers of 16 MiB and 100 at the frame limit",
     [](int port) {
       std::vector<Value> conns;
       for (int i = 0; i < 64; i++) {
         conns.push_back(send_on_new(port, rupi::length_to_data(16u << 20).bytes()));
         thread_yield();
       }
       // A header at the limit and the first kilobyte of its payload.
       Bytes head = rupi::length_to_data(rupi::MAX_FRAME).bytes();
       head.resize(head.size() + 1024, 0x5a);
       for (int i = 0; i < 100; i++) {
         conns.push_back(send_on_new(port, head));
         thread_yield();
       }
       for (int i = 0; i < 64; i++) EXPECT_TRUE(ended_without_reply(conns[static_cast<size_t>(i)])) << i;
       // The others wait for the rest of their frames until they are closed here or time out.
       EXPECT_TRUE(eventually([] { return rupi::server_connections() >= 100; }, 10.0));
       for (auto& c : conns) tcp::close(c);
     }},
    {"300 idle connections",
     [](int port) {
       std::vector<Value> conns;
       for (int i = 0; i < 300; i++) {
         conns.push_back(send_on_new(port, {}));
         thread_yield();
       }
       EXPECT_TRUE(eventually([] { return rupi::server_connections() >= rupi::server_max_connections.load(); }));
       // A new client still gets in.
       Value fresh = rupi_client(Value(kSlot), key8(1), Value(LOOPBACK), Value(port));
       EXPECT_EQ(write(rupi_cmd(fresh, "ECHO", "new")), "(\"new\")");
       close_clients({fresh});
       for (auto& c : conns) tcp::close(c);
     }},
    {"130 connections trickling a byte a second",
     [](int port) {
       std::vector<Value> conns;
       for (int i = 0; i < 130; i++) {
         conns.push_back(send_on_new(port, {0x10}));
         thread_yield();
       }
       for (int second = 0; second < 3; second++) {
         thread_sleep(1.0);  // the pace of the trickle
         for (auto& c : conns) {
           if (!tcp::open_p(c)) continue;
           try {
             send_raw(c, {0x00});
           } catch (const Error&) {
             tcp::close(c);  // made room for another
           }
         }
       }
       Value fresh = rupi_client(Value(kSlot), key8(1), Value(LOOPBACK), Value(port));
       EXPECT_EQ(write(rupi_cmd(fresh, "ECHO", "new")), "(\"new\")");
       close_clients({fresh});
       for (auto& c : conns) tcp::close(c);
     }},
};

class RpcHostile : public ServerTest {};

TEST_F(RpcHostile, ValidClientsAreServedWhileHostilePeersProbe) {
#if defined(TAVIMO_UNDER_TSAN)
  // A flood at the thread sanitizer's pace measures the sanitizer, not the server: the valid
  // client's one-second exchanges cannot be promised there. The other builds run it.
  GTEST_SKIP() << "a load test, run by the normal and address-sanitizer builds";
#endif
  // Frames that wait for their rest are closed by the probes here, not by the frame deadline,
  // however slow the machine.
  rupi::server_frame_timeout = 60.0;
  Background valid(client());
  ASSERT_TRUE(eventually([&] { return valid.answered >= 1; }));
  const long before_kb = status_kb("VmRSS:");
  const bool peak_known = reset_peak();
  LogCapture log;
  const auto probes_start = Clock::now();

  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    p.run(port);
    EXPECT_TRUE(valid.failures.empty()) << p.name << ": " << valid.failures.front();
    valid.failures.clear();
  }

  // 5,000 random frames, each on a connection of its own, within at most 20 seconds (a sanitizer
  // build on a slow machine sends fewer).
  std::mt19937 rng(19);
  auto flood_start = Clock::now();
  int frames = 0;
  for (; frames < 5000 && Clock::now() - flood_start < std::chrono::seconds(20); frames++) {
    Bytes payload(8 * (1 + rng() % 16));
    for (auto& b : payload) b = static_cast<uint8_t>(rng());
    Bytes frame = rupi::length_to_data(static_cast<uint32_t>(payload.size())).bytes();
    frame.insert(frame.end(), payload.begin(), payload.end());
    Value c = send_on_new(port, frame);
    tcp::close(c);
    thread_yield();
  }
  double log_seconds = std::chrono::duration<double>(Clock::now() - probes_start).count();
  EXPECT_TRUE(eventually([] { return rupi::server_connections() <= 1; }, 10.0));
  valid.finish();

  EXPECT_TRUE(valid.failures.empty()) << "random frames: " << valid.failures.front();
  EXPECT_GE(valid.answered, 10);
  EXPECT_GE(frames, 100);
  // One line per ten seconds from the one peer address, and one summary line for each.
  int undecodable = 0;
  for (const auto& l : log.lines)
    if (l.find("undecodable frame") != std::string::npos) undecodable++;
  EXPECT_GE(undecodable, 1);
  EXPECT_LE(undecodable, 2 * (2 + static_cast<int>(log_seconds / 10))) << log.lines.back();
  for (const auto& l : log.lines) EXPECT_EQ(l.rfind("ERROR rupi: ", 0), 0u) << l;

  long peak_kb = peak_known ? status_kb("VmHWM:") : status_kb("VmRSS:");
  std::cout << "resident " << before_kb << " kB before the probes, peak " << peak_kb << " kB; " << frames
            << " random frames; " << valid.answered << " valid requests answered; " << undecodable << " log lines\n";
#ifndef TAVIMO_SANITIZED
  // The sanitizer's own bookkeeping makes memory figures meaningless under it.
  EXPECT_LT(peak_kb - before_kb, 64 * 1024) << "peak " << peak_kb << " kB, before " << before_kb << " kB";
  EXPECT_LT(peak_kb, 200 * 1024);
#endif
}

// A request frame has a deadline of its own, from its first byte on; between requests only the
// idle time-out counts.
TEST_F(RpcHostile, AFrameThatDoesNotArriveWholeInTimeEndsItsConnection) {
  rupi::server_frame_timeout = 0.5;
  Value idle = send_on_new(port, {});
  Value slow = send_on_new(port, {0x10, 0x00});
  EXPECT_TRUE(ended_without_reply(slow));
  // The idle connection, older than the slow one, is still served.
  send_reply(idle, list({Value("ECHO"), Value("still here")}), Value(SLOT));
  EXPECT_EQ(write(read_request(idle, Value(SLOT))), "(\"still here\")");
  tcp::close(idle);
  tcp::close(slow);
}

// At the cap, an idle connection that never made a request makes room first, then the one whose
// frame has been arriving longest; a client that has been served keeps its connection.
TEST_F(RpcHostile, AtTheCapIdleAndSlowConnectionsMakeRoom) {
  rupi::server_max_connections = 3;
  Value served = client();
  EXPECT_EQ(write(rupi_cmd(served, "ECHO", 1)), "(1)");
  const Value kept = table_ref(served, "CmdPort");
  Value idle = send_on_new(port, {});
  Value slow = send_on_new(port, {0x10});
  ASSERT_TRUE(eventually([] { return rupi::server_connections() == 3; }));
  Value second = client();
  EXPECT_EQ(write(rupi_cmd(second, "ECHO", 2)), "(2)");
  EXPECT_TRUE(ended_without_reply(idle));
  Value third = client();
  EXPECT_EQ(write(rupi_cmd(third, "ECHO", 3)), "(3)");
  EXPECT_TRUE(ended_without_reply(slow));
  EXPECT_EQ(write(rupi_cmd(served, "ECHO", 4)), "(4)");
  EXPECT_TRUE(eq(table_ref(served, "CmdPort"), kept));
  tcp::close(slow);
  tcp::close(idle);
}

// The client's side of the same frames: a reply that contains itself, unfolds into a huge tree or
// expands past the limit fails its exchange, leaves nothing behind (the leak checker of the
// sanitizer build sees to that) and the next exchange goes through.
TEST(RpcHostileReplies, FailTheExchangeAndLeaveNothing) {
  rt::Lock runtime;
  const size_t n = std::size(hostile_frames);
  ScriptedPeer peer([](const Value& conn, int index) {
    read_request(conn, Value(kSlot));
    if (static_cast<size_t>(index) < std::size(hostile_frames)) {
      send_raw(conn, hostile_frames[index].make());
      tcp::set_input_deadline(conn, 10.0);
      uint8_t b;
      tcp::read(conn, std::span<uint8_t>(&b, 1));  // until the client gives up the connection
    } else {
      send_reply(conn, list({Value("fine")}), Value(kSlot));
    }
    tcp::close(conn);
  });
  Value c = rupi_client(Value(kSlot), key8(1), Value(LOOPBACK), Value(peer.port));
  for (size_t i = 0; i < n; i++) {
    auto t0 = Clock::now();
    EXPECT_TRUE(rupi_cmd(c, "GETWAVES", "4711", "OR1").is_false()) << hostile_frames[i].name;
    std::cout << hostile_frames[i].name << ": failed after "
              << std::chrono::duration<double, std::milli>(Clock::now() - t0).count() << " ms\n";
  }
  EXPECT_EQ(write(rupi_cmd(c, "GETWAVES", "4711", "OR1")), "(\"fine\")");
  EXPECT_EQ(peer.accepted, static_cast<int>(n) + 1);
  close_clients({c});
}

}  // namespace
}  // namespace tavimo::testing
