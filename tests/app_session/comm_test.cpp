// The communication thread's turns against the stand-in server: the requests of a turn in every
// state, the log lines that wait for the server, the malformed replies it survives, and the
// thread itself through a server that goes away and comes back, a reply past the deadline, and a
// logout in the middle of a request.
#include <algorithm>

#include "app/messaging/reply.h"
#include "app/overview/rows.h"
#include "app/shell/door.h"
#include "app/shell/messages.h"
#include "comms/rpc_frame.h"
#include "core/exact.h"
#include "session_fixture.h"

namespace tavimo::sessiontest {
namespace {

class CommTest : public Session {
 protected:
  // The start of communication for a user, with the thread made but not started: the test runs
  // the turns itself.
  void connect(const char* pin = "4711", const char* user = "Amsel") {
    store_set(Value("main"), Value("Key"), Value(pin));
    store_set(Value("main"), Value("UserName"), Value(user));
    init_server_communication(Value("main"));
    store_clear(Value("main"), Value("Thread"));
  }
  static void turn() { comm::turn(Value("main")); }

  // The WARNING lines logged about one command's replies.
  std::vector<std::string> warnings_of(const std::string& command) const {
    std::vector<std::string> out;
    for (const auto& l : lines("WARNING"))
      if (l.rfind(command + ":", 0) == 0) out.push_back(l);
    return out;
  }

  // Runs a turn in a thread of its own; `watch` is called between the test thread's short sleeps
  // until the turn has ended.
  void turn_aside(const std::function<void()>& watch) {
    Value t = thread_start(make_safe_thread([] { comm::turn(Value("main")); }, sym("turn")));
    for (int i = 0; i < 2000 && thread_join(t, 0.0, Value("running")).is_string(); ++i) {
      watch();
      thread_sleep(0.001);
    }
    thread_join(t, 5.0);
  }

