// The door for server data: what each reply leaves in the stores, what a malformed element or a
// malformed whole reply leaves, the bounded log lines about them, and the stores a reply may
// write.
#include "app/shell/door.h"

#include <cmath>

#include "app/messaging/alert_list.h"
#include "app/messaging/reply.h"
#include "app/overview/rows.h"
#include "app/shell/messages.h"
#include "core/exact.h"
#include "gui/buttons/list.h"
#include "session_fixture.h"

namespace tavimo::sessiontest {
namespace {

Value S(const char* s) { return Value(s); }

class DoorTest : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    store_set(Value("main"), Value("UserName"), Value("Amsel"));
    store_set(Value("main"), Value("Key"), Value("4711"));
    for (const char* r : {"OR1", "OR2"}) {
      door::make_room_store(Value(r));
      for (const char* k : {"phase", "hr", "hr_source", "spo2", "co2_et", "nibp_sys", "note", "StoreID-x"})
        store_clear(Value(r), Value(k));
    }
  }

  // Whether any WARNING line is longer than the bound of an excerpt and its sentence.
  bool warnings_bounded() const {
    for (const auto& l : lines("WARNING"))
      if (l.size() > 400) return false;
    return true;
  }
};

// A list whose last pair points back at its head; the cycle is broken when the guard ends, so
// that the reference counts can free it.
struct Cycle {
  Value head;
  Value last;
  explicit Cycle(std::initializer_list<Value> elems) : head(list(elems)) {
    last = head;
    while (last.cdr().is_pair()) last = last.cdr();
    last.set_cdr(head);
  }
  ~Cycle() { last.set_cdr(Value::null()); }
};

// Sixty levels of (x x): a tree of 2^60 leaves in 60 pairs.
Value shared_deep(int levels) {
  Value v = S("leaf");
  for (int i = 0; i < levels; ++i) v = list({v, v});
  return v;
}

TEST(Excerpt, BoundedWrittenForm) {
  EXPECT_EQ(door::excerpt(list({Value(1), S("a\"b"), Value(false), Value(2.5)})), "(1 \"a\\\"b\" #f 2.5)");
  EXPECT_EQ(door::excerpt(Value::cons(Value(1), Value(2))), "(1 . 2)");
  EXPECT_EQ(door::excerpt(Value::vector({Value(1), S("x")})), "#(1 \"x\")");

  Cycle cycle{Value(1), Value(2)};
  std::string c = door::excerpt(cycle.head, 20);
  EXPECT_EQ(c, "(1 2 1 2 1 2 1 2 1 2...");

  std::string d = door::excerpt(shared_deep(60), 60);
  EXPECT_LE(d.size(), 63u);
  EXPECT_EQ(d.rfind("((((((", 0), 0u) << d;
  EXPECT_NE(d.find("..."), std::string::npos);

  EXPECT_EQ(door::excerpt(S(std::string(100000, 'x').c_str()), 10), "\"xxxxxxxxx...");
  mpz_class big;
  mpz_ui_pow_ui(big.get_mpz_t(), 10, 100000);
  EXPECT_EQ(door::excerpt(exact_integer(big)), "#<integer of 100001 digits>");
}

// Circular and deeply shared structure in an overview field: the element is skipped with one
// bounded line and the store keeps its value.
TEST_F(DoorTest, OverviewFieldsOfAnyShapeCostABoundedLine) {
  store_set(Value("OR1"), Value("phase"), Value(2));
  Cycle cycle{Value(1), Value(2)};
  Value deep = shared_deep(60);
  store_update_data(list({list({S("OR1"), list({S("phase"), cycle.head})}), list({S("OR1"), list({S("phase"), deep})}),
                          list({S("OR1"), list({S("hr_source"), deep})}), cycle.head}));
  EXPECT_EQ(write(store_ref(Value("OR1"), Value("phase"))), "2");
  EXPECT_EQ(lines("WARNING").size(), 4u);
  EXPECT_TRUE(warnings_bounded());
  EXPECT_EQ(lines("WARNING")[0],
            "GETOVERVIEW: skipped the \"phase\" (1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 "
            "2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2... of \"OR1\"");
}

