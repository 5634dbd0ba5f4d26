// The chat widget: construction, the splitting of record texts into lines, frames of the bubble
// layout with time rows and the scroll bar, and the press, drag and tap gestures driven through
// glgui_event.
#include "gui/display/chat.h"

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>

#include "display_fixture.h"
#include "gui/frame/draw.h"
#include "platform/gl_draw.h"

namespace tavimo::testing {
namespace {

// 2023-11-14 22:13:20 UTC.
constexpr double kNow = 1700000000.0;

class Chat : public GuiFrame {
 protected:
  void SetUp() override {
    GuiFrame::SetUp();
    const char* tz = std::getenv("TZ");
    if (tz) saved_tz = tz;
    set_tz("UTC");
    sys::now = kNow;
  }
  void TearDown() override {
    if (saved_tz)
      setenv("TZ", saved_tz->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void set_tz(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

  static Value rec(double t, const char* text, int flag) {
    return list({Value(t), Value("Anna"), Value(text), Value(flag)});
  }
  // n one-line records from the same side, ten seconds apart, newest first.
  static Value many(int n) {
    ListBuilder lb;
    for (int i = 0; i < n; i++) lb.push(rec(kNow - 10.0 * i, "hello", 0));
    return lb.finish();
  }
  Value chat(const Value& records, int x = 0, int y = 40, int w = 320, int h = 414, int dh = 16) {
    return glgui_chat(g, x, y, w, h, dh, records, font16(), false);
  }
  std::vector<uint8_t> frame(const Value& gui) {
    redraw(gui);
    return colours(0, 0, W, H);
  }
  // Rows of column x that show the colour c.
  std::vector<int> rows_of(int x, const Value& c) {
    std::vector<int> rows;
    for (int y = 0; y < H; y++)
      if (near_rgb(rgb(x, y), channels(c), 1)) rows.push_back(y);
    return rows;
  }

  std::optional<std::string> saved_tz;
};

TEST_F(Chat, PropertiesAfterConstruction) {
  Value records = many(2);
  Value id = glgui_chat(g, 0, 40, 320, 414, 16, records, font16(), false);
  EXPECT_EQ(write(list({get(id, "x"), get(id, "y"), get(id, "w"), get(id, "h"), get(id, "callback"), get(id, "hidden"),
                        get(id, "offset"), get(id, "current"), get(id, "dh"), get(id, "old"), get(id, "drag"),
                        get(id, "oldy"), get(id, "fsty"), get(id, "deltatime"), get(id, "strlst"), get(id, "valmax")})),
            "(0 40 320 414 #f #f 0 -1 16 #f #f 0 0 300 #f #f)");
  EXPECT_TRUE(get(id, "list").identical(records));
  EXPECT_TRUE(get(id, "font").identical(font16()));
  EXPECT_EQ(channels(get(id, "bgcol1")), (Rgb{51, 51, 51}));
  EXPECT_EQ(channels(get(id, "bgcol2")), (Rgb{2, 28, 77}));
  EXPECT_EQ(color_alpha(get(id, "bgcol1")), 255);
  EXPECT_EQ(color_alpha(get(id, "bgcol2")), 255);
  EXPECT_TRUE(get(id, "draw-handle").identical(glgui::chat_draw_handle()));
  EXPECT_TRUE(get(id, "input-handle").identical(glgui::chat_input_handle()));
}

TEST_F(Chat, SplitsEveryRecordIntoLines) {
  Value f = font16();
  const char* text = "The patient in room four is ready for transfer to recovery now";
  Value id = chat(list({rec(kNow, "a\n\nb", 0), rec(kNow, "", 1), rec(kNow, "short one", 0), rec(kNow, text, 0)}), 0,
                  40, 200, 400);
  Value lines = glgui::chat_split_allstrings(g, id);
  ASSERT_EQ(list_length(lines), 4);
  EXPECT_EQ(write(list_ref(lines, 0)), "(\"a \" \"\" \"b \")");
  EXPECT_EQ(write(list_ref(lines, 1)), "()");
  EXPECT_EQ(write(list_ref(lines, 2)), "(\"short one \")");
  // Wrapped to 0.8 of the width, 160 pixels.
  Value wrapped = list_ref(lines, 3);
  EXPECT_GT(list_length(wrapped), 1);
  std::string joined;
  for (auto& l : list_to_vector(wrapped)) {
    joined += l.utf8();
    EXPECT_LE(glgui::stringwidth(l, f).to_int(), 160) << l.utf8();
  }
  EXPECT_EQ(joined, std::string(text) + " ");
  EXPECT_TRUE(equal(wrapped, string_split_width(Value(text), Value(160), f)));
  // The width is read dynamically.
  set(id, "w", Value::procedure("w", 4, 4, [](std::span<const Value> a) { return a[2]; }));
  EXPECT_TRUE(equal(list_ref(glgui::chat_split_allstrings(g, id), 3), string_split_width(Value(text), Value(256), f)));
  // Splitting changes nothing.
  EXPECT_TRUE(get(id, "strlst").is_false());
}

// Of a text longer than DRAWN_TEXT_LIMIT characters only the start is wrapped, ending in "...":
// the widget draws it as it draws that start.
TEST_F(Chat, OfALongTextOnlyTheStartIsWrapped) {
  std::u32string text;
  while (text.size() < 250000) text += U"word" + std::u32string(1, U'0' + text.size() % 7) + U" ";
  const std::u32string start = text.substr(0, DRAWN_TEXT_LIMIT - 3) + U"...";
  Value id =
      chat(list({list({Value(kNow), Value("Anna"), Value::string(text), Value(0)}), rec(kNow - 10, "older", 0)}));
  Value lines = glgui::chat_split_allstrings(g, id);
  ASSERT_EQ(list_length(lines), 2);
  EXPECT_TRUE(equal(list_ref(lines, 0), string_split_width(Value::string(start), Value(256), font16())));
  auto widget = frame(g);

  g = make_glgui();
  chat(list({list({Value(kNow), Value("Anna"), Value::string(start), Value(0)}), rec(kNow - 10, "older", 0)}));
  EXPECT_EQ(widget, frame(g));
  // A text of the limit itself is wrapped whole.
  EXPECT_TRUE(equal(drawn_text(Value::string(start)), Value::string(start)));
}

TEST_F(Chat, EmptyListDrawsTheScrollBarAlone) {
  Value id = chat(Value());
  redraw(g);
  EXPECT_EQ(write(list({get(id, "strlst"), get(id, "offset"), get(id, "valmax")})), "(() 0 0)");
  auto cols = ink_columns(0, 0, W, H, 0);
  EXPECT_EQ(cols, (std::vector<int>{314, 315, 316, 317, 318}));
  auto rows = rows_of(316, DimGray);
  ASSERT_EQ(rows.size(), 414u);
  EXPECT_EQ(rows.front(), 40);
}

TEST_F(Chat, LayoutOfBubblesTimeRowsAndSenderGaps) {
  // Newest first: a two-line received record 400 s after an own one, which follows another own one.
  Value records =
      list({rec(kNow - 100, "line one\nline two", 0), rec(kNow - 500, "ok", 1), rec(kNow - 700, "sure", 1)});
  Value id = chat(records);
  auto widget = frame(g);
  Value f = font16();
  Value bg1 = get(id, "bgcol1"), bg2 = get(id, "bgcol2");
  auto expected = frame(reference([&] {
    using glgui::draw_box, glgui::draw_text_left, glgui::draw_text_center;
    // Received, two lines, at the bottom; its time row above it (400 > 300), then 2 pixels.
    draw_box(Value(0), Value(40), Value(249.0), Value(31), bg2);
    draw_text_left(Value(0), Value(57), Value(256.0), Value(16), Value("line one "), f, White);
    draw_text_left(Value(0), Value(41), Value(256.0), Value(16), Value("line two "), f, White);
    draw_text_center(Value(0), Value(72), Value(320), Value(16), Value("22:11:40"), f, White);
    // Two own records shifted right, no time row between them (200 s), no gap (same side).
    draw_box(Value(64.0), Value(90), Value(249.0), Value(15), bg1);
    draw_text_left(Value(64.0), Value(91), Value(256.0), Value(16), Value("ok "), f, White);
    draw_box(Value(64.0), Value(106), Value(249.0), Value(15), bg1);
    draw_text_left(Value(64.0), Value(107), Value(256.0), Value(16), Value("sure "), f, White);
    // The oldest record's time row.
    draw_text_center(Value(0), Value(122), Value(320), Value(16), Value("22:01:40"), f, White);
    draw_box(Value(314), Value(40), Value(5), Value(414), DimGray);
  }));
  EXPECT_EQ(widget, expected);
  // Spot checks of the same frame: the own bubble ends one pixel left of the scroll bar.
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(312, 95), channels(bg1), 1));
  EXPECT_TRUE(near_rgb(rgb(313, 95), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(248, 60), channels(bg2), 1));
  EXPECT_TRUE(near_rgb(rgb(249, 60), {0, 0, 0}, 0));
  EXPECT_EQ(write(list({get(id, "offset"), get(id, "valmax")})), "(0 0)");
}

TEST_F(Chat, TimeRowOnlyForAGapAboveDeltatime) {
  struct Case {
    double gap;
    int deltatime;
    bool row;
  } cases[] = {{300, 300, false}, {301, 300, true}, {10, 300, false}, {400, 1000, false}, {400, 399, true}};
  for (auto& c : cases) {
    g = make_glgui();
    Value id = chat(list({rec(kNow, "hi", 0), rec(kNow - c.gap, "hi", 0)}));
    set(id, "deltatime", Value(c.deltatime));
    redraw(g);
    Value bg2 = get(id, "bgcol2");
    // The older bubble starts right above the newer one, or one time row higher.
    int older = c.row ? 72 : 56;
    EXPECT_TRUE(near_rgb(rgb(200, older), channels(bg2), 1)) << c.gap << " " << c.deltatime;
    EXPECT_TRUE(near_rgb(rgb(200, older - 1), {0, 0, 0}, 0)) << c.gap << " " << c.deltatime;
    EXPECT_EQ(!ink_rows(100, 56, 120, 16, 100).empty(), c.row) << c.gap << " " << c.deltatime;
  }
}

TEST_F(Chat, OnlyFlagOneIsOwn) {
  Value id = chat(list({rec(kNow, "x", 2), rec(kNow, "y", 1), rec(kNow, "z", 0)}));
  redraw(g);
  // Flag 2 sits at the left edge in the received colour; 2 pixels separate it from the own record.
  EXPECT_TRUE(near_rgb(rgb(200, 45), channels(get(id, "bgcol2")), 1));
  EXPECT_TRUE(near_rgb(rgb(300, 45), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(300, 60), channels(get(id, "bgcol1")), 1));
  EXPECT_TRUE(near_rgb(rgb(30, 60), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(200, 55), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(200, 76), channels(get(id, "bgcol2")), 1));
}

TEST_F(Chat, TimeRowShowsTheDateForOtherDays) {
  struct Case {
    double t;
    const char* text;
  } cases[] = {{kNow - 10, "22:13:10"}, {kNow - 86400, "2023-11-13 22:13:20"}, {kNow - 22 * 3600, "00:13:20"}};
  for (auto& c : cases) {
    g = make_glgui();
    chat(list({rec(c.t, "hi", 0)}));
    auto widget = frame(g);
    Value f = font16();
    auto expected = frame(reference([&] {
      glgui::draw_box(Value(0), Value(40), Value(249.0), Value(15), color::shuffle(Value(0x021C4DFFLL)));
      glgui::draw_text_left(Value(0), Value(41), Value(256.0), Value(16), Value("hi "), f, White);
      glgui::draw_text_center(Value(0), Value(56), Value(320), Value(16), Value(c.text), f, White);
      glgui::draw_box(Value(314), Value(40), Value(5), Value(414), DimGray);
    }));
    EXPECT_EQ(widget, expected) << c.text;
  }
}

TEST_F(Chat, TodayMeansTheLocalDate) {
  // In a zone one hour east of UTC, 23:30 UTC on the 14th is 00:30 on the 15th: a record from 23:50
  // local time on the 14th (the same UTC day) is yesterday's and shows its date; one from 00:10
  // local time is today's.
  set_tz("CET-1");
  sys::now = 1700004600.0;
  struct Case {
    double t;
    const char* text;
  } cases[] = {{1700002200.0, "2023-11-14 23:50:00"}, {1700003400.0, "00:10:00"}};
  for (auto& c : cases) {
    g = make_glgui();
    chat(list({rec(c.t, "hi", 0)}));
    redraw(g);
    auto stamp = colours(0, 56, 300, 16);  // the row without the scroll bar
    redraw(reference(
        [&] { glgui::draw_text_center(Value(0), Value(56), Value(320), Value(16), Value(c.text), font16(), White); }));
    EXPECT_EQ(stamp, colours(0, 56, 300, 16)) << c.text;
  }
}

TEST_F(Chat, ScrollBarAndRangeFollowTheRecordsOnScreen) {
  Value id = chat(many(30));
  redraw(g);
  // 25 of 30 records fit: the bar is 414 * 25 / 30 = 345 high, from y.
  EXPECT_EQ(write(get(id, "valmax")), "30");
  auto rows = rows_of(316, DimGray);
  ASSERT_EQ(rows.size(), 345u);
  EXPECT_EQ(rows.front(), 40);
  // Scrolled back by 3 it starts at 40 + 414 * 3 / 30 = 81.4.
  set(id, "offset", Value(3));
  redraw(g);
  rows = rows_of(316, DimGray);
  ASSERT_EQ(rows.size(), 345u);
  EXPECT_EQ(rows.front(), 81);
  // At offset 5 the oldest record shows without its time row; at 6 with it, which caps the range.
  set(id, "offset", Value(5));
  redraw(g);
  EXPECT_EQ(write(get(id, "valmax")), "30");
  set(id, "offset", Value(6));
  redraw(g);
  EXPECT_EQ(write(get(id, "valmax")), "6");
  // 24 of 30 on screen from the seventh: 331.2 high from 40 + 414 * 6 / 30 = 122.8.
  rows = rows_of(316, DimGray);
  ASSERT_EQ(rows.size(), 331u);
  EXPECT_EQ(rows.front(), 123);
  // A fractional offset is drawn at its whole part.
  set(id, "offset", Value(2.7));
  auto frac = frame(g);
  set(id, "offset", Value(2));
  EXPECT_EQ(frac, frame(g));
}

TEST_F(Chat, NewRecordRebuildsTheLinesAndReturnsToTheNewest) {
  Value records = many(30);
  Value id = chat(records);
  redraw(g);
  Value lines = get(id, "strlst");
  set(id, "offset", Value(6));
  redraw(g);
  ASSERT_EQ(write(get(id, "valmax")), "6");
  // The same texts set again as a new list: the cached lines and the scroll position stay.
  ListBuilder copy;
  for (Value r = records; r.is_pair(); r = r.cdr()) copy.push(r.car());
  set(id, "list", copy.finish());
  redraw(g);
  EXPECT_TRUE(get(id, "strlst").identical(lines));
  EXPECT_EQ(write(get(id, "offset")), "6");
  // Another list of the same length: its own lines, back to the newest, the range reset.
  ListBuilder other;
  for (int i = 0; i < 30; i++) other.push(rec(kNow - 10.0 * i, i == 1 ? "changed" : "hello", 0));
  set(id, "list", other.finish());
  redraw(g);
  EXPECT_EQ(write(list_ref(get(id, "strlst"), 1)), "(\"changed \")");
  EXPECT_EQ(write(list({get(id, "offset"), get(id, "valmax")})), "(0 30)");
  // One more record: new lines, back to the newest, the range reset to the count.
  set(id, "offset", Value(6));
  lines = get(id, "strlst");
  set(id, "list", Value::cons(rec(kNow + 5, "new", 1), get(id, "list")));
  redraw(g);
  EXPECT_FALSE(get(id, "strlst").identical(lines));
  EXPECT_EQ(list_length(get(id, "strlst")), 31);
  EXPECT_EQ(write(list_ref(get(id, "strlst"), 2)), "(\"changed \")");
  EXPECT_EQ(write(list({get(id, "offset"), get(id, "valmax")})), "(0 31)");
}

TEST_F(Chat, AnotherConversationOfTheSameLengthShowsItsOwnTexts) {
  // One partner's single line, then another's: the frame is the one a new widget draws of the
  // second conversation, not the first partner's text.
  auto one = [](const char* partner, const char* text) {
    return list({list({Value(kNow), Value(partner), Value(text), Value(0)})});
  };
  Value id = chat(one("Berg", "Are you free?"));
  redraw(g);
  set(id, "list", one("Chen", "Lunch at one"));
  auto switched = frame(g);
  g = make_glgui();
  chat(one("Chen", "Lunch at one"));
  EXPECT_EQ(switched, frame(g));
}

TEST_F(Chat, ARecordTallerThanTheViewShowsItsStart) {
  // Three lines in a widget 32 high: the first two show, cut at the top edge and at y, in the
  // bubble; the older record and any time row are not drawn. A full bar: the one record is shown.
  Value id = chat(list({rec(kNow, "first\nsecond\nthird", 0), rec(kNow - 10, "older", 0)}), 0, 40, 320, 32);
  auto widget = frame(g);
  Value f = font16();
  Value bg2 = get(id, "bgcol2");
  auto expected = frame(reference([&] {
    // The block of 48 pixels with its top at the top edge, cut to the widget.
    glCoreClipPush(Value(0), Value(40), Value(320), Value(72));
    glgui::draw_box(Value(0), Value(24), Value(249.0), Value(47), bg2);
    glgui::draw_text_left(Value(0), Value(57), Value(256.0), Value(16), Value("first "), f, White);
    glgui::draw_text_left(Value(0), Value(41), Value(256.0), Value(16), Value("second "), f, White);
    glgui::draw_text_left(Value(0), Value(25), Value(256.0), Value(16), Value("third "), f, White);
    glCoreClipPop();
    glgui::draw_box(Value(314), Value(40), Value(5), Value(16), DimGray);
  }));
  EXPECT_EQ(widget, expected);
  EXPECT_TRUE(ink_rows(0, 0, W, 40, 0).empty()) << "nothing below the widget";
  EXPECT_TRUE(ink_rows(0, 72, W, H - 72, 0).empty()) << "nothing above it";
  // A record that fits exactly is drawn whole, at the bottom edge.
  set(id, "h", Value(48));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(200, 40), channels(bg2), 1));
  EXPECT_TRUE(near_rgb(rgb(200, 86), channels(bg2), 1));
  EXPECT_TRUE(ink_rows(0, 88, W, H - 88, 0).empty());
}

TEST_F(Chat, TimeRowNeedsRoomBelowTheTopEdge) {
  // One line and its time row fill a widget 32 high exactly: the row is left out and the range stays
  // at the count; one pixel more and it shows, which caps the range at the offset.
  Value id = chat(list({rec(kNow, "hi", 0)}), 0, 40, 320, 32);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(200, 45), channels(get(id, "bgcol2")), 1));
  EXPECT_TRUE(ink_rows(100, 56, 120, 16, 0).empty());
  EXPECT_EQ(write(get(id, "valmax")), "1");
  set(id, "h", Value(33));
  redraw(g);
  EXPECT_FALSE(ink_rows(100, 56, 120, 16, 100).empty());
  EXPECT_EQ(write(get(id, "valmax")), "0");
}

