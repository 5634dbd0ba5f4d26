// The event hook's per-event rules on a settable clock: battery, watchdog, room offer, chat typing,
// the waves and trends refresh, the badges, the screen table with its titles, and the sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "colour/colour.h"
#include "core/number.h"
#include "gui/frame/label.h"
#include "tests/app/shell_fixture.h"

using namespace tavimo;
using namespace tavimo::apptest;

namespace {

class Events : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    start_screens();
    event();
    logged.clear();
    sleeps.clear();
  }
  // Every screen container made, so that each mode has its own.
  void all_screens() {
    for (Value* g : {&gui::overview, &gui::messaging, &gui::messaging_quicktext, &gui::users, &gui::trends, &gui::waves,
                     &gui::rooms, &gui::reminder, &gui::reminder_setup, &gui::phonebook, &gui::phonebook_editor,
                     &gui::chat, &gui::alert, &gui::messaging_keyboard})
      *g = make_glgui();
  }
  std::vector<std::string> lines_starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : logged)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

TEST_F(Events, BatteryLevelReachesStoreAndGaugeOnAnyScreen) {
  ASSERT_EQ(mode, MODE_LOGIN);
  event(EVENT_BATTERY, 57, 0);
  EXPECT_EQ(main_ref("battery").as_fixnum(), 57);
  EXPECT_EQ(menu_get(battery, "value").as_fixnum(), 57);
}

TEST_F(Events, BatteryLogEveryFiveMinutesOnceSwitchedOn) {
  at(10.0);
  event();
  EXPECT_TRUE(lines_starting("STATUS Battery").empty());  // off until a login
  gui::battery_tstamp = Value(0.0);
  event();
  // No battery event yet: the level is -1.
  EXPECT_EQ(lines_starting("STATUS Battery"), std::vector<std::string>{"STATUS Battery: -1%"});
  EXPECT_EQ(write(main_ref("LogBuffer")), "(\"Battery: -1%\")");
  event(EVENT_BATTERY, 57, 0);
  at(310.0);
  event();
  EXPECT_EQ(lines_starting("STATUS Battery").size(), 1u);
  at(310.5);
  event();
  EXPECT_EQ(lines_starting("STATUS Battery"), (std::vector<std::string>{"STATUS Battery: -1%", "STATUS Battery: 57%"}));
}

TEST_F(Events, WatchdogReportsASilentServer) {
  mode = MODE_OVERVIEW;
  gui::overview = make_glgui();
  at(100.0);
  store_set(Value("main"), Value("LastUpdateTimeLocal"), Value(T0 + 100.0));
  at(105.0);
  event();  // the first check: the server spoke 5 s ago
  EXPECT_TRUE(lines_starting("STATUS No communication").empty());
  EXPECT_EQ(main_ref("ConnChkTime").to_double(), T0 + 105.0);
  at(114.0);
  event();  // 9 s since the last check: no check
  EXPECT_TRUE(lines_starting("STATUS No communication").empty());
  at(116.5);
  event();
  EXPECT_EQ(lines_starting("STATUS No communication"),
            std::vector<std::string>{"STATUS No communication with Velquor for 16sec"});
  EXPECT_EQ(display(menu_get(clock_, "label")), "OFFLINE");
  at(116.75);
  event();
  ASSERT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), "Connection Lost");
  EXPECT_EQ(popup_message(), "No communication with Velquor for 16sec. Trying to reconnect!");
  at(127.0);
  event();
  EXPECT_EQ(lines_starting("STATUS No communication").size(), 2u);
  EXPECT_EQ(lines_starting("STATUS No communication").back(), "STATUS No communication with Velquor for 27sec");
}

TEST_F(Events, WatchdogQuietBeforeAnyReplyAndOnTheLoginScreen) {
  at(50.0);
  store_set(Value("main"), Value("LastUpdateTimeLocal"), Value(T0 + 1.0));
  event();  // login screen
  EXPECT_FALSE(main_ref("ConnChkTime").truthy());
  store_clear(Value("main"), Value("LastUpdateTimeLocal"));
  mode = MODE_OVERVIEW;
  gui::overview = make_glgui();
  at(1000.0);
  event();  // never a reply: nothing to report however long
  EXPECT_TRUE(lines_starting("STATUS No communication").empty());
  EXPECT_EQ(main_ref("ConnChkTime").to_double(), T0 + 1000.0);
}

