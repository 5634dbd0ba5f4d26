// The rooms screens end to end, as a user meets them: from the overview a tap on a room's row
// shows its four live traces scrolling; "Trends" shows its trends; the rooms screen follows one
// more room, which the overview then lists; "Transfer To?" offers the rooms to a colleague, and
// the colleague's own session (an RPC client of this test, logged in with the colleague's PIN)
// receives the offer. A server whose room entries carry further fields leaves every one of these
// screens working. Runs under the port lock like every test on ports 8031 and 8032.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "harness.h"
#include "own_session.h"
#include "run_client_fixture.h"

namespace tavimo::e2e {
namespace {

// Pixels of a rectangle in a trace's colour: bright enough (a channel above 80), with the channels
// in about the colour's proportions (the anti-aliased edges of a line are darker, not other hues).
int traced(const Frame& f, int x0, int y0, int w, int h, const Rgb& colour) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      Rgb c = f.at(x, y);
      const int top = std::max({c[0], c[1], c[2]});
      bool match = top > 80;
      for (int i = 0; i < 3 && match; ++i) match = std::abs(c[i] * 255 / top - colour[i]) < 90;
      n += match;
    }
  return n;
}

// The row (0 to 2) of the first of OR1, OR2 and OR3 in the server's overview with a patient, and
// with an arterial line where `arterial` asks for one; -1 when there is none.
void busy_row(const std::string& pin, bool arterial, int& row) {
  Value overview = ask(list({Value("GETOVERVIEW"), Value(pin)}), 6);
  ASSERT_TRUE(is_list(overview));
  row = -1;
  for (int i = 0; i < 3 && row < 0; ++i)
    for (Value r = overview; r.is_pair(); r = r.cdr())
      if (r.car().car().utf8() == "OR" + std::to_string(i + 1) && list_ref(r.car(), 2).cdr().car().truthy() &&
          (!arterial || ask(list({Value("GETVALUE"), Value(pin), r.car().car(), Value("p1_mean")}), 6).truthy()))
        row = i;
}

// The nav bar's button i (0 Messaging .. 4 Reminders).
std::pair<int, int> nav(int i) { return {static_cast<int>(1 + (i + 0.5) * 319 / 5), 30}; }

