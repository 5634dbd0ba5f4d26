// The stand-in's waves at a client's real request rhythm: a client asks a little more than a
// second after its last request (at the first event after the second has passed), and now and then
// much later. Every reply must continue exactly where the same user's last one ended.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/value.h"
#include "tests/velquor/fixture.h"
#include "tools/velquor/sim.h"
#include "tools/velquor/waves.h"

namespace tavimo::velquor::test {

namespace {

// One user's view of one room's waves: the samples of every reply, with the sample index (at the
// channel's rate) that each reply's first sample must have if nothing is lost or repeated.
struct Stream {
  std::vector<double> samples[kChannelCount];
  int64_t first_index[kChannelCount] = {};
};

std::vector<double> channel(const Value& reply, int ch) {
  std::vector<double> out;
  Value rec = reply.car();
  for (const Value& x : list_to_vector(list_ref(rec, ch + 1).cdr().car())) out.push_back(x.to_double());
  return out;
}

int64_t index_at(double t, int ch) { return static_cast<int64_t>(std::floor(t * kChannelRates[ch])); }

std::string occupied_room(Sim& sim) {
  for (const auto& name : sim.room_names())
    if (sim.readings(name)->occupied && sim.readings(name)->art_line) return name;
  return "";
}

}  // namespace

struct Rhythm {
  const char* name;
  std::vector<double> gaps;  // seconds between one user's requests
};

// GoogleTest prints a case by its name in its listing and in failure messages.
void PrintTo(const Rhythm& c, std::ostream* os) { *os << c.name; }

class WavesRhythm : public ::testing::TestWithParam<Rhythm> {};

// The user under test asks at its rhythm; a second user asks on every whole second, which gives
// a seamless reference. Both read the same samples of the room, so wherever both streams cover the
// same sample index they must agree, and the stream under test must hold every index of its span
// exactly once.
TEST_P(WavesRhythm, EverySampleArrivesOnceInOrder) {
  Sim sim(quiet_config(11));
  const std::string room = occupied_room(sim);
  ASSERT_FALSE(room.empty());

  std::multimap<double, std::string> plan;  // time -> PIN
  double t = kT0 + 0.37;
  plan.emplace(t, "4711");
  for (double g : GetParam().gaps) plan.emplace(t += g, "4711");
  const double end = t;
  for (double s = kT0 + 1; s <= end + 1; s += 1) plan.emplace(s, "5282");

  std::map<std::string, Stream> streams;
  std::map<std::string, double> first_time;
  for (const auto& [when, pin] : plan) {
    sim.set_clock(when);
    Value reply = velquor_handle(sim, list({Value("GETWAVES"), Value(pin), Value(room)}));
    ASSERT_TRUE(reply.is_pair()) << write(reply);
    Stream& st = streams[pin];
    if (!first_time.count(pin)) {
      first_time[pin] = when;
      for (int ch = 0; ch < kChannelCount; ++ch) st.first_index[ch] = index_at(when - 1.0, ch);
    }
    for (int ch = 0; ch < kChannelCount; ++ch) {
      auto x = channel(reply, ch);
      st.samples[ch].insert(st.samples[ch].end(), x.begin(), x.end());
    }
  }

  const Stream& a = streams["4711"];
  const Stream& ref = streams["5282"];
  for (int ch = 0; ch < kChannelCount; ++ch) {
    SCOPED_TRACE(kChannelKeys[ch]);
    // No gap and no repeat: the count is exactly the span from a second before the first request
    // to the last request.
    ASSERT_EQ(static_cast<int64_t>(a.samples[ch].size()), index_at(end, ch) - a.first_index[ch]);
    // And each sample is the one at its index.
    int compared = 0;
    for (size_t k = 0; k < a.samples[ch].size(); ++k) {
      int64_t idx = a.first_index[ch] + static_cast<int64_t>(k);
      int64_t r = idx - ref.first_index[ch];
      if (r < 0 || r >= static_cast<int64_t>(ref.samples[ch].size())) continue;
      ASSERT_EQ(a.samples[ch][k], ref.samples[ch][static_cast<size_t>(r)]) << "sample " << idx;
      ++compared;
    }
    EXPECT_GT(compared, static_cast<int>(a.samples[ch].size()) / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(ClientRhythms, WavesRhythm,
                         ::testing::Values(Rhythm{"every_1_05_seconds", std::vector<double>(8, 1.05)},
                                           Rhythm{"jittered_between_1_01_and_1_2",
                                                  {1.01, 1.13, 1.04, 1.2, 1.02, 1.07, 1.11, 1.03}},
                                           Rhythm{"with_a_pause_of_three_seconds", {1.05, 1.05, 3.0, 1.05, 1.05}},
                                           Rhythm{"faster_than_once_a_second", {0.5, 0.25, 0.6, 0.45, 0.7}}),
                         [](const ::testing::TestParamInfo<Rhythm>& info) { return std::string(info.param.name); });

// A fetch long after the last one (the user left the screen) starts again with the last second
// instead of replaying the seconds in between.
TEST(WavesRhythmPause, AFetchAfterALongPauseGetsTheLastSecond) {
  Sim sim(quiet_config(11));
  const std::string room = occupied_room(sim);
  ASSERT_FALSE(room.empty());
  auto ecg_count = [&](double at) {
    sim.set_clock(at);
    return channel(velquor_handle(sim, list({Value("GETWAVES"), Value("4711"), Value(room)})), kEcg).size();
  };
  EXPECT_EQ(ecg_count(kT0 + 1.0), 300u);
  EXPECT_EQ(ecg_count(kT0 + 2.5), 450u);  // continues: one and a half seconds
  EXPECT_EQ(ecg_count(kT0 + 2.5), 0u);    // the same moment again: nothing new
  EXPECT_EQ(ecg_count(kT0 + 9.0), 300u);  // more than five seconds later: the last second
}

}  // namespace tavimo::velquor::test
