// The pop-up's life on a settable clock: showing, the timer bar, hiding, the tap, and the queue
// that keeps every request until the pop-up is free.
#include <gtest/gtest.h>
#include <sysexits.h>

#include "core/number.h"
#include "tests/app/shell_fixture.h"

using namespace tavimo;
using namespace tavimo::apptest;

namespace {

Value request(const char* title, const char* message) { return list({Value(title), Value(message)}); }

class Popup : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    start_screens();
    event();  // the first event hides the widgets, which are created visible
  }
  // Shows the titles of the requests shown, one after the other, until none is left.
  std::vector<std::string> drain(double& t) {
    std::vector<std::string> titles;
    for (int i = 0; i < 50 && (popup_shown() || popup_waiting() > 0); ++i) {
      if (popup_shown()) {
        titles.push_back(popup_title());
        t += 4.05;
      } else {
        t += 0.05;
      }
      at(t);
      event();
    }
    return titles;
  }
};

TEST_F(Shell, FirstEventHidesThePopupThatStartsVisible) {
  start_screens();
  EXPECT_TRUE(popup_shown());
  event();
  for (const Value* id :
       {&client_state().shell.popup_box, &client_state().shell.popup_label, &client_state().shell.popup_text,
        &client_state().shell.popup_close_text, &client_state().shell.popup_timer})
    EXPECT_TRUE(popup_get(*id, "hidden").truthy());
  EXPECT_FALSE(main_ref("popup-text").truthy());
}

TEST_F(Popup, GeometryOfTheBox) {
  EXPECT_EQ(
      write(list({popup_get(client_state().shell.popup_box, "x"), popup_get(client_state().shell.popup_box, "y"),
                  popup_get(client_state().shell.popup_box, "w"), popup_get(client_state().shell.popup_box, "h")})),
      "(40 240 240 120)");
  EXPECT_TRUE(popup_get(client_state().shell.popup_box, "rounded").truthy());
  EXPECT_EQ(popup_get(client_state().shell.popup_label, "y").as_fixnum(), 335);
  EXPECT_EQ(popup_get(client_state().shell.popup_text, "y").as_fixnum(), 250);
  EXPECT_EQ(popup_get(client_state().shell.popup_text, "h").as_fixnum(), 83);
  EXPECT_EQ(display(popup_get(client_state().shell.popup_close_text, "label")), "Touch to see Message");
}

TEST_F(Popup, LifeAndTimerBar) {
  at(10.0);
  store_set(Value("main"), Value("popup-text"), request("Amsel send:", "Can you help?"));
  at(10.25);
  event();
  ASSERT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), "Amsel send:");
  EXPECT_EQ(popup_message(), "Can you help?");
  EXPECT_EQ(popup_get(client_state().shell.popup_timer, "w").as_fixnum(), 240);  // full width at once
  // The bar shrinks from the message's width to nothing over the 4 s from the showing.
  struct Step {
    double age;
    int bar;
  } steps[] = {{0.5, 210}, {1.0, 180}, {2.0, 120}, {3.0, 60}, {3.75, 15}, {4.0, 0}};
  for (const Step& s : steps) {
    at(10.25 + s.age);
    event();
    EXPECT_TRUE(popup_shown()) << s.age;
    EXPECT_EQ(popup_get(client_state().shell.popup_timer, "w").as_fixnum(), s.bar) << s.age;
  }
  at(10.25 + 4.0625);
  event();
  EXPECT_FALSE(popup_shown());
  EXPECT_FALSE(main_ref("popup-text").truthy());
  // Hidden for good: the withdrawn request does not come back.
  at(20.0);
  event();
  EXPECT_FALSE(popup_shown());
}

TEST_F(Popup, PlainRequestIsTheMessageUnderAnEmptyTitle) {
  store_set(Value("main"), Value("popup-text"), Value("You can't send a message to yourself."));
  event();
  ASSERT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), "");
  EXPECT_EQ(popup_message(), "You can't send a message to yourself.");
}

// A request made while another is shown is not lost and does not stretch the one shown.
TEST_F(Popup, RequestWhileShownWaitsForItsTurn) {
  at(1.0);
  store_set(Value("main"), Value("popup-text"), request("First", "one"));
  event();
  ASSERT_EQ(popup_title(), "First");
  at(2.0);
  store_set(Value("main"), Value("popup-text"), request("Second", "two"));
  at(2.25);
  event();
  EXPECT_EQ(popup_title(), "First");
  EXPECT_EQ(popup_get(client_state().shell.popup_timer, "w").as_fixnum(), 165);  // still measured from 1.0
  at(5.05);
  event();
  EXPECT_FALSE(popup_shown());
  at(5.1);
  event();
  ASSERT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), "Second");
  EXPECT_EQ(popup_message(), "two");
  EXPECT_EQ(popup_get(client_state().shell.popup_timer, "w").as_fixnum(), 240);
}

