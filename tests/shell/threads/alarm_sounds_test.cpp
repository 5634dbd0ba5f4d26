// The client's alarm sounds as they leave the sound layer: each generated sound is played through
// the real output stream into the ALSA file device, and the recording is taken apart into
// pulses, whose count, durations, spacing, pitch and harmonics must be those of an alarm signal of
// the sound's priority.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "child_capture.h"
#include "platform/sound.h"

using namespace tavimo;
using namespace tavimo::test;
namespace fs = std::filesystem;

namespace {

constexpr double kRate = 44100;

// Plays the WAV file `path` through the stream of a child process and returns what the device
// was given: the stream's first silence, the sound, and at least a second of silence after it.
std::vector<int16_t> record(const fs::path& path, const std::string& tag) {
  fs::path capture = fs::temp_directory_path() / ("tavimo-alarm-" + std::to_string(getpid()) + "-" + tag + ".raw");
  fs::remove(capture);
  int rc = in_child([&] {
    setenv("ALSA_CONFIG_PATH", (fs::path(TAVIMO_SHELL_TEST_DIR) / "alsa-null.conf").c_str(), 1);
    setenv("TAVIMO_SOUND_CAPTURE", capture.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    int h = wav_load(path.string());
    if (h == 0) return 10;
    const uintmax_t want = (sound_samples(h).size() + static_cast<size_t>(kRate)) * 2;
    audiofile_play(h);
    audiofile_init();
    // The file device takes samples as fast as the stream gives them; the deadline only ends a
    // stream that never runs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code ec;
      uintmax_t size = fs::file_size(capture, ec);
      if (!ec && size >= want) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 11;
  });
  std::vector<int16_t> got = rc == 0 ? read_capture(capture) : std::vector<int16_t>{};
  fs::remove(capture);
  EXPECT_EQ(rc, 0) << "the stream did not record " << path;
  return got;
}

struct Pulse {
  size_t begin, end;  // samples, end exclusive
  double ms() const { return (end - begin) * 1000.0 / kRate; }
};

// Pulses are runs of samples reaching a tenth of the loudest; within a pulse the wave comes back
// to that level at least every 10 ms (one period at 100 Hz), so a quieter stretch that long
// separates two pulses.
std::vector<Pulse> pulses_of(const std::vector<int16_t>& s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  std::vector<Pulse> out;
  if (peak == 0) return out;
  const size_t join = static_cast<size_t>(0.010 * kRate);
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::abs(static_cast<int>(s[i])) * 10 < peak) continue;
    if (!out.empty() && i - (out.back().end - 1) <= join)
      out.back().end = i + 1;
    else
      out.push_back({i, i + 1});
  }
  return out;
}

double gap_ms(const std::vector<Pulse>& p, size_t i) { return (p[i + 1].begin - p[i].end) * 1000.0 / kRate; }

