// The overview: its layout, the rows drawn from the stores (values, colours by source and by the
// priority of the room's pages, the bubble's count), the page procedures, the taps on a row, and
// the room filter.
#include <algorithm>
#include <array>
#include <cmath>

#include "app/messaging/reply.h"
#include "app/overview/rows.h"
#include "app/resources/app_resources.h"
#include "app/shell/room_replies.h"
#include "core/exact.h"
#include "core/number.h"
#include "gui/frame/draw.h"
#include "gui/frame/text.h"
#include "platform/gl_trace.h"
#include "session_fixture.h"

namespace tavimo::sessiontest {
namespace {

Value alert(const char* room, const Value& priority, double t = 1765699000.0) {
  return list({Value(t), Value(room), Value("page"), priority, Value(false)});
}

class OverviewTest : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    store_set(Value("main"), Value("UserName"), Value("Amsel"));
  }

  // Sets the room's store to exactly these keys.
  static void room(const char* name, std::initializer_list<std::pair<const char*, Value>> values) {
    make_store(Value(name));
    for (const char* k : {"phase", "hr", "hr_source", "spo2", "co2_et"}) store_clear(Value(name), Value(k));
    for (const auto& [k, v] : values) store_set(Value(name), Value(k), v);
  }

  // The pixels of a 320 x 40 band at y 200 after `draw`, on a cleared frame.
  static std::vector<uint8_t> band(const std::function<void()>& draw) {
    glCoreInit();
    draw();
    return ws_read_pixels(0, 200, 320, 40);
  }

  // The brightest pixel of a rectangle of the shown frame (y from the bottom).
  static Rgb brightest(int x, int y, int w, int h) {
    auto p = ws_read_pixels(x, y, w, h);
    Rgb best{0, 0, 0};
    for (size_t i = 0; i + 3 < p.size(); i += 4)
      if (p[i] + p[i + 1] + p[i + 2] > best[0] + best[1] + best[2]) best = {p[i], p[i + 1], p[i + 2]};
    return best;
  }
};

TEST_F(OverviewTest, Layout) {
  store_set(Value("main"), Value("myRooms"), list({Value("OR1"), Value("OR2")}));
  init_gui_overview();
  Value g = client_state().screen.overview;
  struct Icon {
    int id;
    const char* image;
    int x, y;
    Value colour;
  } icons[] = {{1, "location.img", 5, 429, White}, {2, "phase.img", 85, 429, White},
               {3, "hr.img", 150, 429, Green},     {4, "spo2.img", 195, 426, White},
               {5, "etco2.img", 235, 427, Orange}, {6, "alert.img", 280, 429, White}};
  for (const Icon& i : icons) {
    SCOPED_TRACE(i.image);
    EXPECT_EQ(write(glgui_widget_get(g, Value(i.id), sym("image"))), write(app_resource(i.image)));
    EXPECT_EQ(write(glgui_widget_get(g, Value(i.id), sym("x"))), std::to_string(i.x));
    EXPECT_EQ(write(glgui_widget_get(g, Value(i.id), sym("y"))), std::to_string(i.y));
    Value c = glgui_widget_get(g, Value(i.id), sym("color"));
    EXPECT_TRUE(c.is_false() ? equal(i.colour, White) : num_eq(c, i.colour));
  }
  EXPECT_EQ(write(client_state().overview.HRlabel), "3");
  EXPECT_EQ(write(client_state().overview.SPO2label), "4");
  EXPECT_EQ(write(client_state().overview.ETCO2label), "5");
  EXPECT_EQ(write(client_state().overview.ALERTlabel), "6");
  EXPECT_EQ(write(client_state().overview.numeric_list), "7");
  std::string geometry;
  for (const char* k : {"x", "y", "w", "h", "dh", "current", "offset"})
    geometry += write(glgui_widget_get(g, client_state().overview.numeric_list, sym(k))) + " ";
  EXPECT_EQ(geometry, "0 106 320 320 40 -1 0.0 ");
  EXPECT_EQ(list_length(glgui_widget_get(g, client_state().overview.numeric_list, sym("list"))), 2);
}