TEST_F(EndToEnd, WaveformsTrendsSubscriptionAndARoomOffer) {
  const std::string dir = std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/";
  ASSERT_NO_FATAL_FAILURE(start_client("rooms-run-client.out", 10.0));
  const std::string pin = pins["Amsel"];  // OR1, OR2 and OR3
  ASSERT_EQ(pin, "4711");

  ASSERT_NO_FATAL_FAILURE(open_window());
  ClientWindow& screen = *window;
  ASSERT_NO_FATAL_FAILURE(log_in(pin));

  // The first of the user's rooms with a patient and an arterial line.
  int row = -1;
  ASSERT_NO_FATAL_FAILURE(busy_row(pin, true, row));
  if (row < 0) GTEST_SKIP() << "no room of OR1 to OR3 has a patient with an arterial line today";

  // The waveform screen: four traces that move, the pleth's sweep without a gap column.
  screen.tap(100, 406 - 40 * row);
  ASSERT_TRUE(wait_for(
      [&] {
        return screen.frame().count(5, 121, 310, 315, {0, 0, 0}, 10) > 40000;
      },
      5.0))
      << "the black canvas of the waveform screen";
  pause_for(3.0);
  Frame a = screen.frame();
  a.save(dir + "rooms-waves.ppm");
  struct Band {
    const char* name;
    int y;
    Rgb colour;
  } bands[] = {{"ECG", 396, {0, 255, 0}},
               {"pleth", 351, {255, 255, 255}},
               {"CO2", 306, {255, 165, 0}},
               {"arterial", 261, {255, 0, 0}}};
  auto changed_since_a = [&](const Frame& b, const Band& band) {
    int changed = 0;
    for (int y = band.y; y < band.y + 40; ++y)
      for (int x = 5; x < 205; ++x) changed += a.at(x, y) != b.at(x, y);
    return changed;
  };
  // A slow trace (the capnogram on its plateau) may change only a few pixels in half a second
  // on a loaded machine: each trace is given a few seconds to move.
  Frame b = a;
  wait_for(
      [&] {
        b = screen.frame();
        for (const Band& band : bands)
          if (changed_since_a(b, band) <= 20) return false;
        return true;
      },
      5.0);
  for (const Band& band : bands) {
    SCOPED_TRACE(band.name);
    EXPECT_GT(traced(a, 5, band.y, 200, 40, band.colour), 60) << "the trace is drawn";
    EXPECT_GT(changed_since_a(b, band), 20) << "the trace moves between frames";
  }
  // Every column of the pleth holds the curve, but for the column cleared ahead of the newest
  // sample (blurred into its neighbour by the scaling of 201 samples to 200 pixels).
  int empty_columns = 0;
  for (int x = 7; x < 203; ++x) empty_columns += traced(a, x, 351, 1, 40, {255, 255, 255}) == 0;
  EXPECT_LE(empty_columns, 2) << "the pleth's sweep has a gap";
  EXPECT_GT(a.lit(200, 396, 70, 40), 50) << "the heart rate's value box";

  // Trends.
  screen.tap(240, 89);
  ASSERT_TRUE(wait_for(
      [&] {
        return screen.frame().count(5, 248, 2, 200, {105, 105, 105}, 12) > 300;
      },
      5.0))
      << "the large chart's left edge";
  ASSERT_TRUE(wait_for([&] { return screen.frame().lit(8, 250, 266, 196) > 500; }, 5.0)) << "the trends are drawn";
  screen.frame().save(dir + "rooms-trends.ppm");

  // Follow OR4 on the rooms screen; the overview shows it as its fourth row.
  screen.tap(nav(3).first, nav(3).second);
  pause_for(0.5);
  screen.tap(100, 407 - 40 * 3);
  ASSERT_TRUE(wait_for(
      [&] {
        for (const auto& l : control("requests"))
          if (l.find("(\"SETMYROOMS\" \"4711\" (\"OR1\" \"OR2\" \"OR3\" \"OR4\"))") != std::string::npos) return true;
        return false;
      },
      5.0));
  screen.tap(nav(2).first, nav(2).second);
  ASSERT_TRUE(wait_for([&] { return screen.frame().lit(3, 387 - 40 * 3 + 7, 80, 24) > 30; }, 5.0))
      << "OR4 on the overview";

  // Offer the rooms to Berg, whose session is open meanwhile.
  const std::string colleague_pin = pins["Berg"];
  ASSERT_EQ(colleague_pin.size(), 4u);
  ASSERT_TRUE(ask(list({Value("LOGIN"), Value(colleague_pin), Value("1765000000"), Value("colleague")}), 6).is_pair());
  Value users;
  ASSERT_TRUE(wait_for(
      [&] {
        users = ask(list({Value("GETUSERS"), Value(pin)}), 6);
        return is_list(users) && is_list(users.car()) && list_length(users.car()) >= 2;
      },
      5.0));
  pause_for(4.5);  // two polls of the client: its "Users" now holds Berg among the online users
  int index = 0, berg = -1;
  for (int part = 0; part < 2; ++part)
    for (Value n = list_ref(users, part); n.is_pair(); n = n.cdr(), ++index)
      if (n.car().utf8() == "Berg") berg = index;
  ASSERT_GE(berg, 0);
  ASSERT_LT(berg, 3) << "Berg's row lies inside the panel";
  screen.tap(nav(3).first, nav(3).second);
  pause_for(0.3);
  screen.tap(80, 89);  // "Transfer To?"
  pause_for(0.5);
  screen.frame().save(dir + "rooms-transfer.ppm");
  screen.tap(160, 209 - 40 * berg);
  ASSERT_TRUE(wait_for(
      [&] {
        for (const auto& l : control("requests"))
          if (l.find("(\"OFFERROOMS\" \"4711\" \"Berg\")") != std::string::npos) return true;
        return false;
      },
      5.0));
  Value mail = ask(list({Value("GETMESSAGES"), Value(colleague_pin), Value(0.0)}), 6);
  EXPECT_NE(write(mail).find("Amsel:Transfer rooms?"), std::string::npos) << write(mail);

  stop_client();
}

