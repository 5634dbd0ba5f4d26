// The simulated patients: vital signs that stay plausible and follow the phases, waveforms that
// match the vital signs, trends that match the history, episodes, and repeatability.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>

#include "tests/velquor/fixture.h"

namespace tavimo::velquor::test {
namespace {

// Turns a list of numbers into doubles.
std::vector<double> doubles(const Value& lst) {
  std::vector<double> out;
  for (const Value& v : list_to_vector(lst)) out.push_back(v.to_double());
  return out;
}

// Reads a homogeneous numeric vector element by element, narrowing to float so that the -32000
// marker compares exactly.
std::vector<float> floats(const Value& f32) {
  std::vector<float> out(f32.hlength());
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(f32.href(i).to_double());
  return out;
}

// Peaks above `level`, at least `gap` samples apart.
int count_peaks(const std::vector<double>& x, double level, size_t gap) {
  // A peak is a sample above `level` that is ≥ its left neighbour and > its right neighbour, so a
  // flat top counts once, at its last sample. For example, {0,2,2,1} with level 1 gives one peak,
  // at index 2. A peak closer than `gap` to the last counted one is skipped, and the two end
  // samples are never peaks.
  int n = 0;
  size_t last = 0;
  bool any = false;
  for (size_t i = 1; i + 1 < x.size(); ++i) {
    if (x[i] > level && x[i] >= x[i - 1] && x[i] > x[i + 1] && (!any || i - last >= gap)) {
      ++n;
      last = i;
      any = true;
    }
  }
  return n;
}

// Counts upward crossings of `level`, where reaching the level counts as crossing. For example,
// {0,1,2,0,2} with level 1 gives 2.
int count_rises(const std::vector<double>& x, double level) {
  int n = 0;
  for (size_t i = 1; i < x.size(); ++i)
    if (x[i - 1] < level && x[i] >= level) ++n;
  return n;
}

// The first seed (from 1) whose simulation has a room that satisfies pred at the start.
std::pair<uint64_t, std::string> find_room(const std::function<bool(const Readings&, const std::string&)>& pred) {
  // Tries seeds 1 to 59 in order. It returns {0, ""} when no seed fits, which callers reject by
  // asserting that the room is not empty.
  for (uint64_t seed = 1; seed < 60; ++seed) {
    Sim sim(quiet_config(seed));
    for (const auto& name : sim.room_names())
      if (pred(*sim.readings(name), name)) return {seed, name};
  }
  return {0, ""};
}

// Looks up `key` in a list of (key value) pairs and takes the first match. An absent key gives #f,
// just as a stored #f would.
Value pair_value(const Value& pairs, const std::string& key) {
  for (Value p = pairs; p.is_pair(); p = p.cdr())
    if (p.car().is_pair() && p.car().car().is_string() && p.car().car().utf8() == key) return p.car().cdr().car();
  return Value(false);
}

// ECG, pleth, CO2 and arterial samples joined across replies, indexed by kEcg and its sibling
// constants. The heart rate is kept once per reply, when it is an integer.
struct Waves {
  std::vector<double> ch[4];
  std::vector<double> hr;
  std::vector<size_t> seams;  // ECG sample index where a new reply starts
};

// `seconds` consecutive GETWAVES replies, one a second.
Waves record_waves(Sim& sim, const std::string& room, int seconds) {
  // The clock moves one second before each request, so each reply covers the next second. Record
  // fields 1 to 4 are (name samples) pairs for the four channels.
  Waves w;
  for (int s = 0; s < seconds; ++s) {
    sim.advance_clock(1);
    Value r = velquor_handle(sim, list({Value("GETWAVES"), Value("0042"), Value(room)}));
    Value rec = r.car();
    // A seam is the ECG index of a reply's first sample. The first seam is 0, which the seam loop
    // never visits.
    w.seams.push_back(w.ch[0].size());
    auto fields = list_to_vector(rec);
    for (int c = 0; c < 4; ++c) {
      auto x = doubles(fields[static_cast<size_t>(c) + 1].cdr().car());
      w.ch[c].insert(w.ch[c].end(), x.begin(), x.end());
    }
    // The name/value pairs are searched from the record's cdr.
    Value hr = pair_value(rec.cdr(), "hr");
    if (hr.is_fixnum()) w.hr.push_back(static_cast<double>(hr.as_fixnum()));
  }
  return w;
}

// A plain arithmetic mean.
double mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); }

