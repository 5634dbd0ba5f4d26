// Login and logout against the stand-in server: the requests of a login and of the first turn of
// the communication thread, the choice of server, the faults a login survives (each refused
// quietly, after which a login works), the ages of the messages of the login reply, and the
// logout by three taps on the Overview button.
#include <unistd.h>

#include <cmath>
#include <limits>

#include "comms/serialize.h"
#include "core/exact.h"
#include "core/number.h"
#include "gui/frame/keys.h"
#include "platform/sysinfo.h"
#include "session_fixture.h"
#include "tests/support/sanitizer.h"

namespace tavimo::sessiontest {
namespace {

std::string host() {
  char buf[256] = {};
  gethostname(buf, sizeof buf - 1);
  return buf;
}

using LoginTest = Session;

TEST_F(LoginTest, FourthDigitLogsInAndStartsTheCommunicationThread) {
  type_pin("471");
  EXPECT_EQ(pin_display(), "X X X ");
  EXPECT_EQ(main_written("Key"), "\"471\"");
  EXPECT_EQ(request_count(), 0u) << "three digits send nothing";

  key('1');
  ASSERT_EQ(client_state().ui.mode, MODE_OVERVIEW);
  std::vector<std::string> r = requests();
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r[0], "(\"LOGIN\" \"4711\" \"" + number_to_string(system_buildepoch()) + "\" \"" + host() + "\")");
  EXPECT_EQ(r[1], "(\"GETMYROOMS\" \"4711\")");
  EXPECT_EQ(r[2], "(\"GETROOMS\" \"4711\")");
  EXPECT_EQ(r[3], "(\"GETPHONEBOOK\" \"4711\")");
  for (size_t i = 4; i < r.size(); ++i) EXPECT_EQ(r[i].rfind("(\"GETMESSAGES\"", 0), 0u) << "before the first turn";

  EXPECT_EQ(main_written("UserName"), "\"Amsel\"");
  EXPECT_EQ(main_written("myRooms"), "(\"OR1\" \"OR2\" \"OR3\")");
  EXPECT_EQ(list_length(main_ref("Rooms")), 12);
  for (const char* room : {"OR1", "OR8", "P1", "P4"}) EXPECT_TRUE(store_p(Value(room)).truthy()) << room;
  EXPECT_TRUE(is_list(main_ref("Phonebook")));
  EXPECT_TRUE(thread_p(main_ref("Thread")));
  EXPECT_TRUE(main_ref("RupiClient").is_table());
  EXPECT_TRUE(client_state().screen.overview.truthy());
  EXPECT_EQ(pin_display(), "");
  EXPECT_EQ(main_written("Key"), "\"4711\"");
  EXPECT_EQ(write(menu_get(client_state().shell.navigation_bar, "value")), "2");
  EXPECT_EQ(write(client_state().ui.battery_tstamp), "0.0");
  EXPECT_TRUE(client_state().session.login_active);
  EXPECT_EQ(lines("STATUS"), std::vector<std::string>{}) << "the login logs no screen line";

