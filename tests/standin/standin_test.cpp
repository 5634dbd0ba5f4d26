// The stand-in server over loopback: a whole session through the RPC client, the faults that
// tests switch on, and the control channel.
#include <chrono>

#include "tests/standin/standin_fixture.h"
#include "tools/velquor-standin/control.h"

namespace tavimo::velquor::test {
namespace {

// Elapsed seconds on the monotonic steady clock, so the deadline test is not skewed if the wall
// clock is changed while it waits.
double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

TEST_F(StandinTest, ASessionTravelsTheWireAsTheSimulationAnswersIt) {
  Value c = client();
  Value login = cmd(c, "LOGIN", "4711", "1765000000", "ward-pc");
  ASSERT_TRUE(is_list(login)) << write(login);
  ASSERT_EQ(list_length(login), 5);
  EXPECT_EQ(login.car().utf8(), "Amsel");
  // The second element of the LOGIN reply is the moment later GETMESSAGES and LOGOUT calls count
  // from.
  const double since = list_ref(login, 1).to_double();

  EXPECT_EQ(write(cmd(c, "GETMYROOMS", "4711")), "(\"OR1\" \"OR2\" \"OR3\")");
  EXPECT_EQ(list_length(cmd(c, "GETROOMS", "4711")), 12);
  EXPECT_EQ(list_length(cmd(c, "GETPHONEBOOK", "4711")), 8);
  // The fixture sets every event interval to zero, so this page is expected to be the only message
  // in the mailbox.
  standin.sim().page("OR2", 2, "SpO2 low");
  Value msgs = cmd(c, "GETMESSAGES", "4711", since);
  ASSERT_TRUE(msgs.is_pair());
  ASSERT_EQ(list_length(msgs.cdr()), 1);
  // A room message's text is the room, a colon, the text, then a bar and more detail after it.
  EXPECT_EQ(list_ref(msgs.cdr().car(), 1).utf8().rfind("OR2:SpO2 low|", 0), 0u);
  EXPECT_EQ(list_length(cmd(c, "GETREMINDERS", "4711")), 2);
  EXPECT_EQ(list_length(cmd(c, "GETUSERS", "4711")), 2);
  EXPECT_EQ(cmd(c, "LOG", "4711", "Screen: Overview").kind(), Kind::True);
  EXPECT_EQ(cmd(c, "SENDMESSAGE", "4711", "Berg", "Meet at 10:30").kind(), Kind::True);

  // Numbers, texts and float vectors arrive exactly as the simulation made them. The local waves
  // are asked as another user: the same user's second request at the same moment continues the
  // first and gets no samples.
  for (const char* command : {"GETOVERVIEW", "GETWAVES", "GETTRENDS"}) {
    // GETOVERVIEW takes only the user; GETWAVES and GETTRENDS also take the room.
    Value wire = std::string(command) == "GETOVERVIEW" ? cmd(c, command, "4711") : cmd(c, command, "4711", "OR3");
    // The local answer comes from velquor_handle on the same simulation without the wire, and
    // these calls are recorded too, which is why the record below lists GETOVERVIEW and GETWAVES
    // twice and GETTRENDS three times.
    Value local = std::string(command) == "GETOVERVIEW"
                      ? velquor_handle(standin.sim(), list({Value(command), Value("4711")}))
                      : velquor_handle(standin.sim(), list({Value(command), Value("0042"), Value("OR3")}));
    EXPECT_TRUE(equal(wire, local)) << command;
  }
  Value trends = cmd(c, "GETTRENDS", "4711", "OR3");
  // The first trend's second element must still be a float32 vector after the trip, not widened to
  // another vector kind.
  EXPECT_EQ(list_ref(list_ref(trends, 0), 1).hkind(), HKind::F32);
  EXPECT_TRUE(cmd(c, "GETVALUE", "4711", "OR3", "phase").is_fixnum());
  EXPECT_EQ(cmd(c, "LOGOUT", "4711", since, Value(), Value()).kind(), Kind::True);

  // One connection served it all, and the record holds every request in order.
  EXPECT_EQ(recorded_commands(),
            (std::vector<std::string>{"LOGIN", "GETMYROOMS", "GETROOMS", "GETPHONEBOOK", "GETMESSAGES", "GETREMINDERS",
                                      "GETUSERS", "LOG", "SENDMESSAGE", "GETOVERVIEW", "GETOVERVIEW", "GETWAVES",
                                      "GETWAVES", "GETTRENDS", "GETTRENDS", "GETTRENDS", "GETVALUE", "LOGOUT"}));
  // All eighteen requests went over a single server connection, so the client reused it
  // throughout.
  EXPECT_EQ(rupi::server_connections(), 1);
}

TEST_F(StandinTest, AClientWithAnotherKeyGetsNoAnswerAndLeavesNoRecord) {
  RpcKey wrong = kDevelopmentKey;
  // Flipping the lowest bit of one byte makes a key that differs from the development key by a
  // single bit.
  wrong[7] ^= 0x01;
  Value bad = client(wrong);
  EXPECT_TRUE(cmd(bad, "LOGIN", "4711", "0", "h").is_false());
  // An empty record shows the request was turned away before the simulation saw it.
  EXPECT_TRUE(standin.sim().requests().empty());
  // A correct client still logs in afterwards, so the refused one left the server serving.
  Value good = client();
  EXPECT_TRUE(is_list(cmd(good, "LOGIN", "4711", "0", "h")));
}

TEST_F(StandinTest, ADroppedConnectionFailsOneRequestAndTheNextReconnects) {
  Value c = client();
  EXPECT_TRUE(is_list(cmd(c, "GETROOMS", "4711")));
  // Only the next request is dropped: it is received and recorded, but the connection is closed
  // instead of answered.
  standin.drop_next();
  EXPECT_TRUE(cmd(c, "GETUSERS", "4711").is_false());
  // The client forgets its connection after the failure, and the following request opens a new
  // one.
  EXPECT_TRUE(table_ref(c, "CmdPort").is_false());
  EXPECT_TRUE(is_list(cmd(c, "GETUSERS", "4711")));
  // The dropped request was received and recorded, though never answered.
  EXPECT_EQ(recorded_commands(), (std::vector<std::string>{"GETROOMS", "GETUSERS", "GETUSERS"}));
}

TEST_F(StandinTest, AReplyDelayedPastTheDeadlineFailsAtTheDeadline) {
  Value c = client();
  standin.delay_next(1.5);
  auto t = std::chrono::steady_clock::now();
  EXPECT_TRUE(cmd(c, "GETOVERVIEW", "4711").is_false());
  double waited = seconds_since(t);
  // The bounds require the failure well before the 1.5 s delay would have ended, yet no sooner
  // than 0.9 s.
  EXPECT_GE(waited, 0.9);
  EXPECT_LT(waited, 1.45);
  EXPECT_TRUE(is_list(cmd(c, "GETOVERVIEW", "4711")));  // only the next request was held
  // A delay within the deadline still answers.
  standin.delay_next(0.3);
  EXPECT_TRUE(is_list(cmd(c, "GETROOMS", "4711")));
}

TEST_F(StandinTest, MalformedRepliesBreakTheShapeOrAnElement) {
  Value c = client();
  // A count of 2 breaks the next two replies whatever their command, each becoming the string
  // "malformed reply"; the third reply is whole again.
  standin.malformed_next(Malformed::Shape, 2);
  EXPECT_EQ(write(cmd(c, "GETMESSAGES", "4711", 0.0)), "\"malformed reply\"");
  EXPECT_EQ(write(cmd(c, "GETROOMS", "4711")), "\"malformed reply\"");
  EXPECT_EQ(list_length(cmd(c, "GETROOMS", "4711")), 12);  // the count is used up

  standin.sim().inject("Amsel", 1, "Berg:real message");
  // The next six replies each get one element broken: LOGIN shrinks from five elements to three,
  // the messages gain a sender-less and a short entry, and GETUSERS loses a user; the sixth,
  // GETMYROOMS, is expected to come back as the string instead.
  standin.malformed_next(Malformed::Element, 6);
  Value login = cmd(c, "LOGIN", "4711", "0", "h");
  ASSERT_TRUE(is_list(login));
  EXPECT_EQ(list_length(login), 3);
  Value msgs = cmd(c, "GETMESSAGES", "4711", 0.0);
  ASSERT_TRUE(msgs.is_pair());
  auto m = list_to_vector(msgs.cdr());
  ASSERT_EQ(m.size(), 3u);
  // The injected message stays intact as the last entry while the two broken ones come first.
  EXPECT_EQ(list_ref(m[0], 1).utf8(), "a message without a sender");
  EXPECT_EQ(list_length(m[1]), 2);
  EXPECT_EQ(list_ref(m[2], 1).utf8(), "Berg:real message");
  Value users = cmd(c, "GETUSERS", "4711");
  EXPECT_EQ(list_length(users), 1);
  Value overview = cmd(c, "GETOVERVIEW", "4711");
  EXPECT_EQ(write(list_ref(overview, 0)), "42");
  // Phase 7 lies outside the 0 to 3 that the control channel accepts, so the overview carries a
  // value a real server would not send.
  EXPECT_EQ(write(list_ref(overview, 1)), "(\"OR1\" (\"phase\" 7))");
  EXPECT_EQ(list_length(overview), 14);
  EXPECT_EQ(write(cmd(c, "GETROOMS", "4711").car()), "\"OR9\"");
  EXPECT_EQ(write(cmd(c, "GETMYROOMS", "4711")), "\"malformed reply\"");

  standin.malformed_next(Malformed::Elements, 3);
  // Each element becomes 0 and the length is kept: twelve rooms give twelve zeros, Amsel's three
  // rooms three zeros.
  EXPECT_EQ(write(cmd(c, "GETROOMS", "4711")), "(0 0 0 0 0 0 0 0 0 0 0 0)");
  EXPECT_EQ(write(cmd(c, "GETMYROOMS", "4711")), "(0 0 0)");
  // LOG answers true rather than a list, so it has no elements to replace and gets the string,
  // using up the third of the count.
  EXPECT_EQ(write(cmd(c, "LOG", "4711", "x")), "\"malformed reply\"") << "not a list reply";
  EXPECT_EQ(list_length(cmd(c, "GETROOMS", "4711")), 12);
}

// The stand-in's control channel on a free loopback port: the thread that serves it (false when
// it did not start) and its port.
struct ControlChannel {
  Value thread;
  int port = 0;
};

ControlChannel start_control_channel(Standin& standin) {
  ControlChannel channel;
  // The lambda keeps the thread started on port p and tells serve_on_free_port through its result
  // whether the channel came up there.
  channel.port = serve_on_free_port([&](int p) {
    channel.thread = start_control(standin, LOOPBACK, p);
    return channel.thread.truthy();
  });
  return channel;
}

// Sends one line on the control connection and reads the reply lines up to "ok" or "error:".
std::vector<std::string> control(const Value& conn, const std::string& line) {
  // The channel reads one command per line, so the newline ends the command.
  std::string out = line + "\n";
  tcp::write(conn, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
  tcp::flush(conn);
  std::vector<std::string> lines;
  std::string cur;
  // The deadline makes a server that stays silent end the loop instead of blocking the test.
  tcp::set_input_deadline(conn, 5.0);
  for (;;) {
    uint8_t ch = 0;
    // A read that yields no byte, at the end of the stream or at the deadline, ends the reply; an
    // unfinished line is dropped.
    if (tcp::read(conn, std::span<uint8_t>(&ch, 1)) != 1) break;
    if (ch != '\n') {
      cur.push_back(static_cast<char>(ch));
      continue;
    }
    lines.push_back(cur);
    // Lines before the closing one are data, e.g. "requests 1" gives four record lines and then
    // "ok 4".
    if (cur.rfind("ok", 0) == 0 || cur.rfind("error:", 0) == 0) break;
    cur.clear();
  }
  return lines;
}

// Sends each line on the control connection: each is refused with one line beginning "error: ".
void expect_refused(const Value& conn, std::initializer_list<const char*> lines) {
  for (const char* bad : lines) {
    auto reply = control(conn, bad);
    // A single line per bad command also shows that an error leaves the connection usable for the
    // next one.
    ASSERT_EQ(reply.size(), 1u) << bad;
    EXPECT_EQ(reply[0].rfind("error: ", 0), 0u) << bad << ": " << reply[0];
  }
}

TEST_F(StandinTest, TheControlChannelInjectsSetsFaultsAndListsTheRecord) {
  const ControlChannel channel = start_control_channel(standin);
  ASSERT_TRUE(channel.thread.truthy());
  Value conn = tcp::connect(Value(LOOPBACK), Value(channel.port), 2.0);
  Value c = client();
  // Demo logs in with PIN 0042; the time from the reply bounds the GETMESSAGES calls below.
  double since = list_ref(cmd(c, "LOGIN", "0042", "0", "h"), 1).to_double();

  // Each answer carries a count after ok: two for the page to OR5, one for the message to the
  // single user Demo.
  EXPECT_EQ(control(conn, "page OR5 3 Cardiac arrest"), (std::vector<std::string>{"ok 2"}));
  EXPECT_EQ(control(conn, "inject Demo 1 Chen:Coffee at 10:30?"), (std::vector<std::string>{"ok 1"}));
  Value msgs = cmd(c, "GETMESSAGES", "0042", since);
  // The reply's first element is its update time, so the messages are elements 1 and 2, newest
  // first: the injected chat, then the page.
  ASSERT_EQ(list_length(msgs.cdr()), 2);
  EXPECT_EQ(write(list_ref(list_ref(msgs, 1), 2)), "1");
  EXPECT_EQ(list_ref(list_ref(msgs, 1), 1).utf8(), "Chen:Coffee at 10:30?");
  EXPECT_EQ(list_ref(list_ref(msgs, 2), 1).utf8().rfind("OR5:Cardiac arrest|", 0), 0u);
  EXPECT_EQ(list_ref(list_ref(msgs, 2), 2).as_fixnum(), 3);

  // Each fault holds only for the next request: the drop fails it, the shape fault turns it into a
  // string, and a 1.2 s delay fails it like the 1.5 s one above.
  EXPECT_EQ(control(conn, "drop"), (std::vector<std::string>{"ok"}));
  EXPECT_TRUE(cmd(c, "GETUSERS", "0042").is_false());
  EXPECT_EQ(control(conn, "malformed shape"), (std::vector<std::string>{"ok"}));
  EXPECT_TRUE(cmd(c, "GETUSERS", "0042").is_string());
  EXPECT_EQ(control(conn, "delay 1.2"), (std::vector<std::string>{"ok"}));
  EXPECT_TRUE(cmd(c, "GETUSERS", "0042").is_false());

  // The record from index 1 on: four requests after LOGIN, each as index, time with three decimals
  // and the request written out; the time is kT0 because the clock has not moved.
  auto rec = control(conn, "requests 1");
  ASSERT_EQ(rec.size(), 5u);
  EXPECT_EQ(rec.back(), "ok 4");
  EXPECT_EQ(rec[0].rfind("1 " + std::to_string(static_cast<long long>(kT0)) + ".000 (\"GETMESSAGES\" \"0042\" ", 0), 0u)
      << rec[0];
  EXPECT_EQ(rec[1].rfind("2 ", 0), 0u);
  EXPECT_NE(rec[1].find("(\"GETUSERS\" \"0042\")"), std::string::npos);

  EXPECT_EQ(control(conn, "malformed elements"), (std::vector<std::string>{"ok"}));
  // Demo follows eight rooms, so the elements fault gives eight zeros.
  EXPECT_EQ(write(cmd(c, "GETMYROOMS", "0042")), "(0 0 0 0 0 0 0 0)");
  auto users = control(conn, "users");
  // Six users, one line each with name, PIN and rooms, then the closing "ok".
  ASSERT_EQ(users.size(), 7u);
  EXPECT_EQ(users[0], "Amsel 4711 OR1 OR2 OR3");
  EXPECT_EQ(control(conn, "refuse GETUSERS"), (std::vector<std::string>{"ok"}));
  EXPECT_TRUE(cmd(c, "GETROOMS", "0042").is_pair()) << "another command is answered";
  EXPECT_TRUE(cmd(c, "GETUSERS", "0042").is_false());
  EXPECT_TRUE(cmd(c, "GETUSERS", "0042").is_pair()) << "only the next one is refused";
  EXPECT_EQ(control(conn, "offer Berg Demo"), (std::vector<std::string>{"ok"}));
  Value offered = cmd(c, "GETMESSAGES", "0042", since);
  // The offer text is the sender, the question, and after the bar the offering user's rooms.
  EXPECT_EQ(list_ref(list_ref(offered, 1), 1).utf8(), "Berg:Transfer rooms?|OR4, OR5");
  EXPECT_EQ(control(conn, "offer Berg Nobody").at(0).rfind("error:", 0), 0u);
  // A SENDMESSAGE to a room with a text and a time is recorded as an answer; one to a user is
  // recorded as a chat.
  EXPECT_TRUE(cmd(c, "SENDMESSAGE", "0042", "OR3", list({Value("Okay"), Value(kT0 - 5)})).truthy());
  EXPECT_TRUE(cmd(c, "SENDMESSAGE", "0042", "Chen", "Coffee?").truthy());
  EXPECT_EQ(control(conn, "received"), (std::vector<std::string>{"0 answer Demo OR3 " + write(Value(kT0 - 5)) + " Okay",
                                                                 "1 chat Demo Chen Coffee?", "ok 2"}));
  // "received 1" lists from index 1 on, with the count of lines it listed.
  EXPECT_EQ(control(conn, "received 1"), (std::vector<std::string>{"1 chat Demo Chen Coffee?", "ok 1"}));
  EXPECT_EQ(control(conn, "page OR99 3 x"), (std::vector<std::string>{"error: no room OR99"}));
  EXPECT_EQ(control(conn, "delay soon").at(0).rfind("error:", 0), 0u);
  EXPECT_EQ(control(conn, "frobnicate").at(0).rfind("error:", 0), 0u);
  EXPECT_EQ(control(conn, "quit"), (std::vector<std::string>{"ok"}));
  uint8_t ch;
  // After "quit" the server closes the connection, so the next read yields no byte.
  EXPECT_EQ(tcp::read(conn, std::span<uint8_t>(&ch, 1)), 0u);  // closed by the server

  end_thread(channel.thread, 5.0);
  // Once its thread has ended nothing listens on the port any more.
  EXPECT_THROW(tcp::connect(Value(LOOPBACK), Value(channel.port), 0.5), Error);
}

TEST_F(StandinTest, TheControlChannelMovesTheClockAndPutsARoomIntoAPhase) {
  const ControlChannel channel = start_control_channel(standin);
  ASSERT_TRUE(channel.thread.truthy());
  Value conn = tcp::connect(Value(LOOPBACK), Value(channel.port), 2.0);
  Value c = client();
  // Chen's PIN is 6393; the time from LOGIN bounds the messages read below.
  double since = list_ref(cmd(c, "LOGIN", "6393", "0", "h"), 1).to_double();
  // Chen follows OR6, OR7 and P2: a time reminder ten minutes on, a phase reminder for OR7.
  const int other_phase = (standin.sim().readings("OR7")->phase + 2) % 4;
  // A reminder whose condition is a list of time and 0 fires at that time; one with a bare number
  // fires when the room reaches that phase.
  Value reminders = list({list({Value("OR6"), Value("Draw ABG"), list({Value(kT0 + 600.0), Value(0)})}),
                          list({Value("OR7"), Value("Meeting"), Value(other_phase)})});
  ASSERT_TRUE(cmd(c, "UPDATEREMINDERS", "6393", reminders).truthy());
  auto texts = [&] {
    std::vector<std::string> out;
    Value reply = cmd(c, "GETMESSAGES", "6393", since);
    for (Value m = reply.is_pair() ? reply.cdr() : Value(); m.is_pair(); m = m.cdr())
      out.push_back(list_ref(m.car(), 1).utf8() + " " + write(list_ref(m.car(), 2)));
    return out;
  };

  EXPECT_EQ(control(conn, "phase OR7 " + std::to_string(other_phase)), (std::vector<std::string>{"ok"}));
  EXPECT_EQ(standin.sim().readings("OR7")->phase, other_phase);
  // The room counts as occupied in every phase but 0.
  EXPECT_EQ(standin.sim().readings("OR7")->occupied, other_phase != 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"OR7:Meeting 2"}));