// The seed and room are picked so that the room is occupied, in phase 2 and has an arterial line.
// Over 30 one-second replies, beat and breath counts are compared with the vital signs, and the
// joins between replies are checked for jumps.
TEST(Physiology, WaveformsFollowTheVitalSignsAndJoinWithoutSeams) {
  auto [seed, room] =
      find_room([](const Readings& r, const std::string&) { return r.occupied && r.phase == 2 && r.art_line; });
  ASSERT_FALSE(room.empty());
  Sim sim(quiet_config(seed));
  Waves w = record_waves(sim, room, 30);
  const Readings r = *sim.readings(room);

  // Rates per second are 300 for ECG, 100 for pleth, 25 for CO2 and 100 for arterial pressure.
  ASSERT_EQ(w.ch[kEcg].size(), 30u * 300);
  ASSERT_EQ(w.ch[kPleth].size(), 30u * 100);
  ASSERT_EQ(w.ch[kCo2].size(), 30u * 25);
  ASSERT_EQ(w.ch[kArt].size(), 30u * 100);

  // ECG: within its display range, one R wave per beat.
  auto [emin, emax] = std::minmax_element(w.ch[kEcg].begin(), w.ch[kEcg].end());
  EXPECT_GT(*emin, -0.5);
  EXPECT_LT(*emax, 2.0);
  // The expected number of beats in 30 s. For example, 72 /min gives 72/60*30 = 36.
  const double beats = mean(w.hr) / 60 * 30;
  // A gap of 60 ECG samples is 0.2 s, so a T wave or noise soon after an R wave is not counted as
  // a second beat.
  EXPECT_NEAR(count_peaks(w.ch[kEcg], 0.6, 60), beats, 2.5);
  // Pleth: one pulse per beat, within 0..10.
  auto [pmin, pmax] = std::minmax_element(w.ch[kPleth].begin(), w.ch[kPleth].end());
  EXPECT_GE(*pmin, 0.0);
  EXPECT_LE(*pmax, 10.0);
  // The pleth threshold is midway between the lowest and highest sample seen, and a gap of 20
  // samples is 0.2 s at 100/s.
  EXPECT_NEAR(count_peaks(w.ch[kPleth], (*pmin + *pmax) / 2, 20), beats, 2.5);
  // Arterial pressure swings between diastolic and systolic.
  auto [amin, amax] = std::minmax_element(w.ch[kArt].begin(), w.ch[kArt].end());
  EXPECT_NEAR(*amax, r.art_sys, 12);
  EXPECT_NEAR(*amin, r.art_dia, 12);
  EXPECT_NEAR(count_peaks(w.ch[kArt], (r.art_sys + r.art_dia) / 2, 20), beats, 2.5);
  // Capnogram: plateaus at the end-tidal value, one breath per respiratory cycle.
  auto cmax = *std::max_element(w.ch[kCo2].begin(), w.ch[kCo2].end());
  // The capnogram peak may sit within 15 % of the end-tidal value.
  EXPECT_NEAR(cmax, r.co2_kpa, 0.15 * r.co2_kpa);
  // `rr` is per minute, so a 30 s window holds rr/2 breaths. For example, 12 /min gives 6 rises
  // through half the end-tidal value.
  EXPECT_NEAR(count_rises(w.ch[kCo2], r.co2_kpa / 2), r.rr / 2, 2.5);
  EXPECT_GE(*std::min_element(w.ch[kCo2].begin(), w.ch[kCo2].end()), 0.0);

  // A reply continues the previous one: no bigger step at a seam than inside a reply.
  double inner = 0, seam = 0;
  // Tracks the largest step inside replies and the largest step at reply starts.
  for (size_t i = 1; i < w.ch[kEcg].size(); ++i) {
    double d = std::abs(w.ch[kEcg][i] - w.ch[kEcg][i - 1]);
    bool at_seam = std::find(w.seams.begin(), w.seams.end(), i) != w.seams.end();
    (at_seam ? seam : inner) = std::max(at_seam ? seam : inner, d);
  }
  EXPECT_LE(seam, inner);
}

