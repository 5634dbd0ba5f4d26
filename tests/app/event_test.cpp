// The event hook's per-event rules on a settable clock: battery, watchdog, room offer, chat typing,
// the waves and trends refresh, the badges, the screen table with its titles, and the sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "colour/colour.h"
#include "core/number.h"
#include "gui/frame/label.h"
#include "gui/frame/text.h"
#include "tests/app/shell_fixture.h"

using namespace tavimo;
using namespace tavimo::apptest;

namespace {

// Drives the client's event hook on the shell fixture with its screens started; tests move the
// fixture clock with at() and run one pass of the hook per event() call.
class Events : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    start_screens();
    event();
    // One pass has already run, so the log and sleep records are emptied here and each test sees
    // only what its own events produce.
    logged.clear();
    sleeps.clear();
  }
  // Every screen container made, so that each mode has its own.
  void all_screens() {
    // Gives each of these screens a distinct new container, so that the modes' containers can be
    // told apart and the hooks of a mode find a screen to work on.
    for (Value* g :
         {&client_state().screen.overview, &client_state().screen.messaging, &client_state().screen.messaging_quicktext,
          &client_state().screen.users, &client_state().screen.trends, &client_state().screen.waves,
          &client_state().screen.rooms, &client_state().screen.reminder, &client_state().screen.reminder_setup,
          &client_state().screen.phonebook, &client_state().screen.phonebook_editor, &client_state().screen.chat,
          &client_state().screen.alert, &client_state().screen.messaging_keyboard})
      *g = make_glgui();
  }
  // The logged lines that begin with prefix, in logged order; rfind at position 0 serves as a
  // starts-with test.
  std::vector<std::string> lines_starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : logged)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

TEST_F(Events, BatteryLevelReachesStoreAndGaugeOnAnyScreen) {
  ASSERT_EQ(client_state().ui.mode, MODE_LOGIN);
  // A battery event carries the level as its first argument; the level is expected in the main
  // store and on the shell's gauge while still on the login screen.
  event(EVENT_BATTERY, 57, 0);
  EXPECT_EQ(main_ref("battery").as_fixnum(), 57);
  EXPECT_EQ(menu_get(client_state().shell.battery, "value").as_fixnum(), 57);
}

TEST_F(Events, BatteryLogEveryFiveMinutesOnceSwitchedOn) {
  at(10.0);
  event();
  EXPECT_TRUE(lines_starting("STATUS Battery").empty());  // off until a login
  // A zero timestamp switches battery logging on, and the next event then logs at once.
  client_state().ui.battery_tstamp = Value(0.0);
  event();
  // No battery event yet: the level is -1.
  EXPECT_EQ(lines_starting("STATUS Battery"), std::vector<std::string>{"STATUS Battery: -1%"});
  // The same text, without the STATUS prefix, is kept in the main store's LogBuffer list.
  EXPECT_EQ(write(main_ref("LogBuffer")), "(\"Battery: -1%\")");
  event(EVENT_BATTERY, 57, 0);
  // Exactly 300 s after the first line no new one is written, so the interval has to be exceeded.
  at(310.0);
  event();
  EXPECT_EQ(lines_starting("STATUS Battery").size(), 1u);
  // Now past the interval, the line carries the level from the battery event.
  at(310.5);
  event();
  EXPECT_EQ(lines_starting("STATUS Battery"), (std::vector<std::string>{"STATUS Battery: -1%", "STATUS Battery: 57%"}));
}