  // The first turn of the thread: the messages since the login's update time, then the rest.
  Value since = main_ref("LastUpdateTime");
  size_t before = request_count();
  wake_until("GETROOMS", 2);
  std::vector<std::string> turn = requests(before);
  turn.resize(5);
  EXPECT_EQ(turn, (std::vector<std::string>{"(\"GETMESSAGES\" \"4711\" " + write(since) + ")",
                                            "(\"GETREMINDERS\" \"4711\")", "(\"GETOVERVIEW\" \"4711\")",
                                            "(\"GETUSERS\" \"4711\")", "(\"GETROOMS\" \"4711\")"}));
  EXPECT_EQ(main_written("Users"), "((\"Amsel\" 1) (\"Berg\" 0) (\"Chen\" 0) (\"Dahl\" 0) (\"Demo\" 0) (\"Engel\" 0))");
  EXPECT_TRUE(main_ref("LastUpdateTimeLocal").truthy());
}

// The demo server takes the PINs below the threshold ("1000"), the production server the others;
// the choice is made anew at every attempt. One of the two names did not resolve.
TEST_F(LoginTest, PinChoosesTheServerAtEveryAttempt) {
  struct Case {
    bool demo_resolves;
    std::string first, second;  // refused, then accepted
  } cases[] = {{false, "0042", "4711"}, {true, "4711", "0042"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " then " + c.second);
    client_state().server.demo_addr = c.demo_resolves ? Value("127.0.0.1") : Value(false);
    client_state().server.zelh_addr = c.demo_resolves ? Value(false) : Value("127.0.0.1");
    size_t before = request_count();
    type_pin(c.first);
    EXPECT_EQ(client_state().ui.mode, MODE_LOGIN);
    EXPECT_FALSE(rupi::addr.truthy());
    EXPECT_EQ(request_count(), before) << "an unresolved server gets nothing";
    EXPECT_EQ(main_written("Key"), "\"\"");
    login(c.second);
    EXPECT_EQ(write(rupi::addr), "\"127.0.0.1\"");
    ASSERT_FALSE(requests(before).empty());
    EXPECT_EQ(requests(before).front(),
              "(\"LOGIN\" \"" + c.second + "\" \"" + number_to_string(system_buildepoch()) + "\" \"" + host() + "\")");
    stop_thread();
    client_state().ui.mode = MODE_LOGIN;
    store_set(Value("main"), Value("Key"), Value(""));
  }
}

// Every fault of the server at login is a refusal: the PIN display and "Key" are cleared, nothing
// of a user is stored, no thread starts, and the next four digits log in once the server is sound.
TEST_F(LoginTest, FaultsAtLoginAreRefusedQuietly) {
  const Value good_key = client_state().server.key;
  struct Case {
    const char* name;
    std::string pin;
    std::function<void()> fault, mend;
    bool warns;
    const char* error;  // the one ERROR line, or nullptr for none
  } cases[] = {
      {"unknown PIN", "1234", [] {}, [] {}, false, nullptr},
      {"server down", "4711", [this] { standin->stop(); }, [this] { ASSERT_TRUE(standin->start()); }, false, nullptr},
      {"wrong key", "4711", [] { client_state().server.key = Value::u8vector(std::vector<uint8_t>(8, 0x55)); },
       [&good_key] { client_state().server.key = good_key; }, false,
       "the server closed a new connection without replying: is TAVIMO_RPC_KEY the server's?"},
      {"reply past the deadline", "4711", [this] { standin->delay_next(1.5); }, [] {}, false, nullptr},
      {"connection dropped", "4711", [this] { standin->drop_next(); }, [] {}, false,
       "the server closed a new connection without replying: is TAVIMO_RPC_KEY the server's?"},
      {"reply of three elements", "4711", [this] { standin->malformed_next(velquor::Malformed::Element); }, [] {}, true,
       nullptr},
      {"reply that is not a list", "4711", [this] { standin->malformed_next(velquor::Malformed::Shape); }, [] {}, true,
       nullptr},
      {"demo server unresolvable", "0042", [] { client_state().server.demo_addr = Value(false); },
       [] { client_state().server.demo_addr = Value("127.0.0.1"); }, false,
       "LOGIN: the Velquor host localhost does not resolve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logged.clear();
    c.fault();
    type_pin(c.pin.substr(0, 3));
    EXPECT_EQ(pin_display(), "X X X ");
    key(c.pin[3]);
    EXPECT_EQ(client_state().ui.mode, MODE_LOGIN);
    EXPECT_EQ(pin_display(), "");
    EXPECT_EQ(main_written("Key"), "\"\"");
    EXPECT_FALSE(main_ref("UserName").truthy());
    EXPECT_FALSE(main_ref("Thread").truthy());
    EXPECT_FALSE(client_state().session.login_active);
    EXPECT_EQ(lines("WARNING").size(), c.warns ? 1u : 0u);
    // The in-process server logs its own side of a bad request; the client's lines are these.
    std::vector<std::string> client_errors;
    for (const auto& l : lines("ERROR"))
      if (l.find("TAVIMO_RPC_KEY") != std::string::npos || l.rfind("LOGIN", 0) == 0) client_errors.push_back(l);
    EXPECT_EQ(client_errors, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    EXPECT_TRUE(lines("STATUS").empty());
    c.mend();
  }
  login("4711");
  EXPECT_EQ(main_written("UserName"), "\"Amsel\"");
}

// Replies that do not decode under the client's key are told once per handle, not per request.
TEST_F(LoginTest, RepliesThatDoNotDecodeAreToldOncePerHandle) {
  Value wrong = Value::u8vector(std::vector<uint8_t>(8, 0x55));
  Value client = rupi_client(Value(0), wrong, Value("127.0.0.1"), Value(standin->port()));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(rupi_cmd(client, Value("GETUSERS"), Value("4711")).truthy());
  // The in-process server logs its own side (its first undecodable frame from the address); the
  // client's lines are the rest.
  std::vector<std::string> client_errors;
  for (const auto& l : lines("ERROR"))
    if (l.find("undecodable frame") == std::string::npos) client_errors.push_back(l);
  EXPECT_EQ(client_errors, std::vector<std::string>{
                               "the server closed a new connection without replying: is TAVIMO_RPC_KEY the server's?"});
  Value port = table_ref(client, "CmdPort", Value(false));
  if (tcp::port_p(port)) tcp::close(port);
}

// The terminate hook, which the window's close and the stop signals run, logs a logged-in user
// out.
TEST_F(LoginTest, TerminateLogsOut) {
  app_terminate();
  EXPECT_EQ(count("LOGOUT"), 0) << "nobody is logged in";
  login("4711");
  stop_thread();
  app_terminate();
  EXPECT_EQ(count("LOGOUT"), 1);
}

// Alerts of the login reply 6 hours old or older and chat messages 7 days old or older are
// dropped, by the client's clock; a four-element reply leaves "ChatMessages" as it was.
TEST_F(LoginTest, LoginReplyMessagesExpire) {
  at(1000.0);
  double now = T0 + 1000.0;
  store_set(Value("main"), Value("Key"), Value("4711"));
  auto alert = [](double t, const char* body) {
    return list({Value(t), Value("OR1"), Value(body), Value(2), Value(false)});
  };
  auto chat = [](double t, const char* text) { return list({Value(t), Value("Berg"), Value(text), Value(0)}); };
  Value alerts = list({alert(now - 10, "new"), Value("not a record"), alert(now - 21599, "kept"),
                       alert(now - 21600, "dropped"), alert(now - 90000, "old")});
  Value chats = list({chat(now - 604799, "kept"), chat(now - 604800, "dropped")});

  ASSERT_TRUE(login_accept(list({Value("Amsel"), Value(now), alerts, Value::null(), chats})));
  EXPECT_EQ(main_written("AlertMessages"),
            write(list({alert(now - 10, "new"), Value("not a record"), alert(now - 21599, "kept")})))
      << "an element that is not a record has no age and stays in its place";
  EXPECT_EQ(main_written("ChatMessages"), write(list({chat(now - 604799, "kept")})));
  EXPECT_EQ(lines("WARNING").size(), 1u) << "the element that is not a record";
  stop_thread();

  Value earlier = list({chat(now - 5, "earlier")});
  store_set(Value("main"), Value("ChatMessages"), earlier);
  ASSERT_TRUE(login_accept(list({Value("Amsel"), Value(now), Value::null(), Value::null()})));
  EXPECT_EQ(main_written("ChatMessages"), write(earlier));
  EXPECT_EQ(main_written("AlertMessages"), "()");
}

TEST_F(LoginTest, ThreeOverviewTapsLogOutAndTheNextLoginSendsTheQueuedLine) {
  login("4711");
  wake_until("GETROOMS", 2);
  nav(2);
  nav(2);
  EXPECT_EQ(client_state().ui.mode, MODE_OVERVIEW);
  EXPECT_EQ(count("LOGOUT"), 0);
  std::string expected = "(\"LOGOUT\" \"4711\" " + main_written("LastUpdateTime") + " " +
                         main_written("AlertMessages") + " " + main_written("ChatMessages") + ")";
  Value thread = main_ref("Thread");
  nav(2);
  EXPECT_EQ(client_state().ui.mode, MODE_LOGIN);
  ASSERT_EQ(count("LOGOUT"), 1);
  EXPECT_EQ(requests().back(), expected);
  EXPECT_EQ(main_written("Key"), "\"\"");
  EXPECT_FALSE(client_state().session.login_active);
  bool ended = false;
  try {
    thread_join(thread, 5.0);
  } catch (const Error&) {
    ended = true;  // a terminated thread reports its end when joined
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(main_written("LogBuffer"), "(\"Battery: -1%\" \"Screen: Unknown\")");
  size_t after_logout = request_count();
  thread_sleep(0.1);
  EXPECT_EQ(request_count(), after_logout) << "the stopped thread sends nothing";

  // The next login's thread sends the line queued at the logout, once.
  login("4711");
  wake_until("GETROOMS", 2);
  EXPECT_TRUE(eventually([&] { return !main_ref("LogBuffer").truthy(); }));
  std::vector<std::string> sent;
  for (const auto& r : requests(after_logout))
    if (r.rfind("(\"LOG\"", 0) == 0) sent.push_back(r);
  EXPECT_EQ(sent, (std::vector<std::string>{"(\"LOG\" \"4711\" \"Battery: -1%\")",
                                            "(\"LOG\" \"4711\" \"Screen: Unknown\")"}));
}

TEST_F(LoginTest, LogoutWithTheServerGoneStillReturnsToTheLoginScreen) {
  login("4711");
  standin->stop();
  for (int i = 0; i < 3; ++i) nav(2);
  EXPECT_EQ(client_state().ui.mode, MODE_LOGIN);
  EXPECT_EQ(main_written("Key"), "\"\"");
  ASSERT_TRUE(standin->start());
  login("5282");
  EXPECT_EQ(main_written("UserName"), "\"Berg\"");
  EXPECT_EQ(main_written("myRooms"), "(\"OR4\" \"OR5\")");
}

// Lists of a long shift, far more than 1 MiB once serialised, go to the server at logout and come
// back whole at the next login: every alert, answered or not, and every chat line.
TEST_F(LoginTest, LargeListsSurviveLogoutAndLogin) {
#if defined(TAVIMO_UNDER_TSAN)
  // Half a minute under the thread sanitizer; the other login tests run the same threads.
  GTEST_SKIP() << "too slow under the thread sanitizer";
#endif
  login("4711");
  stop_thread();
  const double now = sys::now;
  ListBuilder alerts, chats;
  for (int i = 0; i < 8000; ++i) {
    const double t = now - 2 - i * 2.0;
    alerts.push(list({Value(t), Value("OR" + std::to_string(i % 8 + 1)), Value("SpO2 low"), Value(2), Value(false),
                      Value("SpO2 87 %;HR 112 /min;etCO2 41 mmHg")}));
    alerts.push(list({Value(t - 1), Value("OR2"), Value("Hypotension"), Value(-8), Value("On my way")}));
    chats.push(
        list({Value(t), Value("Berg"), Value("line " + std::to_string(i) + " of a long shift's chat"), Value(i % 2)}));
  }
  const Value sent_alerts = alerts.finish(), sent_chats = chats.finish();
  ASSERT_GT(object_to_u8vector(list({sent_alerts, sent_chats})).hlength(), size_t{1} << 20);
  store_set(Value("main"), Value("AlertMessages"), sent_alerts);
  store_set(Value("main"), Value("ChatMessages"), sent_chats);

  for (int i = 0; i < 3; ++i) nav(2);
  ASSERT_EQ(client_state().ui.mode, MODE_LOGIN);
  EXPECT_EQ(count("LOGOUT"), 1);
  store_set(Value("main"), Value("AlertMessages"), Value::null());
  store_set(Value("main"), Value("ChatMessages"), Value::null());

  login("4711");
  EXPECT_EQ(list_length(main_ref("AlertMessages")), 16000);
  EXPECT_EQ(list_length(main_ref("ChatMessages")), 8000);
  // Compared whole: a written form would stop after its first few thousand characters.
  EXPECT_TRUE(equal(main_ref("AlertMessages"), sent_alerts));
  EXPECT_TRUE(equal(main_ref("ChatMessages"), sent_chats));
  EXPECT_TRUE(lines("ERROR").empty()) << lines("ERROR").front();
  EXPECT_TRUE(lines("WARNING").empty()) << lines("WARNING").front();
}

// Lists beyond the limits of a logout lose their oldest answered alerts and chat records, with a
// WARNING line that counts them; the server keeps the rest, every unanswered alert included.
TEST_F(LoginTest, ListsBeyondTheLimitsLoseTheirOldestAnsweredRecords) {
  login("4711");
  stop_thread();
  const double now = sys::now;
  auto alert = [&](double age, int priority) {
    return list({Value(now - age), Value("OR1"), Value("SpO2 low"), Value(priority),
                 priority > 0 ? Value(false) : Value("OK")});
  };
  auto chat = [&](double age) { return list({Value(now - age), Value("Berg"), Value("a line"), Value(0)}); };
  store_set(Value("main"), Value("AlertMessages"),
            list({alert(10, 2), alert(20, -8), alert(30, -7), alert(40, 3), alert(50, -8), alert(60, 2)}));
  store_set(Value("main"), Value("ChatMessages"), list({chat(15), chat(25), chat(35), chat(45)}));
  const Value kept_alerts = list({alert(10, 2), alert(20, -8), alert(40, 3), alert(60, 2)});
  const Value kept_chats = list({chat(15), chat(25)});
  const Value sent = list({Value("LOGOUT"), main_ref("Key"), main_ref("LastUpdateTime"), kept_alerts, kept_chats});
  const uint64_t unbounded = std::numeric_limits<uint64_t>::max();
  logged.clear();

  EXPECT_TRUE(rupi_logout(LogoutLimits{object_to_u8vector(sent).hlength(), {unbounded, unbounded}}));
  EXPECT_EQ(lines("WARNING"), std::vector<std::string>{"LOGOUT: 4 records left out to fit one frame (answered alerts "
                                                       "and chat messages first, oldest first; 0 unanswered alerts)"});
  EXPECT_TRUE(lines("ERROR").empty());
  // Back at the login screen, as the logout of the navigation bar leaves the client.
  store_set(Value("main"), Value("Key"), Value(""));
  store_set(Value("main"), Value("AlertMessages"), Value::null());
  store_set(Value("main"), Value("ChatMessages"), Value::null());
  client_state().ui.mode = MODE_LOGIN;
  login("4711");
  EXPECT_EQ(main_written("AlertMessages"), write(kept_alerts));
  EXPECT_EQ(main_written("ChatMessages"), write(kept_chats));
}

// A login whose update time is any real number logs in: in year 3000, in milliseconds, an integer
// beyond any clock, not a number. The update time of a poll is kept alike, and both go back to the
// server as they came: with the next "GETMESSAGES" and with "LOGOUT".
TEST_F(LoginTest, AnUpdateTimeOfAnyNumberLogsInAndGoesBackAsItCame) {
  const Value times[] = {Value(32503680000.0), Value(1765699200000.0), exact_integer(mpz_class(1) << 100),
                         Value(std::nan(""))};
  for (const Value& t : times) {
    SCOPED_TRACE(write(t));
    standin->answer_next("LOGIN", list({Value("Amsel"), t, Value::null(), Value::null(), Value::null()}));
    login("4711");
    EXPECT_EQ(main_written("LastUpdateTime"), write(t));
    stop_thread();

    standin->answer_next("GETMESSAGES", Value::cons(t, Value::null()));
    comm::turn(Value("main"));
    EXPECT_EQ(main_written("LastUpdateTime"), write(t));
    size_t before = request_count();
    comm::turn(Value("main"));
    ASSERT_FALSE(requests(before).empty());
    EXPECT_EQ(requests(before).front(), "(\"GETMESSAGES\" \"4711\" " + write(t) + ")");
    EXPECT_NE(main_written("LastUpdateTime"), write(t)) << "the stand-in's own update time";

    standin->answer_next("GETMESSAGES", Value::cons(t, Value::null()));
    comm::turn(Value("main"));
    before = request_count();
    for (int i = 0; i < 3; ++i) nav(2);
    ASSERT_EQ(client_state().ui.mode, MODE_LOGIN);
    std::vector<std::string> sent = requests(before);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().rfind("(\"LOGOUT\" \"4711\" " + write(t) + " ", 0), 0u) << sent.back();
  }
}

// A logout that the server does not answer with a value (it is gone, or it refuses the request)
// leaves an ERROR line, and the login screen's prompt says that the messages were not saved until
// a logout succeeds again.
TEST_F(LoginTest, LogoutWithoutAnAnswerIsLoggedAndShown) {
  auto prompt = [] {
    return display(glgui_widget_get(client_state().screen.login, client_state().shell.login_text, tavimo::key::label));
  };
  auto prompt_colour = [] {
    return glgui_widget_get(client_state().screen.login, client_state().shell.login_text, tavimo::key::color);
  };
  const std::string error = "LOGOUT: no answer from the server; it keeps the message lists of the previous logout";
  // The server gone: the lists may not have arrived.
  login("4711");
  stop_thread();
  standin->stop();
  logged.clear();
  for (int i = 0; i < 3; ++i) nav(2);
  ASSERT_EQ(client_state().ui.mode, MODE_LOGIN);
  EXPECT_EQ(lines("ERROR"), std::vector<std::string>{error});
  EXPECT_EQ(prompt(), "Messages not saved!");
  EXPECT_TRUE(num_eq(prompt_colour(), Orange));

  // The answer itself is not looked at: a server that answers false took the request all the same.
  ASSERT_TRUE(standin->start());
  login("4711");
  stop_thread();
  store_set(Value("main"), Value("Key"), Value("0000"));  // a PIN of nobody: the stand-in answers false
  logged.clear();
  for (int i = 0; i < 3; ++i) nav(2);
  EXPECT_TRUE(lines("ERROR").empty());
  EXPECT_EQ(prompt(), "Please enter your pin:");
  EXPECT_TRUE(num_eq(prompt_colour(), White));
}

}  // namespace
}  // namespace tavimo::sessiontest