  std::vector<std::string> log_requests(size_t from) const {
    std::vector<std::string> out;
    for (const auto& r : requests(from))
      if (r.rfind("(\"LOG\"", 0) == 0) out.push_back(r);
    return out;
  }
};

TEST_F(CommTest, StartRequestsComeFirstAndFillTheStores) {
  connect();
  EXPECT_EQ(commands(), (std::vector<std::string>{"GETMYROOMS", "GETROOMS", "GETPHONEBOOK"}));
  EXPECT_EQ(main_written("myRooms"), "(\"OR1\" \"OR2\" \"OR3\")");
  EXPECT_EQ(main_written("myRoomsGiven"), "(\"OR1\" \"OR2\" \"OR3\")");
  Value rooms = main_ref("Rooms");
  ASSERT_EQ(list_length(rooms), 12) << "stored unfiltered at the start";
  EXPECT_EQ(write(list_ref(rooms, 8)), "(\"P1\" (\"Dahl\"))");
  EXPECT_TRUE(store_p(Value("P3")).truthy());
  EXPECT_TRUE(is_list(main_ref("Phonebook")));

  // Start requests that fail: false for the rooms (nothing of an earlier login shows), the
  // phonebook stays.
  store_set(Value("main"), Value("Phonebook"), Value("earlier"));
  standin->drop_next(3);
  connect();
  EXPECT_FALSE(main_ref("myRooms").truthy());
  EXPECT_TRUE(main_ref("myRoomsGiven", Value::absent()).is_absent()) << main_written("myRoomsGiven");
  EXPECT_FALSE(main_ref("Rooms").truthy());
  EXPECT_EQ(main_written("Phonebook"), "\"earlier\"");
}

// The requests of one turn in each state, and the LOG lines after them, oldest first.
TEST_F(CommTest, TurnRequestsInEveryState) {
  connect();
  struct Case {
    const char* name;
    bool suspended;
    bool messages_fail;
    std::vector<std::string> expected;
  } cases[] = {
      {"running", false, false, {"GETMESSAGES", "GETREMINDERS", "GETOVERVIEW", "GETUSERS", "GETROOMS"}},
      {"suspended", true, false, {"GETMESSAGES", "GETREMINDERS"}},
      {"messages failed", false, true, {"GETMESSAGES", "GETOVERVIEW", "GETUSERS", "GETROOMS"}},
      {"suspended, messages failed", true, true, {"GETMESSAGES"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::suspended = c.suspended;
    if (c.messages_fail) standin->drop_next();
    for (const char* line : {"Screen: Messaging", "Screen: Overview", "Battery: 80%"}) log_remote(Value(line));
    size_t before = request_count();
    turn();
    std::vector<std::string> got = commands(before);
    std::vector<std::string> want = c.expected;
    for (int i = 0; i < 3; ++i) want.push_back("LOG");
    EXPECT_EQ(got, want);
    EXPECT_EQ(log_requests(before), (std::vector<std::string>{"(\"LOG\" \"4711\" \"Screen: Messaging\")",
                                                              "(\"LOG\" \"4711\" \"Screen: Overview\")",
                                                              "(\"LOG\" \"4711\" \"Battery: 80%\")"}));
    EXPECT_FALSE(main_ref("LogBuffer").truthy()) << "the key is gone";
  }
  app::suspended = false;
  size_t before = request_count();
  turn();
  EXPECT_EQ(commands(before).size(), 5u) << "an empty queue sends no LOG";
}

TEST_F(CommTest, TurnStoresWhatTheServerAnswers) {
  connect();
  store_set(Value("main"), Value("LastUpdateTime"), Value(T0 - 60));
  at(30);
  standin->sim().inject("Amsel", 2, "OR2:Check the line|HR 50 /min");
  turn();
  EXPECT_EQ(write(list_ref(main_ref("AlertMessages"), 0)),
            write(list(
                {Value(T0 + 30), Value("OR2"), Value("Check the line"), Value(2), Value(false), Value("HR 50 /min")})));
  EXPECT_GE(main_ref("LastUpdateTime").to_double(), T0 + 30);
  EXPECT_EQ(write(main_ref("LastUpdateTimeLocal")), write(Value(T0 + 30)));
  EXPECT_TRUE(is_list(main_ref("Reminders")));
  // Every room's store holds what the overview answers at this moment (a false value: no key).
  Value own = rupi_client(Value(0), client_state().server.key, Value("127.0.0.1"), rupi::port);
  Value overview = rupi_cmd(own, Value("GETOVERVIEW"), Value("4711"));
  tcp::close(table_ref(own, "CmdPort"));
  ASSERT_EQ(list_length(overview), 12);
  int values = 0;
  for (Value e = overview; e.is_pair(); e = e.cdr())
    for (Value kv = e.car().cdr(); kv.is_pair(); kv = kv.cdr(), ++values)
      EXPECT_EQ(write(store_ref(e.car().car(), kv.car().car())), write(list_ref(kv.car(), 1)))
          << write(e.car().car()) << " " << write(kv.car().car());
  EXPECT_EQ(values, 12 * 8);
  EXPECT_EQ(main_written("Users"), "((\"Amsel\" 1) (\"Berg\" 0) (\"Chen\" 0) (\"Dahl\" 0) (\"Demo\" 0) (\"Engel\" 0))");
  // Amsel follows no recovery place, so the P rooms are filtered out.
  Value rooms = main_ref("Rooms");
  EXPECT_EQ(list_length(rooms), 8);
  EXPECT_EQ(write(list_ref(rooms, 7).car()), "\"OR8\"");
}

// A line leaves the queue once its exchange went through: the lines queued while the server is
// away go out when it is back, once each, in their order; a line whose exchange fails stops the
// sending for the turn, so that no later line overtakes it; a line queued while the thread sends
// waits for a later turn.
TEST_F(CommTest, LogLinesWaitForTheServer) {
  connect();
  standin->stop();
  log_remote(Value("L1"));
  log_remote(Value("L2"));
  turn();
  EXPECT_EQ(main_written("LogBuffer"), "(\"L1\" \"L2\")");
  ASSERT_TRUE(standin->start());
  log_remote(Value("L3"));

  size_t before = request_count();
  standin->delay_next(0.05, 1000);
  bool armed = false;
  turn_aside([&] {
    if (!armed && log_requests(before).size() == 1) {
      standin->drop_next();  // the next request, L2, fails
      log_remote(Value("L4"));
      armed = true;
    }
  });
  standin->delay_next(0, 0);
  EXPECT_TRUE(armed);
  EXPECT_EQ(log_requests(before), (std::vector<std::string>{"(\"LOG\" \"4711\" \"L1\")", "(\"LOG\" \"4711\" \"L2\")"}));
  EXPECT_EQ(main_written("LogBuffer"), "(\"L2\" \"L3\" \"L4\")");

  before = request_count();
  turn();
  EXPECT_EQ(log_requests(before), (std::vector<std::string>{"(\"LOG\" \"4711\" \"L2\")", "(\"LOG\" \"4711\" \"L3\")",
                                                            "(\"LOG\" \"4711\" \"L4\")"}));
  EXPECT_FALSE(main_ref("LogBuffer").truthy());
  before = request_count();
  turn();
  EXPECT_TRUE(log_requests(before).empty());
}

// What the server answers to a line is not looked at: a server that answers false takes each
// line once, in its order, and the lines behind it go out in the same turn.
TEST_F(CommTest, LogLinesAnsweredFalseLeaveTheQueue) {
  connect();
  for (const char* line : {"Battery: -1%", "Screen: Messaging", "Screen: Overview"}) log_remote(Value(line));
  standin->refuse_next("LOG", 100);
  size_t before = request_count();
  turn();
  EXPECT_EQ(log_requests(before),
            (std::vector<std::string>{"(\"LOG\" \"4711\" \"Battery: -1%\")", "(\"LOG\" \"4711\" \"Screen: Messaging\")",
                                      "(\"LOG\" \"4711\" \"Screen: Overview\")"}));
  EXPECT_FALSE(main_ref("LogBuffer").truthy());
  log_remote(Value("Screen: Rooms"));
  before = request_count();
  turn();
  turn();
  EXPECT_EQ(log_requests(before), std::vector<std::string>{"(\"LOG\" \"4711\" \"Screen: Rooms\")"});
  standin->refuse_next("LOG", 0);
}

TEST_F(CommTest, LogQueueKeepsTheNewestThousandLines) {
  for (int i = 0; i < 1003; ++i) log_remote(Value("line " + std::to_string(i)));
  Value queued = main_ref("LogBuffer");
  ASSERT_EQ(list_length(queued), 1000);
  EXPECT_EQ(write(queued.car()), "\"line 3\"");
  EXPECT_EQ(write(list_ref(queued, 999)), "\"line 1002\"");
  std::vector<std::string> warnings = lines("WARNING");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "LogBuffer: more than 1000 lines wait for the server; the oldest are dropped");
  EXPECT_EQ(lines("STATUS").size(), 1003u) << "every line is still written to the local log";
}

// Replies broken inside: the broken elements are skipped with one WARNING line per reply, the
// sound ones are used, and the client goes on.
TEST_F(CommTest, MalformedElementsAreSkipped) {
  connect();
  turn();
  std::string users_before = main_written("Users");
  std::string reminders_before = main_written("Reminders");
  standin->sim().inject("Amsel", 3, "OR3:Severe hypotension");
  logged.clear();
  standin->malformed_next(velquor::Malformed::Element, 100);
  turn();
  standin->malformed_next(velquor::Malformed::Element, 0);

  // GETMESSAGES: a message without a sender and one of two elements, skipped; the real one kept.
  Value alerts = main_ref("AlertMessages");
  ASSERT_TRUE(alerts.is_pair());
  EXPECT_EQ(write(list_ref(alerts.car(), 2)), "\"Severe hypotension\"");
  EXPECT_EQ(list_length(alerts), 1);
  // GETREMINDERS has no such element: its reply is a text, which stores nothing.
  EXPECT_EQ(main_written("Reminders"), reminders_before);
  // GETUSERS without its second list: the first list still counts.
  EXPECT_EQ(main_written("Users"), "((\"Amsel\" 1))");
  EXPECT_NE(main_written("Users"), users_before);
  // GETOVERVIEW: the element 42 and the phase 7 skipped, the real OR1 element stored after them.
  EXPECT_NE(write(store_ref(Value("OR1"), Value("phase"))), "7");
  // GETROOMS: "OR9" skipped.
  EXPECT_EQ(list_length(main_ref("Rooms")), 8);
  std::vector<std::string> want = {
      "GETMESSAGES: skipped 2 elements; the first, a server message that is not a list of three elements: "
      "(1765699200.001 \"Velquor:no priority\")",
      "GETREMINDERS: the reply is not a list: \"malformed reply\"",
      "GETOVERVIEW: skipped an element that is not a room name followed by (key value) lists: 42",
      "GETOVERVIEW: skipped the \"phase\" 7 of \"OR1\"",
      "GETROOMS: skipped a room entry: \"OR9\"",
  };
  EXPECT_EQ(lines("WARNING"), want);

  size_t before = request_count();
  turn();
  EXPECT_EQ(commands(before).size(), 5u);
  EXPECT_NE(main_written("Users"), "#f");
}

// Replies of the wrong kind altogether (a text where a list is due) count as failed requests:
// nothing is stored.
TEST_F(CommTest, RepliesOfTheWrongKindStoreNothing) {
  connect();
  turn();
  store_set(Value("OR1"), Value("hr"), Value(999));
  std::vector<std::string> keys = {"LastUpdateTime", "LastUpdateTimeLocal", "Reminders", "Users",
                                   "Rooms",          "AlertMessages"};
  std::vector<std::string> before;
  for (const auto& k : keys) before.push_back(main_written(k.c_str()));
  standin->sim().inject("Amsel", 2, "OR1:Low SpO2");
  at(20);
  standin->malformed_next(velquor::Malformed::Shape, 100);
  turn();
  standin->malformed_next(velquor::Malformed::Shape, 0);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(main_written(keys[i].c_str()), before[i]) << keys[i];
  EXPECT_EQ(write(store_ref(Value("OR1"), Value("hr"))), "999");
  EXPECT_EQ(lines("WARNING").size(), 4u) << "GETMESSAGES, GETOVERVIEW, GETUSERS, GETROOMS";

  turn();
  EXPECT_EQ(write(list_ref(main_ref("AlertMessages").car(), 2)), "\"Low SpO2\"") << "the message was not lost";
}

// A room that the overview names but the client keeps no store for (one added after the login)
// is dropped at every poll, and named in the log once per login; the rooms named are bounded, so
// that a server naming ever new rooms grows neither the log nor the memory.
TEST_F(CommTest, AnOverviewRoomWithoutAStoreIsNamedOncePerLogin) {
  auto overview_warnings = [this] { return warnings_of("GETOVERVIEW"); };
  const Value reply =
      list({list({Value("OR9"), list({Value("hr"), Value(50)})}), list({Value("OR1"), list({Value("hr"), Value(70)})}),
            list({Value("X1"), list({Value("hr"), Value(60)})})});
  const std::vector<std::string> named = {"GETOVERVIEW: skipped an element of a room the client does not keep: \"OR9\"",
                                          "GETOVERVIEW: skipped an element of a room the client does not keep: \"X1\""};
  for (int login = 0; login < 2; ++login) {
    SCOPED_TRACE(login);
    connect();
    logged.clear();
    standin->answer_next("GETOVERVIEW", reply, 3);
    for (int i = 0; i < 3; ++i) turn();
    EXPECT_EQ(overview_warnings(), named);
    EXPECT_EQ(write(store_ref(Value("OR1"), Value("hr"))), "70") << "the rooms kept are written";
    EXPECT_FALSE(store_p(Value("OR9")).truthy());
  }

  ListBuilder many;
  for (int i = 0; i < 1000; ++i) many.push(list({Value("Z" + std::to_string(i)), list({Value("hr"), Value(60)})}));
  const Value flood = many.finish();
  connect();
  logged.clear();
  standin->answer_next("GETOVERVIEW", flood, 2);
  turn();
  std::vector<std::string> got = overview_warnings();
  ASSERT_EQ(got.size(), door::OVERVIEW_ROOMS_NAMED + 1);
  EXPECT_EQ(got[0], "GETOVERVIEW: skipped an element of a room the client does not keep: \"Z0\"");
  EXPECT_EQ(got.back(), "GETOVERVIEW: more than " + std::to_string(door::OVERVIEW_ROOMS_NAMED) +
                            " rooms the client does not keep; the others are skipped without a line");
  turn();
  EXPECT_EQ(overview_warnings().size(), got.size()) << "the second poll names nobody";
}

// A reminder list holding an element the client cannot read comes back at every turn, element
// and all; its line is written once per login, and again when what cannot be read changes or comes
// back after a list without it. The login's list is not a turn's and keeps its line.
TEST_F(CommTest, AnUnreadReminderElementIsNamedOncePerLogin) {
  auto reminder_warnings = [this] { return warnings_of("GETREMINDERS"); };
  const Value meeting = list({Value("OR1"), Value("Meeting"), Value(2)});
  const Value odd = list({Value("OR1"), Value("Meeting")});  // no "when"
  const Value with_odd = list({meeting, odd});
  const std::string odd_line =
      "GETREMINDERS: kept an element the client cannot read, as it came: (\"OR1\" \"Meeting\")";
  for (int login = 1; login <= 2; ++login) {
    SCOPED_TRACE(login);
    connect();
    standin->answer_next("GETREMINDERS", with_odd, 3);
    for (int i = 0; i < 3; ++i) turn();
    EXPECT_EQ(reminder_warnings(), std::vector<std::string>(login, odd_line));
    EXPECT_EQ(main_written("Reminders"), write(with_odd)) << "the element stays in the list";
  }

  struct Step {
    Value reply;
    const char* line;  // the line it writes, or nullptr for none
  } steps[] = {
      {with_odd, nullptr},
      {list({meeting, odd, Value(5)}),
       "GETREMINDERS: kept 2 elements the client cannot read, as they came; the first: (\"OR1\" \"Meeting\")"},
      {list({meeting, Value(5)}), "GETREMINDERS: kept an element the client cannot read, as it came: 5"},
      {list({meeting}), nullptr},
      {with_odd, odd_line.c_str()},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(write(step.reply));
    logged.clear();
    standin->answer_next("GETREMINDERS", step.reply);
    turn();
    EXPECT_EQ(reminder_warnings(), step.line ? std::vector<std::string>{step.line} : std::vector<std::string>{});
    EXPECT_EQ(main_written("Reminders"), write(step.reply));
  }

  logged.clear();
  EXPECT_EQ(write(door::reminders(with_odd, "LOGIN")), write(with_odd));
  EXPECT_EQ(write(door::reminders(with_odd, "LOGIN")), write(with_odd));
  EXPECT_EQ(lines("WARNING").size(), 2u) << "a line for each of the login's lists";
}

TEST_F(CommTest, ReplyPastTheDeadlineIsAFailedRequest) {
  connect();
  turn();
  standin->sim().inject("Amsel", 1, "Berg:Coffee?");
  std::string since = main_written("LastUpdateTime");
  size_t before = request_count();
  standin->delay_next(1.5);
  turn();
  EXPECT_EQ(commands(before), (std::vector<std::string>{"GETMESSAGES", "GETOVERVIEW", "GETUSERS", "GETROOMS"}));
  EXPECT_EQ(main_written("LastUpdateTime"), since);
  EXPECT_FALSE(main_ref("ChatMessages").truthy());
  turn();
  EXPECT_EQ(write(main_ref("ChatMessages").car().cdr()), "(\"Berg\" \"Coffee?\" 0)");
}

TEST_F(CommTest, UpdateHelpers) {
  door::make_room_store(Value("ZZ1"));
  store_clear(Value("ZZ1"), Value("hr"), Value("spo2"), Value("phase"), Value("other"));
  store_update_data(list({list({Value("ZZ1"), list({Value("hr"), Value(72)}), list({Value("spo2"), Value(98)})}),
                          list({Value("ZZ-none"), list({Value("hr"), Value(50)})})}));
  EXPECT_EQ(write(store_ref(Value("ZZ1"), Value("hr"))), "72");
  EXPECT_EQ(write(store_ref(Value("ZZ1"), Value("spo2"))), "98");
  EXPECT_FALSE(store_ref(Value("ZZ1"), Value("other")).truthy());
  EXPECT_FALSE(store_p(Value("ZZ-none")).truthy()) << "a room without a store is not made one";

  store_update_list(Value("ZZ1"), list({list({Value("phase"), Value(2)}), list({Value("hr")}), Value(5)}));
  EXPECT_EQ(write(store_ref(Value("ZZ1"), Value("phase"))), "2");
  EXPECT_EQ(write(store_ref(Value("ZZ1"), Value("hr"))), "72");
  EXPECT_EQ(lines("WARNING").size(), 3u) << "ZZ-none, which is no room of the client, and the two broken pairs";

  for (const Value& bad : {Value(-1), Value(4), Value(1.5), Value("2")}) {
    store_update_data(list({list({Value("ZZ1"), list({Value("phase"), bad})})}));
    EXPECT_EQ(write(store_ref(Value("ZZ1"), Value("phase"))), "2") << write(bad);
  }

  Value names = list({Value("a"), Value("b"), Value("c")});
  EXPECT_EQ(write(find_list_pos(names, Value("b"))), "1");
  EXPECT_EQ(write(find_list_pos(Value::null(), Value("b"))), "#f");
  EXPECT_EQ(write(find_list_pos(names, Value("d"))), "#f");
}

// The thread itself: it runs only after every screen is built, keeps polling through a server
// that goes away and comes back (the watchdog reports it meanwhile), and loses no alert.
TEST_F(CommTest, ServerGoneAndBackLosesNoAlert) {
  std::vector<std::string> built;
  bool early = false;
  for (auto [builder, name] : std::initializer_list<std::pair<screens::Builder*, const char*>>{
           {&client_state().modules.init_gui_waves, "waves"},
           {&client_state().modules.init_gui_rooms, "rooms"},
           {&client_state().modules.init_gui_trends, "trends"}})
    *builder = [&built, screen = name] { built.push_back(screen); };
  client_state().modules.init_gui_users = [&built] {
    built.push_back("users");
    client_state().screen.users = make_glgui();
    client_state().widget.user_list = glgui_widget_add(client_state().screen.users, {sym("list"), Value::null()});
  };
  client_state().modules.build_user_list = [&early] {
    if (!client_state().screen.users.truthy() || !client_state().widget.user_list.truthy()) early = true;
    return list({Value("row")});
  };

  login("4711");
  EXPECT_EQ(built, (std::vector<std::string>{"waves", "rooms", "users", "trends"}));
  wake_until("GETROOMS", 2);
  EXPECT_FALSE(early);
  EXPECT_EQ(write(glgui_widget_get(client_state().screen.users, client_state().widget.user_list, sym("list"))),
            "(\"row\")");
  event();
  EXPECT_NE(display(menu_get(client_state().shell.clock_, "label")), "OFFLINE");

  standin->stop();
  at(11);
  event();
  EXPECT_EQ(display(menu_get(client_state().shell.clock_, "label")), "OFFLINE");
  event();
  EXPECT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), "Connection Lost");
  EXPECT_EQ(popup_message(), "No communication with Velquor for 11sec. Trying to reconnect!");
  EXPECT_EQ(lines("STATUS").back(), "No communication with Velquor for 11sec");