TEST_F(Chat, ATimeRowWithoutRoomStillTakesItsPlace) {
  // The newest record needs a time row (400 s before the next) that does not fit below the top edge
  // at 72. Its place is taken all the same, so the next record, one without lines, starts at the
  // top edge and is not drawn: one record of three on screen, a bar a third of the height.
  Value id = chat(list({rec(kNow, "hi", 0), rec(kNow - 400, "", 0), rec(kNow - 410, "yo", 0)}), 0, 40, 320, 32);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(200, 45), channels(get(id, "bgcol2")), 1));
  EXPECT_TRUE(ink_rows(100, 56, 120, 16, 0).empty());
  EXPECT_EQ(rows_of(316, DimGray), (std::vector<int>{40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50}));
}

TEST_F(Chat, OffsetOutsideTheListStaysWithinIt) {
  Value id = chat(list({rec(kNow, "a", 0), rec(kNow - 10, "b", 1), rec(kNow - 20, "c", 0)}));
  redraw(g);
  set(id, "offset", Value(2));
  auto last = frame(g);
  set(id, "offset", Value(0));
  auto first = frame(g);
  set(id, "offset", Value(10));
  EXPECT_EQ(frame(g), last);
  set(id, "offset", Value(-4));
  EXPECT_EQ(frame(g), first);
}

