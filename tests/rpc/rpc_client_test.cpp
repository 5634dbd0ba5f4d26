#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "comms/blowfish.h"
#include "comms/fastlz.h"
#include "comms/rpc_codec.h"
#include "core/log.h"
#include "rpc_fixture.h"
#include "tests/support/sanitizer.h"

using namespace tavimo;
using namespace tavimo::testing;

namespace {

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string hex(const Value& bytes) {
  std::string s;
  char b[4];
  for (uint8_t x : bytes.bytes()) {
    snprintf(b, sizeof b, "%02X", x);
    s += b;
  }
  return s;
}

constexpr int PEER_SLOT = 7;

Value peer_client(int port) { return rupi_client(Value(PEER_SLOT), key8(7), Value(LOOPBACK), Value(port)); }

// The kernel's count of connection attempts dropped because a listener's accept queue was full.
long listen_overflows() {
  std::ifstream in("/proc/net/netstat");
  std::string names, values;
  while (std::getline(in, names) && std::getline(in, values)) {
    if (names.rfind("TcpExt:", 0) != 0) continue;
    std::istringstream n(names), v(values);
    std::string name, value;
    while (n >> name && v >> value)
      if (name == "ListenOverflows") return std::stol(value);
  }
  return -1;
}

// Waits until fd is readable; false when it is not within seconds.
bool readable(int fd, double seconds) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(seconds * 1000)) == 1;
}

