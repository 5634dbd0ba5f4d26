// Messages of any time, priority and length end to end, through XTEST taps on the client's real
// window, from a stand-in without scheduled events: an emergency timed in milliseconds pops up,
// plays the emergency sound and colours the badge; alerts of priorities 11, -12 and 5 head the
// alert list without a sound; the alert screens of the emergency and of the priority-5 alert are
// readable; a long body and a long chat text sound as any other and are drawn cut. At the logout
// the server receives every one of them, the long texts whole. The client's sounds hold one sample
// value each and its output goes into a pipe.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavimo::e2e::message_values_e2e_test