// ---- input ----

class ChatInput : public Chat {
 protected:
  void SetUp() override {
    Chat::SetUp();
    // A widget below records the events that the chat lets through.
    glgui_widget_add(g, {sym("input-handle"), Value::procedure("below", 5, 5, [this](std::span<const Value> a) {
                           below.push_back(static_cast<int>(a[2].to_int()));
                           return Value(false);
                         })});
  }
  // Hands one event to the container; true when the chat took it.
  bool send(int type, double x, double y) {
    size_t n = below.size();
    ev(g, type, Value(x), Value(y));
    return below.size() == n;
  }
  std::vector<int> below;
};

TEST_F(ChatInput, DragScrollsInProportionBeyondFivePixels) {
  Value id = chat(many(20), 0, 40, 320, 400);
  set(id, "valmax", Value(10));
  EXPECT_TRUE(send(EVENT_BUTTON1DOWN, 100, 300));
  EXPECT_EQ(write(list({get(id, "old"), get(id, "drag"), get(id, "oldy"), get(id, "fsty")})), "(#t #f 300 300)");
  // Exactly 5 pixels from the press point: nothing.
  EXPECT_TRUE(send(EVENT_MOTION, 100, 295));
  EXPECT_EQ(write(list({get(id, "offset"), get(id, "drag"), get(id, "oldy")})), "(0 #f 300)");
  // 40 pixels lower: the whole distance since the press, 10 * 40 / 400.
  EXPECT_TRUE(send(EVENT_MOTION, 100, 260));
  EXPECT_TRUE(num_eq(get(id, "offset"), Value(1.0)));
  EXPECT_EQ(write(list({get(id, "drag"), get(id, "oldy")})), "(#t 260)");
  // Back up by 20 from there: steps accumulate from the last one.
  EXPECT_TRUE(send(EVENT_MOTION, 100, 280));
  EXPECT_TRUE(num_eq(get(id, "offset"), Value(0.5)));
  // Back within 5 pixels of the press point: no step, even during a drag.
  EXPECT_TRUE(send(EVENT_MOTION, 100, 297));
  EXPECT_TRUE(num_eq(get(id, "offset"), Value(0.5)));
  // Motion outside still drags, but is not taken.
  EXPECT_FALSE(send(EVENT_MOTION, 100, 20));
  EXPECT_GT(get(id, "offset").to_double(), 0.5);
  send(EVENT_BUTTON1UP, 100, 200);
  EXPECT_EQ(write(list({get(id, "old"), get(id, "drag")})), "(#f #f)");
  EXPECT_TRUE(num_is_integer(get(id, "offset")));
}