// An overview element only ever writes a room store that the client made for a room of its list.
TEST_F(DoorTest, OverviewWritesOnlyTheClientsRoomStores) {
  store_set(Value("main"), Value("LogoutCount"), Value(1));
  Value before_key = store_ref(Value("main"), Value("Key"));
  make_store(Value("elsewhere"));
  store_update_data(list(
      {list({S("main"), list({S("LogoutCount"), S("x")}), list({S("Key"), S("0000")})}),
       list({S("elsewhere"), list({S("hr"), Value(60)})}), list({S("ZZ9"), list({S("hr"), Value(60)})}),
       list({S("OR2"), list({S("StoreID"), S("main")}), list({S("ECG1"), Value(1)}), list({S("hr"), Value(61)})})}));
  EXPECT_EQ(write(store_ref(Value("main"), Value("LogoutCount"))), "1");
  EXPECT_TRUE(equal(store_ref(Value("main"), Value("Key")), before_key));
  EXPECT_FALSE(store_ref(Value("elsewhere"), Value("hr")).truthy());
  EXPECT_FALSE(store_p(Value("ZZ9")).truthy());
  EXPECT_EQ(write(store_ref(Value("OR2"), Value("StoreID"))), "\"OR2\"");
  EXPECT_FALSE(store_ref(Value("OR2"), Value("ECG1")).truthy());
  EXPECT_EQ(write(store_ref(Value("OR2"), Value("hr"))), "61");
  EXPECT_EQ(lines("WARNING").size(), 5u);

  // A room list naming "main" makes no room store of it, so no later reply can write it.
  EXPECT_FALSE(door::make_room_store(S("main")).truthy());
  EXPECT_FALSE(door::room_store_p(S("main")));
  EXPECT_EQ(write(door::room_entries(list({list({S("main"), Value::null()}), list({S("OR1"), list({S("Amsel")})})}))),
            "((\"OR1\" (\"Amsel\")))");
}

// Values of each overview key: the right kind is stored, a vital sign of another kind becomes
// "not a number", other kinds are skipped; false removes the key.
TEST_F(DoorTest, OverviewValuesByKey) {
  store_set(Value("OR1"), Value("hr_source"), S("ECG1"));
  store_set(Value("OR1"), Value("spo2"), Value(97));
  struct Case {
    const char* key;
    Value sent;
    const char* stored;  // written form, or nullptr for no entry
  } cases[] = {
      {"hr", Value(72), "72"},
      {"hr", S("72"), "+nan.0"},
      {"co2_et", list({Value(5.3)}), "+nan.0"},
      {"nibp_sys", Value(1.0e300), "1e300"},
      {"phase", Value(3), "3"},
      {"hr_source", Value(5), "\"ECG1\""},
      {"spo2", Value(false), nullptr},
      {"note", S("ok"), "\"ok\""},
      {"note", list({S("a")}), "\"ok\""},  // skipped: the value before stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + write(c.sent));
    store_update_data(list({list({S("OR1"), list({S(c.key), c.sent})})}));
    Value v = store_ref(Value("OR1"), S(c.key), Value::absent());
    if (c.stored) {
      EXPECT_EQ(write(v), c.stored);
    } else {
      EXPECT_TRUE(v.is_absent()) << write(v);
    }
  }
}

// The user's rooms, fetched at the start and again on a "Transfer accepted" message through the
// same reply handling: the reply is kept whole as it came ("myRoomsGiven"), to go back with the
// next "SETMYROOMS", and "myRooms" holds its room names, of any length; the next redraw of the
// overview draws the names.
TEST_F(DoorTest, MyRoomsKeepRoomNamesAndTheWholeReply) {
  init_server_communication(Value("main"));
  store_clear(Value("main"), Value("Thread"));
  init_gui_overview();
  client_state().ui.mode = MODE_OVERVIEW;
  Value reply = standin->handle(list({S("GETMYROOMS"), S("4711")}));
  ASSERT_TRUE(reply.is_pair());
  const Value long_name = Value::string(std::u32string(1100, U'R'));
  const Value odd_reply = Value::cons(Value(42), list_append(reply, list({long_name, S(""), S("main")})));
  EXPECT_TRUE(comm::take_reply(Value("main"), "GETMYROOMS", odd_reply));
  EXPECT_EQ(main_written("myRooms"), "(\"OR1\" \"OR2\" \"OR3\" " + write(long_name) + ")");
  EXPECT_EQ(main_written("myRoomsGiven"), "(42 \"OR1\" \"OR2\" \"OR3\" " + write(long_name) + " \"\" \"main\")");
  ASSERT_EQ(lines("WARNING").size(), 1u);
  EXPECT_EQ(lines("WARNING")[0], "GETMYROOMS: kept 3 elements the client cannot read, as they came; the first: 42");
  EXPECT_NO_THROW({
    glgui_list_reset(client_state().screen.overview, client_state().overview.numeric_list, build_numeric_list());
    redraw();
  });

  // A reply without a room name is the user's rooms all the same: none, and 42 to hand back.
  EXPECT_TRUE(comm::take_reply(Value("main"), "GETMYROOMS", list({Value(42)})));
  EXPECT_EQ(main_written("myRooms"), "()");
  EXPECT_EQ(main_written("myRoomsGiven"), "(42)");
  // One that is not a list keeps both.
  EXPECT_FALSE(comm::take_reply(Value("main"), "GETMYROOMS", S("busy")));
  EXPECT_EQ(main_written("myRooms"), "()");
  EXPECT_EQ(main_written("myRoomsGiven"), "(42)");
}

