#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <span>
#include <vector>

#include "comms/blowfish.h"
#include "comms/rpc_codec.h"
#include "comms/serialize.h"
#include "rpc_fixture.h"

using namespace tavimo;
using namespace tavimo::testing;

namespace {

Value connect_raw(int port) { return tcp::connect(Value(LOOPBACK), Value(port), 2.0); }

// Whether the server closed the connection: the stream ends well before the wait would.
bool closed_by_server(const Value& conn) {
  tcp::set_input_deadline(conn, 3.0);
  auto t0 = std::chrono::steady_clock::now();
  uint8_t b[64];
  while (tcp::read(conn, b) == sizeof b) {
  }
  return std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(2500);
}

}  // namespace

using RpcServer = ServerTest;

TEST_F(RpcServer, LogsItsStartAndReportsABindFailure) {
  LogCapture log;
  Value handler = Value::procedure("handler", 1, -1, [this](std::span<const Value> a) { return handle(a); });
  Value second;
  const int other = serve_on_free_port([&](int p) {
    second = rupi_server(Value("group"), Value(SLOT), key8(1), Value(LOOPBACK), Value(p), handler);
    return second.truthy();
  });
  ASSERT_TRUE(second.truthy());
  // Servers of earlier cases may still log as their connections end, so only this server's lines
  // are counted.
  auto about = [&](const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& l : log.lines)
      if (l.rfind(start, 0) == 0) found.push_back(l);
    return found;
  };
  EXPECT_EQ(about("SYSTEM rupi: starting server"),
            std::vector<std::string>{"SYSTEM rupi: starting server at 127.0.0.1:" + std::to_string(other)});

  // The port of the running server is taken: the caller hears of it, and the program goes on.
  log.lines.clear();
  Value third = rupi_server(Value("group"), Value(SLOT), key8(1), Value(LOOPBACK), Value(port), handler);
  EXPECT_TRUE(third.is_false());
  EXPECT_EQ(about("ERROR rupi: cannot start server"),
            std::vector<std::string>{"ERROR rupi: cannot start server: tcp listen: 127.0.0.1:" + std::to_string(port) +
                                     ": Address already in use"});
  EXPECT_TRUE(about("SYSTEM rupi: starting server").empty());
  log.lines.clear();
  EXPECT_TRUE(rupi_server(Value("group"), Value(SLOT), key8(1), Value(LOOPBACK), Value(-1), handler).is_false());
  EXPECT_EQ(about("ERROR rupi: cannot start server"),
            std::vector<std::string>{"ERROR rupi: cannot start server: tcp listen: bad port -1"});
  EXPECT_EQ(write(rupi_cmd(client(), "ADD", 1, 2)), "3");
  end_thread(second);
}