// The power of frequency f in the middle of a pulse (its ramps left out), under a Hann window.
double power(const std::vector<int16_t>& s, const Pulse& p, double f) {
  size_t cut = (p.end - p.begin) / 5, a = p.begin + cut, n = p.end - cut - a;
  double w = 2 * M_PI * f / kRate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
  for (size_t i = 0; i < n; ++i) {
    double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
    double s0 = hann * s[a + i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The strongest frequency of 100..1200 Hz in a pulse, to 1 Hz.
double pitch(const std::vector<int16_t>& s, const Pulse& p) {
  double best = 0, best_f = 0;
  for (double f = 100; f <= 1200; f += 1) {
    double pw = power(s, p, f);
    if (pw > best) best = pw, best_f = f;
  }
  return best_f;
}

// The harmonic components of 300..4000 Hz whose level lies within 15 dB of the fundamental's.
int strong_harmonics(const std::vector<int16_t>& s, const Pulse& p, double f0) {
  auto level = [&](double f) {
    double best = 0;
    for (double d = -4; d <= 4; d += 1) best = std::max(best, power(s, p, f + d));
    return best;
  };
  double base = level(f0);
  int n = 0;
  for (int k = 1; k * f0 <= 4000; ++k)
    if (k * f0 >= 300 && 10 * std::log10(level(k * f0) / base) >= -15) ++n;
  return n;
}

enum class Priority { High, Medium, Low };

struct AlarmCase {
  const char* name;  // the sound's file name, and the case's
  Priority priority;
  std::vector<double> pitches;  // Hz, pulse by pulse (the last repeats)
};

void PrintTo(const AlarmCase& c, std::ostream* os) { *os << c.name; }

// A measured pulse starts and ends where its ramps cross a tenth of the peak, so it is a little
// shorter, and the silence between pulses a little longer, than the figures of the sound; the
// windows below allow for that.
constexpr double kSlack = 15;  // ms

void expect_in(double v, double lo, double hi, const std::string& what) {
  EXPECT_GE(v, lo - kSlack) << what;
  EXPECT_LE(v, hi + kSlack) << what;
}

void expect_rhythm(Priority priority, const std::vector<Pulse>& p) {
  if (priority == Priority::High) {
    // 3 + 2 pulses, twice: x, x, 2x + td, x, pause, x, x, 2x + td, x.
    ASSERT_EQ(p.size(), 10u);
    for (const Pulse& q : p) expect_in(q.ms(), 75, 200, "pulse duration");
    double x = gap_ms(p, 0);
    expect_in(x, 50, 125, "spacing x");
    for (size_t i : {1, 3, 5, 6, 8}) EXPECT_NEAR(gap_ms(p, i), x, kSlack) << "spacing after pulse " << i + 1;
    for (size_t i : {2, 7}) EXPECT_NEAR(gap_ms(p, i), 2 * x + p[i].ms(), 2 * kSlack) << "after pulse " << i + 1;
    expect_in(gap_ms(p, 4), 350, 1300, "pause between the halves");
    return;
  }
  if (priority == Priority::Medium)
    ASSERT_EQ(p.size(), 3u);
  else
    ASSERT_TRUE(p.size() == 1 || p.size() == 2) << p.size() << " pulses";
  for (const Pulse& q : p) expect_in(q.ms(), 125, 250, "pulse duration");
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    expect_in(gap_ms(p, i), 125, 250, "spacing y");
    EXPECT_NEAR(gap_ms(p, i), gap_ms(p, 0), kSlack);
  }
}

class AlarmSound : public ::testing::TestWithParam<AlarmCase> {};

TEST_P(AlarmSound, IsHeardWithItsPriorityRhythmAndPitch) {
  const AlarmCase& c = GetParam();
  std::vector<int16_t> s = record(fs::path(TAVIMO_SOUNDS_DIR) / (std::string(c.name) + ".wav"), c.name);
  ASSERT_FALSE(s.empty());
  std::vector<Pulse> p = pulses_of(s);
  ASSERT_NO_FATAL_FAILURE(expect_rhythm(c.priority, p));
  EXPECT_GE(s.size() - p.back().end, static_cast<size_t>(kRate / 2)) << "the recording ends inside the sound";

  int loudest = 0, quietest = 1 << 16;
  for (size_t i = 0; i < p.size(); ++i) {
    int top = 0;
    for (size_t k = p[i].begin; k < p[i].end; ++k) top = std::max(top, std::abs(static_cast<int>(s[k])));
    loudest = std::max(loudest, top);
    quietest = std::min(quietest, top);
    double want = c.pitches[std::min(i, c.pitches.size() - 1)];
    double f0 = pitch(s, p[i]);
    EXPECT_GE(f0, 150) << "pulse " << i + 1;
    EXPECT_LE(f0, 1000) << "pulse " << i + 1;
    EXPECT_NEAR(f0, want, want * 0.01) << "pulse " << i + 1;
    EXPECT_GE(strong_harmonics(s, p[i], f0), 4) << "pulse " << i + 1;
  }
  EXPECT_LE(20 * std::log10(static_cast<double>(loudest) / quietest), 10) << "pulses differ in loudness";
  EXPECT_GT(loudest, 8000) << "too quiet for a small speaker";
}

INSTANTIATE_TEST_SUITE_P(Generated, AlarmSound,
                         ::testing::Values(AlarmCase{"Emergency", Priority::High, {880}},
                                           AlarmCase{"Alert", Priority::Medium, {659}},
                                           AlarmCase{"Message", Priority::Low, {523, 392}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