// The room is the last occupied one in name order. Two requests at one clock time get identical
// ECG and pleth samples whichever user asks.
TEST(Physiology, ClientsAskingAtTheSameTimeGetTheSameSamples) {
  Sim sim(quiet_config());
  std::string room;
  for (const auto& name : sim.room_names())
    if (sim.readings(name)->occupied) room = name;
  ASSERT_FALSE(room.empty());
  auto waves = [&](const char* pin) {
    Value rec = velquor_handle(sim, list({Value("GETWAVES"), Value(pin), Value(room)})).car();
    return std::make_pair(doubles(list_ref(rec, 1).cdr().car()), doubles(list_ref(rec, 2).cdr().car()));
  };
  sim.advance_clock(0.25);
  auto a = waves("4711");
  EXPECT_EQ(waves("0042"), a);
  // Half a second later another user's first request gets the last second: the window has moved
  // on by half a second, and the overlap is the same.
  sim.advance_clock(0.5);
  // Half a second later the window has moved 150 ECG samples (0.5 × 300) and 50 pleth samples. The
  // new window's first part must equal the old window's second half.
  auto b = waves("5282");
  ASSERT_EQ(a.first.size(), 300u);
  ASSERT_EQ(b.first.size(), 300u);
  EXPECT_TRUE(std::equal(a.first.begin() + 150, a.first.end(), b.first.begin()));
  EXPECT_FALSE(std::equal(a.first.begin(), a.first.end(), b.first.begin()));
  EXPECT_TRUE(std::equal(a.second.begin() + 50, a.second.end(), b.second.begin()));
}

TEST(Physiology, AnEmptyRoomHasFlatLinesAndNoValues) {
  auto [seed, room] =
      find_room([](const Readings& r, const std::string& name) { return !r.occupied && name[0] == 'O'; });
  ASSERT_FALSE(room.empty());
  Sim sim(quiet_config(seed));
  Value rec = velquor_handle(sim, list({Value("GETWAVES"), Value("4711"), Value(room)})).car();
  auto fields = list_to_vector(rec);
  for (int c = 1; c <= 4; ++c)
    for (double x : doubles(fields[static_cast<size_t>(c)].cdr().car())) ASSERT_EQ(x, 0.0);
  // Five cdrs skip the record's leading element and the four channel fields, leaving the
  // name/value pairs. They are all #f except phase 0.
  EXPECT_EQ(write(rec.cdr().cdr().cdr().cdr().cdr()),
            "((\"phase\" 0) (\"hr\" #f) (\"hr_source\" #f) (\"spo2\" #f) (\"co2_et\" #f) (\"nibp_sys\" #f) "
            "(\"nibp_dia\" #f) (\"nibp_mean\" #f))");
  Value trends = velquor_handle(sim, list({Value("GETTRENDS"), Value("4711"), Value(room)}));
  // The last value of each trend series is -32000, the marker for a missing value.
  for (const Value& p : list_to_vector(trends)) EXPECT_EQ(floats(p.cdr().car()).back(), -32000.0f);
}