TEST_F(Events, WatchdogReportsASilentServer) {
  client_state().ui.mode = MODE_OVERVIEW;
  client_state().screen.overview = make_glgui();
  at(100.0);
  // The last reply is dated on the fixture's absolute clock, T0 plus the offset.
  store_set(Value("main"), Value("LastUpdateTimeLocal"), Value(T0 + 100.0));
  at(105.0);
  event();  // the first check: the server spoke 5 s ago
  EXPECT_TRUE(lines_starting("STATUS No communication").empty());
  // ConnChkTime records when the watchdog last checked.
  EXPECT_EQ(main_ref("ConnChkTime").to_double(), T0 + 105.0);
  at(114.0);
  // Only 9 s after the last check: no check is made, so the gap between checks has to be longer.
  event();  // 9 s since the last check: no check
  EXPECT_TRUE(lines_starting("STATUS No communication").empty());
  at(116.5);
  // 11.5 s after the check at 105 and 16.5 s after the last reply, a loss is logged with the
  // silence cut to whole seconds: 16.
  event();
  EXPECT_EQ(lines_starting("STATUS No communication"),
            std::vector<std::string>{"STATUS No communication with Velquor for 16sec"});
  EXPECT_EQ(display(menu_get(client_state().shell.clock_, "label")), "OFFLINE");
  at(116.75);
  event();
  // The popup appears on the event after the one that logged the loss.
  ASSERT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), "Connection Lost");
  EXPECT_EQ(popup_message(), "No communication with Velquor for 16sec. Trying to reconnect!");
  at(127.0);
  event();
  // 10.5 s after the check at 116.5 a second report follows, counting 27 s of silence since the
  // reply at 100.
  EXPECT_EQ(lines_starting("STATUS No communication").size(), 2u);
  EXPECT_EQ(lines_starting("STATUS No communication").back(), "STATUS No communication with Velquor for 27sec");
}

TEST_F(Events, WatchdogQuietBeforeAnyReplyAndOnTheLoginScreen) {
  at(50.0);
  store_set(Value("main"), Value("LastUpdateTimeLocal"), Value(T0 + 1.0));
  // No check is made on the login screen, so ConnChkTime stays unset.
  event();  // login screen
  EXPECT_FALSE(main_ref("ConnChkTime").truthy());
  store_clear(Value("main"), Value("LastUpdateTimeLocal"));
  client_state().ui.mode = MODE_OVERVIEW;
  client_state().screen.overview = make_glgui();
  at(1000.0);
  // With LastUpdateTimeLocal cleared there is no silence to measure, yet the check still runs and
  // records its time.
  event();  // never a reply: nothing to report however long
  EXPECT_TRUE(lines_starting("STATUS No communication").empty());
  EXPECT_EQ(main_ref("ConnChkTime").to_double(), T0 + 1000.0);
}

TEST_F(Events, RoomOfferExpiresAfterAMinute) {
  all_screens();
  client_state().widget.transfer_button = glgui_label(client_state().screen.rooms, Value(0), Value(0), Value(10),
                                                      Value(10), Value("t"), Value::null(), White);
  glgui_widget_set(client_state().screen.rooms, client_state().widget.transfer_button, sym("hidden"), Value(true));
  store_set(Value("main"), Value("RoomSendTime"), Value(T0 + 10.0));
  at(70.0);
  // Exactly 60 s after the offer, it still stands and the transfer button stays hidden.
  event();
  EXPECT_TRUE(main_ref("RoomSendTime").truthy());
  EXPECT_TRUE(
      glgui_widget_get(client_state().screen.rooms, client_state().widget.transfer_button, sym("hidden")).truthy());
  at(70.25);
  // Past 60 s the offer time is cleared and the button is shown.
  event();
  EXPECT_FALSE(main_ref("RoomSendTime").truthy());
  EXPECT_FALSE(
      glgui_widget_get(client_state().screen.rooms, client_state().widget.transfer_button, sym("hidden")).truthy());
}