TEST_F(ChatInput, ReleaseRoundsTheOffset) {
  struct Case {
    int h;
    double moved;  // offset after the motion
  } cases[] = {{400, 1.0}, {414, 400.0 / 414.0}};
  for (auto& c : cases) {
    g = make_glgui();
    Value id = chat(many(20), 0, 40, 320, c.h);
    set(id, "valmax", Value(10));
    send(EVENT_BUTTON1DOWN, 100, 300);
    send(EVENT_MOTION, 100, 260);
    EXPECT_DOUBLE_EQ(get(id, "offset").to_double(), c.moved) << c.h;
    send(EVENT_BUTTON1UP, 100, 260);
    EXPECT_TRUE(num_eq(get(id, "offset"), Value(1))) << c.h;
  }
}

TEST_F(ChatInput, DragStopsAtBothEnds) {
  Value id = chat(many(20), 0, 40, 320, 400);
  // Towards the newest end: 0.
  send(EVENT_BUTTON1DOWN, 100, 100);
  send(EVENT_MOTION, 100, 400);
  EXPECT_TRUE(num_eq(get(id, "offset"), Value(0)));
  send(EVENT_BUTTON1UP, 100, 400);
  // Towards the oldest end: valmax, once the drawing lowered it.
  set(id, "valmax", Value(3));
  send(EVENT_BUTTON1DOWN, 100, 400);
  send(EVENT_MOTION, 100, -100);
  EXPECT_TRUE(num_eq(get(id, "offset"), Value(3)));
  send(EVENT_BUTTON1UP, 100, -100);
  // With an empty list: 0.
  g = make_glgui();
  Value empty = chat(Value(), 0, 40, 320, 400);
  redraw(g);
  glgui_event(g, EVENT_BUTTON1DOWN, Value(100), Value(400));
  glgui_event(g, EVENT_MOTION, Value(100), Value(50));
  EXPECT_TRUE(num_eq(wget(g, empty, "offset"), Value(0)));
}

