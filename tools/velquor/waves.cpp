#include "tools/velquor/waves.h"

#include <algorithm>
#include <cmath>

namespace tavimo::velquor {

namespace {

constexpr int kTicksPerSecond = 300;
constexpr double kTick = 1.0 / kTicksPerSecond;

int ticks_per_sample(int ch) { return kTicksPerSecond / kChannelRates[ch]; }

double bump(double t, double mu, double sd) {
  double z = (t - mu) / sd;
  return std::exp(-0.5 * z * z);
}

// One heartbeat's ECG in mV, t seconds after the beat began; len is the beat's length, which moves
// the T wave as the QT interval shortens with the rate.
double ecg_beat(double t, double len) {
  return 0.12 * bump(t, 0.08, 0.022)                             // P
         - 0.08 * bump(t, 0.165, 0.008)                          // Q
         + 1.15 * bump(t, 0.18, 0.009)                           // R
         - 0.22 * bump(t, 0.197, 0.009)                          // S
         + 0.28 * bump(t, 0.18 + 0.22 * std::sqrt(len), 0.045);  // T
}

// One beat's pulse wave (0..about 1), peaking some 0.2 s after the R wave, with a dicrotic wave.
double pulse_beat(double t) { return bump(t, 0.38, 0.07) + 0.35 * bump(t, 0.62, 0.09); }

// One beat's arterial pressure shape (0..1 of the pulse pressure): a steep systolic peak, the
// dicrotic wave and a diastolic run-off.
double pressure_beat(double t) {
  double runoff = t > 0.30 ? std::exp(-(t - 0.30) / 0.5) : bump(t, 0.30, 0.055);
  return 0.8 * bump(t, 0.30, 0.055) + 0.25 * bump(t, 0.50, 0.05) + 0.2 * runoff;
}

}  // namespace

void WaveGen::restart(int64_t tick) {
  // Start on a tick that is a sample of every channel.
  int64_t step = 12;
  tick -= ((tick % step) + step) % step;
  next_tick_ = tick;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    rings_[ch].samples.clear();
    rings_[ch].first = tick / ticks_per_sample(ch);
  }
}

void WaveGen::tick(int64_t t, const Readings& r) {
  // Beat clock.
  beat_t_ += kTick;
  if (beat_t_ >= beat_len_) {
    beat_t_ -= beat_len_;
    prev_len_ = beat_len_;
    double hr = r.occupied && !std::isnan(r.hr_ecg) ? r.hr_ecg : 70;
    beat_len_ = std::clamp(60.0 / hr * (1 + 0.02 * rng_.normal()), 0.25, 3.0);
  }
  const double since_prev = beat_t_ + prev_len_;
  // Breath clock.
  breath_t_ += kTick;
  if (breath_t_ >= breath_len_) {
    breath_t_ -= breath_len_;
    co2_start_ = co2_last_;
    double rr = r.occupied && !std::isnan(r.rr) ? r.rr : 12;
    breath_len_ = std::clamp(60.0 / rr * (1 + 0.03 * rng_.normal()), 1.5, 15.0);
  }

  const bool on = r.occupied;
  double ecg = 0;
  if (on && !r.leads_off) {
    double wander = 0.04 * std::sin(2 * M_PI * breath_t_ / breath_len_);
    ecg = ecg_beat(beat_t_, beat_len_) + ecg_beat(since_prev, prev_len_) + wander + 0.012 * rng_.normal();
  }
  rings_[kEcg].samples.push_back(ecg);

  if (t % ticks_per_sample(kPleth) == 0) {
    double pleth = 0;
    if (on) {
      double perfusion = std::clamp((std::isnan(r.art_mean) ? 90 : r.art_mean) / 90, 0.4, 1.2);
      double amp = 5.0 * perfusion * (r.spo2 < 85 ? 0.6 : 1.0);
      pleth = std::clamp(1.5 + amp * (pulse_beat(beat_t_) + pulse_beat(since_prev)) + 0.02 * rng_.normal(), 0.0, 10.0);
    }
    rings_[kPleth].samples.push_back(pleth);
    double art = 0;
    if (on && r.art_line) {
      double pp = r.art_sys - r.art_dia;
      art = r.art_dia + pp * (pressure_beat(beat_t_) + pressure_beat(since_prev)) + 0.3 * rng_.normal();
    }
    rings_[kArt].samples.push_back(art);
  }

  if (t % ticks_per_sample(kCo2) == 0) {
    double co2 = 0;
    if (on && !std::isnan(r.co2_kpa)) {
      double ti = breath_len_ / 3;  // inspiration, then expiration
      if (breath_t_ < ti) {
        co2 = co2_start_ * std::exp(-breath_t_ / 0.08);
      } else {
        double u = breath_t_ - ti;
        co2 = r.co2_kpa * (1 - std::exp(-u / 0.15)) * (0.93 + 0.07 * u / (breath_len_ - ti));
      }
    }
    co2_last_ = co2;
    rings_[kCo2].samples.push_back(co2);
  }
}

void WaveGen::generate(int64_t end_tick, const Readings& r) {
  for (; next_tick_ < end_tick; ++next_tick_) tick(next_tick_, r);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    Ring& ring = rings_[ch];
    size_t keep = static_cast<size_t>(kKeepSeconds * kChannelRates[ch]);
    while (ring.samples.size() > keep) {
      ring.samples.pop_front();
      ++ring.first;
    }
  }
}

std::array<std::vector<double>, kChannelCount> WaveGen::last_second(double now, const Readings& r) {
  return between(now - 1.0, now, r);
}

std::array<std::vector<double>, kChannelCount> WaveGen::between(double from, double now, const Readings& r) {
  // The ECG's last sample decides how far every channel must be generated.
  const int64_t end_tick = static_cast<int64_t>(std::floor(now * kTicksPerSecond));
  const int64_t first_needed = std::max<int64_t>(static_cast<int64_t>(std::floor(from * kTicksPerSecond)),
                                                 end_tick - int64_t{kKeepSeconds} * kTicksPerSecond);
  if (next_tick_ < 0 || end_tick - next_tick_ > kKeepSeconds * kTicksPerSecond || first_needed < rings_[kEcg].first) {
    restart(std::min(first_needed, end_tick - kTicksPerSecond) - kTicksPerSecond);
  }
  generate(end_tick, r);

  std::array<std::vector<double>, kChannelCount> out;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const int rate = kChannelRates[ch];
    const int64_t end = static_cast<int64_t>(std::floor(now * rate));
    const int64_t begin = static_cast<int64_t>(std::floor(from * rate));
    const Ring& ring = rings_[ch];
    const int64_t lo = std::max(begin, ring.first);
    const int64_t hi = std::min<int64_t>(end, ring.first + static_cast<int64_t>(ring.samples.size()));
    for (int64_t k = lo; k < hi; ++k) out[ch].push_back(ring.samples[static_cast<size_t>(k - ring.first)]);
  }
  return out;
}

}  // namespace tavimo::velquor