// Six hours in 10 s steps makes 2160 steps. Recovery rooms ('P') stay in phase 0. Operating rooms
// are occupied exactly when their phase is above 0 and only ever advance one phase, wrapping 3 to
// 0. An empty room reads NaN.
TEST(Physiology, VitalSignsStayPlausibleAndFollowThePhasesForSixHours) {
  Sim sim(quiet_config(11));
  const auto names = sim.room_names();
  std::map<std::string, int> last_phase;
  std::map<std::string, std::vector<double>> hr_by_room;
  int transitions = 0;
  for (int step = 0; step < 6 * 360; ++step) {
    sim.advance_clock(10);
    for (const auto& name : names) {
      const Readings r = *sim.readings(name);
      const bool recovery = name[0] == 'P';
      if (recovery) {
        ASSERT_EQ(r.phase, 0);
      } else {
        ASSERT_EQ(r.occupied, r.phase > 0) << name;
        auto it = last_phase.find(name);
        if (it != last_phase.end() && it->second != r.phase) {
          ASSERT_EQ(r.phase, (it->second + 1) % 4) << name << " jumped from phase " << it->second;
          ++transitions;
        }
        last_phase[name] = r.phase;
      }
      if (!r.occupied) {
        ASSERT_TRUE(std::isnan(r.hr_ecg) && std::isnan(r.spo2));
        continue;
      }
      hr_by_room[name].push_back(r.hr_ecg);
      ASSERT_GT(r.hr_ecg, 35) << name;
      ASSERT_LT(r.hr_ecg, 150) << name;
      ASSERT_GE(r.spo2, 90) << name;
      ASSERT_LE(r.spo2, 100) << name;
      ASSERT_GT(r.co2_kpa, 3.5) << name;
      ASSERT_LT(r.co2_kpa, 7.0) << name;
      ASSERT_GT(r.art_sys, r.art_dia + 10) << name;
      ASSERT_GT(r.art_sys, 80) << name;
      ASSERT_LT(r.art_sys, 180) << name;
      ASSERT_GT(r.temp, 35.0) << name;
      ASSERT_LT(r.temp, 37.5) << name;
      ASSERT_GT(r.rr, 6) << name;
      ASSERT_LT(r.rr, 25) << name;
      if (!recovery && r.phase == 2) {
        ASSERT_GT(r.bis, 25) << name;
        ASSERT_LT(r.bis, 70) << name;
        if (r.agent == "SEV") {
          ASSERT_LT(r.aa_et, 2.6);
        }
        if (r.agent == "NONE") {
          ASSERT_LT(r.aa_et, 0.2);
        }
      }
      if (!std::isnan(r.nibp_sys)) {
        ASSERT_GT(r.nibp_sys, r.nibp_mean);
        ASSERT_GT(r.nibp_mean, r.nibp_dia);
      }
    }
  }
  // More than eight phase changes across all rooms over the six hours.
  EXPECT_GT(transitions, 8);  // rooms do go round their cycle
  // Values drift: a heart rate is not a constant.
  for (const auto& [name, hr] : hr_by_room) {
    // Only rooms occupied for at least 100 samples (1000 s) are checked. Their heart rate's
    // standard deviation must exceed 0.5 /min.
    if (hr.size() < 100) continue;
    double m = mean(hr), var = 0;
    for (double x : hr) var += (x - m) * (x - m);
    EXPECT_GT(std::sqrt(var / hr.size()), 0.5) << name;
  }
}