TEST_F(ChatInput, DragNeverLeavesTheList) {
  // Before the drawing lowers valmax it counts the records, one past the last index: a long drag
  // stops at the oldest record, and the release keeps it there.
  Value id = chat(many(30), 0, 40, 320, 400);
  redraw(g);
  ASSERT_EQ(write(get(id, "valmax")), "30");
  send(EVENT_BUTTON1DOWN, 100, 439);
  send(EVENT_MOTION, 100, 45);  // 30 * 394 / 400 = 29.55
  EXPECT_DOUBLE_EQ(get(id, "offset").to_double(), 29.0);
  send(EVENT_BUTTON1UP, 100, 45);
  EXPECT_TRUE(num_eq(get(id, "offset"), Value(29)));
  // The oldest record is drawn at the bottom, with its time row.
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(200, 45), channels(get(id, "bgcol2")), 1));
  EXPECT_FALSE(ink_rows(100, 56, 120, 16, 100).empty());
  EXPECT_EQ(write(get(id, "valmax")), "29");
}

TEST_F(ChatInput, BeforeTheFirstDrawingDragsScaleByTheCount) {
  Value id = chat(many(20), 0, 40, 320, 400);
  ASSERT_TRUE(get(id, "valmax").is_false());
  send(EVENT_BUTTON1DOWN, 100, 300);
  send(EVENT_MOTION, 100, 260);
  EXPECT_TRUE(num_eq(get(id, "offset"), Value(2.0)));
}

