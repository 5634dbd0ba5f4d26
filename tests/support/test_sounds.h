// Sounds for tests that check which alarm the client plays: a WAV file of one constant sample, so
// that the sample the output would play next tells which sound is current.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace tavimo::testing {

// A second of one constant sample value, as a 16-bit mono WAV file at 44100 Hz, written at path.
inline void write_constant_sound(const std::string& path, int16_t value) {
  std::vector<uint8_t> b;
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const uint32_t n = 44100;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put(36 + 2 * n, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(44100, 4);
  put(88200, 4);
  put(2, 2);
  put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(2 * n, 4);
  for (uint32_t i = 0; i < n; ++i) put(static_cast<uint16_t>(value), 2);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// That sound as dir/name.wav, loaded; its handle.
inline int constant_sound(const std::string& dir, const char* name, int16_t value) {
  std::string path = dir + "/" + name + ".wav";
  write_constant_sound(path, value);
  return wav_load(path);
}

// The sample that the sound output would play next.
inline int16_t next_sample() {
  int16_t s = 0;
  audio_stream_callback(nullptr, &s, 1, nullptr, 0, nullptr);
  return s;
}

}  // namespace tavimo::testing
