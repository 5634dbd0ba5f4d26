// The client end to end, as a user meets it: scripts/run-client (what scripts/run starts after
// building) brings up the stand-in server, which prints the PINs, and the client on an X server of
// the test's own. The test types a printed PIN by clicking the keypad through XTEST, sees the
// overview with all eight rooms and their vital signs, has the server raise an emergency and sees
// its pop-up within one polling period plus a frame, logs out with three taps on the Overview
// button and finds "LOGOUT" among the requests the server received.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/shell/site.h"
#include "comms/rpc_client.h"
#include "comms/rpc_tcp.h"
#include "core/thread.h"
#include "harness.h"
#include "run_client_fixture.h"

namespace tavimo::e2e {
namespace {

// The server's current overview, asked on a connection of the test's own.
Value overview(const std::string& pin) {
  rt::Lock runtime;
  const auto& k = DEVELOPMENT_RPC_KEY;
  Value client = rupi_client(Value(5), Value::u8vector(k.data(), k.size()), Value("127.0.0.1"), Value(8031));
  Value reply = rupi_cmd(client, Value("GETOVERVIEW"), Value(pin));
  Value port = table_ref(client, "CmdPort", Value(false));
  if (tcp::port_p(port)) tcp::close(port);
  return reply;
}

TEST_F(EndToEnd, LoginOverviewEmergencyAndLogout) {
  // The client always talks to port 8031.
  ASSERT_NO_FATAL_FAILURE(start_client("run-client.out", 10.0));
  ASSERT_EQ(pins["Amsel"], "4711");
  const std::string pin = pins["Demo"];  // all eight rooms
  ASSERT_EQ(pin.size(), 4u);

  ASSERT_NO_FATAL_FAILURE(open_window());
  ClientWindow& screen = *window;
  ASSERT_TRUE(wait_for([&] { return login_screen(screen.frame()); }, 10.0));

  // The PIN, clicked on the keypad: three digits show three X, the fourth logs in.
  for (int i = 0; i < 3; ++i) screen.tap(key_centre(pin[i]).first, key_centre(pin[i]).second);
  ASSERT_TRUE(wait_for(
      [&] {
        return screen.frame().count(50, 305, 250, 25, {0, 255, 0}, 60) > 60;
      },
      2.0))
      << "the PIN display shows the digits typed";
  screen.tap(key_centre(pin[3]).first, key_centre(pin[3]).second);
  ASSERT_TRUE(wait_for([&] { return overview_screen(screen.frame()); }, 5.0));

  // The rooms and their vital signs, once the first turn has fetched them.
  pause_for(1.0);
  Frame f = screen.frame();
  f.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/overview.ppm");
  Value rooms = overview(pin);
  ASSERT_TRUE(is_list(rooms));
  int row = 0, with_values = 0;
  for (Value r = rooms; r.is_pair() && row < 8; r = r.cdr()) {
    std::string name = r.car().car().utf8();
    if (name[0] == 'P') continue;  // the recovery places are not among Demo's rooms
    SCOPED_TRACE(name);
    int y1 = 387 - 40 * row + 7;
    EXPECT_GT(f.lit(3, y1, 80, 24), 30) << "the room's name";
    Value hr(false), spo2(false);
    for (Value kv = r.car().cdr(); kv.is_pair(); kv = kv.cdr()) {
      if (equal(kv.car().car(), Value("hr"))) hr = list_ref(kv.car(), 1);
      if (equal(kv.car().car(), Value("spo2"))) spo2 = list_ref(kv.car(), 1);
    }
    EXPECT_EQ(f.lit(143, y1, 37, 24) > 20, hr.truthy()) << "heart rate " << write(hr);
    EXPECT_EQ(f.lit(188, y1, 37, 24) > 20, spo2.truthy()) << "saturation " << write(spo2);
    with_values += hr.truthy();
    ++row;
  }
  EXPECT_EQ(row, 8);
  EXPECT_GT(with_values, 0) << "some room has a patient";

  // An emergency: its pop-up within one polling period and a frame.
  ASSERT_TRUE(wait_for([&] { return !popup_shown(screen.frame()); }, 6.0)) << "an earlier pop-up goes first";
  auto injected = Clock::now();
  std::vector<std::string> answer = control("page OR1 3 Severe hypotension");
  ASSERT_FALSE(answer.empty());
  EXPECT_EQ(answer.back().rfind("ok ", 0), 0u) << answer.back();
  EXPECT_NE(answer.back(), "ok 0") << "OR1's subscribers, Demo among them, were reached";
  Frame popup;
  ASSERT_TRUE(wait_for([&] { return popup_shown(popup = screen.frame()); }, 6.0, 0.005));
  double delivery = seconds_since(injected);
  popup.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/emergency.ppm");
  // A figure, not a check: scripts/client-figures measures the delivery time on a quiet machine.
  std::printf("alert delivery: %.3f s\n", delivery);
  EXPECT_GT(popup.count(40, 335, 240, 25, {255, 255, 255}, 30), 40) << "the title \"OR1 send:\"";

  // Three taps on the Overview button log out.
  for (int i = 0; i < 3; ++i) screen.tap(160, 30);
  EXPECT_TRUE(wait_for([&] { return login_screen(screen.frame()); }, 3.0));
  std::vector<std::string> received = control("requests");
  int logouts = 0;
  for (const auto& l : received) logouts += l.find("(\"LOGOUT\" \"" + pin + "\"") != std::string::npos;
  EXPECT_EQ(logouts, 1);

  stop_client();
}

// A server that answers false to every "LOG": each line goes once, in its order, and the lines
// behind the first reach it too.
TEST_F(EndToEnd, LogLinesAnsweredFalseAreEachSentOnce) {
  ASSERT_NO_FATAL_FAILURE(start_client("run-client-log.out", 10.0));
  const std::string pin = pins["Amsel"];
  ASSERT_EQ(control("refuse LOG 1000").back(), "ok");
  ASSERT_NO_FATAL_FAILURE(open_window());
  ClientWindow& screen = *window;
  ASSERT_NO_FATAL_FAILURE(log_in(pin));

  // The LOG lines the server received, in order, and how many turns of the client it saw.
  const std::string log_head = "(\"LOG\" \"" + pin + "\" ";
  auto logs = [&](int* turns) {
    std::vector<std::string> out;
    *turns = 0;
    for (const std::string& l : control("requests")) {
      size_t at = l.find(log_head);
      if (at != std::string::npos) out.push_back(l.substr(at + log_head.size()));
      *turns += l.find("(\"GETMESSAGES\" \"" + pin + "\"") != std::string::npos;
    }
    return out;
  };
  screen.tap(32, 30);   // Messaging
  screen.tap(160, 30);  // Overview
  int turns = 0;
  std::vector<std::string> lines;
  ASSERT_TRUE(wait_for(
      [&] {
        lines = logs(&turns);
        return std::find(lines.begin(), lines.end(), "\"Screen: Overview\")") != lines.end();
      },
      10.0, 0.2))
      << "the line of the last screen reaches the server";
  // Two turns more: no line comes again.
  const int seen = turns;
  ASSERT_TRUE(wait_for([&] { return logs(&turns), turns >= seen + 2; }, 10.0, 0.2));
  lines = logs(&turns);
  for (const std::string& l : lines) EXPECT_EQ(std::count(lines.begin(), lines.end(), l), 1) << l;
  auto messaging = std::find(lines.begin(), lines.end(), "\"Screen: Messaging\")");
  ASSERT_NE(messaging, lines.end());
  EXPECT_EQ(messaging + 1, std::find(lines.begin(), lines.end(), "\"Screen: Overview\")")) << "in their order";
  EXPECT_NE(messaging, lines.begin()) << "the login's own lines came first";

  stop_client();
}

}  // namespace
}  // namespace tavimo::e2e
