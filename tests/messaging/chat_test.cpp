// Chat: the partner list, opening a chat from it or from the users list, quick texts, the
// keyboard, the panels' effect on the chat view, and leaving the chat.
#include "app/messaging/chat_users.h"
#include "app/messaging/users.h"
#include "app/shell/door.h"
#include "core/exact.h"
#include "gui/buttons/list.h"
#include "gui/frame/text.h"
#include "messaging_fixture.h"

namespace tavimo::sessiontest {
namespace {

class ChatTest : public Messaging {
 protected:
  // Opens the users screen and the chat with the user in row i of "Users".
  void open_from_users(int i) {
    nav(0);
    tap_compose();
    ASSERT_EQ(client_state().ui.mode, MODE_USERS);
    tap_user_row(i);
    ASSERT_EQ(client_state().ui.mode, MODE_CHAT);
  }
};

std::string chat_request(const std::string& to, const std::string& text) {
  return write(list({Value("SENDMESSAGE"), Value("4711"), Value(to), Value(text)}));
}

Value view(const char* key) {
  return glgui_widget_get(client_state().screen.chat, client_state().widget.chat_list, sym(key));
}
std::string input_caption() {
  return display(
      glgui_widget_get(client_state().screen.chat, client_state().messaging.chat_input_button, sym("image")).car());
}

int row_of(const std::string& user) {
  int i = 0;
  for (Value u = store_ref(Value("main"), Value("Users")); u.is_pair(); u = u.cdr(), ++i)
    if (display(u.car().car()) == user) return i;
  return -1;
}

TEST_F(ChatTest, AQuickTextAndATypedLineReachThePartner) {
  poll(20.0);  // fetches "Users"
  int berg = row_of("Berg");
  ASSERT_GE(berg, 0);
  open_from_users(berg);
  EXPECT_EQ(display(menu_get(client_state().shell.title, "label")), "Chat: Berg");
  EXPECT_TRUE(menu_get(client_state().shell.navigation_bar, "hidden").truthy());
  EXPECT_TRUE(eq(client_state().ui.messaging_detail_shown, client_state().screen.messaging_quicktext))
      << "from the users list the quick texts open";
  EXPECT_EQ(write(view("y")), "315");
  EXPECT_EQ(write(view("h")), "139");

  size_t before = request_count();
  logged.clear();
  tap_quicktext(1);  // "Thanks"
  EXPECT_EQ(sent(before), std::vector<std::string>{chat_request("Berg", "Thanks")});
  EXPECT_EQ(lines("STATUS"), std::vector<std::string>{"Message: Thanks"});
  Value head = chats().car();
  EXPECT_EQ(write(list({list_ref(head, 1), list_ref(head, 2), list_ref(head, 3)})), R"(("Berg" "Thanks" 1))");
  EXPECT_FALSE(client_state().ui.messaging_detail_shown.truthy());
  EXPECT_EQ(input_caption(), "Quicktext");
  EXPECT_EQ(write(view("y")), "40");
  EXPECT_EQ(write(view("h")), "414");
  EXPECT_EQ(list_length(view("list")), 1);
  EXPECT_EQ(client_state().ui.mode, MODE_CHAT);

  tap_input_button();  // "Quicktext" opens the quick texts again
  tap_input_button();  // now "Keyboard"
  EXPECT_TRUE(eq(client_state().ui.messaging_detail_shown, client_state().screen.messaging_keyboard));
  EXPECT_EQ(write(view("y")), "240");
  EXPECT_EQ(write(view("h")), "214");
  EXPECT_EQ(input_caption(), "Quicktext");
  type("On my way");
  key_release(EVENT_KEYBACKSPACE);
  type("y");
  before = request_count();
  tap_send();
  EXPECT_EQ(sent(before), std::vector<std::string>{chat_request("Berg", "On my way")});
  EXPECT_EQ(display(glgui_widget_get(client_state().screen.messaging_keyboard, client_state().widget.message_string,
                                     sym("label"))),
            "");
  EXPECT_EQ(input_caption(), "Keyboard");
  EXPECT_EQ(write(view("y")), "40");

  std::vector<std::string> got;
  for (const velquor::ChatReceived& c : standin->sim().chats()) got.push_back(c.user + ">" + c.to + ": " + c.text);
  EXPECT_EQ(got, (std::vector<std::string>{"Amsel>Berg: Thanks", "Amsel>Berg: On my way"}));
}

TEST_F(ChatTest, EnterSendsTheTypedTextWhicheverPanelIsOpen) {
  poll(20.0);
  open_from_users(row_of("Chen"));
  ASSERT_TRUE(eq(client_state().ui.messaging_detail_shown, client_state().screen.messaging_quicktext));
  type("Hello");
  size_t before = request_count();
  key_release(EVENT_KEYENTER);  // with the quick texts open
  EXPECT_EQ(sent(before), std::vector<std::string>{chat_request("Chen", "Hello")});
  EXPECT_FALSE(client_state().ui.messaging_detail_shown.truthy()) << "the panel closes after the send";
  EXPECT_EQ(input_caption(), "Quicktext");
  EXPECT_EQ(write(view("h")), "414");
  tap_input_button();
  tap_input_button();  // the keyboard
  type("Again");
  before = request_count();
  key_release(EVENT_KEYENTER);
  EXPECT_EQ(sent(before), std::vector<std::string>{chat_request("Chen", "Again")});
  before = request_count();
  tap_input_button();
  key_release(EVENT_KEYENTER);  // nothing typed: nothing sent, the panel closes
  EXPECT_TRUE(sent(before).empty());
  EXPECT_FALSE(client_state().ui.messaging_detail_shown.truthy());
}

TEST_F(ChatTest, AnyAnswerOfTheServerMeansTheMessageArrived) {
  poll(20.0);
  open_from_users(row_of("Berg"));
  const Value answers[] = {Value(false), Value::null(), Value(0), Value("ok")};
  for (const Value& answer : answers) {
    SCOPED_TRACE(write(answer));
    std::vector<std::string> got;
    {
      AnsweringServer server(answer);
      change_response_button(client_state().screen.messaging_quicktext);
      tap_quicktext(1);  // "Thanks"
      got = server.requests();
    }
    EXPECT_EQ(got, std::vector<std::string>{chat_request("Berg", "Thanks")});
    Value head = chats().car();
    EXPECT_EQ(write(list({Value(list_length(head)), list_ref(head, 1), list_ref(head, 2), list_ref(head, 3)})),
              R"((4 "Berg" "Thanks" 1))");
    EXPECT_EQ(display(list_ref(view("list").car(), 2)), "Thanks");
    EXPECT_FALSE(main_ref(chat_no_answer_key).truthy());
    event();
    EXPECT_FALSE(popup_shown());
  }
  // The stand-in's own false answer.
  standin->refuse_next("SENDMESSAGE");
  change_response_button(client_state().screen.messaging_quicktext);
  tap_quicktext(0);
  EXPECT_EQ(display(list_ref(view("list").car(), 2)), "Can you help?");
  event();
  EXPECT_FALSE(popup_shown());
}

TEST_F(ChatTest, AMessageWithoutAnAnswerIsKeptMarkedAndStaysFourFields) {
  poll(20.0);
  open_from_users(row_of("Berg"));
  struct Case {
    const char* name;
    std::function<void()> fault;
    bool arrives;  // the server has it all the same
  } cases[] = {{"lost connection", [this] { standin->drop_next(1); }, false},
               {"answer after the time-out", [this] { standin->delay_next(1.5); }, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t chats_before = standin->sim().chats().size();
    c.fault();
    change_response_button(client_state().screen.messaging_quicktext);
    tap_quicktext(0);  // "Can you help?"
    Value head = chats().car();
    EXPECT_EQ(write(list({Value(list_length(head)), list_ref(head, 1), list_ref(head, 2), list_ref(head, 3)})),
              R"((4 "Berg" "Can you help?" 1))");
    EXPECT_TRUE(equal(main_ref(chat_no_answer_key).car(), head));
    EXPECT_EQ(display(list_ref(view("list").car(), 2)), "Can you help? (may not have arrived)");
    event();
    EXPECT_EQ(popup_title(), no_answer_title);
    EXPECT_EQ(popup_message(), "No answer from the Velquor; it may not have arrived.");
    hide_popup();
    EXPECT_EQ(eventually([&] { return standin->sim().chats().size() > chats_before; }, c.arrives ? 5.0 : 0.2),
              c.arrives);
  }
  // Logged out and in again: the server hands both lines back as four-field records, and the
  // client takes them.
  logged.clear();
  tap_chat_back();
  for (int i = 0; i < 6 && client_state().ui.mode != MODE_LOGIN; ++i) nav(2);
  ASSERT_EQ(client_state().ui.mode, MODE_LOGIN);
  std::string logout = requests().back();
  EXPECT_NE(logout.find(R"("Berg" "Can you help?" 1))"), std::string::npos) << logout;
  EXPECT_EQ(logout.find("unsent"), std::string::npos) << logout;
  login("4711");
  stop_thread();
  int kept = 0;
  for (Value r = chats(); r.is_pair(); r = r.cdr()) kept += display(list_ref(r.car(), 2)) == "Can you help?";
  EXPECT_EQ(kept, 2);
  EXPECT_EQ(lines("WARNING"), std::vector<std::string>{});
}

// A marked record's row holds of its text only what the view draws, then the mark; the view draws
// the same as it would of the whole text with its mark.
TEST_F(ChatTest, AMarkedLongTextIsHeldOnlyAsFarAsTheViewDrawsIt) {
  std::u32string text;
  while (text.size() < 5 * DRAWN_TEXT_LIMIT) text += U"word ";
  const std::u32string mark = Value(no_answer_mark).str();
  const Value long_one = list({Value(T0 + 2), Value("Berg"), Value::string(text), Value(1)}),
              short_one = list({Value(T0 + 1), Value("Berg"), Value("Short one"), Value(1)});
  store_set(Value("main"), Value("ChatMessages"), list({long_one, short_one}));
  store_set(Value("main"), Value(chat_no_answer_key), list({short_one, long_one}));
  const Value rows = build_chat_list(Value("Berg"));
  ASSERT_EQ(list_length(rows), 2);
  const Value held = list_ref(list_ref(rows, 0), 2);
  EXPECT_TRUE(equal(held, Value::string(text.substr(0, DRAWN_TEXT_LIMIT - 3) + U"..." + mark)))
      << write(held).substr(0, 40);
  EXPECT_TRUE(equal(drawn_text(held), drawn_text(Value::string(text + mark))));
  EXPECT_EQ(display(list_ref(list_ref(rows, 1), 2)), "Short one (may not have arrived)");
}

TEST_F(ChatTest, LeavingTheChatByThePopupRestoresTheMenuAndTheView) {
  poll(20.0);
  open_from_users(row_of("Berg"));
  tap_input_button();  // keyboard open
  ASSERT_EQ(write(view("h")), "214");
  popup_request(list({Value("Dahl send:"), Value("hi")}));
  event();
  ASSERT_TRUE(popup_shown());
  tap(160, 300);  // the pop-up
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  EXPECT_FALSE(menu_get(client_state().shell.navigation_bar, "hidden").truthy());
  EXPECT_FALSE(menu_get(client_state().shell.message_number, "hidden").truthy());
  EXPECT_FALSE(menu_get(client_state().shell.reminder_number, "hidden").truthy());
  EXPECT_EQ(write(view("y")), "40");
  EXPECT_EQ(write(view("h")), "414");
  EXPECT_FALSE(client_state().ui.messaging_detail_shown.truthy());
}

TEST_F(ChatTest, BackRestoresTheMenuAndTheView) {
  poll(20.0);
  open_from_users(row_of("Berg"));
  logged.clear();
  tap_chat_back();
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  EXPECT_EQ(lines("STATUS"), std::vector<std::string>{"Screen: Messaging"});
  EXPECT_FALSE(menu_get(client_state().shell.navigation_bar, "hidden").truthy());
  EXPECT_EQ(write(view("y")), "40");
  EXPECT_EQ(write(view("h")), "414");
}

TEST_F(ChatTest, PartnerRowsOnePerPartnerNewestFirst) {
  auto rec = [](const char* p, const char* text, int flag) {
    return list({Value(T0), Value(p), Value(text), Value(flag)});
  };
  store_set(Value("main"), Value("ChatMessages"),
            list({rec("P1", "newest", 0), rec("P2", "b", 1), rec("P1", "old", 0), rec("P3", "", 0)}));
  EXPECT_EQ(list_length(build_chat_user_list()), 3);
  EXPECT_EQ(main_written("ChatUsers"), R"(("P1" "P2" "P3"))");
  EXPECT_EQ(write(build_chat_list(Value("P1"))), write(list({rec("P1", "newest", 0), rec("P1", "old", 0)})));
  EXPECT_EQ(write(build_chat_list(Value("p1"))), "()");
}

TEST_F(ChatTest, ATapBeyondThePartnerListOrOnOneselfChangesNothing) {
  store_set(Value("main"), Value("ChatMessages"), list({list({Value(T0), Value("Berg"), Value("hi"), Value(0)})}));
  nav(0);
  glgui_list_reset(client_state().screen.messaging, client_state().widget.chat_user_list, build_chat_user_list());
  tap_partner_row(2);  // an empty row below the one partner
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  glgui_widget_set(client_state().screen.messaging, client_state().widget.chat_user_list, sym("current"), Value(5));
  chat_user_select(client_state().screen.messaging, client_state().widget.chat_user_list, EVENT_BUTTON1UP, Value(0),
                   Value(0));
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  tap_partner_row(0);
  EXPECT_EQ(client_state().ui.mode, MODE_CHAT);
  EXPECT_EQ(main_written("ChatReceiver"), R"("Berg")");
  EXPECT_FALSE(client_state().ui.messaging_detail_shown.truthy()) << "from the partner list no panel opens";

  tap_chat_back();
  poll(20.0);
  tap_compose();
  tap_user_row(row_of("Amsel"));
  EXPECT_EQ(client_state().ui.mode, MODE_USERS);
  event();
  EXPECT_EQ(popup_message(), "You can't send a message to yourself.");
  EXPECT_FALSE(menu_get(client_state().shell.navigation_bar, "hidden").truthy());
}

// A chat partner's name of any length is a conversation like any other: its messages are
// recorded, the title shows the start of the name, an answer goes to the whole name, and the
// partner's next message reaches the open conversation.
TEST_F(ChatTest, AConversationWithALongNameKeepsEveryMessage) {
  const std::string name(1500, 'S');
  standin->answer_next("GETMESSAGES", list({Value(T0 + 20), list({Value(T0 + 19), Value(name + ":hello"), Value(1)})}));
  poll(20.0);
  ASSERT_EQ(main_written("ChatMessages"), write(list({list({Value(T0 + 19), Value(name), Value("hello"), Value(0)})})));
  nav(0);
  tap_partner_row(0);
  ASSERT_EQ(client_state().ui.mode, MODE_CHAT);
  EXPECT_EQ(display(menu_get(client_state().shell.title, "label")), "Chat: " + name.substr(0, 997) + "...");
  tap_input_button();
  size_t before = request_count();
  tap_quicktext(1);  // "Thanks"
  // The server's record of a request cuts long texts: the request is told by what was sent.
  EXPECT_EQ(sent(before).size(), 1u);
  EXPECT_TRUE(equal(main_ref("ChatReceiver"), Value(name)));
  EXPECT_EQ(write(chats().car().cdr()), write(list({Value(name), Value("Thanks"), Value(1)})));
  EXPECT_FALSE(main_ref(chat_no_answer_key).truthy()) << "the exchange went through";

  standin->answer_next("GETMESSAGES",
                       list({Value(T0 + 25), list({Value(T0 + 24), Value(name + ":welcome"), Value(1)})}));
  at(25.0);
  comm::turn(Value("main"));
  EXPECT_FALSE(main_ref("popup-text").truthy()) << "the open conversation takes it";
  Value shown = view("list");
  ASSERT_EQ(list_length(shown), 3);
  EXPECT_EQ(display(list_ref(shown.car(), 2)), "welcome");
  EXPECT_NO_THROW(redraw());
}

// A login's chat list keeps every element in its place: elements that are no records have no
// partner row, a record flagged 7 is drawn as a received one, a text that is no text shows "?", and
// a time that is no number shows none; the conversations open on their own records.
TEST_F(ChatTest, ALoginChatListOfAnyShapeShowsWhatItCan) {
  const Value berg = list({Value(T0), Value("Berg"), Value("flagged"), Value(7)}),
              chen = list({Value("noon"), Value("Chen"), Value(42), Value(0)}),
              berg_old = list({Value(T0 - 400), Value("Berg"), Value("older"), Value(1)});
  const Value login = list({berg, Value(5), Value("s"), Value::null(), chen, berg_old});
  store_set(Value("main"), Value("ChatMessages"), door::chat_records(login, "LOGIN").records);
  EXPECT_EQ(write(chats()), write(login));
  nav(0);
  glgui_list_reset(client_state().screen.messaging, client_state().widget.chat_user_list, build_chat_user_list());
  EXPECT_EQ(main_written("ChatUsers"), R"(("Berg" "Chen"))");
  event();
  EXPECT_EQ(display(menu_get(client_state().shell.message_number, "label")), "1") << "Chen's received message";
  EXPECT_NO_THROW(redraw());

  tap_partner_row(1);
  ASSERT_EQ(client_state().ui.mode, MODE_CHAT);
  EXPECT_EQ(write(view("list")), write(list({list({Value("noon"), Value("Chen"), Value("?"), Value(0)})})));
  redraw();
  EXPECT_GT(light_in(0, 41, 300, 14), 5) << "the '?'";
  tap_chat_back();
  tap_partner_row(0);
  ASSERT_EQ(client_state().ui.mode, MODE_CHAT);
  EXPECT_EQ(write(view("list")), write(list({berg, berg_old})));
  EXPECT_NO_THROW(redraw());
  tap_chat_back();
  EXPECT_EQ(write(chats()), write(login)) << "nothing changed in the list";
}

// A chat message comes in whatever its time: it is recorded as it came, its partner heads the
// partner list, and the chat view draws its line, with the time row above it left empty for a time
// that no clock shows.
TEST_F(ChatTest, MessagesOfAnyTimeComeInAndAreDrawnWithoutTheirTime) {
  const struct {
    Value time;
    bool shown;
  } cases[] = {{Value(T0 + 5), true},
               {Value(32503680000.0), false},
               {Value(1765699200000.0), false},
               {Value(-2208988800.0), false},
               {Value(-1.0), false},
               {Value(1e300), false},
               {exact_integer(mpz_class(1) << 200), false},
               {Value(std::nan("")), false}};
  double now = 20.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(write(c.time));
    store_set(Value("main"), Value("ChatMessages"), Value::null());
    store_set(Value("main"), Value("AlertMessages"), Value::null());
    standin->answer_next("GETMESSAGES", list({Value(T0 + now), list({c.time, Value("Berg:hi"), Value(1)}),
                                              list({Value(T0 + now - 1), Value("OR1:Low SpO2"), Value(2)})}));
    poll(now);
    now += 1;
    EXPECT_EQ(main_written("ChatMessages"), write(list({list({c.time, Value("Berg"), Value("hi"), Value(0)})})));
    ASSERT_EQ(list_length(alerts()), 1);

    nav(0);
    tap_partner_row(0);
    ASSERT_EQ(client_state().ui.mode, MODE_CHAT);
    EXPECT_EQ(write(view("list")), main_written("ChatMessages"));
    redraw();
    redraw();
    // The bubble of the one line stands on the view's bottom edge (y 40), the time row above it;
    // the scroll bar at the right edge is left out.
    EXPECT_GT(light_in(0, 41, 300, 14), 20) << "the line";
    EXPECT_EQ(light_in(0, 56, 300, 16) > 20, c.shown) << "the time row";
    tap_chat_back();
  }
}

}  // namespace
}  // namespace tavimo::sessiontest
