// WAV files for the sound tests, written in memory: a plain 16-bit mono PCM file at 44100 Hz
// unless the fields given say otherwise.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sound.h"

// Fixtures name only the WAV fields that differ from a plain file; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavimo::test {

inline void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}
inline void put_id(std::vector<uint8_t>& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

struct WavFields {
  uint16_t format_tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  std::vector<uint8_t> data;
  int32_t declared_data_size = -1;               // the data chunk's size field, when it should lie
  std::vector<uint8_t> extra_chunk_before_data;  // a whole chunk (id, size, body)
  bool data_before_format = false;
};

inline std::vector<uint8_t> wav(const WavFields& s) {
  std::vector<uint8_t> fmt, data, b;
  put_id(fmt, "fmt ");
  put32(fmt, 16);
  put16(fmt, s.format_tag);
  put16(fmt, s.channels);
  put32(fmt, s.rate);
  put32(fmt, s.rate * s.channels * s.bits / 8);
  put16(fmt, s.channels * s.bits / 8);
  put16(fmt, s.bits);
  put_id(data, "data");
  put32(data, s.declared_data_size >= 0 ? static_cast<uint32_t>(s.declared_data_size) : s.data.size());
  data.insert(data.end(), s.data.begin(), s.data.end());
  put_id(b, "RIFF");
  put32(b, static_cast<uint32_t>(4 + fmt.size() + s.extra_chunk_before_data.size() + data.size()));
  put_id(b, "WAVE");
  if (s.data_before_format) {
    b.insert(b.end(), data.begin(), data.end());
    b.insert(b.end(), fmt.begin(), fmt.end());
  } else {
    b.insert(b.end(), fmt.begin(), fmt.end());
    b.insert(b.end(), s.extra_chunk_before_data.begin(), s.extra_chunk_before_data.end());
    b.insert(b.end(), data.begin(), data.end());
  }
  return b;
}

inline std::vector<uint8_t> pcm16(const std::vector<int>& samples) {
  std::vector<uint8_t> b;
  for (int v : samples) put16(b, static_cast<uint16_t>(static_cast<int16_t>(v)));
  return b;
}

inline std::vector<int> ramp(int n, int start, int step) {
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = start + i * step;
  return v;
}

// Writes the samples as a 16-bit 44100 Hz file and loads it; the sound's handle.
inline int load_samples(const std::vector<int>& samples) {
  namespace fs = std::filesystem;
  static int serial = 0;
  fs::path p =
      fs::temp_directory_path() / ("tavimo-snd-" + std::to_string(getpid()) + "-" + std::to_string(++serial) + ".wav");
  std::vector<uint8_t> b = wav({.data = pcm16(samples)});
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  int h = wav_load(p.string());
  fs::remove(p);
  return h;
}

}  // namespace tavimo::test