TEST_F(Events, ChatTypingOnTheChatScreen) {
  all_screens();
  client_state().widget.message_string = glgui_label(client_state().screen.messaging_keyboard, Value(0), Value(0),
                                                     Value(300), Value(24), Value(""), Value::null(), White);
  std::vector<std::string> sent;
  client_state().modules.send_message_callback = [&sent](const Value& g, const Value& id, int, const Value&,
                                                         const Value&) {
    EXPECT_TRUE(eq(g, client_state().screen.messaging_keyboard));
    sent.push_back(display(glgui_widget_get(g, id, sym("label"))));
  };
  auto text = [] {
    return display(
        glgui_widget_get(client_state().screen.messaging_keyboard, client_state().widget.message_string, sym("label")));
  };
  auto key = [](int code) { event(EVENT_KEYRELEASE, code, 0); };
  // Outside the chat mode the key is ignored.
  key('h');  // not on the chat screen
  EXPECT_EQ(text(), "");
  client_state().ui.mode = MODE_CHAT;
  // A backspace on empty text removes nothing.
  key(EVENT_KEYBACKSPACE);  // nothing to remove
  key('H');
  key('i');
  // The test expects code 233 to be dropped while 126, a tilde, is kept.
  key(233);  // not taken
  key(126);
  EXPECT_EQ(text(), "Hi~");
  key(EVENT_KEYBACKSPACE);
  EXPECT_EQ(text(), "Hi");
  // Enter hands the text to send_message_callback along with the keyboard container.
  key(EVENT_KEYENTER);  // with the keyboard panel closed
  EXPECT_EQ(sent, std::vector<std::string>{"Hi"});
  // 159 characters: one more fits and the next is refused, which makes 160 the limit.
  glgui_widget_set(client_state().screen.messaging_keyboard, client_state().widget.message_string, sym("label"),
                   Value(std::string(159, 'a')));
  key('b');
  key('c');  // the 161st character is refused
  EXPECT_EQ(text(), std::string(159, 'a') + "b");
}

TEST_F(Events, WavesFollowTheChosenRoom) {
  all_screens();
  client_state().widget.screenindicator = glgui_label(client_state().screen.waves, Value(0), Value(0), Value(10),
                                                      Value(10), Value(""), Value::null(), White);
  std::vector<std::string> refreshed;
  client_state().modules.update_waves = [&refreshed](const Value& room) { refreshed.push_back(display(room)); };
  store_set(Value("main"), Value("myRooms"), list({Value("OR1"), Value("OR2"), Value("OR3")}));
  // Index 1 picks the second room, OR2.
  store_set(Value("main"), Value("waveform-room-idx"), Value(1));
  // Outside the waves mode update_waves is not called.
  event();  // not the waves screen
  EXPECT_TRUE(refreshed.empty());
  client_state().ui.mode = MODE_WAVES;
  event();
  // The chosen room goes to update_waves, and the screen indicator shows index 1 of the 3 rooms.
  EXPECT_EQ(refreshed, std::vector<std::string>{"OR2"});
  EXPECT_EQ(
      glgui_widget_get(client_state().screen.waves, client_state().widget.screenindicator, sym("idx")).as_fixnum(), 1);
  EXPECT_EQ(
      glgui_widget_get(client_state().screen.waves, client_state().widget.screenindicator, sym("screens")).as_fixnum(),
      3);
  // The rooms shrank below the index: the screen stays and nothing is refreshed.
  store_set(Value("main"), Value("myRooms"), list({Value("OR1")}));
  // An index past the end of the rooms must not throw; then nothing is refreshed and the mode
  // stays.
  EXPECT_NO_THROW(event());
  EXPECT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(client_state().ui.mode, MODE_WAVES);
}