TEST(Physiology, TrendsAreTheRecordedHistoryAndMoveOnEveryTenSeconds) {
  auto [seed, room] = find_room([](const Readings& r, const std::string&) { return r.occupied && r.phase == 2; });
  ASSERT_FALSE(room.empty());
  Sim sim(quiet_config(seed));
  // Maps each series name, such as "hr_ecg-trend", to its values.
  auto trends = [&sim, room = room] {
    std::map<std::string, std::vector<float>> out;
    for (const Value& p : list_to_vector(velquor_handle(sim, list({Value("GETTRENDS"), Value("4711"), Value(room)}))))
      out[p.car().utf8()] = floats(p.cdr().car());
    return out;
  };
  auto before = trends();
  const Readings r = *sim.readings(room);
  // The last value is the reading of the latest whole ten seconds (now, as the clock starts on one).
  EXPECT_NEAR(before["hr_ecg-trend"].back(), r.hr_ecg, 0.01);
  EXPECT_NEAR(before["spo2-trend"].back(), r.spo2, 0.01);
  // The trend is in mmHg: kPa × 7.5, so for example 5 kPa charts as 37.5.
  EXPECT_NEAR(before["co2_et-trend"].back(), r.co2_kpa * 7.5, 0.01);  // mmHg on the chart
  EXPECT_NEAR(before["temp1-trend"].back(), r.temp, 0.01);
  for (const auto& [key, v] : before) {
    for (float x : v) {
      // Skips the missing-value marker before the range check.
      if (x == -32000.0f) continue;
      ASSERT_GE(x, 0.0f) << key;
      ASSERT_LE(x, key == "spo2-trend" || key == "bis-trend" ? 100.0f : 200.0f) << key;
    }
  }
  if (!r.art_line) {
    EXPECT_EQ(before["p1_mean-trend"].back(), -32000.0f);
  }

  // Nothing changes within the same ten-second slot. The tenth second shifts each 180-value series
  // left by one, dropping the oldest value and appending a new one.
  sim.advance_clock(9);
  EXPECT_EQ(trends(), before);
  sim.advance_clock(1);
  auto after = trends();
  for (const auto& [key, v] : before) {
    ASSERT_EQ(after[key].size(), 180u);
    EXPECT_TRUE(std::equal(v.begin() + 1, v.end(), after[key].begin())) << key;
  }
}

// Seed 5 must have at least one room whose series at index 12 holds no missing marker right at the
// start. Each entry of GETTRENDS is a (name values) pair, so `list_ref(…, 1)` takes the values.
TEST(Physiology, TrendsAreFullFromTheStart) {
  Sim sim(quiet_config(5));
  int full = 0;
  for (const auto& name : sim.room_names()) {
    Value t = velquor_handle(sim, list({Value("GETTRENDS"), Value("4711"), Value(name)}));
    auto temp = floats(list_ref(list_ref(t, 12), 1));
    if (std::none_of(temp.begin(), temp.end(), [](float x) { return x == -32000.0f; })) ++full;
  }
  EXPECT_GT(full, 0);
}

// One kind of episode: the expected page body and priority, a predicate the readings must meet
// during the episode, and the expected start of the readings after '|'. An empty first_line checks
// only up to the '|'.
struct EpisodeCase {
  EpisodeKind kind;
  const char* body;
  int priority;
  std::function<bool(const Readings&)> shows;
  const char* first_line;
};