  EXPECT_EQ(control(conn, "clock"), (std::vector<std::string>{"ok 1765699200.000"}));
  // kT0 plus 599.5 stops half a second short of the time reminder, so only the phase reminder is
  // listed.
  EXPECT_EQ(control(conn, "clock +599.5"), (std::vector<std::string>{"ok 1765699799.500"}));
  EXPECT_EQ(texts(), (std::vector<std::string>{"OR7:Meeting 2"}));
  // Reaching exactly kT0 plus 600 raises the time reminder, so a reminder fires at its time and
  // not only after it.
  EXPECT_EQ(control(conn, "clock +0.5"), (std::vector<std::string>{"ok 1765699800.000"}));
  EXPECT_EQ(texts(), (std::vector<std::string>{"OR6:Draw ABG 2", "OR7:Meeting 2"})) << "newest first";
  EXPECT_TRUE(cmd(c, "GETREMINDERS", "6393").is_null()) << "both reminders were raised once";

  ASSERT_NO_FATAL_FAILURE(
      expect_refused(conn, {"clock 600", "clock +", "clock -5", "clock +1e9", "clock +nan", "clock +5 +5", "phase OR7",
                            "phase OR7 4", "phase OR7 -1", "phase OR7 two"}));
  // P2 is one of Chen's rooms but not an operating room, so it has no phase.
  EXPECT_EQ(control(conn, "phase P2 1"), (std::vector<std::string>{"error: no operating room P2"}));
  EXPECT_EQ(control(conn, "phase OR99 1"), (std::vector<std::string>{"error: no operating room OR99"}));
  // None of the refused clock commands moved the clock.
  EXPECT_EQ(control(conn, "clock"), (std::vector<std::string>{"ok 1765699800.000"}));

