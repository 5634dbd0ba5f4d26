// The sound output: the stream's callback, the switch of the current sound while the callback
// runs on another thread, and the real stream on an audio device without a sound card.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../wav_fixture.h"
#include "child_capture.h"
#include "platform/sound.h"

using namespace tavimo;
using namespace tavimo::test;
namespace fs = std::filesystem;

namespace {

// ---- the output callback ----

std::vector<int16_t> fill(unsigned long frames) {
  std::vector<int16_t> out(frames, 0x5555);
  EXPECT_EQ(audio_stream_callback(nullptr, out.data(), frames, nullptr, 0, nullptr), paContinue);
  return out;
}

TEST(SoundOutput, PlaysTheCurrentSoundThenSilence) {
  int a = load_samples(ramp(2500, 1, 1));
  audiofile_play(a);
  std::vector<int16_t> b1 = fill(1024), b2 = fill(1024), b3 = fill(1024), b4 = fill(1024);
  for (int i = 0; i < 1024; ++i) {
    ASSERT_EQ(b1[i], 1 + i);
    ASSERT_EQ(b2[i], 1025 + i);
    ASSERT_EQ(b3[i], i < 452 ? 2049 + i : 0) << i;
    ASSERT_EQ(b4[i], 0);
  }
  EXPECT_EQ(audio_stream_callback(nullptr, nullptr, 0, nullptr, 0, nullptr), paContinue);
}

TEST(SoundOutput, PlayingCutsTheCurrentSoundAndRestartsFromTheBeginning) {
  int a = load_samples(ramp(3000, 1, 1));
  int b = load_samples(ramp(3000, -1, -1));
  audiofile_play(a);
  fill(1024);
  audiofile_play(b);
  std::vector<int16_t> out = fill(1024);
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(out[1023], -1024);
  audiofile_play(b);  // the same sound again starts over
  EXPECT_EQ(fill(8)[0], -1);
  audiofile_play(0);  // changes nothing
  EXPECT_EQ(fill(8)[0], -9);
  // Two switches between buffers: the newer one plays.
  audiofile_play(a);
  audiofile_play(b);
  EXPECT_EQ(fill(4), (std::vector<int16_t>{-1, -2, -3, -4}));
}

// The callback runs on a thread of its own while the main thread switches sounds. Every buffer
// must be one stretch of one sound (never the samples of one sound with the end of another), and
// a switch must take effect from the sound's beginning no later than the next buffer.
TEST(SoundOutput, SwitchingWhileTheCallbackRunsIsSafe) {
  const int len_a = 1500, len_b = 700;
  int a = load_samples(ramp(len_a, 1, 1));
  int b = load_samples(ramp(len_b, -1, -1));
  constexpr size_t kMaxBuffers = size_t{1} << 22;
  constexpr unsigned long kFrames = 64;
  std::vector<int16_t> first_sample(kMaxBuffers);  // of every buffer, in order
  // Start from a known sound, whatever an earlier test left playing.
  audiofile_play(a);
  fill(1);
  std::atomic<size_t> started{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  // The callback runs at most a few buffers past the latest switch, so that a busy machine that
  // holds the main thread back cannot use up the buffers before the switches are made.
  std::atomic<size_t> allowed{4};
  std::string fault;
  std::thread audio([&] {
    int16_t buf[kFrames];
    for (size_t i = 0; i < kMaxBuffers && !stop.load(); ++i) {
      while (i >= allowed.load() && !stop.load()) std::this_thread::yield();
      if (stop.load()) break;
      started.store(i + 1);
      audio_stream_callback(nullptr, buf, kFrames, nullptr, 0, nullptr);
      first_sample[i] = buf[0];
      int sign = buf[0] > 0 ? 1 : buf[0] < 0 ? -1 : 0;
      size_t j = 0;
      for (; j < kFrames && buf[j] != 0; ++j) {
        if (buf[j] != buf[0] + sign * static_cast<int>(j)) fault = "buffer " + std::to_string(i) + " mixes sounds";
      }
      if (j > 0 && j < kFrames && std::abs(buf[j - 1]) != (sign > 0 ? len_a : len_b)) {
        fault = "buffer " + std::to_string(i) + " ends before its sound does";
      }
      for (; j < kFrames; ++j) {
        if (buf[j] != 0) fault = "buffer " + std::to_string(i) + " has sound after silence";
      }
      if (!fault.empty()) break;
    }
    done = true;
  });
  struct Switch {
    size_t before, after;  // buffers begun just before and just after the switch was made
    int first;             // the first sample of the sound switched to
  };
  std::vector<Switch> switches;
  for (int k = 0; k < 2000 && !done.load(); ++k) {
    int h = k % 2 ? b : a;
    size_t before = started.load();
    audiofile_play(h);
    size_t after = started.load();
    switches.push_back({before, after, h == a ? 1 : -1});
    allowed.store(after + 4);
    // Let the buffer begun next finish before switching again.
    while (started.load() < after + 2 && !done.load()) std::this_thread::yield();
  }
  stop = true;
  audio.join();
  ASSERT_EQ(fault, "");
  ASSERT_GT(switches.size(), 100u);
  for (const Switch& s : switches) {
    // The buffer in progress at the switch may have taken it; at the latest, the first buffer
    // begun after the switch has.
    bool taken = false;
    for (size_t i = s.before > 0 ? s.before - 1 : 0; i <= s.after; ++i) taken |= first_sample[i] == s.first;
    ASSERT_TRUE(taken) << "switch between buffers " << s.before << " and " << s.after;
  }
}

// ---- the real output stream ----

fs::path test_dir() { return fs::path(TAVIMO_SHELL_TEST_DIR); }

TEST(SoundStream, TheStreamPlaysTheSoundThroughTheDefaultDevice) {
  fs::path capture = fs::temp_directory_path() / ("tavimo-capture-" + std::to_string(getpid()) + ".raw");
  std::vector<int> src;
  for (int i = 0; i < 3000; ++i) src.push_back(1 + (i * 37) % 20000);
  int rc = in_child([&] {
    setenv("ALSA_CONFIG_PATH", (test_dir() / "alsa-null.conf").c_str(), 1);
    setenv("TAVIMO_SOUND_CAPTURE", capture.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    int h = load_samples(src);
    if (h == 0) return 10;
    audiofile_play(h);  // before the stream runs: it starts once the stream does
    audiofile_init();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code ec;
      if (fs::file_size(capture, ec) > 4 * 44100 && !ec) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 11;
  });
  ASSERT_EQ(rc, 0) << "the stream did not run";
  std::vector<int16_t> got = read_capture(capture);
  fs::remove(capture);
  // The device may start with silence of its own; the sound follows it, then silence.
  size_t first = 0;
  while (first < got.size() && got[first] == 0) ++first;
  ASSERT_GE(got.size(), first + src.size() + 1024);
  EXPECT_EQ(std::vector<int16_t>(got.begin() + first, got.begin() + first + src.size()),
            std::vector<int16_t>(src.begin(), src.end()));
  EXPECT_EQ(std::vector<int16_t>(got.begin() + first + src.size(), got.begin() + first + src.size() + 1024),
            std::vector<int16_t>(1024, 0));
}

TEST(SoundStream, WithoutAnyDeviceThereIsSilentlyNoSound) {
  int rc = in_child([&] {
    setenv("ALSA_CONFIG_PATH", (test_dir() / "alsa-none.conf").c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    int h = load_samples({1, 2, 3});
    audiofile_init();
    audiofile_play(h);
    return 0;
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace
