// Server messages into alert and chat records: the parsing of the text, the sound of each
// priority, the lists and the pop-up of a reply, and the answers to a room transfer.
#include "app/shell/messages.h"

#include <filesystem>
#include <fstream>

#include "app/messaging/messaging.h"
#include "app/overview/rows.h"
#include "app/shell/door.h"
#include "core/exact.h"
#include "core/timetext.h"
#include "gui/buttons/list.h"
#include "platform/sound.h"
#include "session_fixture.h"
#include "tests/support/test_sounds.h"

namespace tavimo::sessiontest {
namespace {

using testing::constant_sound;
using testing::next_sample;

class MessagesTest : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    static const std::string dir = std::filesystem::current_path().string();  // the program's own folder
    static const int sounds[4] = {constant_sound(dir, "marker", 100), constant_sound(dir, "message", 1000),
                                  constant_sound(dir, "alert", 2000), constant_sound(dir, "emergency", 3000)};
    marker = sounds[0];
    client_state().sounds.message = sounds[1];
    client_state().sounds.alert = sounds[2];
    client_state().sounds.emergency = sounds[3];
    ASSERT_GT(marker, 0);
    store_set(Value("main"), Value("UserName"), Value("Amsel"));
    at(100);
  }
  void TearDown() override {
    client_state().sounds.message = client_state().sounds.alert = client_state().sounds.emergency = 0;
    Session::TearDown();
  }

  // Starts the marker sound, so that a sound played afterwards shows, and none leaves the marker.
  void mark() {
    audio_play(marker);
    next_sample();
  }
  // The sound that plays now: "message", "alert", "emergency", or "none" (still the marker).
  static std::string sound() {
    switch (next_sample()) {
      case 1000:
        return "message";
      case 2000:
        return "alert";
      case 3000:
        return "emergency";
      case 100:
        return "none";
      default:
        return "?";
    }
  }

  static Value msg(double t, const char* text, const Value& priority) {
    return list({Value(t), Value(text), priority});
  }
  static Value reply(double update, std::initializer_list<Value> messages) {
    return Value::cons(Value(update), list(messages));
  }

  int marker = 0;
};

TEST_F(MessagesTest, TextsBecomeRecords) {
  const double t = T0 + 50;
  auto w = [](std::initializer_list<Value> v) { return write(list(v)); };
  struct Case {
    Value message;
    std::string alert, chat, sound;
  } cases[] = {
      {msg(t, "Berg:Meet at 10:30", Value(1)), "", w({Value(t), Value("Berg"), Value("Meet at 10:30"), Value(0)}),
       "message"},
      {msg(t, "OR1:SpO2 low|SpO2 87 %;HR 112 /min|more", Value(2)),
       w({Value(t), Value("OR1"), Value("SpO2 low"), Value(2), Value(false), Value("SpO2 87 %;HR 112 /min")}), "",
       "alert"},
      {msg(t, "OR2:Severe hypotension", Value(3)),
       w({Value(t), Value("OR2"), Value("Severe hypotension"), Value(3), Value(false)}), "", "emergency"},
      {msg(t, "OR3:Check the line|", Value(2)),
       w({Value(t), Value("OR3"), Value("Check the line"), Value(2), Value(false)}), "", "alert"},
      {msg(t, "OR3:Check the line||", Value(2)),
       w({Value(t), Value("OR3"), Value("Check the line"), Value(2), Value(false), Value("")}), "", "alert"},
      {list({Value(t), Value("OR4:Odd|x"), Value(2), Value("ignored")}),
       w({Value(t), Value("OR4"), Value("Odd"), Value(2), Value(false), Value("x")}), "", "alert"},
      {msg(t, "Berg:Hi|dropped", Value(1)), "", w({Value(t), Value("Berg"), Value("Hi"), Value(0)}), "message"},
      {msg(t, "Amsel:A note to myself", Value(1)), "", "", "message"},
      {msg(t, "Chen:", Value(1)), "", w({Value(t), Value("Chen"), Value(""), Value(0)}), "message"},
      // A priority the client does not know is an alert without a sound, never a lost message.
      {msg(t, "OR5:New kind of page", Value(4)),
       w({Value(t), Value("OR5"), Value("New kind of page"), Value(4), Value(false)}), "", "none"},
      {msg(t, "OR5:Zero", Value(0)), w({Value(t), Value("OR5"), Value("Zero"), Value(0), Value(false)}), "", "none"},
      {msg(t, "OR5:Eleven", Value(11)), w({Value(t), Value("OR5"), Value("Eleven"), Value(11), Value(false)}), "",
       "none"},
      {msg(t, "OR5:Minus twelve", Value(-12)),
       w({Value(t), Value("OR5"), Value("Minus twelve"), Value(-12), Value(false)}), "", "none"},
      {msg(t, "OR5:Huge", exact_integer(mpz_class(1) << 80)),
       w({Value(t), Value("OR5"), Value("Huge"), exact_integer(mpz_class(1) << 80), Value(false)}), "", "none"},
      // Times as the server gives them, also those that no screen can draw.
      {msg(1765699200000.0, "OR2:Asystole", Value(3)),
       w({Value(1765699200000.0), Value("OR2"), Value("Asystole"), Value(3), Value(false)}), "", "emergency"},
      {list({exact_integer(mpz_class(1) << 100), Value("OR2:Low SpO2"), Value(2)}),
       w({exact_integer(mpz_class(1) << 100), Value("OR2"), Value("Low SpO2"), Value(2), Value(false)}), "", "alert"},
      {list({Value(std::nan("")), Value("Berg:When?"), Value(1)}), "",
       w({Value(std::nan("")), Value("Berg"), Value("When?"), Value(0)}), "message"},
      {list({Value("yesterday"), Value("OR1:x"), Value(2)}),
       w({Value("yesterday"), Value("OR1"), Value("x"), Value(2), Value(false)}), "", "alert"},
      {list({Value(false), Value("Berg:x"), Value(1)}), "", w({Value(false), Value("Berg"), Value("x"), Value(0)}),
       "message"},
      // Only the integers 1, 2 and 3 have a sound, and only the integer 1 makes a chat message: any
      // other priority is an alert without a sound, kept as it came.
      {msg(t, "OR1:Asystole", Value(3.0)), w({Value(t), Value("OR1"), Value("Asystole"), Value(3.0), Value(false)}), "",
       "none"},
      {msg(t, "OR1:x", Value(2.5)), w({Value(t), Value("OR1"), Value("x"), Value(2.5), Value(false)}), "", "none"},
      {msg(t, "Berg:hi", Value(1.0)), w({Value(t), Value("Berg"), Value("hi"), Value(1.0), Value(false)}), "", "none"},
      {msg(t, "OR1:x", Value("2")), w({Value(t), Value("OR1"), Value("x"), Value("2"), Value(false)}), "", "none"},
      {msg(t, "OR1:x", exact_ratio(mpq_class(5, 2))),
       w({Value(t), Value("OR1"), Value("x"), exact_ratio(mpq_class(5, 2)), Value(false)}), "", "none"},
      // A sender of any length.
      {list({Value(t), Value::string(std::u32string(1500, U'S') + U":body"), Value(2)}),
       w({Value(t), Value::string(std::u32string(1500, U'S')), Value("body"), Value(2), Value(false)}), "", "alert"},
      {list({Value(t), Value::string(std::u32string(1500, U'S') + U":hi"), Value(1)}), "",
       w({Value(t), Value::string(std::u32string(1500, U'S')), Value("hi"), Value(0)}), "message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(write(c.message));
    store_clear(Value("main"), Value("AlertMessages"), Value("ChatMessages"));
    mark();
    EXPECT_TRUE(parse_message(c.message));
    Value alerts = main_ref("AlertMessages"), chats = main_ref("ChatMessages");
    EXPECT_EQ(alerts.is_pair() ? write(alerts.car()) : "", c.alert);
    EXPECT_EQ(chats.is_pair() ? write(chats.car()) : "", c.chat);
    EXPECT_EQ(sound(), c.sound);
  }
  EXPECT_TRUE(lines("WARNING").empty());
}

// The sender ends at the first ':'; the message proper is cut at '|' into the body and the extra,
// and what follows a second '|' is dropped. Huge texts of separators give the same pieces.
TEST_F(MessagesTest, TheMessageProperIsCutIntoBodyAndExtra) {
  const size_t many = 3000000;
  const std::u32string bars(many, U'|'), colons(many, U':'), letters(many, U'a');
  const Value none(false);  // a record of five elements, without an extra
  struct Case {
    const char* name;
    std::u32string proper;
    std::u32string body;
    Value extra;
  } cases[] = {
      {"body only", U"Low SpO2", U"Low SpO2", none},
      {"empty", U"", U"", none},
      {"one '|' at the end", U"Low SpO2|", U"Low SpO2", none},
      {"only '|'", U"|", U"", none},
      {"two '|' after the body", U"Low SpO2||", U"Low SpO2", Value("")},
      {"extra", U"Low SpO2|HR 50", U"Low SpO2", Value("HR 50")},
      {"extra and more", U"Low SpO2|HR 50|more|and more", U"Low SpO2", Value("HR 50")},
      {"extra ending in '|'", U"Low SpO2|HR 50|", U"Low SpO2", Value("HR 50")},
      {"empty body", U"|HR 50", U"", Value("HR 50")},
      {"empty extra before more", U"Low||HR 50", U"Low", Value("")},
      {"colons in body and extra", U"BP at 10:30: 80/40|at 10:31: 85/45", U"BP at 10:30: 80/40",
       Value("at 10:31: 85/45")},
      {"many '|' after the body", U"Low SpO2" + bars, U"Low SpO2", Value("")},
      {"many '|' after the extra", U"Low SpO2|HR 50" + bars, U"Low SpO2", Value("HR 50")},
      {"many ':' after the sender", colons, colons, none},
      {"a long body and an extra", letters + U"|x", letters, Value("x")},
      {"a long extra", U"Low|" + letters + U"|x", U"Low", Value::string(letters)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_clear(Value("main"), Value("AlertMessages"));
    ASSERT_TRUE(parse_message(list({Value(T0), Value::string(U"OR1:" + c.proper), Value(2)})));
    const Value record = main_ref("AlertMessages").car();
    ASSERT_EQ(list_length(record), c.extra.is_false() ? 5 : 6);
    EXPECT_EQ(write(list_ref(record, 1)), "\"OR1\"");
    EXPECT_TRUE(equal(list_ref(record, 2), Value::string(c.body))) << write(list_ref(record, 2)).substr(0, 40);
    if (!c.extra.is_false()) {
      EXPECT_TRUE(equal(list_ref(record, 5), c.extra)) << write(list_ref(record, 5)).substr(0, 40);
    }
  }
}

TEST_F(MessagesTest, MalformedMessagesAreSkippedWithAWarning) {
  struct Case {
    Value message;
    std::string warning;
  } cases[] = {
      {msg(T0, "No sender here", Value(2)), "GETMESSAGES: skipped a server message without a sender"},
      {list({Value(T0), Value("OR1:two elements")}),
       "GETMESSAGES: skipped a server message that is not a list of three elements"},
      {Value("OR1:not a list"), "GETMESSAGES: skipped a server message that is not a list of three elements"},
      {msg(T0, "OR1:x", Value(2)).cdr(), "GETMESSAGES: skipped a server message that is not a list of three elements"},
      {list({Value(T0), Value(42), Value(2)}), "GETMESSAGES: skipped a server message whose text is not a string"},
      {list({Value(T0), Value::string(std::u32string(200000, U'S')), Value(2)}),
       "GETMESSAGES: skipped a server message without a sender"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(write(c.message));
    logged.clear();
    mark();
    EXPECT_FALSE(parse_message(c.message));
    EXPECT_EQ(lines("WARNING"), std::vector<std::string>{c.warning + ": " + door::excerpt(c.message)});
    EXPECT_EQ(sound(), "none");
  }
  EXPECT_FALSE(main_ref("AlertMessages").truthy());
  EXPECT_FALSE(main_ref("ChatMessages").truthy());
}

TEST_F(MessagesTest, ReplyWithoutMessagesRefreshesOnlyTheTimes) {
  EXPECT_TRUE(store_update_messages(reply(T0 + 42, {})));
  EXPECT_EQ(main_written("LastUpdateTime"), write(Value(T0 + 42)));
  EXPECT_EQ(main_written("LastUpdateTimeLocal"), write(Value(T0 + 100)));
  EXPECT_EQ(display(menu_get(client_state().shell.clock_, "label")), seconds_to_string(Value(T0 + 42), "%T"));
  EXPECT_FALSE(main_ref("AlertMessages").truthy());
  EXPECT_FALSE(main_ref("popup-text").truthy());
  EXPECT_EQ(popup_waiting(), 0u);

  // Replies of another shape are not used at all.
  for (const Value& bad : {Value(false), Value("text"), Value::cons(Value("noon"), Value::null()),
                           Value::cons(Value(T0 + 50), Value(3))}) {
    EXPECT_FALSE(store_update_messages(bad)) << write(bad);
    EXPECT_EQ(main_written("LastUpdateTime"), write(Value(T0 + 42)));
  }
}

// The update time is kept as the server gives it and goes back with the next request; the clock
// shows it when it is a time it can show, and nothing otherwise.
TEST_F(MessagesTest, AnyUpdateTimeIsKeptAndTheClockShowsWhatItCan) {
  const Value times[] = {Value(-5),
                         Value(std::nan("")),
                         Value(1e300),
                         Value(32503680000.0),
                         Value(1765699200000.0),
                         exact_integer(mpz_class(1) << 200)};
  for (const Value& t : times) {
    SCOPED_TRACE(write(t));
    glgui_widget_set(client_state().screen.menu, client_state().shell.clock_, sym("label"), Value("before"));
    EXPECT_TRUE(store_update_messages(Value::cons(t, Value::null())));
    EXPECT_EQ(main_written("LastUpdateTime"), write(t));
    EXPECT_EQ(display(menu_get(client_state().shell.clock_, "label")), "");
    EXPECT_NO_THROW(event());
  }
  EXPECT_TRUE(store_update_messages(Value::cons(Value(T0 + 3600.5), Value::null())));
  EXPECT_EQ(display(menu_get(client_state().shell.clock_, "label")), seconds_to_string(Value(T0 + 3600.5), "%T"));
}

// The lists hold the reply's messages in reply order ahead of the older records; the pop-up tells
// of the newest record of the list that the reply's first message went to; the sound heard is
// that of the first message.
TEST_F(MessagesTest, ReplyRecordsInOrderAndAsksForAPopup) {
  Value old = list({Value(T0), Value("OR9"), Value("old"), Value(2), Value(false)});
  store_set(Value("main"), Value("AlertMessages"), list({old}));
  mark();
  ASSERT_TRUE(store_update_messages(
      reply(T0 + 60, {msg(T0 + 59, "OR1:Low SpO2", Value(2)), msg(T0 + 58, "Berg:Coffee?", Value(1)),
                      msg(T0 + 57, "OR2:Bradycardia", Value(3))})));
  Value alerts = main_ref("AlertMessages");
  ASSERT_EQ(list_length(alerts), 3);
  EXPECT_EQ(write(list_ref(list_ref(alerts, 0), 2)), "\"Low SpO2\"");
  EXPECT_EQ(write(list_ref(list_ref(alerts, 1), 2)), "\"Bradycardia\"");
  EXPECT_TRUE(list_ref(alerts, 2).identical(old));
  EXPECT_EQ(write(main_ref("ChatMessages")),
            write(list({list({Value(T0 + 58), Value("Berg"), Value("Coffee?"), Value(0)})})));
  EXPECT_EQ(sound(), "alert");
  EXPECT_EQ(main_written("popup-text"), "(\"OR1 send:\" \"Low SpO2\")");

  event();
  EXPECT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), "OR1 send:");
  EXPECT_EQ(popup_message(), "Low SpO2");
}

// On the messaging screen no pop-up; on the chat screen a message from the open conversation's
// partner rebuilds its list instead, one from anybody else asks for a pop-up. The messaging lists
// are rebuilt and scrolled to the top in every case.
TEST_F(MessagesTest, ScreensDecideAboutThePopup) {
  client_state().screen.messaging = make_glgui();
  client_state().widget.alert_list =
      glgui_widget_add(client_state().screen.messaging, {sym("list"), Value::null(), sym("offset"), Value(5)});
  client_state().widget.chat_user_list =
      glgui_widget_add(client_state().screen.messaging, {sym("list"), Value::null(), sym("offset"), Value(5)});
  client_state().screen.chat = make_glgui();
  client_state().widget.chat_list = glgui_widget_add(client_state().screen.chat, {sym("list"), Value::null()});
  client_state().modules.build_alert_list = [] { return list({Value("alert rows")}); };
  client_state().modules.build_chat_user_list = [] { return list({Value("partner rows")}); };
  client_state().modules.build_chat_list = [](const Value& partner) {
    return list({Value("chat with " + partner.utf8())});
  };
  store_set(Value("main"), Value("ChatReceiver"), Value("Berg"));

  struct Case {
    int mode;
    const char* text;
    std::string popup, chat_rows;
  } cases[] = {
      {MODE_MESSAGING, "Berg:Hello", "", "()"},
      {MODE_CHAT, "Berg:Hello", "", "(\"chat with Berg\")"},
      {MODE_CHAT, "Chen:Hello", "(\"Chen send:\" \"Hello\")", "()"},
      {MODE_OVERVIEW, "Berg:Hello", "(\"Berg send:\" \"Hello\")", "()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.text);
    client_state().ui.mode = c.mode;
    store_clear(Value("main"), Value("popup-text"));
    popup_drop_waiting();
    glgui_widget_set(client_state().screen.chat, client_state().widget.chat_list, sym("list"), Value::null());
    ASSERT_TRUE(store_update_messages(reply(T0 + 60, {msg(T0 + 59, c.text, Value(1))})));
    EXPECT_EQ(c.popup.empty() ? "#f" : c.popup, main_written("popup-text"));
    EXPECT_EQ(popup_waiting(), c.popup.empty() ? 0u : 1u);
    EXPECT_EQ(write(glgui_widget_get(client_state().screen.chat, client_state().widget.chat_list, sym("list"))),
              c.chat_rows);
    EXPECT_EQ(write(glgui_widget_get(client_state().screen.messaging, client_state().widget.alert_list, sym("list"))),
              "(\"alert rows\")");
    EXPECT_EQ(
        write(glgui_widget_get(client_state().screen.messaging, client_state().widget.chat_user_list, sym("offset"))),
        "0");
    glgui_widget_set(client_state().screen.messaging, client_state().widget.alert_list, sym("offset"), Value(5));
  }

  // The user's own chat message first, and no chat record at all: no record to tell of.
  client_state().ui.mode = MODE_OVERVIEW;
  store_clear(Value("main"), Value("popup-text"), Value("ChatMessages"));
  popup_drop_waiting();
  ASSERT_TRUE(store_update_messages(reply(T0 + 61, {msg(T0 + 61, "Amsel:Mine", Value(1))})));
  EXPECT_FALSE(main_ref("popup-text").truthy());
}

// The two answers to the user's room offer end the offer and show the transfer button again; an
// accepted one fetches the user's rooms and the room list anew. Both are recorded like any message.
TEST_F(MessagesTest, RoomTransferAnswers) {
  store_set(Value("main"), Value("Key"), Value("4711"));
  init_server_communication(Value("main"));
  store_clear(Value("main"), Value("Thread"));
  init_gui_overview();
  client_state().screen.rooms = make_glgui();
  client_state().widget.transfer_button = glgui_widget_add(client_state().screen.rooms, {sym("hidden"), Value(true)});

  struct Case {
    const char* text;
    std::vector<std::string> requests;
  } cases[] = {
      {"Berg:Transfer rejected", {}},
      {"Berg:Transfer accepted", {"(\"GETMYROOMS\" \"4711\")", "(\"GETROOMS\" \"4711\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    store_set(Value("main"), Value("RoomSendTime"), Value(T0 + 90));
    store_set(Value("main"), Value("myRooms"), list({Value("OR9")}));
    glgui_widget_set(client_state().screen.rooms, client_state().widget.transfer_button, sym("hidden"), Value(true));
    glgui_widget_set(client_state().screen.overview, client_state().overview.numeric_list, sym("offset"), Value(2));
    size_t before = request_count();
    ASSERT_TRUE(store_update_messages(reply(T0 + 100, {msg(T0 + 99, c.text, Value(1))})));
    EXPECT_EQ(requests(before), c.requests);
    EXPECT_FALSE(main_ref("RoomSendTime").truthy());
    EXPECT_FALSE(
        glgui_widget_get(client_state().screen.rooms, client_state().widget.transfer_button, sym("hidden")).truthy());
    EXPECT_EQ(write(list_ref(main_ref("ChatMessages").car(), 2)), write(Value(std::string(c.text).substr(5))));
  }
  // After the accepted transfer: the rooms as the server has them, the overview's rows anew.
  EXPECT_EQ(main_written("myRooms"), "(\"OR1\" \"OR2\" \"OR3\")");
  EXPECT_EQ(list_length(main_ref("Rooms")), 8);
  EXPECT_EQ(
      list_length(glgui_widget_get(client_state().screen.overview, client_state().overview.numeric_list, sym("list"))),
      3);
  EXPECT_EQ(
      write(glgui_widget_get(client_state().screen.overview, client_state().overview.numeric_list, sym("offset"))),
      "0");
  EXPECT_EQ(
      write(glgui_widget_get(client_state().screen.overview, client_state().overview.numeric_list, sym("current"))),
      "-1");
}

// Through the stand-in: an emergency timed in milliseconds is recorded with its sound, its pop-up
// and the badge; alerts of priorities 11 and -12 are recorded without a sound. Every one of them
// is in the "LOGOUT" request, and they come back at the next login with a long body and a long
// chat text, whole.
TEST_F(MessagesTest, MessagesOfAnyTimePriorityAndLengthReachTheServerAgain) {
  register_messaging_screens();
  login("4711");
  stop_thread();
  store_set(Value("main"), Value("AlertMessages"), Value::null());
  store_set(Value("main"), Value("ChatMessages"), Value::null());
  const std::string body(1200, 'b'), chat(1200, 'c');
  standin->sim().inject("Amsel", 2, "OR3:" + body);
  standin->sim().inject("Amsel", 1, "Berg:" + chat);
  standin->sim().inject_as("Amsel", Value(T0 + 101), Value(11), "OR1:Eleven");
  standin->sim().inject_as("Amsel", Value(T0 + 102), Value(-12), "OR1:Minus twelve");
  standin->sim().inject_as("Amsel", Value(1765699200000.0), Value(3), "OR2:Asystole|HR 0");
  at(110);
  mark();
  comm::turn(Value("main"));
  EXPECT_EQ(sound(), "emergency");
  const Value emergency = list(
                  {Value(1765699200000.0), Value("OR2"), Value("Asystole"), Value(3), Value(false), Value("HR 0")}),
              eleven = list({Value(T0 + 101), Value("OR1"), Value("Eleven"), Value(11), Value(false)}),
              minus = list({Value(T0 + 102), Value("OR1"), Value("Minus twelve"), Value(-12), Value(false)});
  const Value alerts = main_ref("AlertMessages"), chats = main_ref("ChatMessages");
  ASSERT_EQ(list_length(alerts), 4);
  EXPECT_EQ(write(list_ref(alerts, 0)), write(emergency));
  EXPECT_EQ(write(list_ref(alerts, 1)), write(minus));
  EXPECT_EQ(write(list_ref(alerts, 2)), write(eleven));
  EXPECT_EQ(write(list_ref(list_ref(alerts, 3), 2)), write(Value(body)));
  ASSERT_EQ(list_length(chats), 1);
  EXPECT_EQ(write(list_ref(chats.car(), 2)), write(Value(chat)));
  EXPECT_EQ(main_written("popup-text"), "(\"OR2 send:\" \"Asystole\")");
  event();
  EXPECT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), "OR2 send:");
  EXPECT_EQ(display(menu_get(client_state().shell.message_number, "label")), "4") << "3 alerts and 1 chat";
  EXPECT_TRUE(num_eq(menu_get(client_state().shell.message_number, "color"), Red));

  // Only the first of these sounds: an alert of 11 or -12 plays none.
  for (const Value& p : {Value(11), Value(-12)}) {
    mark();
    standin->sim().inject_as("Amsel", Value(T0 + 103), p, "OR1:again");
    at(111);
    comm::turn(Value("main"));
    EXPECT_EQ(sound(), "none") << write(p);
  }
  store_set(Value("main"), Value("AlertMessages"), alerts);

  hide_popup();
  popup_drop_waiting();
  size_t before = request_count();
  for (int i = 0; i < 3; ++i) nav(2);
  ASSERT_EQ(client_state().ui.mode, MODE_LOGIN);
  std::vector<std::string> logout;
  for (const std::string& r : requests(before))
    if (r.rfind("(\"LOGOUT\"", 0) == 0) logout.push_back(r);
  ASSERT_EQ(logout.size(), 1u);
  for (const Value& rec : {emergency, eleven, minus})
    EXPECT_NE(logout[0].find(write(rec)), std::string::npos) << write(rec) << " in " << logout[0].substr(0, 400);

  store_set(Value("main"), Value("AlertMessages"), Value::null());
  store_set(Value("main"), Value("ChatMessages"), Value::null());
  login("4711");
  EXPECT_EQ(main_written("AlertMessages"), write(alerts));
  EXPECT_EQ(main_written("ChatMessages"), write(chats));
}

TEST_F(MessagesTest, ExpiryKeepsYoungerRecordsInOrder) {
  Value r1 = list({Value(T0 + 100 - 21599), Value("OR1")});
  Value r2 = list({Value(T0 + 100 - 21600), Value("OR1")});
  Value r3 = list({Value(T0 + 90), Value("OR2")});
  EXPECT_EQ(write(expire_messages(list({r1, r2, r3}), Value(21600))), write(list({r1, r3})));
  EXPECT_EQ(write(expire_messages(Value::null(), Value(21600))), "()");
  EXPECT_EQ(write(expire_messages(Value(false), Value(21600))), "()");
  // What has no age that can be told stays in its place: elements that are no records, records
  // whose time is no number. An old record among them still goes.
  Value noon = list({Value("noon"), Value("OR1")});
  Value mixed = list({Value(5), r2, Value("s"), Value::null(), noon, r1});
  EXPECT_EQ(write(expire_messages(mixed, Value(21600))), write(list({Value(5), Value("s"), Value::null(), noon, r1})));
  // The elements of an improper list, up to its end.
  EXPECT_EQ(write(expire_messages(Value::cons(r1, Value::cons(r2, Value(7))), Value(21600))), write(list({r1})));
}

}  // namespace
}  // namespace tavimo::sessiontest