TEST_F(ChatInput, TapPicksARowOfTheGrid) {
  Calls cb;
  Value id = chat(many(3));
  set(id, "callback", cb.proc(5));
  // y 40, h 414, dh 16: pad 7; rows of 16 pixels from 447 down, the first one the offset's.
  struct Case {
    double y;
    const char* current;  // afterwards
    bool called;
  } cases[] = {{430, "1.0", true},  {450, "1.0", false}, {438, "0.0", true}, {413, "2.0", true},
               {397, "2.0", false}, {431, "0.0", true},  {415, "2.0", true}};
  // 431 and 415 lie exactly on row boundaries (index 0.5 and 1.5): each goes to the even row.
  for (auto& c : cases) {
    size_t n = cb.size();
    EXPECT_TRUE(send(EVENT_BUTTON1DOWN, 100, c.y)) << c.y;
    send(EVENT_BUTTON1UP, 100, c.y);
    EXPECT_EQ(write(get(id, "current")), c.current) << c.y;
    EXPECT_EQ(cb.size(), n + (c.called ? 1 : 0)) << c.y;
  }
  ASSERT_EQ(cb.size(), 5u);
  EXPECT_TRUE(cb.args[0][0].identical(g));
  EXPECT_EQ(write(list({cb.args[0][1], cb.args[0][2], cb.args[0][3], cb.args[0][4]})),
            write(list({id, Value(EVENT_BUTTON1UP), Value(100.0), Value(430.0)})));
  // Scrolled back by 1, the top row is record 1.
  set(id, "offset", Value(1));
  send(EVENT_BUTTON1DOWN, 100, 438);
  send(EVENT_BUTTON1UP, 100, 438);
  EXPECT_EQ(write(get(id, "current")), "1.0");
}

