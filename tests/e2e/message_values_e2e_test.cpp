// Messages of any time, priority and length end to end, through XTEST taps on the client's real
// window, from a stand-in without scheduled events: an emergency timed in milliseconds pops up,
// plays the emergency sound and colours the badge; alerts of priorities 11, -12 and 5 head the
// alert list without a sound; the alert screens of the emergency and of the priority-5 alert are
// readable; a long body and a long chat text sound as any other and are drawn cut. At the logout
// the server receives every one of them, the long texts whole. The client's sounds hold one sample
// value each and its output goes into a pipe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "harness.h"
#include "own_server_fixture.h"
#include "own_session.h"

namespace tavimo::e2e::message_values_e2e_test {
namespace {

class MessageValuesEndToEnd : public OwnServerEndToEnd {
 protected:
  MessageValuesEndToEnd() : OwnServerEndToEnd("values") {}

  // Sends a message through the control channel; true when it reached Amsel.
  static bool send(const std::string& time, const std::string& priority, const std::string& text) {
    return control("message Amsel " + time + " " + priority + " " + text).back() == "ok 1";
  }

  // The sounds that ended from `from` on, once n have.
  std::vector<SoundCapture::Run> next_sounds(uint64_t from, size_t n) {
    wait_for([&] { return sound.ended_runs_from(from).size() >= n; }, 20.0);
    return sound.ended_runs_from(from);
  }

