// Messages of any time, priority and length end to end, through XTEST taps on the client's real
// window, from a stand-in without scheduled events: an emergency timed in milliseconds pops up,
// plays the emergency sound and colours the badge; alerts of priorities 11, -12 and 5 head the
// alert list without a sound; the alert screens of the emergency and of the priority-5 alert are
// readable; a long body and a long chat text sound as any other and are drawn cut. At the logout
// the server receives every one of them, the long texts whole. The client's sounds hold one sample
// value each and its output goes into a pipe.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/shell/site.h"
#include "comms/rpc_client.h"
#include "comms/rpc_tcp.h"
#include "core/thread.h"
#include "harness.h"
#include "tests/support/test_sounds.h"

namespace tavimo::e2e::message_values_e2e_test {
namespace {

namespace fs = std::filesystem;

constexpr int16_t kMessageSample = 1000, kAlertSample = 2000, kEmergencySample = 3000;
constexpr uint64_t kSoundSamples = 44100;

// One request of a session of the test's own (its own key slot and connection).
Value ask(const Value& request) {
  rt::Lock runtime;
  const auto& k = DEVELOPMENT_RPC_KEY;
  Value client = rupi_client(Value(7), Value::u8vector(k.data(), k.size()), Value("127.0.0.1"), Value(8031));
  std::vector<Value> args = list_to_vector(request.cdr());
  Value reply = rupi_cmd(client, request.car(), std::span<const Value>(args));
  Value port = table_ref(client, "CmdPort", Value(false));
  if (tcp::port_p(port)) tcp::close(port);
  return reply;
}

// The requests the server recorded that begin with `prefix` (their written form).
std::vector<std::string> recorded(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : control("requests")) {
    size_t at = l.find(" (");
    if (at != std::string::npos && l.compare(at + 1, prefix.size(), prefix) == 0) out.push_back(l.substr(at + 1));
  }
  return out;
}

// Pixels that differ between two frames in a box.
int changed(const Frame& a, const Frame& b, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

class MessageValuesEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb.start()) GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(wait_for([] { return !listening(8031) && !listening(8032); }, 60.0, 0.2))
        << "ports 8031 and 8032 stay in use";
    char dir[] = "/tmp/tavimo-e2e-values-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder = dir;
    fs::create_directories(folder + "/sounds");
    fs::create_directories(folder + "/log");
    testing::write_constant_sound(folder + "/sounds/Message.wav", kMessageSample);
    testing::write_constant_sound(folder + "/sounds/Alert.wav", kAlertSample);
    testing::write_constant_sound(folder + "/sounds/Emergency.wav", kEmergencySample);
    ASSERT_TRUE(sound.start(folder + "/sound-output"));

    server_out = folder + "/standin.out";
    ASSERT_TRUE(
        server.start({std::string(TAVIMO_BINARY_DIR) + "/tools/velquor-standin", "--no-events"}, {}, server_out));
    ASSERT_TRUE(wait_for([&] { return (pins = printed_pins(file_text(server_out))).size() >= 6; }, 60.0))
        << file_text(server_out);
    std::vector<std::string> env = sound.environment(TAVIMO_SOURCE_DIR);
    env.push_back("DISPLAY=" + xvfb.name());
    client_out = folder + "/client.out";
    ASSERT_TRUE(client.start({std::string(TAVIMO_BINARY_DIR) + "/app/tavimo"}, env, client_out, folder));
    screen = std::make_unique<ClientWindow>(xvfb.name());
    ASSERT_TRUE(screen->open());
    ASSERT_TRUE(screen->xtest()) << "the X server has no XTEST";
    ASSERT_TRUE(screen->find_window(30.0)) << file_text(client_out);
  }

  void TearDown() override {
    // The client first: its output blocks once the pipe is no longer read.
    screen.reset();
    client.stop();
    server.stop();
    if (!folder.empty()) fs::remove_all(folder);
  }

  void log_in(const std::string& pin) {
    ASSERT_TRUE(wait_for([&] { return login_screen(screen->frame()); }, 20.0)) << "the login screen";
    for (char c : pin) screen->tap(key_centre(c).first, key_centre(c).second);
    ASSERT_TRUE(wait_for([&] { return overview_screen(screen->frame()); }, 10.0)) << "the overview";
  }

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

  void picture(const std::string& name) {
    screen->frame().save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/values-" + name + ".ppm");
  }

  VirtualDisplay xvfb;
  std::string folder, server_out, client_out;
  SoundCapture sound;  // outlives the client, which writes into it
  Process server, client;
  std::map<std::string, std::string> pins;
  std::unique_ptr<ClientWindow> screen;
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
  ASSERT_TRUE(
      wait_for([&] { return !recorded("(\"SENDMESSAGE\" \"" + pin + "\" \"OR2\" (\"Ignore\" ").empty(); }, 5.0));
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
  ASSERT_TRUE(wait_for([&] { return !recorded("(\"SENDMESSAGE\" \"" + pin + "\" \"OR3\" (\"Okay\" ").empty(); }, 5.0));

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
  ASSERT_TRUE(wait_for([&] { return !(logout = recorded("(\"LOGOUT\" \"" + pin + "\"")).empty(); }, 5.0));
  for (const char* record : {"(1765699200000.0 \"OR2\" \"Asystole\" -7 \"Ignore\" \"HR 0;SpO2 60;BP 40/20\")",
                             "(1765699300 \"OR1\" \"Eleven\" 11 #f)", "(1765699300 \"OR1\" \"Minus twelve\" -12 #f)",
                             "(1765699300 \"OR3\" \"Odd page\" -5 \"Okay\" \"HR 80\")"})
    EXPECT_NE(logout.back().find(record), std::string::npos) << record << " in " << logout.back().substr(0, 800);

  // What the server keeps of the lists, and hands back at the next login, holds the long texts
  // whole.
  Value lists = ask(list({Value("LOGIN"), Value(pin), Value("0"), Value("e2e")}));
  ASSERT_TRUE(is_list(lists) && list_length(lists) == 5) << write(lists).substr(0, 200);
  bool long_body = false, long_chat = false;
  for (Value r = list_ref(lists, 2); r.is_pair(); r = r.cdr()) long_body |= equal(list_ref(r.car(), 2), Value(body));
  for (Value r = list_ref(lists, 4); r.is_pair(); r = r.cdr()) long_chat |= equal(list_ref(r.car(), 2), Value(chat));
  EXPECT_TRUE(long_body) << "the 1200-character body";
  EXPECT_TRUE(long_chat) << "the 1200-character chat text";
}

}  // namespace
}  // namespace tavimo::e2e::message_values_e2e_test