// Each row against the same elements drawn directly where the row must draw them: the values as
// text (integer parts, CO2 times 7.5), their colours, the phase image and the bubble.
TEST_F(OverviewTest, RowsShowTheStoresInTheirColours) {
  using namespace glgui;
  const Value ascii24 = app_resource("ascii24.fnt"), num24 = app_resource("num24.fnt"),
              num18 = app_resource("num18.fnt"), bubble = app_resource("popup.img"),
              phases = app_resource("phase-labels");
  const Value faded_orange = color_fade(Orange, Value(0.2));
  auto name = [&](const char* r, const Value& c) {
    draw_text_left(Value(3), Value(208), Value(82), Value(24), Value(r), ascii24, c);
  };
  auto phase = [&](int p, const Value& c) {
    draw_pixmap_left(Value(85), Value(208), Value(30), Value(24), list_ref(phases, p), c);
  };
  auto value = [&](int x, const char* text, const Value& c) {
    draw_text_right(Value(x), Value(208), Value(37), Value(24), Value(text), num24, c);
  };
  auto mark = [&](int x, const Value& c) {
    draw_text_right(Value(x), Value(208), Value(37), Value(24), Value("?"), ascii24, c);
  };
  auto count = [&](const char* n, const Value& c) {
    draw_pixmap_left(Value(290), Value(208), Value(30), Value(28), bubble, c);
    draw_text_center(Value(290), Value(211), Value(30), Value(28), Value(n), num18, c);
  };

  Value pages = list({alert("ZR1", Value(2)), alert("ZR1", Value(3)), alert("ZR3", Value(-8))});
  for (int i = 0; i < 12; ++i) pages = Value::cons(alert("ZR5", Value(2)), pages);
  store_set(Value("main"), Value("AlertMessages"), pages);

  struct Case {
    const char* room;
    std::function<void()> stores;
    std::function<void()> expected;
  } cases[] = {
      {"ZR1",  // emergency and alert: name and bubble Red, count 2; ECG heart rate Green
       [] {
         room("ZR1", {{"phase", Value(2)},
                      {"hr", Value(72.9)},
                      {"hr_source", Value("ECG1")},
                      {"spo2", Value(98)},
                      {"co2_et", Value(5.3)}});
       },
       [&] {
         name("ZR1", Red);
         phase(2, White);
         value(143, "72", Green);
         value(188, "98", White);
         value(233, "39", Orange);
         count("2", Red);
       }},
      {"ZR2",  // no pages: White name, no bubble; pulse heart rate White; phase 0 DarkGray
       [] {
         room("ZR2", {{"phase", Value(0)}, {"hr", Value(61)}, {"hr_source", Value("PLETH")}});
       },
       [&] {
         name("ZR2", White);
         phase(0, DarkGray);
         value(143, "61", White);
       }},
      {"ZR3",  // only page answered: name White, bubble faded Orange; arterial heart rate Red
       [] {
         room("ZR3", {{"phase", Value(3)}, {"hr", Value(45)}, {"hr_source", Value("BP1")}});
       },
       [&] {
         name("ZR3", White);
         phase(3, White);
         value(143, "45", Red);
         count("1", faded_orange);
       }},
      {"ZR4",  // a source in lower case is none of the three: DarkGray; no source at all: Green
       [] {
         room("ZR4", {{"hr", Value(80)}, {"hr_source", Value("ecg1")}});
       },
       [&] {
         name("ZR4", White);
         value(143, "80", DarkGray);
       }},
      {"ZR5",  // twelve pages: two digits in the bubble; heart rate without a source: Green
       [] {
         room("ZR5", {{"hr", Value(55)}, {"phase", Value(9)}, {"spo2", Value("high")}});
       },
       [&] {
         name("ZR5", Orange);
         value(143, "55", Green);
         mark(188, White);
         count("12", Orange);
       }},
      {"ZR-no-store", [] {}, [&] { name("ZR-no-store", White); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    c.stores();
    Value row = numeric_list_element(Value(c.room));
    auto got = band([&] { row(Value(false), Value(1), Value(0), Value(200), Value(320), Value(40), Value(true)); });
    auto want = band(c.expected);
    int differing = 0;
    for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
    EXPECT_EQ(differing, 0);
    auto empty = band([] {});
    int lit = 0;
    for (size_t i = 0; i < got.size(); ++i) lit += got[i] != empty[i];
    EXPECT_GT(lit, 100) << "the row draws something";
  }
}

// A vital sign is shown whole or not at all: a value outside its plausible range, not finite or
// too wide for its column shows the mark "?" in the column's colour, logged once per room and key
// until the value is good again.
TEST_F(OverviewTest, VitalSignsOutsideTheirRangeShowTheMark) {
  const Value ascii24 = app_resource("ascii24.fnt"), num24 = app_resource("num24.fnt");
  mpz_class huge;
  mpz_ui_pow_ui(huge.get_mpz_t(), 10, 1000000);
  struct Case {
    const char* name;
    const char* key;
    Value stored;
    int x;
    const char* shown;  // digits in num24, or "?" in ascii24
    Value colour;
  } cases[] = {
      {"hr_1250", "hr", Value(1250), 143, "?", Green},
      {"hr_minus_45", "hr", Value(-45), 143, "?", Green},
      {"hr_300", "hr", Value(300), 143, "300", Green},
      {"hr_0", "hr", Value(0), 143, "0", Green},
      {"hr_nan", "hr", Value(NAN), 143, "?", Green},
      {"hr_huge_integer", "hr", exact_integer(huge), 143, "?", Green},
      {"spo2_1000", "spo2", Value(1000), 188, "?", White},
      {"spo2_100", "spo2", Value(100), 188, "100", White},
      {"spo2_infinite", "spo2", Value(-INFINITY), 188, "?", White},
      {"co2_25_kpa", "co2_et", Value(25.0), 233, "?", Orange},
      {"co2_20_kpa", "co2_et", Value(20.0), 233, "150", Orange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value row = numeric_list_element(Value("ZV1"));
    auto draw_row = [&] { row(Value(false), Value(1), Value(0), Value(200), Value(320), Value(40), Value(true)); };
    room("ZV1", {});
    band(draw_row);  // a row without values: the next bad value is news again
    room("ZV1", {{c.key, c.stored}});
    logged.clear();
    auto got = band(draw_row);
    auto want = band([&] {
      glgui::draw_text_left(Value(3), Value(208), Value(82), Value(24), Value("ZV1"), ascii24, White);
      bool mark = std::string(c.shown) == "?";
      glgui::draw_text_right(Value(c.x), Value(208), Value(37), Value(24), Value(c.shown), mark ? ascii24 : num24,
                             c.colour);
    });
    int differing = 0;
    for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
    EXPECT_EQ(differing, 0);
    band(draw_row);
    EXPECT_EQ(lines("WARNING").size(), std::string(c.shown) == "?" ? 1u : 0u) << "logged once, not per frame";
  }
  EXPECT_EQ(lines("WARNING").size(), 0u);
  room("ZV1", {{"hr", Value(400)}});
  band([] {
    numeric_list_element(Value("ZV1"))(Value(false), Value(1), Value(0), Value(200), Value(320), Value(40),
                                       Value(true));
  });
  ASSERT_EQ(lines("WARNING").size(), 1u);
  EXPECT_EQ(lines("WARNING")[0], "ZV1 hr 400 is not shown: not a number from 0 to 300");
}

// The bubble's count is drawn in the bubble's own colour, so the bubble must leave room for it:
// around the count's pixels the bubble is clearly darker than the count, for every priority and
// for answered (faded) pages.
TEST_F(OverviewTest, TheBubblesCountStandsOutFromTheBubble) {
  using namespace glgui;
  const Value num18 = app_resource("num18.fnt"), bubble = app_resource("popup.img");
  struct Case {
    const char* name;
    int priority;
    Value colour;
  } cases[] = {{"priority 1", 1, Blue},
               {"priority 2", 2, Orange},
               {"priority 3", 3, Red},
               {"faded priority 3", -7, color_fade(Red, Value(0.2))},
               {"faded priority 1", -9, color_fade(Blue, Value(0.2))}};
  room("ZB", {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListBuilder pages;
    for (int i = 0; i < 8; ++i) pages.push(alert("ZB", Value(c.priority)));
    store_set(Value("main"), Value("AlertMessages"), pages.finish());
    Value row = numeric_list_element(Value("ZB"));
    auto got = band([&] { row(Value(false), Value(1), Value(0), Value(200), Value(320), Value(40), Value(true)); });
    // Where the count's glyph lies (drawn alone in white), how bright it is alone in its colour,
    // and where the bubble has ink.
    auto glyph =
        band([&] { draw_text_center(Value(290), Value(211), Value(30), Value(28), Value("8"), num18, White); });
    auto alone =
        band([&] { draw_text_center(Value(290), Value(211), Value(30), Value(28), Value("8"), num18, c.colour); });
    auto shape = band([&] { draw_pixmap_left(Value(290), Value(208), Value(30), Value(28), bubble, White); });
    auto at = [](const std::vector<uint8_t>& b, int x, int y, int ch) {
      return static_cast<int>(b[(y * 320 + x) * 4 + ch]);
    };
    auto core = [&](int x, int y) { return at(glyph, x, y, 0) >= 128; };
    auto clear_of_glyph = [&](int x, int y) { return at(glyph, x, y, 0) == 0 && at(shape, x, y, 0) > 0; };
    std::array<double, 3> count_sum{}, around_sum{}, alone_sum{};
    int count_n = 0, around_n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 286; x < 320; ++x) {
        bool near_core = false;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx)
            near_core |= y + dy >= 0 && y + dy < 40 && x + dx < 320 && core(x + dx, y + dy);
        if (core(x, y)) {
          ++count_n;
          for (int ch = 0; ch < 3; ++ch) count_sum[ch] += at(got, x, y, ch), alone_sum[ch] += at(alone, x, y, ch);
        } else if (near_core && clear_of_glyph(x, y)) {
          ++around_n;
          for (int ch = 0; ch < 3; ++ch) around_sum[ch] += at(got, x, y, ch);
        }
      }
    ASSERT_GT(count_n, 15);
    ASSERT_GT(around_n, 15) << "the count lies over the bubble";
    double difference = 0, brightness = 0;
    for (int ch = 0; ch < 3; ++ch) {
      difference = std::max(difference, count_sum[ch] / count_n - around_sum[ch] / around_n);
      brightness = std::max(brightness, alone_sum[ch] / count_n);
    }
    EXPECT_GT(brightness, 20) << "the count is drawn in its colour";
    EXPECT_GE(difference, 0.6 * brightness) << "count and bubble around it look alike";
  }
}

// The whole screen after a login: the rows below the header, in the list's boxes, with the
// colours of their sources and pages.
TEST_F(OverviewTest, ScreenAfterLogin) {
  login("4711");
  room("OR1", {{"phase", Value(2)},
               {"hr", Value(70)},
               {"hr_source", Value("ECG1")},
               {"spo2", Value(97)},
               {"co2_et", Value(4.8)}});
  room("OR2", {{"phase", Value(1)}, {"hr", Value(90)}, {"hr_source", Value("BP1")}, {"spo2", Value(99)}});
  room("OR3", {{"phase", Value(0)}});
  store_set(Value("main"), Value("AlertMessages"), list({alert("OR2", Value(3))}));
  redraw();
  // Header icons above the columns.
  EXPECT_TRUE(near_rgb(brightest(150, 429, 30, 16), channels(Green)));
  EXPECT_TRUE(near_rgb(brightest(235, 427, 30, 16), channels(Orange), 6));
  // Row 0 (OR1) lies at y 387 to 425, row 1 (OR2) 40 lower.
  EXPECT_TRUE(near_rgb(brightest(3, 394, 80, 24), channels(White)));
  EXPECT_TRUE(near_rgb(brightest(143, 394, 37, 24), channels(Green)));
  EXPECT_TRUE(near_rgb(brightest(188, 394, 37, 24), channels(White)));
  EXPECT_TRUE(near_rgb(brightest(233, 394, 37, 24), channels(Orange), 6));
  EXPECT_TRUE(near_rgb(brightest(3, 354, 80, 24), channels(Red)));
  EXPECT_TRUE(near_rgb(brightest(143, 354, 37, 24), channels(Red)));
  EXPECT_TRUE(near_rgb(brightest(282, 354, 30, 28), channels(Red)));
  EXPECT_FALSE(near_rgb(brightest(282, 394, 30, 28), channels(Red), 60)) << "OR1 has no bubble";
  // The fourth row is empty: the user has three rooms.
  Rgb r4 = brightest(3, 274, 300, 24);
  EXPECT_LT(r4[0] + r4[1] + r4[2], 3 * 120);
}

TEST_F(OverviewTest, PagesOfARoom) {
  auto records = [](std::initializer_list<std::pair<const char*, int>> rs) {
    ListBuilder b;
    for (const auto& [room, p] : rs) b.push(alert(room, Value(p)));
    return b.finish();
  };
  struct Case {
    const char* name;
    Value alerts;
    int64_t count;
    std::string top;
    int64_t row;
  } cases[] = {
      {"absent", Value(false), 0, "0", 0},
      {"empty", Value::null(), 0, "0", 0},
      {"other rooms only", records({{"OR2", 3}, {"OR3", 2}}), 0, "-10", 0},
      {"2, 3, 3 at 1, 4, 6",
       records({{"OR2", 3}, {"OR1", 2}, {"OR2", 2}, {"OR3", 3}, {"OR1", 3}, {"OR2", 2}, {"OR1", 3}}), 3, "3", 6},
      {"all answered", records({{"OR1", -8}, {"OR2", 3}, {"OR1", -7}}), 2, "-7", 2},
      {"broken records around", list({Value("junk"), list({Value(1.0), Value("OR1")}), alert("OR1", Value(2))}), 1, "2",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_set(Value("main"), Value("AlertMessages"), c.alerts);
    EXPECT_EQ(page_number_get(Value("OR1")), c.count);
    EXPECT_EQ(write(highest_priority_value_of_pages_get(Value("OR1"))), c.top);
    EXPECT_EQ(highest_priority_message_row_get(Value("OR1")), c.row);
  }
}

// The rows read the pages of every room at every frame; what they read follows every write of the
// list, also one that answers a page in place and stores the same list again.
TEST_F(OverviewTest, PagesFollowEveryWriteOfTheList) {
  const Value main("main"), key("AlertMessages");
  Value answered = alert("OR1", Value(3));
  store_set(main, key, list({answered, alert("OR2", Value(2))}));
  struct Step {
    const char* name;
    std::function<void()> write;
    int64_t count;
    std::string top;
  } steps[] = {
      {"stored", [] {}, 1, "3"},
      {"answered in place", [&] { EXPECT_TRUE(alert_markseen(answered, Value("OK"))); }, 1, "-7"},
      {"a page put in front",
       [&] {
         store_update(main, key, [](const Value& records) { return Value::cons(alert("OR1", Value(2)), records); });
       },
       2, "2"},
      {"other rooms only", [&] { store_set(main, key, list({alert("OR2", Value(1))})); }, 0, "-10"},
      {"cleared", [&] { store_clear(main, key); }, 0, "0"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.write();
    EXPECT_EQ(page_number_get(Value("OR1")), step.count);
    EXPECT_EQ(write(highest_priority_value_of_pages_get(Value("OR1"))), step.top);
  }
}

TEST_F(OverviewTest, TapsOnRows) {
  store_set(Value("main"), Value("myRooms"), list({Value("OR1"), Value("OR2")}));
  store_set(Value("main"), Value("AlertMessages"), list({alert("OR2", Value(2)), alert("OR2", Value(3))}));
  for (const char* r : {"OR1", "OR2"}) {
    make_store(Value(r));
    for (const char* k : {"ECG1", "PLETH", "CO2", "INVP1"}) store_set(Value(r), Value(k), Value(1));
  }
  client_state().widget.ecg_trace =
      make_gltrace(Value(64), Value(32), Value(1), Value(0), Value(1), Value(0), Value(1));
  gltrace_add(client_state().widget.ecg_trace, Value(0.5));
  gltrace_add(client_state().widget.ecg_trace, Value(0.5));
  client_state().screen.messaging = make_glgui();
  client_state().widget.alert_list = glgui_widget_add(client_state().screen.messaging, {sym("current"), Value(-1)});
  Value selected(false);
  client_state().modules.alert_select = [&selected](const Value& g, const Value& id, int, const Value&, const Value&) {
    selected = glgui_widget_get(g, id, sym("current"));
    client_state().ui.mode = MODE_ALERT;
  };
  init_gui_overview();
  client_state().ui.mode = MODE_OVERVIEW;
  client_state().timing.last_wave_request = client_state().timing.last_wave_update = 5.0;

  // x 269: the waveforms of the room.
  tap(269, 406);
  EXPECT_EQ(client_state().ui.mode, MODE_WAVES);
  EXPECT_EQ(main_written("waveform-room-idx"), "0");
  EXPECT_EQ(main_written("LogBuffer"), "(\"Screen: Waveforms\")");
  for (const char* k : {"ECG1", "PLETH", "CO2", "INVP1"}) {
    EXPECT_FALSE(store_ref(Value("OR1"), Value(k)).truthy()) << k;
    EXPECT_TRUE(store_ref(Value("OR2"), Value(k)).truthy()) << k << " of another room";
  }
  EXPECT_EQ(write(table_ref(client_state().widget.ecg_trace, sym("x"))), "0");
  EXPECT_EQ(client_state().timing.last_wave_request, 0.0);
  EXPECT_EQ(client_state().timing.last_wave_update, 0.0);

  // x 270 on a room without pages: nothing.
  client_state().ui.mode = MODE_OVERVIEW;
  store_clear(Value("main"), Value("LogBuffer"));
  tap(270, 406);
  EXPECT_EQ(client_state().ui.mode, MODE_OVERVIEW);
  EXPECT_FALSE(main_ref("LogBuffer").truthy());

  // x 270 on a room with pages: the messaging screen, then its most urgent page.
  glgui_widget_set(client_state().screen.menu, client_state().shell.navigation_bar, sym("value"), Value(2));
  tap(300, 366);
  EXPECT_EQ(write(menu_get(client_state().shell.navigation_bar, "value")), "0");
  EXPECT_EQ(main_written("LogBuffer"), "(\"Screen: Messaging\")");
  EXPECT_EQ(write(selected), "1");
  EXPECT_EQ(client_state().ui.mode, MODE_ALERT);

  // A row whose room has left "myRooms" since the rows were made.
  client_state().ui.mode = MODE_OVERVIEW;
  store_clear(Value("main"), Value("LogBuffer"));
  store_set(Value("main"), Value("myRooms"), list({Value("OR1")}));
  tap(100, 366);
  tap(300, 366);
  EXPECT_EQ(client_state().ui.mode, MODE_OVERVIEW);
  EXPECT_FALSE(main_ref("LogBuffer").truthy());
}

TEST_F(OverviewTest, RoomFilter) {
  auto entry = [](const char* name, std::initializer_list<const char*> users) {
    ListBuilder b;
    for (const char* u : users) b.push(Value(u));
    return list({Value(name), b.finish()});
  };
  Value rooms = list({entry("OR1", {"Berg"}), entry("P1", {"Amsel", "Dahl"}), entry("P2", {"Berg"}), entry("P3", {}),
                      entry("pacu", {}), entry("", {})});
  auto names = [](const Value& rs) {
    std::string s;
    for (Value r = rs; r.is_pair(); r = r.cdr()) s += display(r.car().car()) + ",";
    return s;
  };
  // Without a rooms screen the filter applies.
  EXPECT_EQ(names(sort_rooms(rooms)), "OR1,P1,pacu,,");
  client_state().screen.rooms = make_glgui();
  client_state().widget.pacu_button = glgui_widget_add(client_state().screen.rooms, {sym("color"), White});
  Value kept = sort_rooms(rooms);
  EXPECT_EQ(names(kept), "OR1,P1,pacu,,");
  EXPECT_TRUE(list_ref(kept, 1).identical(list_ref(rooms, 1))) << "entries pass whole";
  store_set(Value("main"), Value("UserName"), Value("Berg"));
  EXPECT_EQ(names(sort_rooms(rooms)), "OR1,P2,pacu,,");
  glgui_widget_set(client_state().screen.rooms, client_state().widget.pacu_button, sym("color"), Blue);
  EXPECT_TRUE(sort_rooms(rooms).identical(rooms));
}

TEST_F(OverviewTest, RowsFollowMyRooms) {
  EXPECT_EQ(write(build_numeric_list()), "()");
  room("ZR1", {{"hr", Value(61)}});
  room("ZR2", {{"hr", Value(99)}});
  store_set(Value("main"), Value("myRooms"), list({Value("ZR2"), Value("ZR1")}));
  Value rows = build_numeric_list();
  ASSERT_EQ(list_length(rows), 2);
  auto draw = [](const Value& row) {
    return band([&] { row(Value(false), Value(1), Value(0), Value(200), Value(320), Value(40), Value(false)); });
  };
  EXPECT_EQ(draw(list_ref(rows, 0)), draw(numeric_list_element(Value("ZR2"))));
  EXPECT_EQ(draw(list_ref(rows, 1)), draw(numeric_list_element(Value("ZR1"))));
  EXPECT_NE(draw(list_ref(rows, 0)), draw(list_ref(rows, 1)));
}

}  // namespace
}  // namespace tavimo::sessiontest