TEST_F(Events, RoomOfferExpiresAfterAMinute) {
  all_screens();
  transfer_button = glgui_label(gui::rooms, Value(0), Value(0), Value(10), Value(10), Value("t"), Value::null(), White);
  glgui_widget_set(gui::rooms, transfer_button, sym("hidden"), Value(true));
  store_set(Value("main"), Value("RoomSendTime"), Value(T0 + 10.0));
  at(70.0);
  event();
  EXPECT_TRUE(main_ref("RoomSendTime").truthy());
  EXPECT_TRUE(glgui_widget_get(gui::rooms, transfer_button, sym("hidden")).truthy());
  at(70.25);
  event();
  EXPECT_FALSE(main_ref("RoomSendTime").truthy());
  EXPECT_FALSE(glgui_widget_get(gui::rooms, transfer_button, sym("hidden")).truthy());
}

TEST_F(Events, ChatTypingOnTheChatScreen) {
  all_screens();
  message_string =
      glgui_label(gui::messaging_keyboard, Value(0), Value(0), Value(300), Value(24), Value(""), Value::null(), White);
  std::vector<std::string> sent;
  screens::send_message_callback = [&sent](const Value& g, const Value& id, int, const Value&, const Value&) {
    EXPECT_TRUE(eq(g, gui::messaging_keyboard));
    sent.push_back(display(glgui_widget_get(g, id, sym("label"))));
  };
  auto text = [] { return display(glgui_widget_get(gui::messaging_keyboard, message_string, sym("label"))); };
  auto key = [](int code) { event(EVENT_KEYRELEASE, code, 0); };
  key('h');  // not on the chat screen
  EXPECT_EQ(text(), "");
  mode = MODE_CHAT;
  key(EVENT_KEYBACKSPACE);  // nothing to remove
  key('H');
  key('i');
  key(233);  // not taken
  key(126);
  EXPECT_EQ(text(), "Hi~");
  key(EVENT_KEYBACKSPACE);
  EXPECT_EQ(text(), "Hi");
  key(EVENT_KEYENTER);  // with the keyboard panel closed
  EXPECT_EQ(sent, std::vector<std::string>{"Hi"});
  glgui_widget_set(gui::messaging_keyboard, message_string, sym("label"), Value(std::string(159, 'a')));
  key('b');
  key('c');  // the 161st character is refused
  EXPECT_EQ(text(), std::string(159, 'a') + "b");
}

TEST_F(Events, WavesFollowTheChosenRoom) {
  all_screens();
  screenindicator = glgui_label(gui::waves, Value(0), Value(0), Value(10), Value(10), Value(""), Value::null(), White);
  std::vector<std::string> refreshed;
  screens::update_waves = [&refreshed](const Value& room) { refreshed.push_back(display(room)); };
  store_set(Value("main"), Value("myRooms"), list({Value("OR1"), Value("OR2"), Value("OR3")}));
  store_set(Value("main"), Value("waveform-room-idx"), Value(1));
  event();  // not the waves screen
  EXPECT_TRUE(refreshed.empty());
  mode = MODE_WAVES;
  event();
  EXPECT_EQ(refreshed, std::vector<std::string>{"OR2"});
  EXPECT_EQ(glgui_widget_get(gui::waves, screenindicator, sym("idx")).as_fixnum(), 1);
  EXPECT_EQ(glgui_widget_get(gui::waves, screenindicator, sym("screens")).as_fixnum(), 3);
  // The rooms shrank below the index: the screen stays and nothing is refreshed.
  store_set(Value("main"), Value("myRooms"), list({Value("OR1")}));
  EXPECT_NO_THROW(event());
  EXPECT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(mode, MODE_WAVES);
}

TEST_F(Events, TrendsReloadAtOnceThenEveryTenSeconds) {
  all_screens();
  std::vector<double> loads;
  screens::load_trends = [&loads](const Value& room) {
    EXPECT_EQ(display(room), "OR1");
    loads.push_back(sys::now - T0);
  };
  store_set(Value("main"), Value("myRooms"), list({Value("OR1")}));
  store_set(Value("main"), Value("waveform-room-idx"), Value(0));
  mode = MODE_TRENDS;
  rupi::last_trend_update = 0.0;  // as the trends button leaves it
  for (double t : {5.0, 6.0, 15.0, 15.25, 20.0, 25.5}) {
    at(t);
    event();
  }
  EXPECT_EQ(loads, (std::vector<double>{5.0, 15.25, 25.5}));
  // No room at the index: nothing loaded, the time still renewed.
  store_set(Value("main"), Value("waveform-room-idx"), Value(4));
  at(40.0);
  event();
  EXPECT_EQ(loads.size(), 3u);
  EXPECT_EQ(rupi::last_trend_update, T0 + 40.0);
}