// A request that waited long (a blocking login kept the window thread busy) is still shown.
TEST_F(Popup, RequestOlderThanASecondIsStillShown) {
  at(1.0);
  store_set(Value("main"), Value("popup-text"), request("Late", "while busy"));
  at(7.5);
  event();
  ASSERT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), "Late");
  EXPECT_EQ(popup_get(client_state().shell.popup_timer, "w").as_fixnum(), 240);
}

TEST_F(Popup, WaitingRequestsByRankThenNewest) {
  at(1.0);
  popup_request(request("Shown", "first"), 1);
  event();
  ASSERT_EQ(popup_title(), "Shown");
  // Made between two events, all kept although only the last stays in "popup-text".
  popup_request(request("Chat A", "a"), 1);
  popup_request(request("Emergency", "e"), 3);
  popup_request(request("Alert", "x"), 2);
  popup_request(request("Chat B", "b"), 1);
  EXPECT_EQ(popup_waiting(), 4u);
  double t = 1.0;
  EXPECT_EQ(drain(t), (std::vector<std::string>{"Shown", "Emergency", "Alert", "Chat B", "Chat A"}));
}

TEST_F(Popup, QueueDropsTheOldestOfTheLowestRank) {
  at(1.0);
  popup_request(request("Shown", "first"), 2);
  event();
  popup_request(request("Alert", "kept"), 2);
  for (int i = 0; i < 20; ++i) popup_request(request(("Chat " + std::to_string(i)).c_str(), "m"), 1);
  EXPECT_EQ(popup_waiting(), popup_queue_limit);
  double t = 1.0;
  std::vector<std::string> shown = drain(t);
  ASSERT_EQ(shown.size(), popup_queue_limit + 1);
  EXPECT_EQ(shown[1], "Alert");
  EXPECT_EQ(shown[2], "Chat 19");
  EXPECT_EQ(shown.back(), "Chat 5");  // chats 0..4 made room
}

TEST_F(Popup, TapOpensTheMessagesEvenWhenShown) {
  client_state().ui.mode = MODE_OVERVIEW;
  client_state().screen.overview = make_glgui();
  client_state().screen.messaging = make_glgui();
  glgui_widget_set(client_state().screen.menu, client_state().shell.navigation_bar, sym("value"), Value(MODE_OVERVIEW));
  store_set(Value("main"), Value("popup-text"), request("Amsel send:", "hi"));
  event();
  ASSERT_TRUE(popup_shown());
  tap(160, 300);
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  EXPECT_FALSE(popup_shown());
  EXPECT_FALSE(main_ref("popup-text").truthy());
  EXPECT_EQ(menu_get(client_state().shell.navigation_bar, "value").as_fixnum(), 0);
  EXPECT_EQ(screen_lines(), std::vector<std::string>{"Screen: Messaging"});
  EXPECT_EQ(write(main_ref("LogBuffer")), "(\"Screen: Messaging\")");
  // Unlike the navigation bar, the tap does not compare with the screen shown.
  popup_request(request("Connection Lost", "m"));
  event();
  tap(160, 300);
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  EXPECT_EQ(screen_lines().size(), 2u);
}

// A pop-up that reports one of the client's own failures is dismissed where the user is; the
// pop-ups of new messages keep their way to the messaging screen, from the same screen.
TEST_F(Popup, TapOnANoticeOnlyDismissesIt) {
  client_state().ui.mode = MODE_REMINDER_SETUP;
  client_state().screen.reminder_setup = make_glgui();
  client_state().screen.messaging = make_glgui();
  popup_notice(request("Reminder", "Please choose a task."));
  event();
  ASSERT_TRUE(popup_shown());
  tap(160, 300);
  EXPECT_FALSE(popup_shown());
  EXPECT_EQ(client_state().ui.mode, MODE_REMINDER_SETUP);
  EXPECT_TRUE(screen_lines().empty());

  popup_request(request("Amsel send:", "hi"));
  event();
  ASSERT_TRUE(popup_shown());
  tap(160, 300);
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  EXPECT_EQ(screen_lines(), std::vector<std::string>{"Screen: Messaging"});
}