  // The thread goes on trying while the server is away.
  size_t before = request_count();
  Value thread = main_ref("Thread");
  thread_send(thread, Value(true));
  thread_sleep(0.3);
  EXPECT_EQ(request_count(), before);

  // An emergency raised while the client could not ask for it.
  at(12);
  ASSERT_EQ(standin->sim().page("OR1", 3, "Severe hypotension"), 2);
  ASSERT_TRUE(standin->start());
  wake_until("GETMESSAGES");
  ASSERT_TRUE(eventually([] {
    Value a = main_ref("AlertMessages");
    return a.is_pair() && equal(list_ref(a.car(), 2), Value("Severe hypotension"));
  }));
  Value newest = main_ref("AlertMessages").car();
  EXPECT_EQ(write(list_ref(newest, 1)), "\"OR1\"");
  EXPECT_EQ(write(list_ref(newest, 2)), "\"Severe hypotension\"");
  EXPECT_EQ(write(list_ref(newest, 3)), "3");
  EXPECT_NE(display(menu_get(client_state().shell.clock_, "label")), "OFFLINE");

  // The "Connection Lost" pop-up goes after its 4 s, then the emergency shows.
  at(15.5);
  event();
  event();
  EXPECT_EQ(popup_title(), "OR1 send:");
  EXPECT_EQ(popup_message(), "Severe hypotension");
}

// A logout while the thread waits for a slow reply: "LOGOUT" waits its turn, the thread ends, and
// the next login polls with a new thread.
TEST_F(CommTest, LogoutDuringASlowRequest) {
  login("4711");
  int before = count("GETMESSAGES");
  standin->delay_next(0.6);
  thread_send(main_ref("Thread"), Value(true));
  ASSERT_TRUE(eventually([&] { return count("GETMESSAGES") > before; }));
  Value old = main_ref("Thread");
  for (int i = 0; i < 3; ++i) nav(2);
  EXPECT_EQ(client_state().ui.mode, MODE_LOGIN);
  EXPECT_EQ(count("LOGOUT"), 1);
  bool ended = false;
  try {
    thread_join(old, 5.0);
  } catch (const Error&) {
    ended = true;
  }
  EXPECT_TRUE(ended);
  ASSERT_TRUE(mutex_try_lock(rupi::mutex())) << "the exchange lock is free";
  mutex_unlock(rupi::mutex());

  login("4711");
  EXPECT_FALSE(main_ref("Thread").identical(old));
  wake_until("GETROOMS", 2);
}

// Replies of tens of thousands of malformed elements: each reply writes one WARNING line that
// counts them; the users and rooms keep their sound elements, and the reminders, which go back to
// the server, keep every element.
TEST_F(CommTest, AReplyOfManyMalformedElementsLogsOneLine) {
  connect();
  turn();
  const size_t n = 45000;
  ListBuilder junk;
  for (size_t i = 0; i < n; ++i) junk.push(Value(1));
  Value many = junk.finish();
  struct Case {
    const char* command;
    const char* key;
    Value reply;
    int64_t held;
    const char* line;  // the start of the reply's WARNING line
  } cases[] = {
      {"GETUSERS", "Users", list({Value::cons(Value("Berg"), many), Value::null()}), 1,
       "GETUSERS: skipped 45000 elements"},
      {"GETROOMS", "Rooms", Value::cons(list({Value("OR1"), list({Value("Berg")})}), many), 1,
       "GETROOMS: skipped 45000 elements"},
      {"GETREMINDERS", "Reminders", Value::cons(list({Value("OR1"), Value("Meeting"), Value(2)}), many), 45001,
       "GETREMINDERS: kept 45000 elements the client cannot read, as they came"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    standin->answer_next(c.command, c.reply);
    logged.clear();
    turn();
    EXPECT_EQ(list_length(main_ref(c.key)), c.held);
    std::vector<std::string> warnings;
    for (const auto& l : lines("WARNING"))
      if (l.rfind(std::string(c.command) + ":", 0) == 0) warnings.push_back(l);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].substr(0, warnings[0].find(';')), c.line);
  }
}

