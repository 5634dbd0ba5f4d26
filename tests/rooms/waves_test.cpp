// The waveform screen: playback of buffered chunks, the chunk lengths, the checked "GETWAVES"
// reply, the fetch cycle against the stand-in (its requests, and its end at a transport failure),
// the value boxes and the swipe between rooms.
#include <cmath>
#include <limits>

#include "app/resources/app_resources.h"
#include "core/exact.h"
#include "core/number.h"
#include "rooms_fixture.h"

namespace tavimo::sessiontest::waves_test {
namespace {

class Waves : public Rooms {
 protected:
  void SetUp() override {
    Rooms::SetUp();
    login_quiet();
  }
  // A tap on the overview's row i (OR1, OR2, OR3 for this user).
  void open_room(int i) {
    tap(100, 406 - 40 * i);
    ASSERT_EQ(client_state().ui.mode, MODE_WAVES);
  }
  void open_first_room() { open_room(0); }
  static Value samples(int n, double v = 1.0) {
    ListBuilder b;
    for (int i = 0; i < n; ++i) b.push(Value(v + 0.001 * i));
    return b.finish();
  }
  static Value chunk_reply(const char* store, std::initializer_list<Value> pairs) {
    ListBuilder rec;
    rec.push(Value(store));
    for (const Value& p : pairs) rec.push(p);
    return list({rec.finish()});
  }
};

// The cases expect one tenth of the chunk per step, rounded down: 250 gives 25 and 9 gives 0.
// After nine steps the store keeps length minus nine steps, for example 250 - 225 = 25.
// waveform_add_rest then draws those samples, so the trace ends at the full length.
TEST_F(Waves, AChunkPlaysATenthPerStepAndTheRestAtTheNextFetch) {
  const Value room("OR1");
  struct Case {
    int length, per_step;
  } cases[] = {{250, 25}, {9, 0}, {300, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // Clearing the trace between cases makes trace_x count only the samples drawn for this case.
    gltrace::clear(client_state().widget.ecg_trace);
    store_set(room, Value("ECG1"), samples(c.length));
    set_waveform_length(room, Value("ECG1"));
    // set_waveform_length records the chunk's length under "ECG1-len" before any playback step
    // takes samples from the store.
    EXPECT_EQ(room_written("OR1", "ECG1-len"), std::to_string(c.length));
    for (int step = 1; step <= 9; ++step) {
      waveform_add(room, Value("ECG1"), client_state().widget.ecg_trace, 1.0, 0.1);
      ASSERT_EQ(trace_x(client_state().widget.ecg_trace), c.per_step * step);
    }
    // The store is read after the nine steps, so its shrinking shows that each step removes what
    // it draws.
    EXPECT_EQ(list_length(store_ref(room, Value("ECG1"))), c.length - 9 * c.per_step);
    waveform_add_rest(room, Value("ECG1"), client_state().widget.ecg_trace);
    EXPECT_EQ(trace_x(client_state().widget.ecg_trace), c.length);
  }
}

// The first case sums to zero (-0.25 + 0.5 - 0.25) and still keeps its length 3. So a chunk is
// dropped only when every sample is zero, or when there is none, not when the sum is zero. The
// all-zero case mixes 0.0 and the integer 0.
TEST_F(Waves, OnlyAnEmptyOrAllZeroChunkIsDropped) {
  struct Case {
    const char* name;
    Value chunk;
    const char* length;
  } cases[] = {
      {"ECG around 0 mV", list({Value(-0.25), Value(0.5), Value(-0.25)}), "3"},
      {"all zero", list({Value(0.0), Value(0), Value(0.0)}), "0"},
      {"empty", Value::null(), "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_set(Value("OR1"), Value("ECG1"), c.chunk);
    set_waveform_length(Value("OR1"), Value("ECG1"));
    EXPECT_EQ(room_written("OR1", "ECG1-len"), c.length);
    // Only a dropped chunk is checked for being stored as the empty list. A kept chunk's written
    // form is not compared.
    if (std::string(c.length) == "0") {
      EXPECT_EQ(room_written("OR1", "ECG1"), "()");
    }
  }
}

// The reply is asked for OR1. Its other records, for main and OR2, and the bare string element are
// all passed over. Within OR1's own record, only channels and readings the screen uses are
// written.
TEST_F(Waves, AReplyWritesOnlyTheAskedRoomsStoreAndTheKeysTheScreenReads) {
  const double inf = std::numeric_limits<double>::infinity();
  // PLETH holds samples before the reply, so its later emptiness shows that an absent channel is
  // cleared and not left as it was.
  store_set(Value("OR1"), Value("PLETH"), list({Value(5.0), Value(5.5)}));  // samples drawn already
  store_set(Value("OR2"), Value("ECG1"), list({Value(1.0)}));
  // Taken before the reply, so that the "Key" pairs in both the OR1 and the main records can be
  // shown to change nothing in store main.
  const std::string key_before = main_written("Key");
  Value reply = list({
      list({Value("OR1"), list({Value("ECG1"), list({Value(0.1), Value(0.2)})}),
            list({Value("CO2"), list({Value(1.0), Value("x")})}), list({Value("INVP1"), Value(80)}),
            list({Value("hr"), Value(72)}), list({Value("spo2"), Value(inf)}), list({Value("hr_source"), Value(3)}),
            list({Value("aa_name"), Value("SEV")}), list({Value("Key"), Value("0000")}),
            list({Value("phase"), Value(2)})}),
      list({Value("main"), list({Value("Key"), Value("0000")}), list({Value("ECG1"), list({Value(9.0)})})}),
      list({Value("OR2"), list({Value("ECG1"), list({Value(9.0)})})}),
      Value("not a record"),
  });
  waves_store_reply(Value("OR1"), reply);
  EXPECT_EQ(room_written("OR1", "ECG1"), "(0.1 0.2)");
  EXPECT_EQ(room_written("OR1", "PLETH"), "()") << "a channel missing from the reply is emptied";
  EXPECT_EQ(room_written("OR1", "CO2"), "()") << "a malformed channel is emptied";
  // INVP1 carries a plain number where a sample list belongs, and it is emptied like the malformed
  // CO2.
  EXPECT_EQ(room_written("OR1", "INVP1"), "()");
  EXPECT_EQ(room_written("OR1", "hr"), "72");
  // A text reading keeps its written string form, quotes included.
  EXPECT_EQ(room_written("OR1", "aa_name"), "\"SEV\"");
  // Key and phase are not written even from the asked room's own record. An infinite spo2 is not
  // stored either.
  EXPECT_FALSE(store_ref(Value("OR1"), Value("Key")).truthy());
  EXPECT_FALSE(store_ref(Value("OR1"), Value("phase")).truthy());
  EXPECT_FALSE(store_ref(Value("OR1"), Value("spo2")).truthy());
  EXPECT_EQ(main_written("Key"), key_before);
  EXPECT_FALSE(main_ref("ECG1").truthy());
  // OR2 still holds its earlier 1.0 and not the 9.0 from its own record, since only the asked
  // room's record is applied.
  EXPECT_EQ(room_written("OR2", "ECG1"), "(1.0)");
}

// A reply of 50000 records that are not the room's, one of them with a name of 200000
// characters, and values of the wrong kind: one WARNING line of bounded length.
TEST_F(Waves, AReplyOfManyMalformedRecordsLogsOneBoundedLine) {
  ListBuilder records;
  // One record whose room name is 200000 characters long; it is among the skipped elements.
  records.push(list({Value::string(std::u32string(200000, U'R')), list({Value("hr"), Value(70)})}));
  // The count on the warning line is 50003: the long-named record, the 50000 OR2 records, the text
  // spo2 and the numeric aa_name.
  for (int i = 0; i < 50000; ++i) records.push(list({Value("OR2"), list({Value("hr"), Value(70)})}));
  records.push(list({Value("OR1"), list({Value("hr"), Value(72)}), list({Value("spo2"), Value("x")}),
                     list({Value("aa_name"), Value(3)})}));
  logged.clear();
  waves_store_reply(Value("OR1"), records.finish());
  EXPECT_EQ(room_written("OR1", "hr"), "72");
  const std::vector<std::string> warnings = lines("WARNING");
  ASSERT_EQ(warnings.size(), 1u);
  // Only the text before the first ';' is compared, so whatever follows it may vary.
  EXPECT_EQ(warnings[0].substr(0, warnings[0].find(';')), "GETWAVES: skipped 50003 elements");
  // The bound shows that neither the long name nor the 50000 records are copied into the line.
  EXPECT_LT(warnings[0].size(), 400u);
}

TEST_F(Waves, ARoomNamedMainDoesNotReachStoreMain) {
  const std::string key_before = main_written("Key");
  // Asking for a room named "main" must not let its record write into store main: neither the ECG1
  // chunk, nor Key, nor hr.
  waves_store_reply(Value("main"), list({list({Value("main"), list({Value("ECG1"), list({Value(0.5)})}),
                                               list({Value("Key"), Value("0000")}), list({Value("hr"), Value(1)})})}));
  EXPECT_EQ(main_written("Key"), key_before);
  EXPECT_FALSE(main_ref("ECG1").truthy());
  EXPECT_FALSE(main_ref("hr").truthy());

  // Shown on the screen, such a room is neither fetched nor written.
  store_set(Value("main"), Value("myRooms"), list({Value("main")}));
  store_set(Value("main"), Value("waveform-room-idx"), Value(0));
  client_state().ui.mode = MODE_WAVES;
  size_t from = request_count();
  // At 5.0 s a once-a-second fetch would be due, yet no command goes out and nothing is written.
  at(5.0);
  event();
  EXPECT_TRUE(commands(from).empty());
  EXPECT_FALSE(main_ref("ECG1").truthy());
  EXPECT_FALSE(main_ref("temp1").truthy());
  EXPECT_FALSE(waves_live());
}

TEST_F(Waves, AFetchCycleAsksForTheWavesAndSixValuesOncePerSecond) {
  // The fetch cycle needs a room with a patient. occupied_row gives a negative value when none of
  // the three rows has one.
  const int row = occupied_row();
  ASSERT_GE(row, 0) << "no room with a patient among OR1 to OR3";
  open_room(row);
  // The room name as it appears quoted in a written request; for example row 1 gives "OR2".
  const std::string r = "\"OR" + std::to_string(row + 1) + "\"";
  size_t from = request_count();
  at(0.5);
  event();
  // One event sends GETWAVES and then the six GETVALUE requests, in exactly this order.
  std::vector<std::string> want = {"(\"GETWAVES\" \"4711\" " + r + ")"};
  for (const char* name : {"temp1", "aa_et", "aa_name", "p1_mean", "p1_dia", "p1_sys"})
    want.push_back("(\"GETVALUE\" \"4711\" " + r + " \"" + name + "\")");
  EXPECT_EQ(requests(from), want);
  EXPECT_EQ(label_of(client_state().screen.menu, client_state().shell.title), "OR" + std::to_string(row + 1));
  // Within the second nothing more is asked; playback goes on.
  from = request_count();
  // Events every 0.05 s within the second after the fetch ask for nothing more, while the trace
  // still advances.
  for (double t = 0.55; t <= 1.5; t += 0.05) {
    at(t);
    event();
  }
  EXPECT_TRUE(commands(from).empty());
  EXPECT_GT(trace_x(client_state().widget.ecg_trace), 0);
  // At 1.55 s, more than a second after the fetch at 0.5 s, the second GETWAVES goes out.
  at(1.55);
  event();
  EXPECT_EQ(count("GETWAVES"), 2);
}

TEST_F(Waves, ATransportFailureEndsTheCycleAndTheScreenSaysItIsNotLive) {
  open_first_room();
  at(0.5);
  event();
  ASSERT_TRUE(waves_live());
  ASSERT_TRUE(wget(client_state().screen.waves, client_state().rooms.waves_not_live, "hidden").truthy());

  // The next request fails in transport.
  standin->drop_next(1);
  size_t from = request_count();
  at(1.6);
  event();
  // The failed GETWAVES ends the cycle, so none of the six GETVALUE requests follow it.
  EXPECT_EQ(commands(from), std::vector<std::string>{"GETWAVES"}) << "no GETVALUE after the failure";
  EXPECT_FALSE(waves_live());
  EXPECT_FALSE(wget(client_state().screen.waves, client_state().rooms.waves_not_live, "hidden").truthy());
  EXPECT_EQ(label_of(client_state().screen.waves, client_state().rooms.waves_not_live), "NO LIVE DATA");

  from = request_count();
  // At 2.7 s the cycle runs in full again: one GETWAVES and six GETVALUE make 7 commands, and the
  // not-live label is hidden once more.
  at(2.7);
  event();
  EXPECT_EQ(commands(from).size(), 7u);
  EXPECT_TRUE(waves_live());
  EXPECT_TRUE(wget(client_state().screen.waves, client_state().rooms.waves_not_live, "hidden").truthy());
}

// One row of expected box texts. values are the key and value pairs stored before the update, and
// nibp_image names the resource that the NIBP box's image must equal.
struct BoxCase {
  const char* name;
  std::vector<std::pair<const char*, Value>> values;
  const char* hr;
  const char* etco2;
  const char* art;
  const char* nibp;
  const char* nibp_image;
  const char* temp;
};

// GoogleTest prints a case by its name in its listing and in failure messages.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// Runs each BoxCase with the Waves fixture, so every case starts logged in.
class ValueBoxes : public Waves, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(ValueBoxes, ShowTheStoredValues) {
  const BoxCase& c = GetParam();
  const Value room("OR3");
  // All thirteen keys the boxes read are cleared first, so that readings left by an earlier case
  // cannot reach the labels.
  for (const char* k : {"hr", "hr_source", "spo2", "co2_et", "nibp_sys", "nibp_dia", "nibp_mean", "p1_sys", "p1_dia",
                        "p1_mean", "temp1", "aa_et", "aa_name"})
    store_clear(room, Value(k));
  for (const auto& [k, v] : c.values) store_set(room, Value(k), v);
  waves_values_update(room);
  EXPECT_EQ(label_of(client_state().screen.waves, client_state().rooms.hr_value), c.hr);
  EXPECT_EQ(label_of(client_state().screen.waves, client_state().rooms.etco2_value), c.etco2);
  EXPECT_EQ(label_of(client_state().screen.waves, client_state().rooms.art_value), c.art);
  EXPECT_EQ(label_of(client_state().screen.waves, client_state().rooms.nibp_value), c.nibp);
  EXPECT_TRUE(
      equal(wget(client_state().screen.waves, client_state().rooms.nibp_value, "image"), app_resource(c.nibp_image)));
  EXPECT_EQ(label_of(client_state().screen.waves, client_state().rooms.temp_value), c.temp);
  // The mark is drawn in a font that has it; digits in the boxes' own.
  EXPECT_TRUE(equal(wget(client_state().screen.waves, client_state().rooms.hr_value, "font"),
                    app_resource(std::string(c.hr) == "?" ? "ascii24.fnt" : "num40.fnt")));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The cases expect whole heart rates cut down, not rounded: 72.9 and 145/2 both show 72. A p1_mean
// of 150 moves the arterial reading into the NIBP box with label_art.img, while exactly 200 shows
// nothing, and 250 takes the art box. -32000 counts as no reading, and the non-finite, text, huge,
// long-fraction and out-of-range values show "?". A short fraction such as 73/2 is written as it
// is.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueBoxes,
    ::testing::Values(
        BoxCase{"nothing_stored", {}, "", "", "#f", "", "label_nibp.img", ""},
        BoxCase{"cuff_pressure_and_co2_in_mmHg",
                {{"hr", Value(72.9)},
                 {"co2_et", Value(5.3)},
                 {"nibp_sys", Value(120)},
                 {"nibp_dia", Value(80)},
                 {"nibp_mean", Value(93)},
                 {"temp1", Value(36.6)}},
                "72",
                "39",
                "#f",
                "120/80 (93)",
                "label_nibp.img",
                "36.6"},
        BoxCase{"arterial_mean_below_200_shows_only_in_the_nibp_box",
                {{"p1_sys", Value(130)}, {"p1_dia", Value(80)}, {"p1_mean", Value(150)}},
                "",
                "",
                "",
                "130/80 (150)",
                "label_art.img",
                ""},
        BoxCase{
            "arterial_mean_of_200_is_not_above_it", {{"p1_mean", Value(200.0)}}, "", "", "", "", "label_nibp.img", ""},
        BoxCase{"arterial_mean_above_200",
                {{"p1_mean", Value(250)}, {"nibp_sys", Value(120)}, {"nibp_dia", Value(80)}, {"nibp_mean", Value(93)}},
                "",
                "",
                "250",
                "120/80 (93)",
                "label_nibp.img",
                ""},
        BoxCase{"values_that_are_not_finite_show_the_mark",
                {{"hr", Value(kNaN)},
                 {"co2_et", Value(kInf)},
                 {"p1_mean", Value(kNaN)},
                 {"temp1", Value(-kInf)},
                 {"nibp_sys", Value(120)},
                 {"nibp_dia", Value(kNaN)},
                 {"nibp_mean", Value(93)}},
                "?",
                "?",
                "?",
                "?",
                "label_nibp.img",
                "?"},
        BoxCase{"a_text_where_a_number_belongs_shows_the_mark",
                {{"hr", Value("72")},
                 {"co2_et", Value("5")},
                 {"p1_mean", Value("x")},
                 {"p1_sys", Value(120)},
                 {"p1_dia", Value("80")}},
                "?",
                "?",
                "?",
                "",
                "label_nibp.img",
                ""},
        BoxCase{"the_missing_value_mark_is_no_reading",
                {{"hr", Value(-32000)},
                 {"p1_sys", Value(-32000)},
                 {"p1_dia", Value(-32000)},
                 {"p1_mean", Value(-32000)},
                 {"temp1", Value(-32000)}},
                "?",
                "",
                "?",
                "?",
                "label_art.img",
                "?"},
        BoxCase{"huge_exact_numbers_and_long_fractions_show_the_mark",
                {{"hr", exact_integer(mpz_class(1) << 1000)},
                 {"co2_et", exact_ratio(mpq_class(mpz_class(1) << 200, (mpz_class(1) << 200) - 1))},
                 {"p1_mean", exact_integer(mpz_class("1" + std::string(100000, '0')))},
                 {"temp1", exact_ratio(mpq_class((mpz_class(73) << 100) + 1, mpz_class(1) << 101))}},
                "?",
                "7",
                "?",
                "",
                "label_nibp.img",
                "?"},
        BoxCase{"out_of_range_or_too_wide",
                {{"hr", Value(301)},
                 {"co2_et", Value(21)},
                 {"nibp_sys", Value(120)},
                 {"nibp_dia", Value(80)},
                 {"nibp_mean", Value(301)},
                 {"temp1", Value(36.123456789012345)}},
                "?",
                "?",
                "#f",
                "?",
                "label_nibp.img",
                "?"},
        BoxCase{"a_short_fraction_is_written",
                {{"hr", exact_ratio(mpq_class(145, 2))}, {"temp1", exact_ratio(mpq_class(73, 2))}},
                "72",
                "",
                "#f",
                "",
                "label_nibp.img",
                "73/2"}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(Waves, TheAgentAndTheHeartRateSourceColourTheirBoxes) {
  const Value room("OR3");
  // A PLETH source leaves the heart rate white. An agent named NONE with aa_et 0.0 gives a black
  // name and a dark gray value.
  store_set(room, Value("hr_source"), Value("PLETH"));
  store_set(room, Value("aa_name"), Value("NONE"));
  store_set(room, Value("aa_et"), Value(0.0));
  waves_values_update(room);
  EXPECT_TRUE(equal(wget(client_state().screen.waves, client_state().rooms.hr_value, "color"), White));
  EXPECT_TRUE(equal(wget(client_state().screen.waves, client_state().rooms.agent_name, "color"), Black));
  EXPECT_TRUE(equal(wget(client_state().screen.waves, client_state().rooms.agent_value, "color"), DarkGray));
  EXPECT_EQ(label_of(client_state().screen.waves, client_state().rooms.agent_name), "NONE");
  store_set(room, Value("aa_name"), Value("SEV"));
  // With hr_source cleared, the heart rate keeps the colour set before.
  store_clear(room, Value("hr_source"));
  waves_values_update(room);
  EXPECT_TRUE(equal(wget(client_state().screen.waves, client_state().rooms.agent_name, "color"), Yellow));
  EXPECT_TRUE(equal(wget(client_state().screen.waves, client_state().rooms.hr_value, "color"), White))
      << "an absent source keeps the colour";
  store_clear(room, Value("aa_name"));
  waves_values_update(room);
  // Clearing aa_name empties the agent's label.
  EXPECT_EQ(label_of(client_state().screen.waves, client_state().rooms.agent_name), "");
}

TEST_F(Waves, ASwipeOfMoreThan20PixelsStepsThroughTheRoomsAndWrapsAround) {
  open_first_room();  // OR1 of OR1, OR2, OR3
  struct Case {
    int offset, index_after;
  } cases[] = {{20, 0}, {-20, 0}, {21, 2}, {21, 1}, {-21, 2}, {-21, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // Each case fills the trace and every room's buffer, so a move can be seen emptying them.
    gltrace_add(client_state().widget.ecg_trace, Value(1.0));
    store_set(Value("OR1"), Value("ECG1"), list({Value(1.0)}));
    store_set(Value("OR2"), Value("ECG1"), list({Value(1.0)}));
    store_set(Value("OR3"), Value("ECG1"), list({Value(1.0)}));
    // Both times are set to 7.0 so that a move is seen resetting last_wave_request to 0.
    client_state().timing.last_wave_request = client_state().timing.last_wave_update = 7.0;
    glgui_widget_set(client_state().screen.waves, client_state().rooms.wave_canvas, sym("offsetx"), Value(c.offset));
    wave_canvas_callback(client_state().screen.waves, client_state().rooms.wave_canvas, EVENT_BUTTON1UP, Value(0),
                         Value(0));
    EXPECT_EQ(main_written("waveform-room-idx"), std::to_string(c.index_after));
    const bool moved = std::abs(c.offset) > 20;
    // The canvas's offsetx is cleared to false only when the swipe moved to another room.
    EXPECT_EQ(wget(client_state().screen.waves, client_state().rooms.wave_canvas, "offsetx").is_false(), moved);
    if (!moved) continue;
    EXPECT_EQ(trace_x(client_state().widget.ecg_trace), 0);
    EXPECT_EQ(client_state().timing.last_wave_request, 0.0);
    const std::string shown = "OR" + std::to_string(c.index_after + 1);
    EXPECT_FALSE(store_ref(Value(shown), Value("ECG1")).truthy()) << "the buffers of the room now shown";
  }
}

TEST_F(Waves, TheTracesScrollWithTheStandInsSamples) {
  const int row = occupied_row();
  ASSERT_GE(row, 0) << "no room with a patient among OR1 to OR3";
  open_room(row);
  double t = 0.3;
  int64_t last_x = -1;
  int moves = 0;
  // 120 events 0.04 s apart from 0.3 s cover about 4.8 s. A once-a-second cycle gives four or five
  // GETWAVES in that span, and the pleth trace should move at most steps.
  for (int i = 0; i < 120; ++i, t += 0.04) {
    at(t);
    event();
    int64_t x = trace_x(client_state().widget.pleth_trace);
    if (x != last_x) ++moves;
    last_x = x;
  }
  EXPECT_GT(moves, 30) << "the trace moves at every playback step";
  EXPECT_GE(count("GETWAVES"), 4);
  EXPECT_LE(count("GETWAVES"), 5);
  EXPECT_NE(label_of(client_state().screen.waves, client_state().rooms.hr_value), "");
}

}  // namespace
}  // namespace tavimo::sessiontest::waves_test