// A tap on the pop-up of a new message or of a lost connection leads to the messaging screen with
// its menu bar and badges, also from a chat whose keyboard line holds typed text (the one line
// that every chat shares, which keeps the text); only the open phonebook editor keeps the user
// where they are.
TEST_F(Popup, TapLeavesNoUserStranded) {
  struct Case {
    const char* name;
    const char* title;
    int mode;
    bool editor;
    const char* typed;
    int mode_after;
  } cases[] = {
      {"phonebook editor", "Amsel send:", MODE_PHONEBOOK, true, "", MODE_PHONEBOOK},
      {"chat with typed text", "Amsel send:", MODE_CHAT, false, "On my way", MODE_MESSAGING},
      {"chat with typed text, connection lost", "Connection Lost", MODE_CHAT, false, "On my way", MODE_MESSAGING},
      {"chat without typed text", "Amsel send:", MODE_CHAT, false, "", MODE_MESSAGING},
      {"phonebook list", "Amsel send:", MODE_PHONEBOOK, false, "", MODE_MESSAGING},
  };
  client_state().screen.messaging = make_glgui();
  client_state().screen.phonebook = make_glgui();
  client_state().screen.phonebook_editor = make_glgui();
  client_state().screen.chat = make_glgui();
  client_state().screen.messaging_keyboard = make_glgui();
  client_state().widget.message_string = glgui_label(client_state().screen.messaging_keyboard, Value(0), Value(0),
                                                     Value(100), Value(20), Value(""), Value(false), Value(0));
  const Value menu_ids[] = {client_state().shell.navigation_bar, client_state().shell.message_number,
                            client_state().shell.reminder_number};
  double t = 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The screens that hide the menu bar have hidden it.
    client_state().ui.mode = c.mode;
    client_state().ui.phonebook_editor_shown = Value(c.editor);
    const bool menu_hidden = c.editor || c.mode == MODE_CHAT;
    for (const Value& id : menu_ids)
      glgui_widget_set(client_state().screen.menu, id, sym("hidden"), Value(menu_hidden));
    glgui_widget_set(client_state().screen.messaging_keyboard, client_state().widget.message_string, sym("label"),
                     Value(c.typed));
    at(t += 5.0);
    popup_request(request(c.title, "hi"));
    event();
    ASSERT_TRUE(popup_shown());
    tap(160, 300);
    EXPECT_FALSE(popup_shown());
    EXPECT_EQ(client_state().ui.mode, c.mode_after);
    EXPECT_EQ(client_state().ui.phonebook_editor_shown.truthy(), c.editor) << "the editor stays open";
    EXPECT_EQ(display(glgui_widget_get(client_state().screen.messaging_keyboard, client_state().widget.message_string,
                                       sym("label"))),
              c.typed);
    for (const Value& id : menu_ids)
      EXPECT_EQ(menu_get(id, "hidden").truthy(), c.mode_after != MODE_MESSAGING) << "the menu bar with the messages";
  }
}

TEST_F(Popup, SwitchingScreensHidesAndWithdraws) {
  client_state().ui.mode = MODE_OVERVIEW;
  client_state().screen.overview = make_glgui();
  client_state().screen.phonebook = make_glgui();
  store_set(Value("main"), Value("popup-text"), request("Amsel send:", "hi"));
  event();
  ASSERT_TRUE(popup_shown());
  nav(MODE_PHONEBOOK);
  EXPECT_EQ(client_state().ui.mode, MODE_PHONEBOOK);
  EXPECT_FALSE(popup_shown());
  EXPECT_FALSE(main_ref("popup-text").truthy());
}

// Only the no-connection state ends the program with its pop-up: a login attempt that left
// rupi::addr false does not.
TEST_F(Popup, ExpiryEndsTheProgramOnlyWithoutConnection) {
  rupi::addr = Value(false);
  at(1.0);
  store_set(Value("main"), Value("popup-text"), request("Connection Lost", "m"));
  event();
  at(6.0);
  EXPECT_NO_THROW(event());
  EXPECT_FALSE(popup_shown());

  client_state().session.no_connection = true;
  at(7.0);
  store_set(Value("main"), Value("popup-text"), request("NO CONNECTION", "m"));
  event();
  at(11.0);
  EXPECT_NO_THROW(event());
  at(11.01);
  try {
    event();
    FAIL() << "the program did not end";
  } catch (const Exited& e) {
    EXPECT_EQ(e.status, EX_UNAVAILABLE);
  }
}

}  // namespace