// Reads exactly n bytes; false when the stream ends or stalls first.
bool read_all(int fd, uint8_t* buf, size_t n) {
  while (n > 0) {
    if (!readable(fd, 10.0)) return false;
    ssize_t got = ::read(fd, buf, n);
    if (got <= 0) return false;
    buf += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

TEST(RpcFrame, LengthBytesAreLittleEndian) {
  EXPECT_EQ(hex(rupi::length_to_data(258)), "02010000");
  EXPECT_EQ(rupi::data_to_length(Value::u8vector({0x02, 0x01, 0x00, 0x00})), 258u);
  EXPECT_EQ(rupi::data_to_length(Value::u8vector({0xFF, 0xFF, 0xFF, 0xFF})), 4294967295u);
  EXPECT_EQ(hex(rupi::length_to_data(0x12345678)), "78563412");
  EXPECT_THROW(rupi::data_to_length(Value::u8vector({1, 2, 3})), Error);
}

using RpcClient = ServerTest;

TEST_F(RpcClient, RequestAndReplyReuseOneConnection) {
  Value c = client();
  EXPECT_FALSE(table_has(c, "CmdPort"));
  Value reply = rupi_cmd(c, "ECHO", 1, "two", list({Value(3.5), sym("four")}));
  EXPECT_EQ(write(reply), "(1 \"two\" (3.5 four))");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "(\"group\" \"ECHO\" 1 \"two\" (3.5 four))");
  Value first = table_ref(c, "CmdPort");
  EXPECT_TRUE(tcp::open_p(first));

  EXPECT_EQ(write(rupi_cmd(c, "ADD", 40, 2)), "42");
  EXPECT_TRUE(eq(table_ref(c, "CmdPort"), first)) << "the second exchange reuses the connection";
  EXPECT_EQ(rupi::server_connections(), 1);

  // A request without arguments is the one-element list (command).
  rupi_cmd(c, "PING");
  EXPECT_EQ(calls.back(), "(\"group\" \"PING\")");
}

TEST_F(RpcClient, HandlerErrorClosesTheConnectionAndTheNextExchangeReconnects) {
  Value c = client();
  EXPECT_EQ(write(rupi_cmd(c, "ADD", 1, 1)), "2");
  Value before = table_ref(c, "CmdPort");
  EXPECT_TRUE(rupi_cmd(c, "FAIL").is_false());
  EXPECT_TRUE(table_ref(c, "CmdPort").is_false());
  EXPECT_FALSE(tcp::open_p(before));
  EXPECT_EQ(write(rupi_cmd(c, "ADD", 2, 2)), "4");
  EXPECT_FALSE(eq(table_ref(c, "CmdPort"), before));
}

TEST_F(RpcClient, EveryFailureAnswersFalseAndLeavesNoConnection) {
  struct {
    const char* what;
    Value client;
  } cases[] = {
      {"nothing listens", rupi_client(Value(0), key8(1), Value(LOOPBACK), Value(free_port()))},
      {"address false", rupi_client(Value(0), key8(1), Value(false), Value(port))},
      {"port out of range", rupi_client(Value(0), key8(1), Value(LOOPBACK), Value(70000))},
      {"handle without a port",
       [] {
         Value c = Value::table();
         table_set(c, "ClientAddr", Value(LOOPBACK));
         table_set(c, "ClientIdx", Value(0));
         return c;
       }()},
  };
  for (auto& c : cases) {
    Value r = rupi_cmd(c.client, "ECHO", 1);
    EXPECT_TRUE(r.is_bool() && r.is_false()) << c.what << ": " << write(r);
    EXPECT_TRUE(table_ref(c.client, "CmdPort", Value(false)).is_false()) << c.what;
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_NO_THROW({
    rupi::grab();
    rupi::release();
  });
}

// The RPC names of the codec are the cipher and the container themselves: a slot keyed under one
// name deciphers under the other, and a frame payload built by hand with the codecs' own names
// reads back through the RPC frame layer.
TEST(RpcCodec, TheRpcNamesAreTheCodecsThemselves) {
  EXPECT_EQ(&rupi_setkey, &blowfish_setkey);
  EXPECT_EQ(&rupi_encode, &blowfish_encode);
  EXPECT_EQ(&rupi_decode, &blowfish_decode);
  EXPECT_EQ(&rupi_compress, &fastlz_compress);
  EXPECT_EQ(&rupi_decompress, static_cast<Value (*)(const Value&)>(&fastlz_decompress));
  Value data = Value::u8vector(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9});
  rupi_setkey(Value(PEER_SLOT), key8(3));
  Value message = blowfish_encode(Value(PEER_SLOT), fastlz_compress(data));
  EXPECT_EQ(hex(rupi_decompress(rupi_decode(Value(PEER_SLOT), message))), "010203040506070809");
}

// Nothing in this program sets the client settings: they keep their first value.
TEST(RpcClientSettings, StartFalse) {
  for (const Value* v : {&rupi::clientgroup, &rupi::clientaddr, &rupi::clientport, &rupi::clientidx})
    EXPECT_TRUE(v->is_false());
}

TEST(RpcPeer, ServerClosingBetweenExchangesGivesOneFalseThenAReconnect) {
  rt::Lock runtime;
  int closed = 0;
  ScriptedPeer peer([&closed](const Value& conn, int) {
    Value req = read_request(conn, Value(PEER_SLOT));
    send_reply(conn, list({Value("ok"), req}), Value(PEER_SLOT));
    tcp::close(conn);  // one exchange per connection
    ++closed;
  });
  Value c = peer_client(peer.port);
  EXPECT_EQ(write(rupi_cmd(c, "A")), "(\"ok\" (\"A\"))");
  ASSERT_TRUE(eventually([&] { return closed == 1; }));
  EXPECT_TRUE(rupi_cmd(c, "B").is_false());
  EXPECT_TRUE(table_ref(c, "CmdPort").is_false());
  EXPECT_EQ(write(rupi_cmd(c, "C")), "(\"ok\" (\"C\"))");
  EXPECT_EQ(peer.accepted, 2);
}

TEST(RpcPeer, ServerThatNeverAnswersGivesFalseAfterTheDeadline) {
  rt::Lock runtime;
  ScriptedPeer peer([](const Value& conn, int) {
    read_request(conn, Value(PEER_SLOT));
    thread_sleep(30);  // never answers; ended with the peer
  });
  Value c = peer_client(peer.port);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(rupi_cmd(c, "HELLO").is_false());
  double took = since(t0);
  EXPECT_GE(took, 0.9);
  EXPECT_LT(took, 3.0);
  EXPECT_TRUE(table_ref(c, "CmdPort").is_false());
  EXPECT_NO_THROW({
    rupi::grab();
    rupi::release();
  }) << "the exchange lock is free again";
}

// A listener whose accept queue is full: the client's connection attempt is dropped and succeeds
// only on the kernel's retry, about a second later, once the queue has room. The answer then
// comes at once and must still be taken: the connect has its own time, and the read its full
// second after it.
TEST(RpcPeer, ASlowConnectLeavesTheReadItsWholeSecond) {
#if defined(TAVIMO_UNDER_TSAN)
  // The kernel retries the refused attempt after about a second, and the read then has its own
  // second: under the thread sanitizer's slowdown the peer cannot keep to that rhythm.
  GTEST_SKIP() << "needs real-time margins that the thread sanitizer does not leave";
#endif
  rt::Lock runtime;
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  // One connection that nobody accepts fills the queue.
  int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const long before = listen_overflows();
  ASSERT_GE(before, 0) << "no listen overflow count in /proc/net/netstat";

  std::atomic<bool> held_back{false}, echoed{false};
  std::thread peer([&] {
    // Accept nothing until the client's attempt has been dropped.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (listen_overflows() == before && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    held_back = listen_overflows() != before;
    ::close(::accept(listener, nullptr, nullptr));  // the filler
    if (!readable(listener, 20.0)) return;
    int conn = ::accept(listener, nullptr, nullptr);
    // A request frame is a valid reply frame under the same key: send it straight back.
    uint8_t head[4];
    if (read_all(conn, head, 4)) {
      uint32_t n = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
      std::vector<uint8_t> frame(4 + n);
      std::copy(head, head + 4, frame.begin());
      if (read_all(conn, frame.data() + 4, n))
        echoed = ::write(conn, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    }
    readable(conn, 20.0);  // until the client has gone
    ::close(conn);
  });

  Value c = peer_client(ntohs(addr.sin_port));
  Value reply = rupi_cmd(c, "SLOW");
  EXPECT_TRUE(held_back) << "the connection attempt was never held back";
  EXPECT_EQ(write(reply), "(\"SLOW\")");
  Value port = table_ref(c, "CmdPort", Value(false));
  EXPECT_TRUE(tcp::open_p(port));
  if (tcp::open_p(port)) tcp::close(port);
  peer.join();
  // Read only now: the reply can reach the client before the peer has noted that it sent it.
  EXPECT_TRUE(echoed);
  ::close(filler);
  ::close(listener);
}

// An exchange has more than its second for the bytes of its frames that move: a peer that takes
// 1.3 s to handle a request of 1 MiB, one that takes a request of 2 MiB in pieces over 1.2 s, and
// one whose reply of 2 MiB takes 1.5 s to arrive, are answered.
TEST(RpcPeer, LargeFramesHaveTimeInProportion) {
#if defined(TAVIMO_UNDER_TSAN)
  // Encoding and reading megabytes eats into the margins of these deadlines: under the thread
  // sanitizer's slowdown the peer cannot keep to them.
  GTEST_SKIP() << "needs real-time margins that the thread sanitizer does not leave";
#endif
  rt::Lock runtime;
  struct Case {
    const char* what;
    size_t request, reply;
    bool request_paced;  // the peer takes the request in 256 KiB pieces, one every 0.15 s
  };
  for (const Case& c : {Case{"large request, slow handling", size_t{1} << 20, 0, false},
                        Case{"large request, slow link", size_t{2} << 20, 0, true},
                        Case{"large reply, slow link", 0, size_t{2} << 20, false}}) {
    SCOPED_TRACE(c.what);
    // The large reply is made before the exchange, so that only its slow link counts.
    const Value payload =
        c.reply == 0
            ? Value(false)
            : rupi_encode(Value(PEER_SLOT), rupi_compress(object_to_u8vector(list({Value("done"), noise(c.reply)}))));
    ScriptedPeer peer([&c, &payload](const Value& conn, int) {
      if (c.request_paced) {
        tcp::set_input_deadline(conn, 10.0);
        std::vector<uint8_t> piece(4);
        ASSERT_EQ(tcp::read(conn, piece), 4u);
        size_t left = rupi::data_to_length(Value::u8vector(piece));
        piece.resize(size_t{256} << 10);
        while (left > 0) {
          thread_sleep(0.15);  // the pace of the link
          const size_t n = std::min(left, piece.size());
          ASSERT_EQ(tcp::read(conn, std::span<uint8_t>(piece.data(), n)), n);
          left -= n;
        }
        send_reply(conn, Value("done"), Value(PEER_SLOT));
        return;
      }
      read_request(conn, Value(PEER_SLOT));
      if (c.reply == 0) {
        thread_sleep(1.3);
        send_reply(conn, Value("done"), Value(PEER_SLOT));
        return;
      }
      send_paced(conn, payload.bytes(), 10);
    });
    Value h = peer_client(peer.port);
    Value r = c.request ? rupi_cmd(h, "PUT", noise(c.request)) : rupi_cmd(h, "GET");
    if (c.reply == 0) {
      EXPECT_EQ(write(r), "\"done\"");
    } else {
      ASSERT_TRUE(r.is_pair());
      EXPECT_EQ(write(r.car()), "\"done\"");
      EXPECT_EQ(list_ref(r, 1).hlength(), c.reply);
    }
    Value port = table_ref(h, "CmdPort", Value(false));
    if (tcp::port_p(port)) tcp::close(port);
  }
}

// A reply that announces the longest frame and then stalls or trickles holds the exchange, and
// with it the lock of every exchange, no longer than the exchange's own time: only bytes that
// arrive add to it. The next request goes through on a new connection.
TEST(RpcPeer, AReplyThatStallsAfterItsLengthEndsAtTheExchangeTime) {
  rt::Lock runtime;
  for (const Stall& c : STALLS) {
    SCOPED_TRACE(c.what);
    int trickled = 0;
    ScriptedPeer peer([&c, &trickled](const Value& conn, int index) {
      Value request = read_request(conn, Value(PEER_SLOT));
      if (index > 0) {
        send_reply(conn, request, Value(PEER_SLOT));
        return;
      }
      std::vector<uint8_t> head = rupi::length_to_data(rupi::MAX_FRAME).bytes();
      head.resize(head.size() + c.at_once, 0x5a);
      send_raw(conn, head);
      // Until the client gives the connection up, which is the end of its stream.
      for (;;) {
        tcp::set_input_deadline(conn, 0.1);
        if (tcp::readable(conn)) return;
        if (c.trickle) {
          send_raw(conn, {0x5a});
          trickled++;
        }
      }
    });
    Value h = peer_client(peer.port);
    rupi::exchange_seconds = 0.5;
    auto t0 = std::chrono::steady_clock::now();
    const Value r = rupi_cmd(h, "GETMESSAGES", "4711", 0);
    const double held = since(t0);
    rupi::exchange_seconds = rupi::EXCHANGE_SECONDS;
    std::cout << c.what << ": the exchange failed after " << held << " s, " << trickled << " bytes trickled\n";
    EXPECT_TRUE(r.is_false());
    // The length alone would buy 16.5 s.
    EXPECT_LT(held, 0.5 + 3.0);
    EXPECT_EQ(write(rupi_cmd(h, "NEXT")), "(\"NEXT\")");
    close_clients({h});
  }
}

// A request that the server does not take holds the exchange no longer than its own time: only
// the bytes that the peer acknowledges add to it, not the length of the request. The time counts
// from the request's first bytes on the wire, after the client has encoded it.
TEST(RpcPeer, ALargeRequestThatThePeerDoesNotTakeEndsAtTheExchangeTime) {
  rt::Lock runtime;
  bool done = false;
  std::optional<std::chrono::steady_clock::time_point> first_bytes;
  ScriptedPeer peer([&done, &first_bytes](const Value& conn, int) {
    tcp::set_input_deadline(conn, 30.0);
    uint8_t length[4];
    if (tcp::read(conn, length) == sizeof length) first_bytes = std::chrono::steady_clock::now();
    eventually([&done] { return done; }, 30.0);  // takes nothing more
  });
  Value h = peer_client(peer.port);
  rupi::exchange_seconds = 0.5;
  const Value r = rupi_cmd(h, "LOGOUT", noise(size_t{6} << 20));
  const auto end = std::chrono::steady_clock::now();
  rupi::exchange_seconds = rupi::EXCHANGE_SECONDS;
  done = true;
  EXPECT_TRUE(r.is_false());
  EXPECT_TRUE(table_ref(h, "CmdPort").is_false());
  ASSERT_TRUE(first_bytes.has_value()) << "the request never reached the peer";
  const double held = std::chrono::duration<double>(end - *first_bytes).count();
  std::cout << "a request of 6 MiB that the peer does not take: the exchange failed " << held
            << " s after its first bytes arrived\n";
  // The length alone would buy 12 s.
  EXPECT_LT(held, 0.5 + 3.0);
}

TEST(RpcPeer, ReplyThatArrivesAfterTheDeadlineIsNotTakenForTheNextOne) {
  rt::Lock runtime;
  ScriptedPeer peer([](const Value& conn, int index) {
    for (;;) {
      Value req = read_request(conn, Value(PEER_SLOT));
      if (index == 0) thread_sleep(1.3);
      send_reply(conn, req, Value(PEER_SLOT));
    }
  });
  Value c = peer_client(peer.port);
  EXPECT_TRUE(rupi_cmd(c, "FIRST").is_false());
  EXPECT_EQ(write(rupi_cmd(c, "SECOND")), "(\"SECOND\")");
  EXPECT_EQ(peer.accepted, 2);
}

// A reply that is there when the client looks is taken, though the client's thread comes back
// to it only after the deadline because another thread held the runtime lock meanwhile: here the
// peer itself, busy with the request without a blocking point, as a server in the same process
// is while it handles a large request or builds a large reply.
TEST(RpcPeer, AReplyThatIsThereWhenALateClientLooksIsTaken) {
  rt::Lock runtime;
  ScriptedPeer peer([](const Value& conn, int) {
    Value req = read_request(conn, Value(PEER_SLOT));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < until) {
    }
    send_reply(conn, req, Value(PEER_SLOT));
  });
  Value c = peer_client(peer.port);
  rupi::exchange_seconds = 0.5;
  const Value r = rupi_cmd(c, "BUSY");
  rupi::exchange_seconds = rupi::EXCHANGE_SECONDS;
  EXPECT_EQ(write(r), "(\"BUSY\")");
  close_clients({c});
}

TEST(RpcPeer, BrokenRepliesAnswerFalseAndDropTheConnection) {
  rt::Lock runtime;
  struct Case {
    const char* what;
    std::function<void(const Value&)> reply;
    bool fast;  // detected before the deadline
  };
  Value good = Value::u8vector({0});
  Case cases[] = {
      {"wrong cipher key",
       [](const Value& conn) {
         blowfish_setkey(Value(9), key8(99));
         send_reply(conn, list({Value("some"), Value("reply"), Value(12345)}), Value(9));
       },
       true},
      {"truncated frame",
       [](const Value& conn) {
         send_raw(conn, {100, 0, 0, 0, 1, 2, 3, 4, 5});
       },
       false},
      {"truncated length",
       [](const Value& conn) {
         send_raw(conn, {100, 0});
       },
       false},
      {"oversized length",
       [](const Value& conn) {
         send_raw(conn, {0x01, 0x00, 0x00, 0x01, 1, 2, 3});
       },
       true},
      {"largest length",
       [](const Value& conn) {
         send_raw(conn, {0xFF, 0xFF, 0xFF, 0xFF});
       },
       true},
      {"closed without a reply", [](const Value& conn) { tcp::close(conn); }, true},
      {"empty payload",
       [](const Value& conn) {
         send_raw(conn, {0, 0, 0, 0});
       },
       true},
  };
  for (auto& c : cases) {
    bool client_closed = false;
    ScriptedPeer peer([&](const Value& conn, int) {
      read_request(conn, Value(PEER_SLOT));
      c.reply(conn);
      if (!tcp::open_p(conn)) return;
      // Keeps the connection open (the client must not wait for more) and sees the client close it.
      tcp::set_input_deadline(conn, 5.0);
      uint8_t b[16];
      client_closed = tcp::read(conn, b) == 0;
    });
    Value h = peer_client(peer.port);
    auto t0 = std::chrono::steady_clock::now();
    Value r = rupi_cmd(h, "Q");
    double took = since(t0);
    EXPECT_TRUE(r.is_bool() && r.is_false()) << c.what << ": " << write(r);
    EXPECT_TRUE(table_ref(h, "CmdPort").is_false()) << c.what;
    if (c.fast) {
      EXPECT_LT(took, 0.5) << c.what;
    }
    if (std::string(c.what) != "closed without a reply") {
      EXPECT_TRUE(eventually([&] { return client_closed; }, 3.0)) << c.what << ": the client closes its end";
    }
  }
}

// A reply refused for its shape (nested 10000 levels deep) deciphered under the key, so the key is
// not blamed; a reply under another key is.
TEST(RpcPeer, TheKeyIsBlamedOnlyForAReplyThatDoesNotDecipher) {
  rt::Lock runtime;
  std::vector<std::string> undecodable, refused;
  rupi::on_undecodable = [&](const char* what) { undecodable.push_back(what); };
  rupi::on_refused = [&](const char* what) { refused.push_back(what); };
  std::vector<uint8_t> deep(10000, 0x21);  // a vector of one element, 10000 times over
  deep.push_back(0x72);                    // the empty list
  struct Case {
    const char* what;
    std::function<void(const Value&)> reply;
    size_t undecodable, refused;
  } cases[] = {
      {"nested 10000 levels deep",
       [&deep](const Value& conn) {
         rupi::write(Value(PEER_SLOT), Value::u8vector(deep), conn);
         tcp::flush(conn);
       },
       0, 1},
      {"another key",
       [](const Value& conn) {
         blowfish_setkey(Value(9), key8(99));
         send_reply(conn, list({Value("some"), Value("reply")}), Value(9));
       },
       1, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    undecodable.clear();
    refused.clear();
    ScriptedPeer peer([&](const Value& conn, int) {
      read_request(conn, Value(PEER_SLOT));
      c.reply(conn);
    });
    Value h = peer_client(peer.port);
    EXPECT_FALSE(rupi_cmd(h, "Q").truthy());
    EXPECT_EQ(undecodable.size(), c.undecodable);
    EXPECT_EQ(refused.size(), c.refused);
    Value port = table_ref(h, "CmdPort", Value(false));
    if (tcp::port_p(port)) tcp::close(port);
  }
  rupi::on_undecodable = nullptr;
  rupi::on_refused = nullptr;
}

TEST(RpcPeer, GarbageAfterAValidReplySpoilsOnlyTheNextExchange) {
  rt::Lock runtime;
  ScriptedPeer peer([](const Value& conn, int index) {
    for (;;) {
      Value req = read_request(conn, Value(PEER_SLOT));
      rupi::writeobj(conn, req, Value(PEER_SLOT));
      if (index == 0) tcp::write(conn, std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x13});
      tcp::flush(conn);
    }
  });
  Value c = peer_client(peer.port);
  EXPECT_EQ(write(rupi_cmd(c, "ONE")), "(\"ONE\")");
  EXPECT_TRUE(rupi_cmd(c, "TWO").is_false());
  EXPECT_EQ(write(rupi_cmd(c, "THREE")), "(\"THREE\")");
  EXPECT_EQ(peer.accepted, 2);
}

TEST_F(RpcClient, ExchangesOfTwoThreadsNeverOverlap) {
  Value a = client(), b = client();
  Value ta = thread_start(make_safe_thread([&] { return rupi_cmd(a, "SLOW", 0.2); }));
  Value tb = thread_start(make_safe_thread([&] { return rupi_cmd(b, "ECHO", "b"); }));
  EXPECT_EQ(display(thread_join(ta)), "late");
  EXPECT_EQ(display(thread_join(tb)), "(b)");
  // The server serves the two connections in threads of their own, so only the exchange lock
  // keeps the second request from arriving while the first is handled.
  EXPECT_EQ(rupi::server_connections(), 2);
  std::string slow = write(list({Value("group"), Value("SLOW"), Value(0.2)}));
  std::string echo = "(\"group\" \"ECHO\" \"b\")";
  std::vector<std::string> one{echo, slow, "end SLOW"}, other{slow, "end SLOW", echo};
  EXPECT_TRUE(calls == one || calls == other) << ::testing::PrintToString(calls);
}

TEST(RpcPeer, AThreadEndedInTheMiddleOfAnExchangeGivesTheLockBack) {
  rt::Lock runtime;
  int asked = 0;
  ScriptedPeer silent([&asked](const Value& conn, int) {
    read_request(conn, Value(PEER_SLOT));
    ++asked;
    thread_sleep(30);
  });
  ScriptedPeer echo([](const Value& conn, int) {
    for (;;) send_reply(conn, read_request(conn, Value(PEER_SLOT)), Value(PEER_SLOT));
  });
  Value stuck = peer_client(silent.port);
  Value t = thread_start(make_safe_thread([&] { return rupi_cmd(stuck, "HANG"); }));
  // The request has arrived: the thread waits for the reply when it is ended.
  ASSERT_TRUE(eventually([&] { return asked == 1; }));
  end_thread(t);
  EXPECT_TRUE(table_ref(stuck, "CmdPort").is_false());
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(write(rupi_cmd(peer_client(echo.port), "AFTER")), "(\"AFTER\")");
  EXPECT_LT(since(t0), 0.5);
}