TEST_F(EndToEnd, RoomEntriesWithFurtherFieldsLeaveTheRoomScreensWorking) {
  const std::string dir = std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/";
  const std::set<std::string> logs_before = client_logs();
  ASSERT_NO_FATAL_FAILURE(start_client("rooms-fields-run-client.out", 10.0));
  const std::string pin = pins["Amsel"];  // OR1, OR2 and OR3
  ASSERT_EQ(pin, "4711");
  ASSERT_EQ(control("dialect room-fields on"), std::vector<std::string>{"ok"});
  Value rooms = ask(list({Value("GETROOMS"), Value(pin)}), 6);
  ASSERT_TRUE(is_list(rooms) && rooms.is_pair());
  ASSERT_EQ(list_length(rooms.car()), 4) << write(rooms.car());

  ASSERT_NO_FATAL_FAILURE(open_window());
  ClientWindow& screen = *window;
  ASSERT_NO_FATAL_FAILURE(log_in(pin));

  // The overview's vital signs: the heart rate of the first of the user's rooms with a patient.
  int row = -1;
  ASSERT_NO_FATAL_FAILURE(busy_row(pin, false, row));
  if (row < 0) GTEST_SKIP() << "no room of OR1 to OR3 has a patient today";
  const int row_y = 387 - 40 * row;
  EXPECT_TRUE(wait_for([&] { return screen.frame().lit(143, row_y + 8, 37, 24) > 20; }, 6.0))
      << "the heart rate of OR" << row + 1 << " on the overview";
  screen.frame().save(dir + "rooms-fields-overview.ppm");

  // The rooms screen lists every room, the user's first three followed.
  screen.tap(nav(3).first, nav(3).second);
  ASSERT_TRUE(wait_for(
      [&] {
        Frame f = screen.frame();
        for (int i = 0; i < 4; ++i)
          if (f.lit(3, 395 - 40 * i, 80, 24) <= 30) return false;
        return f.ink(280, 390, 30, 30, 200) > 50;
      },
      5.0))
      << "room names and the subscribed icon on the rooms screen";
  screen.frame().save(dir + "rooms-fields-rooms.ppm");

  // The waveform screen of the room with a patient draws its ECG.
  screen.tap(nav(2).first, nav(2).second);
  ASSERT_TRUE(wait_for([&] { return overview_screen(screen.frame()); }, 5.0));
  screen.tap(100, 406 - 40 * row);
  EXPECT_TRUE(wait_for(
      [&] {
        return traced(screen.frame(), 5, 396, 200, 40, {0, 255, 0}) > 60;
      },
      6.0))
      << "the ECG trace";
  screen.frame().save(dir + "rooms-fields-waves.ppm");

  // Two polls of the rooms after the login's request: the client has taken the first of them.
  EXPECT_TRUE(wait_for(
      [&] {
        int n = 0;
        for (const auto& l : control("requests")) n += l.find(R"(("GETROOMS" "4711"))") != std::string::npos;
        return n >= 3;
      },
      10.0, 0.2));
  stop_client();

  // The client's log of this run (which the stand-in may share) holds no warning about the rooms.
  std::string log;
  for (const std::string& f : client_logs())
    if (!logs_before.count(f)) log += file_text(f);
  ASSERT_NE(log.find("Application Tavimo"), std::string::npos) << "the client's log of this run";
  int warnings = 0, room_warnings = 0;
  std::stringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("[WARNING]", 0) == 0) {
      ++warnings;
      room_warnings += line.find("GETROOMS") != std::string::npos;
    }
  EXPECT_EQ(room_warnings, 0) << log;
  EXPECT_LE(warnings, 2) << log;
}

}  // namespace
}  // namespace tavimo::e2e
