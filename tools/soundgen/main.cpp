// soundgen: writes the client's three alarm sounds as WAV files at build time.
//
//   soundgen --out DIR      writes DIR/Emergency.wav, DIR/Alert.wav and DIR/Message.wav
//
// Each file is PCM, mono, 16-bit, 44100 Hz (the output rate of the sound layer, so nothing is
// resampled) behind the plain 44-byte header. The same program gives the same bytes.
//
// The sounds follow the alarm-signal conventions of IEC 60601-1-8 (Table 3 and its notes), so
// that staff tell the priorities apart by rhythm and pitch. The figures taken from the standard:
//   - pulse fundamental f0 between 150 and 1000 Hz, with at least four harmonic components in
//     300..4000 Hz whose levels lie within 15 dB of the fundamental;
//   - pulse duration td: 75..200 ms at high priority, 125..250 ms at medium and low priority;
//   - rise and fall times: 10..20 % of td;
//   - pulses per burst: 10 at high priority, 3 at medium, 1 or 2 at low;
//   - spacing between pulses at high priority, in the 3 + 2 rhythm repeated:
//       x, x, 2x + td, x, (0.35..1.30 s), x, x, 2x + td, x     with x = 50..125 ms,
//     and at medium and low priority y = 125..250 ms between pulses;
//   - pulses of one burst differ by at most 10 dB (here they are all equally loud).
// What this program chooses within them (td counted from the start of the rise to the end of the
// fall, spacings as the silence between):
//   - Emergency, high priority: 10 pulses of 880 Hz, td 150 ms, x 100 ms, pause 600 ms;
//   - Alert, medium priority: 3 pulses of 659 Hz, td 200 ms, y 200 ms;
//   - Message, low priority: 2 pulses, a falling chime of 523 Hz then 392 Hz, td 200 ms, y 200 ms.
// Harmonics 1 to 5 at levels 1, 1/2, 1/3, 1/4, 1/5 (0 to -14 dB) carry the pitch on small speakers;
// rise and fall are raised-cosine ramps of 15 % of td. The interval between bursts is left to the
// caller, which plays a sound once for each alert or message.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPeak = 24000.0;  // about -2.7 dB below full scale

struct Pulse {
  double f0;       // Hz
  double seconds;  // td
  double gap;      // silence after the pulse, seconds (0 after the last)
};

struct Sound {
  const char* name;
  std::vector<Pulse> pulses;
};

std::vector<Sound> sounds() {
  const double td_high = 0.150, x = 0.100, pause = 0.600;
  const double f_high = 880;
  std::vector<Pulse> high;
  const double gaps[] = {x, x, 2 * x + td_high, x, pause, x, x, 2 * x + td_high, x, 0};
  for (double g : gaps) high.push_back({f_high, td_high, g});
  const double td = 0.200, y = 0.200;
  return {
      {"Emergency", high},
      {"Alert", {{659, td, y}, {659, td, y}, {659, td, 0}}},
      {"Message", {{523, td, y}, {392, td, 0}}},
  };
}

// One pulse: harmonics 1..5 at 1/k, normalised so the loudest sample is kPeak, under raised-cosine
// rise and fall ramps.
void add_pulse(std::vector<int16_t>& out, const Pulse& p) {
  const int n = static_cast<int>(std::lround(p.seconds * kRate));
  const int ramp = static_cast<int>(std::lround(0.15 * n));
  std::vector<double> wave(n);
  double top = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate, v = 0;
    for (int k = 1; k <= 5; ++k) v += std::sin(2 * M_PI * k * p.f0 * t) / k;
    wave[i] = v;
    top = std::max(top, std::fabs(v));
  }
  for (int i = 0; i < n; ++i) {
    double env = 1;
    if (i < ramp) env = 0.5 - 0.5 * std::cos(M_PI * i / ramp);
    if (i >= n - ramp) env = 0.5 - 0.5 * std::cos(M_PI * (n - 1 - i) / ramp);
    out.push_back(static_cast<int16_t>(std::lround(kPeak * env * wave[i] / top)));
  }
  out.insert(out.end(), static_cast<size_t>(std::lround(p.gap * kRate)), int16_t{0});
}

void put(std::string& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void write_wav(const std::string& path, const std::vector<int16_t>& samples) {
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  std::string b = "RIFF";
  put(b, 36 + data, 4);
  b += "WAVEfmt ";
  put(b, 16, 4);         // format chunk size
  put(b, 1, 2);          // PCM
  put(b, 1, 2);          // mono
  put(b, kRate, 4);      // sample rate
  put(b, kRate * 2, 4);  // byte rate
  put(b, 2, 2);          // block align
  put(b, 16, 2);         // bits per sample
  b += "data";
  put(b, data, 4);
  for (int16_t s : samples) put(b, static_cast<uint16_t>(s), 2);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--out") {
    std::fprintf(stderr, "usage: soundgen --out DIR\n");
    return 1;
  }
  for (const Sound& s : sounds()) {
    std::vector<int16_t> samples;
    for (const Pulse& p : s.pulses) add_pulse(samples, p);
    write_wav(std::string(argv[2]) + "/" + s.name + ".wav", samples);
  }
  return 0;
}