  end_thread(channel.thread, 5.0);
}

TEST_F(StandinTest, TheControlChannelSwitchesDialects) {
  const ControlChannel channel = start_control_channel(standin);
  ASSERT_TRUE(channel.thread.truthy());
  Value conn = tcp::connect(Value(LOOPBACK), Value(channel.port), 2.0);
  Value c = client();
  const double since = list_ref(cmd(c, "LOGIN", "5282", "0", "h"), 1).to_double();

  // The count after ok is the number of dialects switched on, none yet.
  EXPECT_EQ(control(conn, "dialect"), (std::vector<std::string>{"ok 0"}));
  EXPECT_EQ(control(conn, "dialect room-fields on"), (std::vector<std::string>{"ok"}));
  // With room-fields on, a room entry carries its users followed by further fields, here a bed
  // text and a number.
  EXPECT_EQ(write(list_ref(cmd(c, "GETROOMS", "5282"), 3)), R"(("OR4" ("Berg" "Demo") "bed 3" 3))");
  EXPECT_EQ(control(conn, "dialect bare-offers on"), (std::vector<std::string>{"ok"}));
  EXPECT_EQ(control(conn, "offer Amsel Berg"), (std::vector<std::string>{"ok"}));
  Value mail = cmd(c, "GETMESSAGES", "5282", since);
  ASSERT_EQ(list_length(mail), 2);
  // With bare-offers on, the offer text ends at the question, without the bar and the rooms.
  EXPECT_EQ(list_ref(list_ref(mail, 1), 1).utf8(), "Amsel:Transfer rooms?");

  // The answers travel the wire as chosen, each a value of another kind.
  const std::pair<const char*, const char*> answers[] = {
      {"#f", "#f"}, {"()", "()"}, {"0", "0"}, {"\"done\"", "\"done\""}, {" ( 1  \"a b\" ) ", "(1 \"a b\")"}};
  for (const auto& [typed, written] : answers) {
    SCOPED_TRACE(typed);
    // The typed value is read as a datum and written back out, so extra spaces inside and around
    // the list are gone in the reply.
    EXPECT_EQ(control(conn, std::string("dialect answer ") + typed), (std::vector<std::string>{"ok"}));
    EXPECT_EQ(write(cmd(c, "SETMYROOMS", "5282", list({Value("OR4")}))), written);
    EXPECT_EQ(write(cmd(c, "SETPHONEBOOK", "5282", Value::null())), written);
    EXPECT_EQ(write(cmd(c, "OFFERROOMS", "5282", "Chen")), written);
    EXPECT_EQ(write(cmd(c, "SENDMESSAGE", "5282", "Chen", "Hello")), written);
    // OR99 is no room, and that refusal is not replaced by the chosen answer.
    EXPECT_TRUE(cmd(c, "SETMYROOMS", "5282", list({Value("OR99")})).is_false()) << "a refusal stays false";
  }
  EXPECT_EQ(control(conn, "dialect"),
            (std::vector<std::string>{"room-fields on", "bare-offers on", R"(answer (1 "a b"))", "ok 3"}));

  ASSERT_NO_FATAL_FAILURE(
      expect_refused(conn, {"dialect answer", "dialect answer 1 2", "dialect answer (1", "dialect answer #x",
                            "dialect room-fields", "dialect room-fields yes", "dialect shouting on", "dialect off"}));
  EXPECT_EQ(control(conn, "dialect answer off"), (std::vector<std::string>{"ok"}));
  EXPECT_EQ(control(conn, "dialect room-fields off"), (std::vector<std::string>{"ok"}));
  EXPECT_EQ(control(conn, "dialect"), (std::vector<std::string>{"bare-offers on", "ok 1"}));
  EXPECT_EQ(cmd(c, "SETMYROOMS", "5282", list({Value("OR5")})).kind(), Kind::True);
  // With room-fields off, a room entry is back to two elements.
  EXPECT_EQ(list_length(list_ref(cmd(c, "GETROOMS", "5282"), 0)), 2);

  end_thread(channel.thread, 5.0);
}

// A message with a time and a priority of any kind and size travels as it was given, in the replies to
// "GETMESSAGES" and in the lists that "LOGIN" hands back; the mailbox still orders it by the
// server's clock.
TEST_F(StandinTest, TheControlChannelSendsMessagesOfAnyTimeAndPriority) {
  const ControlChannel channel = start_control_channel(standin);
  ASSERT_TRUE(channel.thread.truthy());
  Value conn = tcp::connect(Value(LOOPBACK), Value(channel.port), 2.0);
  Value c = client();
  const double since = list_ref(cmd(c, "LOGIN", "4711", "0", "h"), 1).to_double();
  // LOGOUT at the login time, before any message is sent.
  EXPECT_TRUE(cmd(c, "LOGOUT", "4711", since, Value::null(), Value::null()).truthy());

  EXPECT_EQ(control(conn, "message Amsel 1765699200000.0 3 OR2:Asystole|HR 0"), (std::vector<std::string>{"ok 1"}));
  // A message to the room OR1 reaches two users, so the count is 2.
  EXPECT_EQ(control(conn, "message OR1 32503680000 11 OR1:Eleven"), (std::vector<std::string>{"ok 2"}));
  EXPECT_EQ(control(conn, "message Amsel +nan.0 -12 OR1:Minus twelve"), (std::vector<std::string>{"ok 1"}));
  EXPECT_EQ(control(conn, "message Amsel 5 99999999999999999999999 OR3:big"), (std::vector<std::string>{"ok 1"}));
  EXPECT_EQ(control(conn, "message Amsel 1e300 1 Berg:hello"), (std::vector<std::string>{"ok 1"}));
  EXPECT_EQ(control(conn, "message Amsel 6 2.5 OR1:half"), (std::vector<std::string>{"ok 1"}));
  EXPECT_EQ(control(conn, "message Amsel \"noon\" \"2\" OR1:word"), (std::vector<std::string>{"ok 1"}));
  // The reply lists the messages newest sent first, though their own times and priorities are in
  // no order and of mixed kinds.
  const std::string sent =
      "((\"noon\" \"OR1:word\" \"2\") (6 \"OR1:half\" 2.5) "
      "(1e300 \"Berg:hello\" 1) (5 \"OR3:big\" 99999999999999999999999) (+nan.0 \"OR1:Minus twelve\" -12) "
      "(32503680000 \"OR1:Eleven\" 11) (1765699200000.0 \"OR2:Asystole|HR 0\" 3))";
  Value msgs = cmd(c, "GETMESSAGES", "4711", since);
  ASSERT_TRUE(msgs.is_pair());
  EXPECT_EQ(write(msgs.cdr()), sent);
  Value login = cmd(c, "LOGIN", "4711", "0", "h");
  ASSERT_EQ(list_length(login), 5);
  // LOGIN splits each room message at the colon into room and text, adds #f, and appends the part
  // after the bar as a last element, as with "HR 0".
  EXPECT_EQ(write(list_ref(login, 2)),
            "((\"noon\" \"OR1\" \"word\" \"2\" #f) (6 \"OR1\" \"half\" 2.5 #f) "
            "(5 \"OR3\" \"big\" 99999999999999999999999 #f) (+nan.0 \"OR1\" \"Minus twelve\" -12 #f) "
            "(32503680000 \"OR1\" \"Eleven\" 11 #f) (1765699200000.0 \"OR2\" \"Asystole\" 3 #f \"HR 0\"))");
  // The message from Berg, which names no room, is listed apart in the fifth element of the LOGIN
  // reply.
  EXPECT_EQ(write(list_ref(login, 4)), "((1e300 \"Berg\" \"hello\" 0))");

  // A missing text, an unclosed list or an unclosed string all get the same usage line.
  for (const char* bad : {"message Amsel 5 2", "message Amsel (5 2 OR1:x", "message Amsel 5 \"2 OR1:x"}) {
    auto reply = control(conn, bad);
    ASSERT_EQ(reply.size(), 1u) << bad;
    EXPECT_EQ(reply[0], "error: message TO TIME PRIORITY TEXT") << bad;
  }
  // An unknown recipient is no error; the count is simply 0.
  EXPECT_EQ(control(conn, "message Nobody 5 2 OR1:x"), (std::vector<std::string>{"ok 0"}));

  end_thread(channel.thread, 5.0);
}

// A flood puts its numbered alerts ahead of the simulation's messages in every message reply,
// numbered on across replies, until it is ended.
TEST_F(StandinTest, TheControlChannelFloodsEveryMessageReply) {
  const ControlChannel channel = start_control_channel(standin);
  ASSERT_TRUE(channel.thread.truthy());
  Value conn = tcp::connect(Value(LOOPBACK), Value(channel.port), 2.0);
  Value c = client();
  const double since = list_ref(cmd(c, "LOGIN", "4711", "0", "h"), 1).to_double();
  auto texts = [&] {
    std::vector<std::string> out;
    Value reply = cmd(c, "GETMESSAGES", "4711", since);
    for (Value m = reply.is_pair() ? reply.cdr() : Value(); m.is_pair(); m = m.cdr()) {
      // Every message, flooded or not, carries the reply's update time as its own.
      EXPECT_TRUE(equal(list_ref(m.car(), 0), reply.car())) << "at the reply's update time";
      out.push_back(list_ref(m.car(), 1).utf8() + " " + write(list_ref(m.car(), 2)));
    }
    return out;
  };

  // Three alerts are put ahead of the page, numbered down from #3, all with priority 2.
  EXPECT_EQ(control(conn, "flood 3"), (std::vector<std::string>{"ok"}));
  standin.sim().page("OR2", 2, "SpO2 low");
  std::vector<std::string> first = texts();
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(
      std::vector<std::string>(first.begin(), first.begin() + 3),
      (std::vector<std::string>{"OR1:Low SpO2 #3|SpO2 87 %;HR 112 /min 2", "OR1:Low SpO2 #2|SpO2 87 %;HR 112 /min 2",
                                "OR1:Low SpO2 #1|SpO2 87 %;HR 112 /min 2"}));
  EXPECT_EQ(first[3].rfind("OR2:SpO2 low|", 0), 0u) << first[3];
  EXPECT_EQ(control(conn, "flood 2 3"), (std::vector<std::string>{"ok"}));
  // Two more alerts at priority 3 go on from where the first flood stopped, so the newest is #5.
  EXPECT_EQ(std::vector<std::string>(texts()).at(0), "OR1:Low SpO2 #5|SpO2 87 %;HR 112 /min 3");
  EXPECT_EQ(standin.flooded(), 5);
  EXPECT_EQ(control(conn, "flood 0"), (std::vector<std::string>{"ok"}));
  // With the flood ended, no alert remains, only the page.
  EXPECT_EQ(texts().size(), 1u) << "only the page, which is newer than since";

  ASSERT_NO_FATAL_FAILURE(
      expect_refused(conn, {"flood", "flood x", "flood -1", "flood 100001", "flood 5 0", "flood 5 11", "flood 5 2 1"}));
  end_thread(channel.thread, 5.0);
}

// A clock that follows the system clock keeps running after a skip, ahead of the system clock.
TEST(StandinClock, ASkippedRunningClockRunsOn) {
  SimConfig cfg;
  // With every event interval at zero the simulation sends nothing of its own while the test
  // watches its clock.
  cfg.alert_every = cfg.emergency_every = cfg.chat_every = cfg.offer_every = 0;
  Sim sim(cfg);
  const double before = sim.now();
  // skip_clock returns the new time: at least an hour past before, yet not past what now() reads
  // right after.
  const double skipped = sim.skip_clock(3600);
  EXPECT_GE(skipped, before + 3600);
  EXPECT_LT(skipped, sim.now() + 1e-3);
  EXPECT_TRUE(eventually([&] { return sim.now() > skipped; }));
  auto system = [] {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  // After the skip the clock stays about an hour ahead of the system clock, allowing one second of
  // slack.
  EXPECT_GE(sim.now(), system() + 3599);
}

TEST(StandinKey, SixteenHexDigitsOrNothing) {
  // Each pair of hex digits, in either case, becomes one byte, the first digit the high half.
  EXPECT_EQ(parse_rpc_key("0123456789abcDEF"), (RpcKey{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}));
  // Refused: empty, fifteen and seventeen digits, a non-hex letter, and a leading space.
  for (const char* bad : {"", "0123456789abcde", "0123456789abcdef0", "0123456789abcdeg", " 123456789abcdef"})
    EXPECT_FALSE(parse_rpc_key(bad).has_value()) << bad;
}

}  // namespace
}  // namespace tavimo::velquor::test