// A flood of messages poll after poll: the chat list keeps its newest records up to its bound, and
// the alert list every unanswered alert, however old, while they are fewer than their bound,
// beside its newest answered ones.
TEST_F(CommTest, AFloodOfMessagesLeavesBoundedListsWithEveryUnansweredAlert) {
  connect();
  turn();
  ListBuilder stored;
  for (size_t i = 0; i < ANSWERED_ALERTS_HELD + 5000; ++i)
    stored.push(list({Value(T0 - 100), Value("OR2"), Value("old"), Value(-8), Value("Okay")}));
  for (int i = 0; i < 3; ++i)
    stored.push(list({Value(T0 - 200), Value("OR3"), Value("unanswered"), Value(2), Value(false)}));
  store_set(Value("main"), Value("AlertMessages"), stored.finish());
  store_set(Value("main"), Value("ChatMessages"), Value::null());

  const Value chat = Value("Berg:hi");
  for (int poll = 0; poll < 2; ++poll) {
    ListBuilder messages;
    messages.push(list({Value(T0 + poll), Value("OR1:Low SpO2"), Value(2)}));
    for (int i = 0; i < 15000; ++i) messages.push(list({Value(T0 + poll), chat, Value(1)}));
    standin->answer_next("GETMESSAGES", Value::cons(Value(T0 + poll), messages.finish()));
    turn();
  }
  EXPECT_EQ(list_length(main_ref("ChatMessages")), static_cast<int64_t>(CHAT_RECORDS_HELD));
  size_t unanswered = 0, answered = 0;
  for (Value r = main_ref("AlertMessages"); r.is_pair(); r = r.cdr())
    (list_ref(r.car(), 3).to_int() > 0 ? unanswered : answered)++;
  EXPECT_EQ(unanswered, 5u);
  EXPECT_EQ(answered, ANSWERED_ALERTS_HELD);
  EXPECT_EQ(write(list_ref(main_ref("AlertMessages"), 0)), "(1765699201.0 \"OR1\" \"Low SpO2\" 2 #f)");
}

