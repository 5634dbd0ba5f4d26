// Synthesised waveforms of one room: ECG, plethysmogram, capnogram and arterial pressure, driven
// by the room's current heart rate, pressures, end-tidal CO2 and respiratory rate.
//
// All four channels run on one clock of 300 ticks per second, the ECG's rate; the pleth and the
// arterial pressure take every third tick (100 samples/s) and the CO2 every twelfth (25
// samples/s). One beat clock drives ECG, pulse and pressure, so the pulse follows each QRS
// complex; one breath clock drives the CO2. The last ten seconds of samples are kept, so clients
// that ask for the same stretch of time get the same samples, and a client's next request can
// continue exactly where its last one ended.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "tools/velquor/random.h"
#include "tools/velquor/room.h"

namespace tavimo::velquor {

enum Channel { kEcg = 0, kPleth = 1, kCo2 = 2, kArt = 3 };
inline constexpr int kChannelCount = 4;
// Channel keys and sample rates, in channel order.
inline constexpr std::array<const char*, kChannelCount> kChannelKeys = {"ECG1", "PLETH", "CO2", "INVP1"};
inline constexpr std::array<int, kChannelCount> kChannelRates = {300, 100, 25, 100};

class WaveGen {
 public:
  explicit WaveGen(uint64_t seed) : rng_(seed) {}

  // For each channel, the samples of the last whole second before `now` (the sample indexes
  // floor(now * rate) - rate to floor(now * rate) - 1), oldest first. Samples not generated yet
  // are made from the readings given; a channel without a signal gives zeros.
  std::array<std::vector<double>, kChannelCount> last_second(double now, const Readings& r);

  // For each channel, the samples from `from` up to `now` (the sample indexes floor(from * rate)
  // to floor(now * rate) - 1), oldest first, as far as they are still kept: a stretch longer than
  // the ten seconds kept loses its beginning. Empty when `from` is not before `now`.
  std::array<std::vector<double>, kChannelCount> between(double from, double now, const Readings& r);

  // Seconds of samples kept.
  static constexpr int kKeepSeconds = 10;

 private:
  void restart(int64_t tick);
  void generate(int64_t end_tick, const Readings& r);
  void tick(int64_t t, const Readings& r);

  Rng rng_;
  int64_t next_tick_ = -1;  // the next tick to generate; -1 before the first request
  struct Ring {
    int64_t first = 0;  // sample index of samples.front()
    std::deque<double> samples;
  };
  std::array<Ring, kChannelCount> rings_;
  // beat clock: time into the current beat, its length, the length of the one before
  double beat_t_ = 0, beat_len_ = 0.8, prev_len_ = 0.8;
  // breath clock: time into the current breath, its length, the CO2 at its start
  double breath_t_ = 0, breath_len_ = 5, co2_start_ = 0, co2_last_ = 0;
};

}  // namespace tavimo::velquor