// A room the reply names twice is one row of the screens, so that one tap takes it out; the list
// to hand back keeps the reply's every element in its order, duplicates and what is no room name.
TEST_F(DoorTest, MyRoomsNameEachRoomOnceAndTheGivenListKeepsEveryElement) {
  init_server_communication(Value("main"));
  store_clear(Value("main"), Value("Thread"));
  standin->answer_next("GETMYROOMS", list({S("OR2"), S("OR1"), S("OR2"), Value(5), list({S("x")}), S("OR3")}));
  ASSERT_TRUE(comm::take_reply(Value("main"), "GETMYROOMS",
                               rupi_cmd(main_ref("RupiClient"), S("GETMYROOMS"), main_ref("Key"))));
  EXPECT_EQ(main_written("myRooms"), "(\"OR2\" \"OR1\" \"OR3\")");
  EXPECT_EQ(main_written("myRoomsGiven"), "(\"OR2\" \"OR1\" \"OR2\" 5 (\"x\") \"OR3\")");
}

// Each list reply: the elements of their shape are kept (rebuilt, sharing nothing), whatever their
// length or value. The lists that the client hands back (reminders, phonebook) keep the others as
// they came, with one line each; the other lists skip them, with one line each. A reply of the
// wrong kind, or (for the other lists) none of whose elements has its shape, keeps the stored value.
TEST_F(DoorTest, ListRepliesKeepWellFormedElementsAndOtherwiseThePreviousValue) {
  const Value long_text = Value::string(std::u32string(1100, U'x'));
  const Value odd = list({S("OR1"), S("Meeting")});  // no "when"
  struct Case {
    const char* command;
    const char* key;
    Value reply;
    std::string stored;  // empty: the previous value stays
    size_t warnings;
  } cases[] = {
      {"GETUSERS", "Users", list({list({S("Amsel")}), Value(false)}), "((\"Amsel\" 1))", 1},
      {"GETUSERS", "Users", list({list({S("Amsel"), Value(3)}), list({S("Berg"), long_text})}),
       "((\"Amsel\" 1) (\"Berg\" 0) (" + write(long_text) + " 0))", 1},
      {"GETUSERS", "Users", list({Value(false), Value(false)}), "", 2},
      {"GETUSERS", "Users", S("x"), "", 1},
      {"GETROOMS", "Rooms",
       list({list({S("OR1"), list({S("Amsel")})}), list({S("OR2"), list({Value(1)})}),
             list({long_text, list({long_text})})}),
       "((\"OR1\" (\"Amsel\")) (" + write(long_text) + " (" + write(long_text) + ")))", 1},
      {"GETROOMS", "Rooms", list({Value(1), list({S("OR2")})}), "", 2},
      {"GETROOMS", "Rooms",
       list({list({S("OR1"), list({S("Amsel")}), S("bed 0"), Value(0)}),
             list({S("OR2"), Value::null(), list({S("x")})})}),
       "((\"OR1\" (\"Amsel\")) (\"OR2\" ()))", 0},
      {"GETROOMS", "Rooms", Value::null(), "", 0},
      {"GETREMINDERS", "Reminders",
       list({list({S("OR1"), S("Meeting"), Value(2)}), list({S("OR1"), S("Draw ABG"), list({Value(1.7e9), Value(30)})}),
             list({S("OR1"), S("Meeting"), Value(7)}), list({S("OR1"), S("Meeting"), list({Value(NAN), Value(0)})}),
             list({S("OR1"), long_text, list({Value(32503680000.0), Value(5000)})}), odd}),
       "((\"OR1\" \"Meeting\" 2) (\"OR1\" \"Draw ABG\" (1700000000.0 30)) (\"OR1\" \"Meeting\" 7) "
       "(\"OR1\" \"Meeting\" (+nan.0 0)) (\"OR1\" " +
           write(long_text) + " (32503680000.0 5000)) (\"OR1\" \"Meeting\"))",
       1},
      {"GETREMINDERS", "Reminders", Value::null(), "()", 0},
      {"GETREMINDERS", "Reminders", list({Value(5)}), "(5)", 1},
      {"GETREMINDERS", "Reminders", S("x"), "", 1},
      {"GETPHONEBOOK", "Phonebook", list({list({S("Desk"), S("1234")}), list({S("Pager"), Value(55)}), Value(9)}),
       "((\"Desk\" \"1234\") (\"Pager\" 55) 9)", 1},
      {"GETPHONEBOOK", "Phonebook", list({list({long_text, long_text})}),
       "((" + write(long_text) + " " + write(long_text) + "))", 0},
      {"GETPHONEBOOK", "Phonebook", Value(7), "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + door::excerpt(c.reply));
    Value previous = list({S("previous")});
    store_set(Value("main"), Value(c.key), previous);
    logged.clear();
    bool used = comm::take_reply(Value("main"), c.command, c.reply);
    EXPECT_EQ(used, !c.stored.empty());
    if (!c.stored.empty())
      EXPECT_EQ(main_written(c.key), c.stored);
    else
      EXPECT_TRUE(main_ref(c.key).identical(previous)) << main_written(c.key);
    EXPECT_EQ(lines("WARNING").size(), c.warnings);
  }
  // An element kept as it came is the reply's own; the records are rebuilt.
  Value reply = list({list({S("Desk"), S("1234")}), list({S("Pager"), Value(55)})});
  Value book = door::phonebook(reply);
  EXPECT_FALSE(list_ref(book, 0).identical(list_ref(reply, 0)));
  EXPECT_TRUE(list_ref(book, 1).identical(list_ref(reply, 1)));
}

// The login's lists keep every element in its place, whatever its shape or content, and an
// improper list keeps its end apart; records are copies, so answering one changes no other; an
// update time of any real number logs in, anything else refuses the login.
TEST_F(DoorTest, LoginRecords) {
  Value shared_tail = list({Value(2), Value(false)});
  Value a1 = Value::cons(Value(T0 - 10), Value::cons(S("OR1"), Value::cons(S("Low SpO2"), shared_tail)));
  Value a2 = Value::cons(Value(T0 - 20), Value::cons(S("OR2"), Value::cons(S("Low HR"), shared_tail)));
  const Value others[] = {list({Value(T0 - 30), S("OR3"), S("x"), Value(7), Value(false)}),
                          list({Value(T0 - 30), S("OR3"), S("x"), Value(NAN), Value(false)}),
                          list({Value(T0 - 35), S("OR3"), S("x"), Value(2.5), Value(false)}),
                          list({Value(T0 - 40), S("OR3"), S("answered"), Value(-7), S("On my way")}),
                          Value(5),
                          S("s"),
                          Value::null(),
                          list({Value(T0 - 45), S("OR4"), S("three")})};
  Value alerts = Value(9);  // an improper list: its end is not the empty list
  for (size_t i = std::size(others); i-- > 0;) alerts = Value::cons(others[i], alerts);
  alerts = Value::cons(a1, Value::cons(a2, alerts));
  const Value c1 = list({Value(T0 - 5), S("Berg"), S("Coffee?"), Value(0)}),
              c2 = list({Value(T0 - 5), S("Berg"), Value(1), Value(0)}),
              c3 = list({Value(T0 - 6), S("Chen"), S("flagged"), Value(7)});
  Value chats = list({c1, c2, Value(5), S("s"), Value::null(), c3});
  ASSERT_TRUE(login_take(list({S("Amsel"), Value(T0), alerts, Value::null(), chats})));
  std::string expected = "(" + write(a1) + " " + write(a2);
  for (const Value& o : others) expected += " " + write(o);
  EXPECT_EQ(main_written("AlertMessages"), expected + ")");
  EXPECT_EQ(main_written(ALERT_MESSAGES_END), "9");
  EXPECT_EQ(main_written("ChatMessages"), write(chats));
  EXPECT_FALSE(main_ref(CHAT_MESSAGES_END).truthy());
  // One line for the alerts without a record's shape, one for the end, one for the chats.
  EXPECT_EQ(lines("WARNING").size(), 3u);
  Value stored = main_ref("AlertMessages");
  list_ref(stored, 0).cdr().cdr().cdr().set_car(Value(-8));
  EXPECT_EQ(write(list_ref(list_ref(stored, 1), 3)), "2") << "records share no structure";
  EXPECT_FALSE(list_ref(stored, 2).identical(others[0])) << "a record is a copy";

  // A value that is no list at all is the end of an empty list; false is no list at all.
  ASSERT_TRUE(login_take(list({S("Amsel"), Value(T0), S("junk"), Value::null(), Value(false)})));
  EXPECT_EQ(main_written("AlertMessages"), "()");
  EXPECT_EQ(main_written(ALERT_MESSAGES_END), "\"junk\"");
  EXPECT_EQ(main_written("ChatMessages"), "()");
  EXPECT_FALSE(main_ref(CHAT_MESSAGES_END).truthy());

  // The update time is kept as it came, whatever real number it is.
  for (const Value& t : {Value(32503680000.0), Value(1765699200000.0), Value(NAN), Value(INFINITY), Value(-1.0),
                         exact_integer(mpz_class(1) << 100)}) {
    store_set(Value("main"), Value("UserName"), S("before"));
    EXPECT_TRUE(login_take(list({S("Amsel"), t, Value::null(), Value::null()}))) << write(t);
    EXPECT_EQ(main_written("UserName"), "\"Amsel\"");
    EXPECT_EQ(main_written("LastUpdateTime"), write(t));
  }
  store_set(Value("main"), Value("UserName"), S("before"));
  EXPECT_FALSE(login_take(list({S("Amsel"), S("now"), Value::null(), Value::null()})));
  EXPECT_EQ(main_written("UserName"), "\"before\"");
}

// Every priority is kept as it came, an alert without a sound unless it is the integer 1, 2 or 3,
// and answering a positive one gives p - 10.
TEST_F(DoorTest, MessagePrioritiesAreKeptAsTheyCame) {
  store_clear(Value("main"), Value("AlertMessages"));
  const Value big = exact_integer(mpz_class("99999999999999999999999"));
  Value reply =
      list({Value(T0), list({Value(T0 - 1), S("OR1:High HR"), Value(2)}), list({Value(T0 - 2), S("OR1:odd"), Value(9)}),
            list({Value(T0 - 3), S("OR1:odd"), Value(2.5)}), list({Value(T0 - 4), S("OR1:big"), big}),
            list({Value(T0 - 5), S("OR1:max"), Value(int64_t{2147483647})}),
            list({Value(T0 - 6), S("OR1:min"), Value(int64_t{-2147483648})}),
            list({Value(T0 - 7), S("OR1:eleven"), Value(11)}), list({Value(T0 - 8), S("OR1:minus twelve"), Value(-12)}),
            list({Value(T0 - 9), S("OR1:word"), S("high")})});
  EXPECT_TRUE(store_update_messages(reply));
  EXPECT_EQ(main_written("AlertMessages"),
            "((1765699199.0 \"OR1\" \"High HR\" 2 #f) (1765699198.0 \"OR1\" \"odd\" 9 #f) "
            "(1765699197.0 \"OR1\" \"odd\" 2.5 #f) "
            "(1765699196.0 \"OR1\" \"big\" 99999999999999999999999 #f) "
            "(1765699195.0 \"OR1\" \"max\" 2147483647 #f) (1765699194.0 \"OR1\" \"min\" -2147483648 #f) "
            "(1765699193.0 \"OR1\" \"eleven\" 11 #f) (1765699192.0 \"OR1\" \"minus twelve\" -12 #f) "
            "(1765699191.0 \"OR1\" \"word\" \"high\" #f))");
  EXPECT_TRUE(lines("WARNING").empty());
  EXPECT_EQ(unanswered_message_number_get(), 6);
  EXPECT_EQ(write(unanswered_message_highest_priority_value_get()), "9");

  // An answer takes 10 from a positive priority, however large, and leaves the others alone.
  std::vector<std::string> answered;
  for (Value r = main_ref("AlertMessages"); r.is_pair(); r = r.cdr()) {
    alert_markseen(r.car(), S("Okay"));
    answered.push_back(write(list_ref(r.car(), 3)));
  }
  EXPECT_EQ(answered, (std::vector<std::string>{"-8", "-1", "-7.5", "99999999999999999999989", "2147483637",
                                                "-2147483648", "1", "-12", "\"high\""}));

  // The login's records alike.
  Value alerts = list({list({Value(T0 - 1), S("OR1"), S("x"), Value(int64_t{2147483647}), Value(false)}),
                       list({Value(T0 - 2), S("OR1"), S("y"), Value(int64_t{-2147483648}), S("Okay")}),
                       list({Value(T0 - 3), S("OR1"), S("z"), big, Value(false)}),
                       list({Value(T0 - 4), S("OR1"), S("w"), Value(2.0), Value(false)})});
  EXPECT_EQ(write(door::alert_records(alerts, "LOGIN").records), write(alerts));
}

// Times of any real number are kept as they came: in milliseconds, before the epoch, beyond any
// clock, exact integers of any size, not finite; and so is a time that is no number.
TEST_F(DoorTest, MessageTimesAreKeptAsTheyCame) {
  const Value times[] = {Value(1765699200000.0),
                         Value(32503680000.0),
                         Value(-1.0),
                         Value(1e300),
                         exact_integer(mpz_class(1) << 200),
                         Value(NAN),
                         Value(INFINITY),
                         Value(-INFINITY)};
  for (const Value& t : times) {
    SCOPED_TRACE(write(t));
    store_clear(Value("main"), Value("AlertMessages"), Value("ChatMessages"));
    logged.clear();
    EXPECT_TRUE(store_update_messages(
        list({Value(T0), list({t, S("OR1:Asystole"), Value(3)}), list({t, S("Berg:hi"), Value(1)})})));
    EXPECT_EQ(main_written("AlertMessages"), write(list({list({t, S("OR1"), S("Asystole"), Value(3), Value(false)})})));
    EXPECT_EQ(main_written("ChatMessages"), write(list({list({t, S("Berg"), S("hi"), Value(0)})})));
    Value login_alerts =
        door::alert_records(list({list({t, S("OR2"), S("x"), Value(2), Value(false)})}), "LOGIN").records;
    Value login_chats = door::chat_records(list({list({t, S("Berg"), S("y"), Value(1)})}), "LOGIN").records;
    EXPECT_EQ(list_length(login_alerts), 1);
    EXPECT_EQ(list_length(login_chats), 1);
    EXPECT_TRUE(lines("WARNING").empty()) << lines("WARNING").front();
  }
  // A time that is no number is the message's content too.
  store_clear(Value("main"), Value("AlertMessages"));
  EXPECT_TRUE(store_update_messages(list({Value(T0), list({S("noon"), S("OR1:x"), Value(2)})})));
  EXPECT_EQ(main_written("AlertMessages"), "((\"noon\" \"OR1\" \"x\" 2 #f))");
  EXPECT_TRUE(lines("WARNING").empty());
}

// Texts of any length are kept whole wherever they come in: the sender, the body, the extra, the
// chat text and the answer.
TEST_F(DoorTest, LongTextsAreKeptWhole) {
  const std::u32string long1(1200, U'a'), long2(250000, U'b');
  Value chats = list({list({Value(T0 - 1), S("Berg"), Value::string(long1), Value(0)}),
                      list({Value(T0 - 2), S("Berg"), Value::string(long2), Value(1)})});
  Value kept = door::chat_records(chats, "LOGIN").records;
  EXPECT_TRUE(equal(kept, chats));
  Value alerts = list(
      {list({Value(T0 - 1), S("OR1"), Value::string(long2), Value(-8), Value::string(long1), Value::string(long1)})});
  EXPECT_TRUE(equal(door::alert_records(alerts, "LOGIN").records, alerts));

  store_clear(Value("main"), Value("ChatMessages"), Value("AlertMessages"));
  Value reply = list({Value(T0), list({Value(T0 - 1), Value::string(U"Berg:" + long1), Value(1)}),
                      list({Value(T0 - 2), Value::string(U"OR1:" + long2 + U"|" + long1 + U"|dropped"), Value(2)})});
  EXPECT_TRUE(store_update_messages(reply));
  EXPECT_TRUE(equal(list_ref(list_ref(main_ref("ChatMessages"), 0), 2), Value::string(long1)));
  Value alert = main_ref("AlertMessages").car();
  EXPECT_TRUE(equal(list_ref(alert, 2), Value::string(long2)));
  EXPECT_TRUE(equal(list_ref(alert, 5), Value::string(long1)));
  EXPECT_TRUE(lines("WARNING").empty());
}

}  // namespace
}  // namespace tavimo::sessiontest