// A message reply holding wider integers than a frame may (a fraction of two integers of more than
// half the frame's integer bits each, as the whole reply or as a message's time) is refused as it is read: the lists
// keep what they hold, the turn's other polls go on, the refusal is logged once without blaming the key, and the
// messages waiting come with the next reply.
TEST_F(CommTest, AReplyOfTooWideNumbersIsRefusedAndThePollsGoOn) {
  connect();
  turn();
  const mpz_class wide = mpz_class(1) << (rupi::FRAME_BUDGET.integer_bits / 2 + 8);
  const Value time = exact_ratio(mpq_class(mpz_class(static_cast<long>(T0) + 1) * wide + 1, wide));  // T0 + 1
  struct Case {
    const char* name;
    Value reply;
  } cases[] = {
      {"a fraction", exact_ratio(mpq_class(wide + 1, wide - 1))},
      {"a message whose time is a fraction", list({Value(T0 + 1), list({time, Value("OR1:Low SpO2"), Value(2)})})},
  };
  logged.clear();
  int now = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    at(now);
    standin->sim().inject("Amsel", 2, "OR2:Check the line " + std::to_string(now));
    const std::string alerts = main_written("AlertMessages"), since = main_written("LastUpdateTime");
    const size_t before = request_count();
    standin->answer_next("GETMESSAGES", c.reply);
    turn();
    const std::vector<std::string> polls = commands(before);
    ASSERT_FALSE(polls.empty());
    EXPECT_EQ(polls.front(), "GETMESSAGES");
    for (const char* poll : {"GETOVERVIEW", "GETUSERS", "GETROOMS"})
      EXPECT_NE(std::find(polls.begin(), polls.end(), poll), polls.end()) << poll;
    EXPECT_EQ(main_written("AlertMessages"), alerts);
    EXPECT_EQ(main_written("LastUpdateTime"), since);

    turn();
    EXPECT_EQ(write(list_ref(main_ref("AlertMessages").car(), 2)), "\"Check the line " + std::to_string(now) + "\"")
        << "the message waiting is not lost";
    now += 10;
  }
  const std::vector<std::string> errors = lines("ERROR");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("a reply was refused", 0), 0u) << errors[0];
  EXPECT_EQ(errors[0].find("TAVIMO_RPC_KEY"), std::string::npos) << errors[0];
}