TEST_F(ChatInput, PadIsHalfTheRemainderOfTheHeight) {
  // h 100, dh 16: pad 2, so the first row starts 2 pixels below the top edge.
  Value id = chat(many(3), 0, 0, 320, 100);
  set(id, "callback", Value(true));
  send(EVENT_BUTTON1DOWN, 100, 98.5);
  send(EVENT_BUTTON1UP, 100, 98.5);
  EXPECT_EQ(write(get(id, "current")), "-1");
  send(EVENT_BUTTON1DOWN, 100, 97.5);
  send(EVENT_BUTTON1UP, 100, 97.5);
  EXPECT_TRUE(num_eq(get(id, "current"), Value(0)));
}

TEST_F(ChatInput, NoPickWithoutCallbackAfterADragOrPastTheRecords) {
  Calls cb;
  Value id = chat(many(2));
  // No callback: a tap changes nothing.
  send(EVENT_BUTTON1DOWN, 100, 430);
  send(EVENT_BUTTON1UP, 100, 430);
  EXPECT_EQ(write(get(id, "current")), "-1");
  // A callback that is not a procedure: picked, nothing called.
  set(id, "callback", Value(true));
  send(EVENT_BUTTON1DOWN, 100, 430);
  send(EVENT_BUTTON1UP, 100, 430);
  EXPECT_EQ(write(get(id, "current")), "1.0");
  // Past the records: row 2 of two records.
  set(id, "callback", cb.proc(5));
  set(id, "current", Value(-1));
  send(EVENT_BUTTON1DOWN, 100, 413);
  send(EVENT_BUTTON1UP, 100, 413);
  EXPECT_EQ(write(get(id, "current")), "-1");
  // A release after a drag, even inside.
  send(EVENT_BUTTON1DOWN, 100, 430);
  send(EVENT_MOTION, 100, 420);
  send(EVENT_BUTTON1UP, 100, 430);
  EXPECT_EQ(write(get(id, "current")), "-1");
  EXPECT_EQ(cb.size(), 0u);
}

