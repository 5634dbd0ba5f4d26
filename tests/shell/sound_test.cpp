#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sound.h"
#include "platform/sysinfo.h"

// Fixtures name only the WAV fields that differ from a plain file; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace tavimo;
namespace fs = std::filesystem;

namespace {

void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}
void put_id(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

struct WavSpec {
  uint16_t format_tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  std::vector<uint8_t> data;
  int32_t declared_data_size = -1;  // the data chunk's size field, when it should lie
  std::vector<uint8_t> extra_chunk_before_data;  // a whole chunk (id, size, body)
  bool data_before_format = false;
};

std::vector<uint8_t> wav(const WavSpec& s) {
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

std::vector<uint8_t> pcm16(const std::vector<int>& samples) {
  std::vector<uint8_t> b;
  for (int v : samples) put16(b, static_cast<uint16_t>(static_cast<int16_t>(v)));
  return b;
}

std::vector<int16_t> decode(const WavSpec& s) {
  std::vector<int16_t> out;
  EXPECT_TRUE(wav_decode(wav(s), out));
  return out;
}

bool rejects(const std::vector<uint8_t>& file) {
  std::vector<int16_t> out;
  return !wav_decode(file, out);
}

// The value of the Catmull-Rom cubic half-way between y1 and y2, truncated toward zero.
int midpoint(int y0, int y1, int y2, int y3) {
  return static_cast<int>(std::trunc((9.0 * (y1 + y2) - (y0 + y3)) / 16.0));
}

TEST(WavLoad, SixteenBitAtTheOutputRateIsCopiedSampleForSample) {
  std::vector<int> src = {0, 1, -1, 32767, -32768, 1234, -4321};
  std::vector<int16_t> out = decode({.data = pcm16(src)});
  EXPECT_EQ(out, std::vector<int16_t>(src.begin(), src.end()));
}

TEST(WavLoad, SixteenBitAtHalfTheRateInterpolatesTheMidpoints) {
  // Chosen so that no midpoint is a whole number: truncation is then exact.
  std::vector<int> src = {1000, -3001, 7003, 250, -9, 12345};
  std::vector<int16_t> out = decode({.rate = 22050, .data = pcm16(src)});
  ASSERT_EQ(out.size(), 2 * src.size());
  const int n = static_cast<int>(src.size());
  auto s = [&](int k) { return src[std::clamp(k, 0, n - 1)]; };
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(out[2 * k], src[k]) << "k=" << k;
    // At the ends the cubic leans on the edge sample itself: s(-1) is s(0), and past the last
    // sample both neighbours are the last sample.
    int y2 = k + 1 < n ? s(k + 1) : s(k);
    int y3 = k + 2 < n ? s(k + 2) : s(k);
    EXPECT_EQ(out[2 * k + 1], midpoint(s(k - 1), s(k), y2, y3)) << "k=" << k;
  }
}

TEST(WavLoad, EightBitSamplesAreCentredOn128AndScaled) {
  std::vector<int16_t> out = decode({.bits = 8, .data = {128, 127, 0, 200, 255, 129}});
  EXPECT_EQ(out, (std::vector<int16_t>{0, -256, -32768, 18432, 32512, 256}));
}

TEST(WavLoad, OneSampleAt8000HzGivesFiveEqualSamples) {
  EXPECT_EQ(decode({.rate = 8000, .data = pcm16({-777})}), std::vector<int16_t>(5, -777));
  EXPECT_EQ(decode({.rate = 8000, .bits = 8, .data = {100}}), std::vector<int16_t>(5, -28 * 256));
}

TEST(WavLoad, LengthFollowsTheRateRatio) {
  std::vector<int> src(300, 5);
  EXPECT_EQ(decode({.rate = 22050, .data = pcm16(src)}).size(), 600u);
  EXPECT_EQ(decode({.rate = 48000, .data = pcm16(src)}).size(), 300u * 44100 / 48000);
  EXPECT_EQ(decode({.rate = 11025, .bits = 8, .data = std::vector<uint8_t>(7, 128)}).size(), 28u);
  // A 16-bit data chunk of odd size holds one whole sample less than its bytes suggest.
  EXPECT_EQ(decode({.data = {1, 0, 2, 0, 3}}), (std::vector<int16_t>{1, 2}));
  EXPECT_TRUE(decode({.data = {}}).empty());
}

TEST(WavLoad, OvershootIsClampedInsteadOfWrapping) {
  // The cubic overshoots between two full-scale samples flanked by the opposite extreme.
  std::vector<int16_t> up = decode({.rate = 22050, .data = pcm16({-32768, 32767, 32767, -32768})});
  EXPECT_EQ(up[3], 32767);
  std::vector<int16_t> down = decode({.rate = 22050, .data = pcm16({32767, -32768, -32768, 32767})});
  EXPECT_EQ(down[3], -32768);
  std::vector<int16_t> eight = decode({.rate = 22050, .bits = 8, .data = {0, 255, 255, 0}});
  EXPECT_EQ(eight[3], 32767);
  EXPECT_EQ(eight[2], 32512);
}

TEST(WavLoad, ChunksBeforeTheDataAreSkipped) {
  std::vector<uint8_t> list;
  put_id(list, "LIST");
  put32(list, 5);  // odd size: followed by one pad byte
  list.insert(list.end(), {'I', 'N', 'F', 'O', 'x', 0});
  EXPECT_EQ(decode({.data = pcm16({3, -3}), .extra_chunk_before_data = list}), (std::vector<int16_t>{3, -3}));
}

TEST(WavLoad, BadFilesAreRejected) {
  std::vector<uint8_t> ok = pcm16({1, 2, 3, 4});
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<uint8_t> not_riff = wav({.data = ok});
  not_riff[0] = 'X';
  std::vector<uint8_t> not_wave = wav({.data = ok});
  not_wave[8] = 'X';
  std::vector<uint8_t> no_data = wav({.data = ok});
  no_data.resize(12 + 24);
  std::vector<uint8_t> header_only = wav({.data = ok});
  header_only.resize(12);
  std::vector<uint8_t> short_format = wav({.data = ok});
  short_format[16] = 14;
  const Case cases[] = {
      {"stereo", wav({.channels = 2, .data = ok})},
      {"no channels", wav({.channels = 0, .data = ok})},
      {"24-bit", wav({.bits = 24, .data = {1, 2, 3}})},
      {"float", wav({.format_tag = 3, .bits = 16, .data = ok})},
      {"extensible", wav({.format_tag = 0xfffe, .data = ok})},
      {"rate 0", wav({.rate = 0, .data = ok})},
      {"data larger than the file", wav({.data = ok, .declared_data_size = 9})},
      {"data size far beyond the file", wav({.data = ok, .declared_data_size = 0x7fffffff})},
      {"data before format", wav({.data = ok, .data_before_format = true})},
      {"not RIFF", not_riff},
      {"not WAVE", not_wave},
      {"no data chunk", no_data},
      {"format chunk too short", short_format},
      {"header only", header_only},
      {"empty", {}},
  };
  for (const Case& c : cases) EXPECT_TRUE(rejects(c.file)) << c.what;
  EXPECT_FALSE(rejects(wav({.data = ok})));
}

TEST(WavLoad, TruncatedFileOnDiskGivesHandleZero) {
  fs::path dir = fs::temp_directory_path() / ("tavimo-wav-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<uint8_t> good = wav({.data = pcm16({10, 20, 30, 40})});
  std::vector<uint8_t> cut(good.begin(), good.end() - 3);
  auto write_file = [&](const char* name, const std::vector<uint8_t>& b) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    return (dir / name).string();
  };
  int h = wav_load(write_file("good.wav", good));
  EXPECT_NE(h, 0);
  EXPECT_EQ(std::vector<int16_t>(sound_samples(h).begin(), sound_samples(h).end()),
            (std::vector<int16_t>{10, 20, 30, 40}));
  EXPECT_EQ(wav_load(write_file("cut.wav", cut)), 0);
  EXPECT_EQ(wav_load((dir / "missing.wav").string()), 0);
  EXPECT_EQ(wav_load(dir.string()), 0) << "a folder is not a sound";
  fs::remove_all(dir);
}

TEST(WavLoad, AudiofileLoadReadsTheSoundsFolderOfTheSystemDirectory) {
  fs::path sounds = fs::path(system_directory().utf8()) / "sounds";
  bool made = fs::create_directories(sounds);
  std::string name = "tavimo-test-" + std::to_string(getpid());
  std::vector<uint8_t> b = wav({.rate = 22050, .bits = 8, .data = {128, 138}});
  std::ofstream(sounds / (name + ".wav"), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  int h1 = audiofile_load(name);
  int h2 = audiofile_load(name);
  EXPECT_NE(h1, 0);
  EXPECT_NE(h1, h2) << "every load makes a new sound";
  EXPECT_EQ(sound_samples(h1).size(), 4u);
  EXPECT_EQ(sound_samples(h1)[2], 2560);
  EXPECT_EQ(audiofile_load(name + "-missing"), 0);
  EXPECT_EQ(audiofile_load(""), 0);
  fs::remove(sounds / (name + ".wav"));
  if (made) fs::remove(sounds);
}

// ---- the output callback ----

int load_samples(const std::vector<int>& samples) {
  fs::path p = fs::temp_directory_path() / ("tavimo-snd-" + std::to_string(getpid()) + ".wav");
  std::vector<uint8_t> b = wav({.data = pcm16(samples)});
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  int h = wav_load(p.string());
  fs::remove(p);
  return h;
}

std::vector<int> ramp(int n, int start, int step) {
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = start + i * step;
  return v;
}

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
  std::string fault;
  std::thread audio([&] {
    int16_t buf[kFrames];
    for (size_t i = 0; i < kMaxBuffers && !stop.load(); ++i) {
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

// Runs `body` in a child process and returns its exit status (or -1 when it did not exit).
template <class F>
int in_child(F body) {
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    int status = 1;
    try {
      status = body();
    } catch (...) {
      status = 2;
    }
    _exit(status);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::vector<int16_t> read_capture(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> out(raw.size() / 2);
  std::memcpy(out.data(), raw.data(), out.size() * 2);
  return out;
}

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