// Unanswered alerts beyond their bound: the oldest of them are left out, each poll that leaves
// some out counts them in one WARNING line, and the user is told once; again only after answers
// have made room, or at the next login. Answered alerts keep their own bound and the order of every record kept stays.
TEST_F(CommTest, AFloodOfUnansweredAlertsLeavesOutTheOldestAndTellsTheUserOnce) {
  connect();
  turn();
  auto unanswered = [](size_t i) {
    return list({Value(T0 - 300), Value("OR3"), Value("old " + std::to_string(i)), Value(2), Value(false)});
  };
  auto answered = [](size_t i) {
    return list({Value(T0 - 300), Value("OR2"), Value("done " + std::to_string(i)), Value(-8), Value("Okay")});
  };
  // Newest first, the two kinds interleaved: "old 9899" and "done 20006" the newest, "old 0" and
  // "done 0" the oldest; `from` leaves out the oldest of each kind.
  const size_t old_count = UNANSWERED_ALERTS_HELD - 100, done_count = ANSWERED_ALERTS_HELD + 7;
  auto stored = [&](size_t unanswered_from, size_t answered_from) {
    ListBuilder b;
    for (size_t i = 0; i < done_count; ++i) {
      if (done_count - 1 - i >= answered_from) b.push(answered(done_count - 1 - i));
      if (i < old_count && old_count - 1 - i >= unanswered_from) b.push(unanswered(old_count - 1 - i));
    }
    return b.finish();
  };
  store_set(Value("main"), Value("AlertMessages"), stored(0, 0));

  // The pop-ups the user sees, one after the other, by their titles.
  auto popups = [] {
    std::vector<std::string> titles;
    for (int i = 0; i < 20 && (popup_waiting() > 0 || popup_shown()); ++i) {
      event();
      if (popup_shown())
        titles.push_back(popup_title() + (popup_title() == DROPPED_ALERTS_TITLE ? ": " + popup_message() : ""));
      hide_popup();
    }
    return titles;
  };
  auto flood_lines = [this] {
    std::vector<std::string> out;
    for (const auto& l : lines("WARNING"))
      if (l.find("unanswered alerts left out") != std::string::npos) out.push_back(l);
    return out;
  };
  const std::string told = std::string(DROPPED_ALERTS_TITLE) + ": " + DROPPED_ALERTS_TEXT;
  const std::string held = std::to_string(UNANSWERED_ALERTS_HELD);

  standin->flood(150);
  turn();
  // The 150 new ones ahead of the old ones, of which the 50 oldest went; the 7 oldest answered
  // went by their own bound.
  ListBuilder want;
  for (int i = 150; i >= 1; --i)
    want.push(list({main_ref("LastUpdateTime"), Value("OR1"), Value("Low SpO2 #" + std::to_string(i)), Value(2),
                    Value(false), Value("SpO2 87 %;HR 112 /min")}));
  Value kept = main_ref("AlertMessages");
  EXPECT_TRUE(equal(kept, list_append(want.finish(), stored(50, 7))));
  EXPECT_EQ(list_length(kept), static_cast<int64_t>(UNANSWERED_ALERTS_HELD + ANSWERED_ALERTS_HELD));
  EXPECT_EQ(
      flood_lines(),
      (std::vector<std::string>{"GETMESSAGES: 50 unanswered alerts left out, the oldest, to keep the newest " + held}));
  EXPECT_EQ(popups(), (std::vector<std::string>{told, "OR1 send:"})) << "told first";

  // Further floods are counted, but told no more.
  logged.clear();
  turn();
  turn();
  EXPECT_EQ(flood_lines(), (std::vector<std::string>{
                               "GETMESSAGES: 150 unanswered alerts left out, the oldest, to keep the newest " + held,
                               "GETMESSAGES: 150 unanswered alerts left out, the oldest, to keep the newest " + held}));
  EXPECT_EQ(popups(), (std::vector<std::string>{"OR1 send:", "OR1 send:"}));
  EXPECT_EQ(display(list_ref(list_ref(main_ref("AlertMessages"), 0), 2)), "Low SpO2 #450") << "the newest first";

  // The user answers three; a poll without new alerts finds room, and the next flood is told.
  standin->flood(0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(alert_markseen(list_ref(main_ref("AlertMessages"), i), Value("Okay")));
  at(1);
  standin->sim().inject("Amsel", 1, "Berg:hi");
  turn();
  EXPECT_EQ(flood_lines().size(), 2u);
  EXPECT_EQ(popups(), (std::vector<std::string>{"Berg send:"}));
  standin->flood(5);
  turn();
  EXPECT_EQ(flood_lines().back(), "GETMESSAGES: 2 unanswered alerts left out, the oldest, to keep the newest " + held);
  EXPECT_EQ(popups(), (std::vector<std::string>{told, "OR1 send:"}));

  // The next login is told anew.
  standin->flood(0);
  store_set(Value("main"), Value("Key"), Value(""));
  login("4711");
  stop_thread();
  popups();
  standin->flood(static_cast<int>(UNANSWERED_ALERTS_HELD) + 1);
  turn();
  EXPECT_EQ(popups(), (std::vector<std::string>{told, "OR1 send:"}));
}

// A reply of many "Transfer accepted" messages fetches the user's rooms once.
TEST_F(CommTest, ManyTransferAnswersInOneReplyFetchTheRoomsOnce) {
  connect();
  turn();
  ListBuilder messages;
  for (int i = 0; i < 1000; ++i) messages.push(list({Value(T0 + 1), Value("Berg:Transfer accepted"), Value(1)}));
  standin->answer_next("GETMESSAGES", Value::cons(Value(T0 + 1), messages.finish()));
  const int before = count("GETMYROOMS");
  turn();
  EXPECT_EQ(count("GETMYROOMS"), before + 1);
  EXPECT_EQ(main_written("myRooms"), "(\"OR1\" \"OR2\" \"OR3\")");
}

}  // namespace
}  // namespace tavimo::sessiontest