TEST_F(Events, TrendsReloadAtOnceThenEveryTenSeconds) {
  all_screens();
  std::vector<double> loads;
  client_state().modules.load_trends = [&loads](const Value& room) {
    EXPECT_EQ(display(room), "OR1");
    loads.push_back(sys::now - T0);
  };
  store_set(Value("main"), Value("myRooms"), list({Value("OR1")}));
  store_set(Value("main"), Value("waveform-room-idx"), Value(0));
  client_state().ui.mode = MODE_TRENDS;
  // A time of 0.0 lets the first event in the trends mode load at once.
  client_state().timing.last_trend_update = 0.0;  // as the trends button leaves it
  for (double t : {5.0, 6.0, 15.0, 15.25, 20.0, 25.5}) {
    at(t);
    event();
  }
  // Loads at 5, then only once more than 10 s have passed: 15 is exactly 10 s after 5 and loads
  // nothing, 15.25 loads, 20 is too early again, and 25.5 is 10.25 s later.
  EXPECT_EQ(loads, (std::vector<double>{5.0, 15.25, 25.5}));
  // No room at the index: nothing loaded, the time still renewed.
  store_set(Value("main"), Value("waveform-room-idx"), Value(4));
  at(40.0);
  event();
  EXPECT_EQ(loads.size(), 3u);
  EXPECT_EQ(client_state().timing.last_trend_update, T0 + 40.0);
}

TEST_F(Events, BadgesCountMessagesAndReminders) {
  int unanswered = 0;
  client_state().modules.unanswered_message_number_get = [&unanswered] { return unanswered; };
  client_state().modules.unanswered_message_highest_priority_value_get = [] { return 3; };
  // With no unanswered messages the label is blank and the colour is left as it was.
  event();
  EXPECT_EQ(display(menu_get(client_state().shell.message_number, "label")), "");
  EXPECT_TRUE(num_eq(menu_get(client_state().shell.message_number, "color"), White));  // keeps its colour at 0
  unanswered = 4;
  // With 4 unanswered the count shows, in a colour that follows the reported highest priority; the
  // test expects red for 3.
  event();
  EXPECT_EQ(display(menu_get(client_state().shell.message_number, "label")), "4");
  EXPECT_TRUE(num_eq(menu_get(client_state().shell.message_number, "color"), Red));
  EXPECT_EQ(display(menu_get(client_state().shell.reminder_number, "label")), "");
  // The reminder badge counts the entries of the main store's Reminders list.
  store_set(Value("main"), Value("Reminders"), list({Value(1), Value(2)}));
  event();
  EXPECT_EQ(display(menu_get(client_state().shell.reminder_number, "label")), "2");
}