  void tap(std::pair<int, int> at) { screen->tap(at.first, at.second); }
};

TEST_F(MessageValuesEndToEnd, EveryMessageIsShownAndHandedBack) {
  const std::string pin = pins["Amsel"];
  ASSERT_EQ(pin.size(), 4u);
  log_in(pin);
  const std::pair<int, int> okay{240, 89}, ignore{80, 89}, messaging{32, 30}, overview{160, 30}, top_row{150, 404},
      partner_row{150, 264}, back{80, 18};

  // An emergency timed in milliseconds: its pop-up, its sound whole, a red badge; a tap on the
  // pop-up and on the alert's row opens the alert screen, in Red, with its vital-sign lines.
  uint64_t mark = sound.position();
  ASSERT_TRUE(send("1765699200000.0", "3", "OR2:Asystole|HR 0;SpO2 60;BP 40/20"));
  Frame popup;
  ASSERT_TRUE(wait_for([&] { return popup_shown(popup = screen->frame()); }, 10.0)) << "the emergency's pop-up";
  popup.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/values-popup.ppm");
  EXPECT_GT(popup.count(0, 22, 64, 24, {255, 0, 0}, 60), 20) << "the badge in Red";
  std::vector<SoundCapture::Run> heard = next_sounds(mark, 1);
  ASSERT_EQ(heard.size(), 1u) << "one sound";
  EXPECT_EQ(heard[0].value, kEmergencySample) << "the emergency sound";
  EXPECT_EQ(heard[0].count, kSoundSamples) << "played whole";
  screen->tap(160, 300);
  ASSERT_TRUE(wait_for(
      [&] {
        return screen->frame().count(2, 388, 70, 32, {255, 0, 0}, 10) > 1500;
      },
      5.0))
      << "the emergency heads the alert list";
  tap(top_row);
  Frame alert;
  ASSERT_TRUE(wait_for(
      [&] {
        return (alert = screen->frame()).count(0, 254, 320, 40, {255, 0, 0}, 60) > 100;
      },
      5.0))
      << "Reply to OR2: in Red";
  alert.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/values-alert-ms.ppm");
  EXPECT_GT(alert.ink(5, 134, 300, 60, 150), 100) << "the vital-sign lines";
  tap(ignore);
  ASSERT_TRUE(wait_for(
      [&] { return !recorded_requests("(\"SENDMESSAGE\" \"" + pin + "\" \"OR2\" (\"Ignore\" ").empty(); }, 5.0));
  ASSERT_TRUE(wait_for([&] { return !popup_shown(screen->frame()); }, 10.0)) << "the pop-up goes";

  // Alerts of priorities 11, -12 and 5, each in a poll of its own, head the list without a sound.
  // The alert screen of the priority-5 one has readable reply and request lines.
  tap(messaging);
  mark = sound.position();
  for (const auto& [priority, text] : std::vector<std::pair<std::string, std::string>>{
           {"11", "OR1:Eleven"}, {"-12", "OR1:Minus twelve"}, {"5", "OR3:Odd page|HR 80"}}) {
    SCOPED_TRACE(priority);
    const Frame before = screen->frame();
    ASSERT_TRUE(send("1765699300", priority, text));
    ASSERT_TRUE(wait_for([&] { return changed(before, screen->frame(), 0, 386, 320, 36) > 100; }, 10.0))
        << "the alert heads the list";
    EXPECT_TRUE(sound.runs_from(mark).empty()) << "no sound";
  }
  tap(top_row);
  ASSERT_TRUE(wait_for([&] { return (alert = screen->frame()).ink(0, 254, 320, 40, 150) > 100; }, 5.0))
      << "Reply to OR3: in a readable colour";
  EXPECT_GT(alert.ink(0, 219, 320, 40, 150), 100) << "Please come to OR3 now!";
  alert.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/values-alert-priority5.ppm");
  tap(okay);
  ASSERT_TRUE(
      wait_for([&] { return !recorded_requests("(\"SENDMESSAGE\" \"" + pin + "\" \"OR3\" (\"Okay\" ").empty(); }, 5.0));

  // A body and a chat text of 1200 characters: the alert sound, then the message sound; the rows
  // draw the start of each.
  std::string chat;
  while (chat.size() < 1200) chat += "word" + std::to_string(chat.size() % 10) + " ";
  chat.resize(1200);
  const std::string body(1200, 'b');
  Frame before = screen->frame();
  ASSERT_TRUE(send("1765699400", "2", "OR3:" + body));
  ASSERT_TRUE(wait_for([&] { return changed(before, screen->frame(), 0, 386, 320, 36) > 100; }, 10.0));
  ASSERT_TRUE(send("1765699400", "1", "Berg:" + chat));
  heard = next_sounds(mark, 2);
  ASSERT_EQ(heard.size(), 2u) << "two sounds";
  EXPECT_EQ(heard[0].value, kAlertSample) << "the alert";
  EXPECT_EQ(heard[1].value, kMessageSample) << "the chat message";
  picture("messaging");
  // The chat view wraps the first 1000 characters of the chat text, ending in "...".
  tap(partner_row);
  ASSERT_TRUE(wait_for([&] { return screen->frame().ink(0, 300, 256, 140, 150) > 500; }, 5.0)) << "the chat's lines";
  picture("chat");
  tap(back);

  // Four taps on Overview log out; the server receives every record as the client holds it.
  for (int i = 0; i < 4; ++i) tap(overview);
  ASSERT_TRUE(wait_for([&] { return login_screen(screen->frame()); }, 10.0)) << "logged out";
  std::vector<std::string> logout;
  ASSERT_TRUE(wait_for([&] { return !(logout = recorded_requests("(\"LOGOUT\" \"" + pin + "\"")).empty(); }, 5.0));
  for (const char* record : {"(1765699200000.0 \"OR2\" \"Asystole\" -7 \"Ignore\" \"HR 0;SpO2 60;BP 40/20\")",
                             "(1765699300 \"OR1\" \"Eleven\" 11 #f)", "(1765699300 \"OR1\" \"Minus twelve\" -12 #f)",
                             "(1765699300 \"OR3\" \"Odd page\" -5 \"Okay\" \"HR 80\")"})
    EXPECT_NE(logout.back().find(record), std::string::npos) << record << " in " << logout.back().substr(0, 800);

  // What the server keeps of the lists, and hands back at the next login, holds the long texts
  // whole.
  Value lists = ask(list({Value("LOGIN"), Value(pin), Value("0"), Value("e2e")}), 7);
  ASSERT_TRUE(is_list(lists) && list_length(lists) == 5) << write(lists).substr(0, 200);
  bool long_body = false, long_chat = false;
  for (Value r = list_ref(lists, 2); r.is_pair(); r = r.cdr()) long_body |= equal(list_ref(r.car(), 2), Value(body));
  for (Value r = list_ref(lists, 4); r.is_pair(); r = r.cdr()) long_chat |= equal(list_ref(r.car(), 2), Value(chat));
  EXPECT_TRUE(long_body) << "the 1200-character body";
  EXPECT_TRUE(long_chat) << "the 1200-character chat text";
}

// Whatever priority, sender or shape the server gives, nothing is lost: the login's lists, whose
// chat list holds a record flagged 7, the number 5, the string "s" and the empty list and whose
// alert list is improper, and then alerts of priority 3.0 and 2.5 (listed without a sound) and an
// alert and a chat message from a sender of 1500 characters, all go back to the server at the
// logout, whole and in their order.
TEST_F(MessageValuesEndToEnd, MessagesOfAnyPrioritySenderOrShapeGoBackWhole) {
  const std::string pin = pins["Amsel"];
  ASSERT_EQ(pin.size(), 4u);
  std::vector<std::string> clock = control("clock");
  ASSERT_EQ(clock.size(), 1u);
  const double server_now = std::strtod(clock[0].c_str() + 3, nullptr);
  const double now = static_cast<double>(::time(nullptr));  // the client's clock ages the login's lists
  const Value a1 = list({Value(now - 60), Value("OR1"), Value("Low SpO2"), Value(2), Value(false)}),
              c7 = list({Value(now - 30), Value("Berg"), Value("flagged"), Value(7)}),
              c0 = list({Value(now - 40), Value("Chen"), Value("hello"), Value(0)});
  const Value kept_alerts = Value::cons(a1, Value::cons(Value(5), Value("end")));
  const Value kept_chats = list({c7, Value(5), Value("s"), Value::null(), c0});
  ASSERT_TRUE(ask(list({Value("LOGOUT"), Value(pin), Value(server_now), kept_alerts, kept_chats}), 7).truthy());

  log_in(pin);
  const std::pair<int, int> messaging{32, 30}, overview{160, 30};
  screen->tap(messaging.first, messaging.second);
  const std::string sender(1500, 'S');
  const std::string t = std::to_string(static_cast<long long>(server_now));
  uint64_t mark = sound.position();
  const struct {
    std::string priority, text;
    int y;  // the list whose top row it heads: alerts 386, chat partners 246
  } sent[] = {{"3.0", "OR1:Emergency as 3.0", 386},
              {"2.5", "OR2:Half a priority", 386},
              {"2", sender + ":Long sender alert", 386},
              {"1", sender + ":Long sender chat", 246}};
  for (const auto& m : sent) {
    SCOPED_TRACE(m.priority);
    const Frame before = screen->frame();
    ASSERT_EQ(control("message Amsel " + t + " " + m.priority + " " + m.text).back(), "ok 1");
    ASSERT_TRUE(wait_for([&] { return changed(before, screen->frame(), 0, m.y, 320, 36) > 100; }, 10.0))
        << "listed at the top";
  }
  picture("any-shape");
  ASSERT_TRUE(wait_for([&] { return sound.ended_runs_from(mark).size() >= 2; }, 20.0));
  const std::vector<SoundCapture::Run> heard = sound.ended_runs_from(mark);
  ASSERT_EQ(heard.size(), 2u) << "3.0 and 2.5 play no sound";
  EXPECT_EQ(heard[0].value, kAlertSample);
  EXPECT_EQ(heard[1].value, kMessageSample);

  for (int i = 0; i < 4; ++i) screen->tap(overview.first, overview.second);
  ASSERT_TRUE(wait_for([&] { return login_screen(screen->frame()); }, 10.0)) << "logged out";
  ASSERT_TRUE(wait_for([&] { return !recorded_requests("(\"LOGOUT\" \"" + pin + "\"").empty(); }, 5.0));

  // What the server keeps, and hands back at the next login, is every element of both lists.
  const Value ts(static_cast<long long>(server_now)), long_sender(sender);
  const Value alerts = Value::cons(
      list({ts, long_sender, Value("Long sender alert"), Value(2), Value(false)}),
      Value::cons(
          list({ts, Value("OR2"), Value("Half a priority"), Value(2.5), Value(false)}),
          Value::cons(list({ts, Value("OR1"), Value("Emergency as 3.0"), Value(3.0), Value(false)}), kept_alerts)));
  const Value chats = Value::cons(list({ts, long_sender, Value("Long sender chat"), Value(0)}), kept_chats);
  Value lists = ask(list({Value("LOGIN"), Value(pin), Value("0"), Value("e2e")}), 7);
  ASSERT_TRUE(is_list(lists) && list_length(lists) == 5) << write(lists).substr(0, 200);
  EXPECT_TRUE(equal(list_ref(lists, 2), alerts)) << write(list_ref(lists, 2)).substr(0, 600);
  EXPECT_TRUE(equal(list_ref(lists, 4), chats)) << write(list_ref(lists, 4)).substr(0, 600);
}

}  // namespace
}  // namespace tavimo::e2e::message_values_e2e_test
