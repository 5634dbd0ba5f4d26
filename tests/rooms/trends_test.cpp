// The trends screen: loading from the stand-in, the labels at the newest values (and hidden for
// values that cannot be shown), the stored keys of a reply, the time labels, and the reload rhythm.
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "core/exact.h"
#include "platform/gl_trace.h"
#include "rooms_fixture.h"

namespace tavimo::sessiontest {
namespace {

Value f32_vector(const std::vector<float>& xs) {
  Value v = Value::hvector(HKind::F32, xs.size());
  if (!xs.empty()) std::memcpy(v.bytes().data(), xs.data(), xs.size() * sizeof(float));
  return v;
}

class Trends : public Rooms {
 protected:
  void SetUp() override {
    Rooms::SetUp();
    login_quiet();
  }
  static Value label(int i) { return list_ref(client_state().rooms.trend_labels, i); }
  static bool hidden(int i) { return wget(client_state().screen.trends, label(i), "hidden").truthy(); }
  static int64_t label_y(int i) { return wget(client_state().screen.trends, label(i), "y").to_int(); }
  // Loads with a client that reaches no server, so only the stored vectors are drawn.
  static void redraw_from_store(const char* room) {
    Value client = main_ref("RupiClient");
    store_clear(Value("main"), Value("RupiClient"));
    load_trends(Value(room));
    store_set(Value("main"), Value("RupiClient"), client);
  }
};

TEST_F(Trends, LoadsTheNineteenTrendsOfTheRoomFromTheStandIn) {
  size_t from = request_count();
  load_trends(Value("OR1"));
  EXPECT_EQ(requests(from), std::vector<std::string>{R"(("GETTRENDS" "4711" "OR1"))"});
  for (const char* source : trend_source_names) {
    Value v = store_ref(Value("OR1"), Value(std::string(source) + "-trend"));
    ASSERT_TRUE(v.is_hvector()) << source;
    EXPECT_EQ(v.hlength(), 180u) << source;
  }
  // The trace of a trend holds its 180 samples.
  EXPECT_EQ(table_ref(list_ref(client_state().ui.trend_traces, 0), sym("x")).to_int(), 179);
}

struct LastValue {
  const char* name;
  std::vector<float> data;
  bool shown;
  int rise;  // pixels above the chart's base line
};

// GoogleTest prints a case by its name in its listing and in failure messages.
void PrintTo(const LastValue& c, std::ostream* os) { *os << c.name; }

class TrendLabel : public Trends, public ::testing::WithParamInterface<LastValue> {};

TEST_P(TrendLabel, SitsAtTheNewestValueOrHides) {
  const LastValue& c = GetParam();
  const int b = 480 - 32 - 200;
  // "hr_ecg" on the large chart, "o2_et" on the small one.
  store_set(Value("OR2"), Value("hr_ecg-trend"), f32_vector(c.data));
  store_set(Value("OR2"), Value("o2_et-trend"), f32_vector(c.data));
  redraw_from_store("OR2");
  EXPECT_EQ(!hidden(0), c.shown);
  EXPECT_EQ(!hidden(13), c.shown);
  if (!c.shown) return;
  EXPECT_EQ(label_y(0), b + c.rise);
  EXPECT_EQ(label_y(13), b - 110 + std::min(c.rise, 100));
  EXPECT_EQ(wget(client_state().screen.trends, label(0), "x").to_int(), 275);
  EXPECT_EQ(wget(client_state().screen.trends, label(1), "x").to_int(), 300);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Cases, TrendLabel,
                         ::testing::Values(LastValue{"ends_in_72", {60, 65, 72.0f}, true, 72},
                                           LastValue{"ends_in_a_gap", {60, 72, -32000.0f}, false, 0},
                                           LastValue{"ends_in_0_05", {60, 0.05f}, false, 0},
                                           LastValue{"ends_in_nan", {60, kNaN}, false, 0},
                                           LastValue{"ends_in_infinity", {60, kInf}, false, 0},
                                           LastValue{"ends_in_a_huge_value", {60, 3e38f}, true, 200},
                                           LastValue{"empty", {}, false, 0}),
                         [](const ::testing::TestParamInfo<LastValue>& info) { return std::string(info.param.name); });

TEST_F(Trends, OnlyTheNineteenTrendVectorsOfAReplyAreStored) {
  const std::string key_before = main_written("Key");
  store_set(Value("OR2"), Value("pr-trend"), f32_vector({50}));
  trends_store_reply(Value("OR2"), list({list({Value("hr_ecg-trend"), f32_vector({70, 71})}),
                                         list({Value("pr-trend"), list({Value(1.0), Value(2.0)})}),  // not a vector
                                         list({Value("hr"), Value(99)}), list({Value("Key"), Value("0000")}),
                                         list({Value("bogus-trend"), f32_vector({1})}), Value("junk")}));
  EXPECT_EQ(store_ref(Value("OR2"), Value("hr_ecg-trend")).hlength(), 2u);
  EXPECT_EQ(store_ref(Value("OR2"), Value("pr-trend")).hlength(), 1u) << "the stored vector stays";
  EXPECT_FALSE(store_ref(Value("OR2"), Value("hr")).truthy());
  EXPECT_FALSE(store_ref(Value("OR2"), Value("Key")).truthy());
  EXPECT_FALSE(store_ref(Value("OR2"), Value("bogus-trend")).truthy());

  trends_store_reply(Value("main"), list({list({Value("hr_ecg-trend"), f32_vector({70})})}));
  EXPECT_FALSE(main_ref("hr_ecg-trend").truthy());
  EXPECT_EQ(main_written("Key"), key_before);
}

TEST_F(Trends, AFailedLoadRedrawsThePreviousVectors) {
  load_trends(Value("OR1"));
  standin->drop_next(1);
  size_t from = request_count();
  load_trends(Value("OR1"));
  EXPECT_EQ(commands(from), std::vector<std::string>{"GETTRENDS"});
  EXPECT_EQ(table_ref(list_ref(client_state().ui.trend_traces, 0), sym("x")).to_int(), 179);
}

TEST_F(Trends, TheTimeLabelsShowTheLastUpdateAndHalfAnHourBefore) {
  // 14:07:59 local time on the day of the fixture's clock.
  std::time_t base = static_cast<std::time_t>(T0);
  std::tm tm{};
  localtime_r(&base, &tm);
  tm.tm_hour = 14;
  tm.tm_min = 7;
  tm.tm_sec = 59;
  tm.tm_isdst = -1;
  store_set(Value("main"), Value("LastUpdateTime"), Value(static_cast<double>(std::mktime(&tm))));
  redraw_from_store("OR1");
  EXPECT_EQ(label_of(client_state().screen.trends, client_state().rooms.time00), "14:07");
  EXPECT_EQ(label_of(client_state().screen.trends, client_state().rooms.time30), "13:37");
  // A time that is not a number leaves the texts as they are.
  store_set(Value("main"), Value("LastUpdateTime"), Value("soon"));
  redraw_from_store("OR1");
  EXPECT_EQ(label_of(client_state().screen.trends, client_state().rooms.time00), "14:07");
  // Half an hour before a time in the first half hour of the clock has no text.
  store_set(Value("main"), Value("LastUpdateTime"), Value(100.0));
  redraw_from_store("OR1");
  EXPECT_EQ(label_of(client_state().screen.trends, client_state().rooms.time30), "");
  std::time_t early = 100;
  std::tm early_tm{};
  localtime_r(&early, &early_tm);
  char early_text[8];
  std::strftime(early_text, sizeof early_text, "%H:%M", &early_tm);
  EXPECT_EQ(label_of(client_state().screen.trends, client_state().rooms.time00), early_text);
  // A time no clock shows leaves both without a text.
  for (const Value& t : {Value(std::nan("")), Value(INFINITY), Value(32503680000.0), Value(1765699200000.0),
                         exact_integer(mpz_class(1) << 2000)}) {
    store_set(Value("main"), Value("LastUpdateTime"), t);
    redraw_from_store("OR1");
    EXPECT_EQ(label_of(client_state().screen.trends, client_state().rooms.time00), "") << write(t);
    EXPECT_EQ(label_of(client_state().screen.trends, client_state().rooms.time30), "") << write(t);
  }
}

// A reply that gives one vector of 250000 samples for all nineteen trends: each is kept as its
// newest samples, still one vector, and every trace shows what the whole vector would draw.
TEST_F(Trends, OneLongVectorForEveryTrendIsKeptAndDrawnByItsNewestSamples) {
  const size_t n = 250000;
  std::vector<float> xs(n);
  for (size_t k = 0; k < n; ++k)
    xs[k] = k % 997 == 0 ? -32000.0f : static_cast<float>(100.0 + 90.0 * std::sin(static_cast<double>(k) / 7.0));
  const Value v = f32_vector(xs);
  ListBuilder reply;
  for (const char* source : trend_source_names) reply.push(list({Value(std::string(source) + "-trend"), v}));
  standin->answer_next("GETTRENDS", reply.finish());
  load_trends(Value("OR1"));

  const Value first = store_ref(Value("OR1"), Value("hr_ecg-trend"));
  ASSERT_TRUE(first.is_hvector());
  ASSERT_EQ(first.hlength(), TREND_SAMPLES_KEPT);
  EXPECT_EQ(std::memcmp(first.bytes().data(), xs.data() + (n - TREND_SAMPLES_KEPT), TREND_SAMPLES_KEPT * sizeof(float)),
            0);
  for (const char* source : trend_source_names)
    EXPECT_TRUE(store_ref(Value("OR1"), Value(std::string(source) + "-trend")).identical(first)) << source;

  const Value whole = make_gltrace(Value(TREND_TRACE_WIDTH), Value(200), Value(GLTRACE_SHIFT), Value(0), Value(200),
                                   Value(0), Value(200));
  gltrace::clear(whole);
  for (float x : xs) gltrace_add(whole, x == -32000.0f ? Value(false) : Value(double(x)));
  const Value shown = list_ref(client_state().ui.trend_traces, 0);
  for (const char* k : {"data", "values", "x", "y"})
    EXPECT_TRUE(equal(table_ref(shown, sym(k)), table_ref(whole, sym(k)))) << k;
}

TEST_F(Trends, TheScreenLoadsOnEntryAndThenEveryTenSeconds) {
  tap(100, 406);  // the overview's first row: the waveform screen
  ASSERT_EQ(client_state().ui.mode, MODE_WAVES);
  goto_trends_button_callback(client_state().screen.waves, Value(false), EVENT_BUTTON1UP, Value(0), Value(0));
  ASSERT_EQ(client_state().ui.mode, MODE_TRENDS);
  at(20.0);
  int before = count("GETTRENDS");
  event();
  EXPECT_EQ(count("GETTRENDS"), before + 1);
  at(29.0);
  event();
  EXPECT_EQ(count("GETTRENDS"), before + 1);
  at(31.0);
  event();
  EXPECT_EQ(count("GETTRENDS"), before + 2);
  goto_waveforms_button_callback(client_state().screen.trends, Value(false), EVENT_BUTTON1UP, Value(0), Value(0));
  EXPECT_EQ(client_state().ui.mode, MODE_WAVES);
}

}  // namespace
}  // namespace tavimo::sessiontest