// For each kind, a fresh seed-3 simulation starts a 300 s episode in Demo's last occupied room.
// The page must arrive after 20 s and not at 19 s, and the readings must recover 600 s later.
TEST(Physiology, EpisodesDisturbThePatientAndPageTheRoom) {
  const EpisodeCase cases[] = {
      {EpisodeKind::SpO2Low, "SpO2 low", 2, [](const Readings& r) { return r.spo2 < 92; }, "SpO2 "},
      {EpisodeKind::Tachycardia, "Tachycardia", 2, [](const Readings& r) { return r.hr_ecg > 110; }, "HR "},
      {EpisodeKind::Bradycardia, "Bradycardia", 2, [](const Readings& r) { return r.hr_ecg < 47; }, "HR "},
      {EpisodeKind::Hypotension, "Hypotension", 2, [](const Readings& r) { return r.art_sys < 95; }, ""},
      {EpisodeKind::EtCO2High, "etCO2 high", 2, [](const Readings& r) { return r.co2_kpa > 6.2; }, "etCO2 "},
      {EpisodeKind::LeadsOff, "ECG leads off", 2,
       [](const Readings& r) { return r.leads_off && std::string(r.hr_source()) != "ECG1"; }, "PR "},
      {EpisodeKind::SevereHypotension, "Severe hypotension", 3, [](const Readings& r) { return r.art_sys < 75; }, ""},
      {EpisodeKind::Desaturation, "Desaturation", 3, [](const Readings& r) { return r.spo2 < 85; }, "SpO2 "},
      {EpisodeKind::SevereBradycardia, "Severe bradycardia", 3, [](const Readings& r) { return r.hr_ecg < 42; }, "HR "},
  };
  for (const auto& c : cases) {
    Sim sim(quiet_config(3));
    std::string room;
    for (const auto& name : sim.rooms_of("Demo"))
      if (sim.readings(name)->occupied) room = name;
    ASSERT_FALSE(room.empty());
    // Slot 1 of the LOGIN reply is the session time.
    double since =
        velquor_handle(sim, list({Value("LOGIN"), Value("0042"), Value("0"), Value("h")})).cdr().car().to_double();
    ASSERT_TRUE(sim.start_episode(room, c.kind, 300)) << c.body;
    // A second episode cannot start while one is running in the room.
    EXPECT_FALSE(sim.start_episode(room, c.kind, 300));  // one at a time
    sim.advance_clock(19);
    EXPECT_TRUE(
        list_to_vector(velquor_handle(sim, list({Value("GETMESSAGES"), Value("0042"), Value(since)})).cdr()).empty());
    sim.advance_clock(1);
    auto msgs = list_to_vector(velquor_handle(sim, list({Value("GETMESSAGES"), Value("0042"), Value(since)})).cdr());
    ASSERT_EQ(msgs.size(), 1u) << c.body;
    const std::string text = list_ref(msgs[0], 1).utf8();
    EXPECT_EQ(text.rfind(room + ":" + c.body + "|" + c.first_line, 0), 0u) << text;
    EXPECT_EQ(list_ref(msgs[0], 2).as_fixnum(), c.priority);
    EXPECT_TRUE(c.shows(*sim.readings(room))) << c.body;
    // With leads off, the ECG trace is all zeros and the heart rate comes from another source,
    // reported as "PR".
    if (c.kind == EpisodeKind::LeadsOff) {
      Value rec = velquor_handle(sim, list({Value("GETWAVES"), Value("0042"), Value(room)})).car();
      auto ecg = doubles(list_ref(rec, 1).cdr().car());
      EXPECT_TRUE(std::all_of(ecg.begin(), ecg.end(), [](double x) { return x == 0.0; }));
    }
    // The episode ends and the patient recovers.
    sim.advance_clock(600);
    EXPECT_FALSE(c.shows(*sim.readings(room))) << c.body;
  }
}