TEST_F(RpcServer, RequestsThatAreNotCommandListsGetFalseWithoutTheHandler) {
  Value conn = connect_raw(port);
  Value slot(SLOT);
  struct {
    Value request;
  } cases[] = {{Value(42)}, {Value::null()}, {Value::cons(Value("ECHO"), Value(2))}, {Value("ECHO")}};
  for (auto& c : cases) {
    send_reply(conn, c.request, slot);
    Value reply = read_request(conn, slot);
    EXPECT_TRUE(reply.is_bool() && reply.is_false()) << write(c.request) << " -> " << write(reply);
  }
  EXPECT_TRUE(calls.empty());
  // A request of false gets no reply at all: the next reply read is that of the next request.
  send_reply(conn, Value(false), slot);
  send_reply(conn, list({Value("ECHO"), Value("after")}), slot);
  EXPECT_EQ(write(read_request(conn, slot)), "(\"after\")");
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(RpcServer, ABadConnectionIsClosedWithoutDisturbingTheOthers) {
  struct Case {
    const char* what;
    std::function<void(const Value&)> send;
    bool answered_first;  // a valid request comes before the damage
  };
  Case cases[] = {
      {"garbage after a valid frame",
       [](const Value& c) {
         rupi::writeobj(c, list({Value("ECHO"), Value(1)}), Value(SLOT));
         tcp::write(c, std::vector<uint8_t>{9, 0, 0, 0, 0xBA, 0xAD, 0xF0, 0x0D, 0x55, 0x66, 0x77, 0x88, 0x99});
         tcp::flush(c);
       },
       true},
      {"oversized length",
       [](const Value& c) {
         send_raw(c, {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3});
       },
       false},
      {"frame under another key",
       [](const Value& c) {
         blowfish_setkey(Value(11), key8(42));
         send_reply(c, list({Value("ECHO"), Value("x"), Value(std::string(300, 'y'))}), Value(11));
       },
       false},
      {"truncated frame, then gone",
       [](const Value& c) {
         send_raw(c, {50, 0, 0, 0, 1, 2, 3});
         tcp::close(c);
       },
       false},
  };
  Value good = client();
  EXPECT_EQ(write(rupi_cmd(good, "ADD", 1, 1)), "2");
  Value kept = table_ref(good, "CmdPort");
  for (auto& c : cases) {
    Value bad = connect_raw(port);
    c.send(bad);
    if (c.answered_first) {
      EXPECT_EQ(write(read_request(bad, Value(SLOT))), "(1)") << c.what;
    }
    if (tcp::open_p(bad)) {
      EXPECT_TRUE(closed_by_server(bad)) << c.what;
    }
    EXPECT_TRUE(eventually([] { return rupi::server_connections() == 1; })) << c.what;
    EXPECT_EQ(write(rupi_cmd(good, "ADD", 2, 3)), "5") << c.what;
    EXPECT_TRUE(eq(table_ref(good, "CmdPort"), kept)) << c.what;
  }
}

// Undecodable frames are summed up per interval; a server that ends writes its pending summary at
// once instead of leaving it for whichever server runs ten seconds later.
TEST_F(RpcServer, AServerThatEndsWritesItsPendingSummaryOfUndecodableFrames) {
  LogCapture log;
  for (int i = 0; i < 3; i++) {
    Value bad = connect_raw(port);
    send_raw(bad, {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3});
    EXPECT_TRUE(closed_by_server(bad)) << i;
  }
  EXPECT_TRUE(eventually([] { return rupi::server_connections() == 0; }));
  auto lines_with = [&](const std::string& text) {
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_EQ(lines_with("ERROR rupi: undecodable frame from 127.0.0.1: rupi: frame too long"), 1);
  EXPECT_EQ(lines_with("more undecodable frames"), 0);
  end_thread(server);
  server = Value(false);
  EXPECT_EQ(lines_with("ERROR rupi: 2 more undecodable frames from 127.0.0.1"), 1);
}

TEST_F(RpcServer, IdleConnectionsTimeOut) {
  rupi::server_idle_timeout = 0.3;
  Value c = client();
  EXPECT_EQ(write(rupi_cmd(c, "ADD", 1, 1)), "2");
  EXPECT_EQ(rupi::server_connections(), 1);
  EXPECT_TRUE(eventually([] { return rupi::server_connections() == 0; }, 3.0));
  // The client learns of it with its next exchange and reconnects with the one after.
  EXPECT_TRUE(rupi_cmd(c, "ADD", 1, 2).is_false());
  EXPECT_EQ(write(rupi_cmd(c, "ADD", 1, 3)), "4");
}

// A long request frame has time in proportion to its length: 1 MiB that takes 1.2 s to arrive is
// served although a frame's own deadline is 0.5 s.
TEST_F(RpcServer, ALongRequestHasTimeInProportion) {
  rupi::server_frame_timeout = 0.5;
  Value payload =
      rupi_encode(Value(SLOT), rupi_compress(object_to_u8vector(list({Value("ECHO"), noise(size_t{1} << 20, 7)}))));
  Value conn = tcp::connect(Value(LOOPBACK), Value(port), 5.0);
  ASSERT_TRUE(tcp::port_p(conn));
  send_paced(conn, payload.bytes(), 8);
  Value reply = read_request(conn, Value(SLOT));
  ASSERT_TRUE(reply.is_pair());
  EXPECT_EQ(reply.car().hlength(), size_t{1} << 20);
  tcp::close(conn);
}

// A request that stalls or trickles after its length is dropped at the frame's own deadline: only
// bytes that arrive add to it, not the length that the frame announces.
TEST_F(RpcServer, ARequestThatStallsAfterItsLengthIsDropped) {
  rupi::server_frame_timeout = 0.5;
  for (const Stall& c : STALLS) {
    SCOPED_TRACE(c.what);
    Value conn = connect_raw(port);
    tcp::set_output_deadline(conn, 5.0);
    std::vector<uint8_t> head = rupi::length_to_data(rupi::MAX_FRAME).bytes();
    head.resize(head.size() + c.at_once, 0x5a);
    auto t0 = std::chrono::steady_clock::now();
    send_raw(conn, head);
    // Until the server ends the connection, or 10 s (the length alone would buy 16.5 s).
    bool ended = false;
    int trickled = 0;
    while (!ended && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
      tcp::set_input_deadline(conn, 0.1);
      if (tcp::readable(conn)) {
        uint8_t b;
        ended = tcp::read(conn, std::span<uint8_t>(&b, 1)) == 0;
        ASSERT_TRUE(ended) << "the server replied";
      } else if (c.trickle) {
        send_raw(conn, {0x5a});
        trickled++;
      }
    }
    const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout << c.what << ": the server ended the connection after " << held << " s, " << trickled
              << " bytes trickled\n";
    EXPECT_TRUE(ended) << "the server still holds the connection";
    EXPECT_TRUE(calls.empty());
    tcp::close(conn);
  }
}

TEST_F(RpcServer, ConnectionsAreCapped) {
  rupi::server_max_connections = 2;
  Value a = client(), b = client(), c = client();
  EXPECT_EQ(write(rupi_cmd(a, "ADD", 0, 1)), "1");
  EXPECT_EQ(write(rupi_cmd(b, "ADD", 0, 2)), "2");
  // At the cap the connection idle longest, a's, makes room for c.
  EXPECT_EQ(write(rupi_cmd(c, "ADD", 0, 3)), "3");
  EXPECT_TRUE(eventually([] { return rupi::server_connections() == 2; }));
  EXPECT_TRUE(rupi_cmd(a, "ADD", 0, 4).is_false());
  EXPECT_EQ(write(rupi_cmd(a, "ADD", 0, 5)), "5");
  EXPECT_TRUE(eventually([] { return rupi::server_connections() == 2; }));
}

TEST_F(RpcServer, AConnectionWhoseRequestIsBeingHandledIsNotEndedForANewOne) {
  rupi::server_max_connections = 1;
  Value slot(SLOT);
  Value busy = connect_raw(port);
  send_reply(busy, list({Value("WAIT")}), slot);
  EXPECT_TRUE(eventually([this] { return !calls.empty(); }));
  Value c = client();
  EXPECT_TRUE(rupi_cmd(c, "ADD", 0, 3).is_false());
  release_wait = true;
  EXPECT_EQ(write(read_request(busy, slot)), "\"released\"");
  tcp::close(busy);
}

TEST_F(RpcServer, AWaitingHandlerDoesNotHoldUpAnotherClient) {
  Value slot(SLOT);
  Value one = connect_raw(port), two = connect_raw(port);
  send_reply(one, list({Value("WAIT")}), slot);
  EXPECT_TRUE(eventually([this] { return !calls.empty(); }));
  send_reply(two, list({Value("ECHO"), Value("meanwhile")}), slot);
  EXPECT_EQ(write(read_request(two, slot)), "(\"meanwhile\")");
  release_wait = true;
  EXPECT_EQ(write(read_request(one, slot)), "\"released\"");
}

TEST_F(RpcServer, ClientsThatLeaveEndTheirConnectionsQuietly) {
  LogCapture log;
  Value a = client(), b = client();
  rupi_cmd(a, "ADD", 1, 1);
  rupi_cmd(b, "ADD", 1, 1);
  EXPECT_EQ(rupi::server_connections(), 2);
  tcp::close(table_ref(a, "CmdPort"));
  tcp::close(table_ref(b, "CmdPort"));
  EXPECT_TRUE(eventually([] { return rupi::server_connections() == 0; }));
  EXPECT_TRUE(log.lines.empty()) << log.lines[0];
}

TEST_F(RpcServer, ALaterServerCallChangesHandlerAndGroupForOpenConnections) {
  Value c = client();
  EXPECT_EQ(write(rupi_cmd(c, "ECHO", 1)), "(1)");
  Value other = Value::procedure("other", 1, -1, [](std::span<const Value> a) { return list({Value("other"), a[0]}); });
  Value second;
  serve_on_free_port([&](int p) {
    second = rupi_server(Value("second group"), Value(SLOT), key8(1), Value(LOOPBACK), Value(p), other);
    return second.truthy();
  });
  ASSERT_TRUE(second.truthy());
  EXPECT_EQ(display(rupi::servergroup), "second group");
  EXPECT_EQ(write(rupi_cmd(c, "ECHO", 1)), "(\"other\" \"second group\")");
  end_thread(second);
}

// Fifty clients with a thousand requests each against one server: every reply is the right
// one, none is lost, and the server still serves afterwards.
TEST_F(RpcServer, FiftyClientsWithAThousandRequestsEach) {
  constexpr int CLIENTS = 50, REQUESTS = 1000;
  std::vector<Value> threads;
  std::vector<int> right(CLIENTS, 0), wrong(CLIENTS, 0);
  for (int t = 0; t < CLIENTS; t++) {
    Value c = client();
    threads.push_back(thread_start(make_safe_thread([&, t, c] {
      for (int i = 0; i < REQUESTS; i++) {
        Value r = rupi_cmd(c, "ADD", t * 100000, i);
        (r.is_fixnum() && r.as_fixnum() == t * 100000 + i ? right : wrong)[t]++;
      }
    })));
  }
  for (auto& th : threads) thread_join(th);
  for (int t = 0; t < CLIENTS; t++) {
    EXPECT_EQ(right[t], REQUESTS) << "client " << t;
    EXPECT_EQ(wrong[t], 0) << "client " << t;
  }
  EXPECT_EQ(calls.size(), static_cast<size_t>(CLIENTS * REQUESTS));
  EXPECT_EQ(rupi::server_connections(), CLIENTS);
  EXPECT_EQ(write(rupi_cmd(client(), "ECHO", "still here")), "(\"still here\")");
}