// A count wider than its badge shows the most nines that fit and a "+", never the digits that
// fit of it ("40003" for 440003): no count is shown as a smaller one. The font's digits differ in
// width: the badges hold "99999" and "100000", but not "44444".
TEST_F(Events, ACountTooWideForItsBadgeCannotBeReadAsASmallerOne) {
  int unanswered = 0;
  client_state().modules.unanswered_message_number_get = [&unanswered] { return unanswered; };
  client_state().modules.unanswered_message_highest_priority_value_get = [] { return 2; };
  const Value font = menu_get(client_state().shell.message_number, "font");
  const Value width = menu_get(client_state().shell.message_number, "w");
  struct Case {
    int count;
    const char* shown;
  } cases[] = {{7, "7"},           {9999, "9999"},    {44444, "9999+"},     {99999, "99999"},
               {100000, "100000"}, {440003, "9999+"}, {2147483647, "9999+"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    unanswered = c.count;
    event();
    const Value label = menu_get(client_state().shell.message_number, "label");
    EXPECT_EQ(display(label), c.shown);
    // Every label, shortened or not, has to fit the badge's width in the badge's font.
    EXPECT_TRUE(glgui::stringwidth(label, font) <= width) << "drawn whole";
  }

  // The reminders' badge alike.
  ListBuilder many;
  // 123456 reminders bring the reminder badge past its width as well.
  for (int i = 0; i < 123456; ++i) many.push(Value(i));
  store_set(Value("main"), Value("Reminders"), many.finish());
  event();
  EXPECT_EQ(display(menu_get(client_state().shell.reminder_number, "label")), "9999+");

  // A narrower badge keeps fewer nines; one too narrow for any shows the "+" alone.
  const Value narrow = glgui::stringwidth(Value("99+"), font);
  // In a badge exactly as wide as '99+' the count 999 still fits, but 1000 is cut to two nines and
  // a '+'.
  EXPECT_EQ(badge_text(999, narrow, font), "999");
  EXPECT_EQ(badge_text(1000, narrow, font), "99+");
  // A badge only as wide as '+' has room for no nine.
  EXPECT_EQ(badge_text(1000, glgui::stringwidth(Value("+"), font), font), "+");
}

TEST_F(Events, ContainersAndTitlesByScreen) {
  all_screens();
  std::map<const Value*, std::string> names = {{&client_state().screen.login, "login"},
                                               {&client_state().screen.popup, "popup"},
                                               {&client_state().screen.menu, "menu"},
                                               {&client_state().screen.empty, "empty"},
                                               {&client_state().screen.messaging, "messaging"},
                                               {&client_state().screen.phonebook, "phonebook"},
                                               {&client_state().screen.overview, "overview"},
                                               {&client_state().screen.rooms, "rooms"},
                                               {&client_state().screen.reminder, "reminder"},
                                               {&client_state().screen.users, "users"},
                                               {&client_state().screen.chat, "chat"},
                                               {&client_state().screen.alert, "alert"},
                                               {&client_state().screen.waves, "waves"},
                                               {&client_state().screen.reminder_setup, "reminder-setup"},
                                               {&client_state().screen.trends, "trends"},
                                               {&client_state().screen.phonebook_editor, "phonebook-editor"},
                                               {&client_state().screen.messaging_keyboard, "keyboard"}};
  // Names each container that app_containers returns by identity, '?' for one not in the map,
  // joined with spaces in the returned order.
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
    client_state().ui.mode = c.mode;
    // The title is reset before each case, so the modes that leave it alone show 'before'.
    glgui_widget_set(client_state().screen.menu, client_state().shell.title, sym("label"), Value("before"));
    event();
    EXPECT_EQ(shown(), c.containers);
    EXPECT_EQ(display(menu_get(client_state().shell.title, "label")), c.title ? c.title : "before");
  }
  client_state().ui.mode = MODE_CHAT;
  // While the keyboard panel is shown in the chat mode, it takes the place of the empty container.
  client_state().ui.messaging_detail_shown = client_state().screen.messaging_keyboard;
  EXPECT_EQ(shown(), "chat keyboard menu popup");
  client_state().ui.mode = MODE_PHONEBOOK;
  // With the editor shown, the phonebook editor takes the phonebook's place.
  client_state().ui.phonebook_editor_shown = Value(true);
  EXPECT_EQ(shown(), "phonebook-editor empty menu popup");
  // A screen not built yet is left out.
  client_state().screen.rooms = Value(false);
  client_state().ui.mode = MODE_ROOMS;
  EXPECT_EQ(shown(), "empty menu popup");
}

TEST_F(Events, SleepsLongerAfterARedrawExceptInTheChat) {
  event(EVENT_MOTION, 5, 5);
  // An ordinary event sleeps 0.01 s.
  EXPECT_EQ(sleeps, std::vector<double>{0.01});
  sleeps.clear();
  event(EVENT_REDRAW);
  EXPECT_EQ(sleeps, std::vector<double>{0.04});  // 0.01 s and a further 0.03 s, in one
  all_screens();
  client_state().ui.mode = MODE_CHAT;
  sleeps.clear();
  // In the chat mode a redraw gets no extra sleep.
  event(EVENT_REDRAW);
  EXPECT_EQ(sleeps, std::vector<double>{0.01});
}

TEST_F(Events, EscapeEndsTheProgramFromTheLoginScreen) {
  // The press alone ends nothing; the release on the login screen has to throw Exited with status
  // 0.
  event(EVENT_KEYPRESS, EVENT_KEYESCAPE, 0);
  try {
    event(EVENT_KEYRELEASE, EVENT_KEYESCAPE, 0);
    FAIL() << "the program did not end";
  } catch (const Exited& e) {
    EXPECT_EQ(e.status, 0);
  }
}

}  // namespace