TEST_F(ChatInput, ReleaseOutsideEndsThePress) {
  Calls cb;
  Value id = chat(many(20), 0, 40, 320, 400);
  set(id, "callback", cb.proc(5));
  set(id, "valmax", Value(10));
  send(EVENT_BUTTON1DOWN, 100, 300);
  send(EVENT_MOTION, 100, 286);
  ASSERT_NEAR(get(id, "offset").to_double(), 0.35, 1e-9);
  EXPECT_FALSE(glgui::chat_input(g, id, EVENT_BUTTON1UP, Value(100), Value(20)));
  EXPECT_EQ(write(list({get(id, "offset"), get(id, "old"), get(id, "drag"), get(id, "current")})), "(0.0 #f #f -1)");
  EXPECT_EQ(cb.size(), 0u);
  // Any other event outside forgets a pending press; a release then does nothing.
  send(EVENT_BUTTON1DOWN, 100, 300);
  EXPECT_FALSE(send(EVENT_BUTTON3DOWN, 400, 300));
  EXPECT_TRUE(get(id, "old").is_false());
  send(EVENT_BUTTON1UP, 100, 300);
  EXPECT_EQ(cb.size(), 0u);
}

TEST_F(ChatInput, TakesExactlyTheEventsStrictlyInside) {
  Value id = chat(many(2));
  for (auto [x, y] : {std::pair{0.0, 200.0}, {320.0, 200.0}, {100.0, 40.0}, {100.0, 454.0}, {-5.0, 10.0}})
    EXPECT_FALSE(send(EVENT_BUTTON1DOWN, x, y)) << x << "," << y;
  EXPECT_TRUE(get(id, "old").is_false());
  for (int type : {EVENT_BUTTON1DOWN, EVENT_MOTION, EVENT_BUTTON2DOWN}) EXPECT_TRUE(send(type, 1, 41)) << type;
  // Positions are truncated first: 0.5 lies on the left edge.
  EXPECT_FALSE(send(EVENT_MOTION, 0.5, 200));
  EXPECT_TRUE(send(EVENT_MOTION, 319.5, 200));
}

}  // namespace
}  // namespace tavimo::testing