TEST_F(Events, BadgesCountMessagesAndReminders) {
  int unanswered = 0;
  screens::unanswered_message_number_get = [&unanswered] { return unanswered; };
  screens::unanswered_message_highest_priority_value_get = [] { return 3; };
  event();
  EXPECT_EQ(display(menu_get(message_number, "label")), "");
  EXPECT_TRUE(num_eq(menu_get(message_number, "color"), White));  // keeps its colour at 0
  unanswered = 4;
  event();
  EXPECT_EQ(display(menu_get(message_number, "label")), "4");
  EXPECT_TRUE(num_eq(menu_get(message_number, "color"), Red));
  EXPECT_EQ(display(menu_get(reminder_number, "label")), "");
  store_set(Value("main"), Value("Reminders"), list({Value(1), Value(2)}));
  event();
  EXPECT_EQ(display(menu_get(reminder_number, "label")), "2");
}

TEST_F(Events, ContainersAndTitlesByScreen) {
  all_screens();
  std::map<const Value*, std::string> names = {{&gui::login, "login"},
                                               {&gui::popup, "popup"},
                                               {&gui::menu, "menu"},
                                               {&gui::empty, "empty"},
                                               {&gui::messaging, "messaging"},
                                               {&gui::phonebook, "phonebook"},
                                               {&gui::overview, "overview"},
                                               {&gui::rooms, "rooms"},
                                               {&gui::reminder, "reminder"},
                                               {&gui::users, "users"},
                                               {&gui::chat, "chat"},
                                               {&gui::alert, "alert"},
                                               {&gui::waves, "waves"},
                                               {&gui::reminder_setup, "reminder-setup"},
                                               {&gui::trends, "trends"},
                                               {&gui::phonebook_editor, "phonebook-editor"},
                                               {&gui::messaging_keyboard, "keyboard"}};
  auto shown = [&names] {
    std::string out;
    for (const Value& g : list_to_vector(app_containers())) {
      std::string name = "?";
      for (auto& [v, n] : names)
        if (eq(*v, g)) name = n;
      out += (out.empty() ? "" : " ") + name;
    }
    return out;
  };
  struct Case {
    int mode;
    const char* containers;
    const char* title;  // nullptr: the hook leaves the title alone
  } cases[] = {
      {MODE_LOGIN, "login popup", nullptr},
      {MODE_MESSAGING, "messaging empty menu popup", "Messaging"},
      {MODE_PHONEBOOK, "phonebook empty menu popup", "Phonebook"},
      {MODE_OVERVIEW, "overview empty menu popup", "Overview"},
      {MODE_ROOMS, "rooms empty menu popup", "Room Subscription"},
      {MODE_REMINDER, "reminder empty menu popup", "Reminders"},
      {MODE_USERS, "users empty menu popup", "Contacts"},
      {MODE_CHAT, "chat empty menu popup", nullptr},
      {MODE_ALERT, "alert empty menu popup", nullptr},
      {MODE_WAVES, "waves empty menu popup", nullptr},
      {MODE_REMINDER_SETUP, "reminder-setup empty menu popup", "Reminder Setup"},
      {MODE_TRENDS, "trends empty menu popup", nullptr},
      {42, "login empty menu popup", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    mode = c.mode;
    glgui_widget_set(gui::menu, title, sym("label"), Value("before"));
    event();
    EXPECT_EQ(shown(), c.containers);
    EXPECT_EQ(display(menu_get(title, "label")), c.title ? c.title : "before");
  }
  mode = MODE_CHAT;
  gui::messaging_detail_shown = gui::messaging_keyboard;
  EXPECT_EQ(shown(), "chat keyboard menu popup");
  mode = MODE_PHONEBOOK;
  gui::phonebook_editor_shown = Value(true);
  EXPECT_EQ(shown(), "phonebook-editor empty menu popup");
  // A screen not built yet is left out.
  gui::rooms = Value(false);
  mode = MODE_ROOMS;
  EXPECT_EQ(shown(), "empty menu popup");
}

TEST_F(Events, SleepsLongerAfterARedrawExceptInTheChat) {
  event(EVENT_MOTION, 5, 5);
  EXPECT_EQ(sleeps, std::vector<double>{0.01});
  sleeps.clear();
  event(EVENT_REDRAW);
  EXPECT_EQ(sleeps, (std::vector<double>{0.01, 0.03}));
  all_screens();
  mode = MODE_CHAT;
  sleeps.clear();
  event(EVENT_REDRAW);
  EXPECT_EQ(sleeps, std::vector<double>{0.01});
}

TEST_F(Events, EscapeEndsTheProgramFromTheLoginScreen) {
  event(EVENT_KEYPRESS, EVENT_KEYESCAPE, 0);
  try {
    event(EVENT_KEYRELEASE, EVENT_KEYESCAPE, 0);
    FAIL() << "the program did not end";
  } catch (const Exited& e) {
    EXPECT_EQ(e.status, 0);
  }
}

}  // namespace
