// The messaging road end to end, through XTEST clicks on the client's real window: an emergency is
// paged, the user taps its pop-up, opens the alert and answers "Okay"; the server holds the answer
// with the alert's time and the badge changes. Then a chat with a colleague, once with a quick
// text and once typed on the keyboard; the server holds both lines.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "harness.h"
#include "run_client_fixture.h"

namespace tavimo::e2e {
namespace {

// The lines of the server's "received" list that begin (after their index) with prefix.
std::vector<std::string> received(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : control("received")) {
    size_t sp = l.find(' ');
    if (sp != std::string::npos && l.compare(sp + 1, prefix.size(), prefix) == 0) out.push_back(l.substr(sp + 1));
  }
  return out;
}

// Opens the messaging screen and has Berg offer his rooms to Amsel; waits until the offer heads
// the alert list.
void offer_from_berg(ClientWindow& screen) {
  screen.tap(32, 30);  // Messaging
  pause_for(0.3);
  Frame before = screen.frame();
  ASSERT_EQ(control("offer Berg Amsel").back(), "ok");
  ASSERT_TRUE(wait_for([&] { return changed(before, screen.frame(), 0, 386, 320, 36) > 100; }, 6.0))
      << "the offer heads the alert list";
}

// Opens the offer at the top of the alert list and answers "Okay"; waits until the server has
// recorded a request of each of `commands` since, and leaves those requests in `sent` in the order
// recorded.
void accept_offer(ClientWindow& screen, const std::vector<std::string>& commands, std::vector<std::string>& sent) {
  const size_t from = control("requests").size() - 1;
  screen.tap(150, 404);  // the offer's row
  pause_for(0.3);
  screen.tap(240, 89);  // "Okay"
  ASSERT_TRUE(wait_for(
      [&] {
        sent.clear();
        for (const std::string& l : control("requests " + std::to_string(from)))
          for (const std::string& c : commands)
            if (l.find("(\"" + c + "\"") != std::string::npos) sent.push_back(l.substr(l.find('(')));
        return sent.size() >= commands.size();
      },
      3.0));
}

// The line of the server's user list that begins with `name`: the name and the user's rooms.
std::string user_line(const std::string& name) {
  std::string line;
  for (const std::string& l : control("users"))
    if (l.rfind(name + " ", 0) == 0) line = l;
  return line;
}

// Injects a chat message to Amsel and waits until the first row of the partner list changes:
// the sender's row then heads it.
bool inject_and_wait(ClientWindow& screen, const std::string& text) {
  Frame before = screen.frame();
  if (control("inject Amsel 1 " + text).back() != "ok 1") return false;
  return wait_for([&] { return changed(before, screen.frame(), 0, 246, 320, 36) > 100; }, 6.0);
}

TEST_F(EndToEnd, AnsweringAnEmergencyAndChatting) {
  ASSERT_NO_FATAL_FAILURE(start_client("run-client-messaging.out", 60.0));
  const std::string pin = pins["Amsel"];
  ASSERT_EQ(pin.size(), 4u);

  ASSERT_NO_FATAL_FAILURE(open_window());
  ClientWindow& screen = *window;
  ASSERT_NO_FATAL_FAILURE(log_in(pin));

  // The emergency, its pop-up, and a tap on it: the messaging screen with the alert on top.
  ASSERT_TRUE(wait_for([&] { return !popup_shown(screen.frame()); }, 6.0)) << "an earlier pop-up goes first";
  double paged_from = static_cast<double>(std::time(nullptr));
  std::vector<std::string> answer = control("page OR1 3 Severe hypotension");
  ASSERT_FALSE(answer.empty());
  ASSERT_NE(answer.back(), "ok 0");
  ASSERT_TRUE(wait_for([&] { return popup_shown(screen.frame()); }, 6.0, 0.01));
  double paged_to = static_cast<double>(std::time(nullptr)) + 1;
  screen.tap(160, 300);
  // The newest alert's row: a Red colour box at the left of the alert list's first row.
  ASSERT_TRUE(wait_for(
      [&] {
        return screen.frame().count(2, 388, 70, 32, {255, 0, 0}, 10) > 1500;
      },
      3.0))
      << "the emergency heads the alert list";
  Frame before = screen.frame();
  before.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/messaging.ppm");

  screen.tap(150, 404);  // the alert's row
  // The alert screen: "Reply to OR1:" in Red over the answer buttons.
  Frame alert;
  bool alert_shown = wait_for(
      [&] {
        return (alert = screen.frame()).count(0, 254, 320, 40, {255, 0, 0}, 60) > 100;
      },
      3.0);
  alert.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/alert.ppm");
  ASSERT_TRUE(alert_shown) << "the alert screen";
  screen.tap(240, 89);  // "Okay"
  ASSERT_TRUE(wait_for([&] { return !received("answer Amsel OR1 ").empty(); }, 3.0));
  std::vector<std::string> answers = received("answer Amsel OR1 ");
  ASSERT_EQ(answers.size(), 1u);
  // "answer Amsel OR1 TIME Okay": the alert's time as the client received it.
  std::stringstream fields(answers[0]);
  std::string kind, user, to, time, text;
  fields >> kind >> user >> to >> time >> text;
  EXPECT_EQ(text, "Okay");
  double t = std::strtod(time.c_str(), nullptr);
  EXPECT_GE(t, paged_from - 1);
  EXPECT_LE(t, paged_to);
  Frame after;
  ASSERT_TRUE(wait_for(
      [&] {
        after = screen.frame();
        return after.count(2, 388, 70, 32, {255, 0, 0}, 10) < 100;
      },
      3.0))
      << "the answered alert's box is faded";
  EXPECT_GT(changed(before, after, 0, 22, 64, 40), 10) << "the badge over the messaging button changed";

  // A chat: a message from Berg makes him the newest partner; his row opens the chat.
  control("inject Amsel 1 Berg:Are you free?");
  ASSERT_TRUE(wait_for(
      [&] {
        return screen.frame().count(2, 248, 70, 32, {0, 0, 255}, 10) > 1500;
      },
      6.0))
      << "Berg's row with its Blue box";
  screen.tap(150, 264);
  screen.tap(240, 18);  // "Quicktext"
  screen.tap(235, 57);  // "Thanks"
  ASSERT_TRUE(wait_for([&] { return !received("chat Amsel Berg Thanks").empty(); }, 3.0));
  screen.tap(240, 18);  // "Quicktext" again
  screen.tap(240, 18);  // "Keyboard"
  pause_for(0.3);
  screen.type("on my way");
  screen.tap(282, 220);  // "Send"
  ASSERT_TRUE(wait_for([&] { return !received("chat Amsel Berg on my way").empty(); }, 3.0));
  screen.frame().save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/chat.ppm");
  EXPECT_EQ(received("chat Amsel Berg "),
            (std::vector<std::string>{"chat Amsel Berg Thanks", "chat Amsel Berg on my way"}));

  stop_client();
}

// Rows 40 to 120 of the chat view's left column (x 0 to 248) that show the bubble colour of a
// received message: 15 for a one-line message at the bottom, 31 for a two-line one.
int received_bubble_rows(const Frame& f) {
  int rows = 0;
  for (int y = 40; y < 120; ++y) rows += f.count(0, y, 249, 1, {2, 28, 77}, 3) > 0;
  return rows;
}

TEST_F(EndToEnd, SwitchingChatPartnersShowsEachOnesOwnMessage) {
  ASSERT_NO_FATAL_FAILURE(start_client("run-client-partners.out", 60.0));
  ASSERT_NO_FATAL_FAILURE(open_window());
  ClientWindow& screen = *window;
  ASSERT_NO_FATAL_FAILURE(log_in(pins["Amsel"]));

  // Two partners with no earlier conversation, one message each: Quinn's fits one line, Roth's
  // takes two. Roth's is the newer, so his row comes first.
  screen.tap(32, 30);  // Messaging
  pause_for(0.3);
  ASSERT_TRUE(inject_and_wait(screen, "Quinn:See you at noon")) << "Quinn's row";
  ASSERT_TRUE(inject_and_wait(screen, "Roth:The patient in bay four asks for you after the ward round"))
      << "Roth's row";

  const int roth_row = 264, quinn_row = 224;
  struct Step {
    int row;
    int rows;  // of the received bubble
    const char* name;
  } steps[] = {{quinn_row, 15, "Quinn"}, {roth_row, 31, "Roth"}, {quinn_row, 15, "Quinn again"}};
  for (const Step& s : steps) {
    screen.tap(150, s.row);
    Frame chat;
    EXPECT_TRUE(wait_for([&] { return received_bubble_rows(chat = screen.frame()) == s.rows; }, 3.0))
        << s.name << ": " << received_bubble_rows(chat) << " rows of the received bubble";
    chat.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/chat-" + std::to_string(&s - steps) + ".ppm");
    screen.tap(80, 18);  // Back
    ASSERT_TRUE(wait_for([&] { return screen.frame().count(2, 248, 70, 32, {0, 0, 255}, 10) > 1500; }, 3.0));
  }

  // A message taller than the chat view with the quick texts open (y 315 to 454) shows its start:
  // its bubble fills the view up to the top edge, its first line there.
  std::string longest = "Sven:Start";
  for (int i = 0; i < 60; ++i) longest += " word";
  ASSERT_TRUE(inject_and_wait(screen, longest)) << "Sven's row";
  screen.tap(150, 264);
  screen.tap(240, 18);  // "Quicktext"
  Frame tall;
  EXPECT_TRUE(wait_for(
      [&] {
        tall = screen.frame();
        int rows = 0;
        for (int y = 315; y < 454; ++y) rows += tall.count(0, y, 249, 1, {2, 28, 77}, 3) > 0;
        return rows > 130 && tall.ink(0, 438, 120, 16) > 20;
      },
      3.0))
      << "the tall message's bubble and its first line";
  tall.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/chat-tall.ppm");

  stop_client();
}

TEST_F(EndToEnd, ChatLinesAnsweredFalseOrUnansweredSurviveLogoutAndLogin) {
  ASSERT_NO_FATAL_FAILURE(start_client("run-client-unanswered.out", 60.0));
  ASSERT_NO_FATAL_FAILURE(open_window());
  ClientWindow& screen = *window;
  // The own bubbles (the grey of sent lines) in the lower part of the chat view, below any pop-up.
  auto own_rows = [](const Frame& f) {
    int rows = 0;
    for (int y = 40; y < 200; ++y) rows += f.count(64, y, 249, 1, {51, 51, 51}, 3) > 0;
    return rows;
  };
  const std::pair<int, int> messaging{32, 30}, overview{160, 30}, back{80, 18}, quicktext{240, 18}, thanks{235, 57},
      can_you_help{85, 57}, im_okay{235, 102}, partner_row{150, 264};
  auto tap = [&](std::pair<int, int> at) { screen.tap(at.first, at.second); };

  ASSERT_NO_FATAL_FAILURE(log_in(pins["Amsel"]));
  tap(messaging);
  pause_for(0.3);
  ASSERT_TRUE(inject_and_wait(screen, "Berg:Are you there?")) << "Berg's row";
  tap(partner_row);
  // A line the server takes and answers false: no pop-up, the line as it was typed.
  ASSERT_EQ(control("dialect answer #f").back(), "ok");
  tap(quicktext);
  tap(im_okay);
  EXPECT_TRUE(wait_for([&] { return !received("chat Amsel Berg I'm okay").empty(); }, 3.0));
  EXPECT_FALSE(wait_for([&] { return popup_shown(screen.frame()); }, 1.0)) << "no pop-up for an answer of false";
  ASSERT_EQ(control("dialect answer off").back(), "ok");
  // One line the server refuses with false, one whose connection it drops.
  ASSERT_EQ(control("refuse SENDMESSAGE").back(), "ok");
  tap(quicktext);
  tap(thanks);
  ASSERT_EQ(control("drop").back(), "ok");
  tap(quicktext);
  tap(can_you_help);
  Frame before;
  ASSERT_TRUE(wait_for([&] { return own_rows(before = screen.frame()) >= 45; }, 3.0))
      << own_rows(before) << " rows of own bubbles";
  before.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/unanswered-before.ppm");

  tap(back);
  tap(overview);
  for (int i = 0; i < 3; ++i) tap(overview);
  ASSERT_NO_FATAL_FAILURE(log_in(pins["Amsel"]));
  tap(messaging);
  pause_for(0.3);
  tap(partner_row);  // Berg's, whose newest line is the user's own
  Frame after;
  bool same = wait_for([&] { return own_rows(after = screen.frame()) == own_rows(before); }, 3.0);
  after.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/unanswered-after.ppm");
  EXPECT_TRUE(same) << own_rows(after) << " rows of own bubbles after the login, " << own_rows(before) << " before";
  EXPECT_EQ(before.count(0, 40, 320, 160, {51, 51, 51}, 3), after.count(0, 40, 320, 160, {51, 51, 51}, 3));

  stop_client();
}

TEST_F(EndToEnd, AcceptingAnOfferWithoutItsRoomsTellsTheOffererThenTakesTheRooms) {
  ASSERT_NO_FATAL_FAILURE(start_client("run-client-offer.out", 60.0));
  ASSERT_NO_FATAL_FAILURE(open_window());
  ClientWindow& screen = *window;
  ASSERT_NO_FATAL_FAILURE(log_in(pins["Amsel"]));

  // Berg offers his rooms; the offer comes as the bare alert "Berg:Transfer rooms?".
  ASSERT_EQ(control("dialect bare-offers on").back(), "ok");
  ASSERT_NO_FATAL_FAILURE(offer_from_berg(screen));
  std::vector<std::string> sent;
  ASSERT_NO_FATAL_FAILURE(accept_offer(screen, {"SENDMESSAGE", "TRANSFERROOMS", "GETMYROOMS"}, sent));
  const std::string key = "\"" + pins["Amsel"] + "\"";
  EXPECT_EQ(sent,
            (std::vector<std::string>{"(\"SENDMESSAGE\" " + key + " \"Berg\" \"Transfer accepted\")",
                                      "(\"TRANSFERROOMS\" " + key + " \"Berg\")", "(\"GETMYROOMS\" " + key + ")"}));
  EXPECT_EQ(user_line("Berg"), "Berg " + pins["Berg"]) << "Berg's rooms went to Amsel";

  stop_client();
}

// A tap on a new message's pop-up from a chat whose keyboard line holds typed text: the
// messaging screen with its menu bar, and the typed text still in the line when a chat opens again.
TEST_F(EndToEnd, APopupTappedInAChatWithTypedTextOpensTheMessages) {
  ASSERT_NO_FATAL_FAILURE(start_client("run-client-popup-chat.out", 60.0));
  ASSERT_NO_FATAL_FAILURE(open_window());
  ClientWindow& screen = *window;
  ASSERT_NO_FATAL_FAILURE(log_in(pins["Amsel"]));
  const std::string dir = std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/";

  screen.tap(32, 30);  // Messaging
  pause_for(0.3);
  ASSERT_TRUE(inject_and_wait(screen, "Berg:Are you free?")) << "Berg's row";
  ASSERT_TRUE(wait_for([&] { return !popup_shown(screen.frame()); }, 6.0)) << "Berg's pop-up goes";
  const Frame messaging = screen.frame();
  screen.tap(150, 264);  // Berg's row
  screen.tap(240, 18);   // "Quicktext"
  screen.tap(240, 18);   // "Keyboard"
  pause_for(0.3);
  screen.type("on my way");
  Frame typed;
  ASSERT_TRUE(wait_for([&] { return (typed = screen.frame()).ink(0, 200, 260, 40) > 40; }, 3.0))
      << "the typed text in the keyboard line";
  typed.save(dir + "popup-chat-typed.ppm");
  EXPECT_GT(changed(messaging, typed, 0, 0, 320, 60), 1000) << "the chat's own buttons in place of the menu bar";

  ASSERT_EQ(control("inject Amsel 1 Chen:Coffee?").back(), "ok 1");
  Frame popup;
  ASSERT_TRUE(wait_for([&] { return popup_shown(popup = screen.frame()); }, 6.0, 0.01));
  popup.save(dir + "popup-chat-popup.ppm");
  screen.tap(160, 300);
  // The messaging screen: the menu bar as before, Chen's row on top and Berg's below it.
  Frame after;
  bool back = wait_for(
      [&] {
        after = screen.frame();
        return !popup_shown(after) && changed(messaging, after, 0, 0, 320, 60) < 200 &&
               after.count(2, 208, 70, 32, {0, 0, 255}, 10) > 1500;
      },
      3.0);
  after.save(dir + "popup-chat-messaging.ppm");
  EXPECT_TRUE(back) << changed(messaging, after, 0, 0, 320, 60) << " pixels of the menu bar differ";
  EXPECT_TRUE(received("chat Amsel ").empty()) << "nothing was sent";

  // Berg's chat again: the keyboard line still holds the text.
  screen.tap(150, 224);  // Berg's row, now the second
  screen.tap(240, 18);   // "Quicktext"
  screen.tap(240, 18);   // "Keyboard"
  Frame again;
  EXPECT_TRUE(wait_for([&] { return changed(typed, again = screen.frame(), 0, 200, 260, 40) < 20; }, 3.0))
      << "the keyboard line as it was left";
  again.save(dir + "popup-chat-again.ppm");

  stop_client();
}

// An offer accepted while the server answers false to every command whose answer the client does
// not use: the rooms are taken all the same, the overview lists them, and no pop-up tells the user
// otherwise.
TEST_F(EndToEnd, AnOfferWhoseTransferIsAnsweredFalseTakesTheRoomsWithoutAPopup) {
  const std::set<std::string> logs_before = client_logs();
  ASSERT_NO_FATAL_FAILURE(start_client("run-client-offer-false.out", 60.0));
  ASSERT_NO_FATAL_FAILURE(open_window());
  ClientWindow& screen = *window;
  ASSERT_NO_FATAL_FAILURE(log_in(pins["Amsel"]));
  const std::string dir = std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/";

  ASSERT_EQ(control("dialect answer #f").back(), "ok");
  ASSERT_NO_FATAL_FAILURE(offer_from_berg(screen));
  ASSERT_TRUE(wait_for([&] { return !popup_shown(screen.frame()); }, 6.0)) << "the offer's pop-up goes";
  std::vector<std::string> sent;
  ASSERT_NO_FATAL_FAILURE(accept_offer(screen, {"TRANSFERROOMS", "GETMYROOMS"}, sent));
  const std::string key = "\"" + pins["Amsel"] + "\"";
  EXPECT_EQ(sent,
            (std::vector<std::string>{"(\"TRANSFERROOMS\" " + key + " \"Berg\")", "(\"GETMYROOMS\" " + key + ")"}));
  EXPECT_EQ(user_line("Berg"), "Berg " + pins["Berg"]) << "Berg's rooms went to Amsel";
  Frame messages;
  EXPECT_FALSE(wait_for([&] { return popup_shown(messages = screen.frame()); }, 2.0)) << "no pop-up";
  messages.save(dir + "offer-false-messaging.ppm");

  // The overview lists OR4 and OR5 below the user's own three rooms.
  screen.tap(160, 30);
  Frame overview;
  EXPECT_TRUE(wait_for(
      [&] {
        overview = screen.frame();
        return overview.lit(3, 387 - 40 * 3 + 7, 80, 24) > 30 && overview.lit(3, 387 - 40 * 4 + 7, 80, 24) > 30;
      },
      5.0))
      << "OR4 and OR5 on the overview";
  overview.save(dir + "offer-false-overview.ppm");
  stop_client();

  // The client's log of this run says nothing about the transfer.
  std::string log;
  for (const std::string& f : client_logs())
    if (!logs_before.count(f)) log += file_text(f);
  ASSERT_NE(log.find("Application Tavimo"), std::string::npos) << "the client's log of this run";
  EXPECT_EQ(log.find("TRANSFERROOMS"), std::string::npos) << log;
}

}  // namespace
}  // namespace tavimo::e2e