// The scheduled events are switched on and polled every 2 s for two hours. The checks are tested
// in order: the offer marker first, then priority 1 as a chat, then a text without '|' as a
// reminder, and anything else as a page from one of Demo's rooms.
TEST(Physiology, TheScheduleSendsAlertsEmergenciesChatsAndOffers) {
  SimConfig cfg = quiet_config(3);
  cfg.alert_every = 240;
  cfg.emergency_every = 1800;
  cfg.chat_every = 300;
  cfg.offer_every = 1200;
  Sim sim(cfg);
  auto call = [&](std::initializer_list<Value> req) { return velquor_handle(sim, list(req)); };
  double since = list_ref(call({"LOGIN", "0042", "0", "h"}), 1).to_double();
  int alerts = 0, emergencies = 0, chats = 0, offers = 0, reminders = 0;
  const auto rooms = sim.room_names();
  const auto demo_rooms = sim.rooms_of("Demo");
  for (int i = 0; i < 3600; ++i) {  // two hours, polled every 2 s
    sim.advance_clock(2);
    Value r = call({"GETMESSAGES", "0042", since});
    ASSERT_TRUE(r.is_pair());
    for (const Value& m : list_to_vector(r.cdr())) {
      const std::string text = list_ref(m, 1).utf8();
      const int p = static_cast<int>(list_ref(m, 2).as_fixnum());
      const std::string sender = text.substr(0, text.find(':'));
      const bool from_room = std::find(rooms.begin(), rooms.end(), sender) != rooms.end();
      if (text.find(":Transfer rooms?|") != std::string::npos) {
        ++offers;
        EXPECT_EQ(p, 2);
        EXPECT_FALSE(from_room);
      } else if (p == 1) {
        ++chats;
        EXPECT_FALSE(from_room) << text;
      } else if (text.find('|') == std::string::npos) {
        ++reminders;  // Demo's own reminders fall due
        EXPECT_EQ(p, 2);
      } else {
        // The sender is the part of the text before the first colon, and a page's sender must be a
        // room.
        ASSERT_TRUE(from_room) << text;
        EXPECT_NE(std::find(demo_rooms.begin(), demo_rooms.end(), sender), demo_rooms.end()) << text;
        const std::string extra = text.substr(text.find('|') + 1);
        EXPECT_EQ(std::count(extra.begin(), extra.end(), ';'), 2) << text;
        (p == 3 ? emergencies : alerts)++;
      }
    }
    // Moving `since` on counts each message only once.
    since = r.car().to_double();
  }
  EXPECT_GE(alerts, 5);
  EXPECT_GE(emergencies, 1);
  EXPECT_GE(chats, 5);
  EXPECT_GE(offers, 1);
  // Demo's own time reminders: 7200 s at one every 30 minutes gives 4.
  EXPECT_GE(reminders, 4);  // a time reminder every 30 minutes
}

// `run` writes a transcript of replies to a fixed request sequence. The same seed must reproduce
// it exactly, and another seed must not.
TEST(Physiology, TheSameSeedAndRequestsGiveTheSameReplies) {
  auto run = [](uint64_t seed) {
    SimConfig cfg = quiet_config(seed);
    cfg.alert_every = 60;
    cfg.chat_every = 60;
    Sim sim(cfg);
    std::string out;
    out += write(velquor_handle(sim, list({Value("LOGIN"), Value("0042"), Value("0"), Value("h")})));
    for (int i = 0; i < 50; ++i) {
      sim.advance_clock(7.5);
      out += write(velquor_handle(sim, list({Value("GETMESSAGES"), Value("0042"), Value(0.0)})));
      out += write(velquor_handle(sim, list({Value("GETOVERVIEW"), Value("0042")})));
    }
    out += write(velquor_handle(sim, list({Value("GETWAVES"), Value("0042"), Value("OR2")})));
    out += write(velquor_handle(sim, list({Value("GETTRENDS"), Value("0042"), Value("OR2")})));
    return out;
  };
  EXPECT_EQ(run(21), run(21));
  EXPECT_NE(run(21), run(22));
}

// After a three-day jump, GETTRENDS still returns 19 series and GETWAVES 300 ECG samples. The
// message reply's time equals the advanced clock.
TEST(Physiology, ALongJumpOfTheClockKeepsTheServerAnswering) {
  Sim sim(quiet_config());
  sim.advance_clock(3 * 86400);
  Value t = velquor_handle(sim, list({Value("GETTRENDS"), Value("4711"), Value("OR1")}));
  ASSERT_EQ(list_length(t), 19);
  Value w = velquor_handle(sim, list({Value("GETWAVES"), Value("4711"), Value("OR1")}));
  EXPECT_EQ(list_length(list_ref(w.car(), 1).cdr().car()), 300);
  Value m = velquor_handle(sim, list({Value("GETMESSAGES"), Value("4711"), Value(0.0)}));
  EXPECT_EQ(m.car().to_double(), kT0 + 3 * 86400);
}

}  // namespace
}  // namespace tavimo::velquor::test
