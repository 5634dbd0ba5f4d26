/*
 * Checks the WAV decoder and the loaders built on it. Files become 16-bit mono samples at the
 * output rate: 8-bit data is centred and scaled, lower rates are resampled through a Catmull-Rom
 * cubic, and results are clamped to the 16-bit range. Test files come from the wav fixture, whose
 * fields choose rate, bit depth, channels and chunk layout. wav_decode works on bytes in memory,
 * wav_load reads a path, and audiofile_load reads a name from the system directory's sounds
 * folder. The two loaders give a sound handle, 0 when nothing loads, and sound_samples returns the
 * samples behind it.
 */
#include "platform/sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "platform/sysinfo.h"
#include "wav_fixture.h"

using namespace tavimo;
namespace fs = std::filesystem;
using namespace tavimo::test;

namespace {

// Decodes a fixture file and records a failed expectation when the decoder refuses it.
std::vector<int16_t> decode(const WavFields& s) {
  std::vector<int16_t> out;
  EXPECT_TRUE(wav_decode(wav(s), out));
  return out;
}

// True when the decoder refuses the bytes; any samples it wrote are ignored.
bool rejects(const std::vector<uint8_t>& file) {
  std::vector<int16_t> out;
  return !wav_decode(file, out);
}

// The value of the Catmull-Rom cubic half-way between y1 and y2, truncated toward zero.
int midpoint(int y0, int y1, int y2, int y3) {
  // Catmull-Rom at t = 1/2 is (-y0 + 9 y1 + 9 y2 - y3) / 16. For example, 1000, 1000, -3001, 7003
  // gives -26012 / 16 = -1625.75, which truncates to -1625 rather than the -1626 that flooring
  // would give.
  return static_cast<int>(std::trunc((9.0 * (y1 + y2) - (y0 + y3)) / 16.0));
}

TEST(WavLoad, SixteenBitAtTheOutputRateIsCopiedSampleForSample) {
  std::vector<int> src = {0, 1, -1, 32767, -32768, 1234, -4321};
  // With no rate given, the fixture file is at the output rate, so the samples come out unchanged,
  // extremes included.
  std::vector<int16_t> out = decode({.data = pcm16(src)});
  EXPECT_EQ(out, std::vector<int16_t>(src.begin(), src.end()));
}

TEST(WavLoad, SixteenBitAtHalfTheRateInterpolatesTheMidpoints) {
  // Chosen so that no midpoint is a whole number: truncation is then exact.
  std::vector<int> src = {1000, -3001, 7003, 250, -9, 12345};
  // At 22050 Hz each source sample is followed by one interpolated sample, so six samples become
  // twelve.
  std::vector<int16_t> out = decode({.rate = 22050, .data = pcm16(src)});
  ASSERT_EQ(out.size(), 2 * src.size());
  const int n = static_cast<int>(src.size());
  // Clamps the index into the source, so s(-1) is the first sample and s(n) the last.
  auto s = [&](int k) { return src[std::clamp(k, 0, n - 1)]; };
  for (int k = 0; k < n; ++k) {
    // Even outputs are the source samples themselves.
    EXPECT_EQ(out[2 * k], src[k]) << "k=" << k;
    // At the ends the cubic leans on the edge sample itself: s(-1) is s(0), and past the last
    // sample both neighbours are the last sample.
    int y2 = k + 1 < n ? s(k + 1) : s(k);
    int y3 = k + 2 < n ? s(k + 2) : s(k);
    EXPECT_EQ(out[2 * k + 1], midpoint(s(k - 1), s(k), y2, y3)) << "k=" << k;
  }
}

TEST(WavLoad, EightBitSamplesAreCentredOn128AndScaled) {
  // Each byte b becomes (b - 128) * 256. So 127 gives -256, 0 gives -32768, 200 gives 18432 and
  // 255 gives 32512.
  std::vector<int16_t> out = decode({.bits = 8, .data = {128, 127, 0, 200, 255, 129}});
  EXPECT_EQ(out, (std::vector<int16_t>{0, -256, -32768, 18432, 32512, 256}));
}

TEST(WavLoad, OneSampleAt8000HzGivesFiveEqualSamples) {
  // 44100 / 8000 is about 5.5, so one sample yields five outputs. They are all equal because every
  // neighbour the cubic uses is that same sample. The 8-bit value 100 becomes (100 - 128) * 256 =
  // -7168.
  EXPECT_EQ(decode({.rate = 8000, .data = pcm16({-777})}), std::vector<int16_t>(5, -777));
  EXPECT_EQ(decode({.rate = 8000, .bits = 8, .data = {100}}), std::vector<int16_t>(5, -28 * 256));
}

TEST(WavLoad, LengthFollowsTheRateRatio) {
  std::vector<int> src(300, 5);
  // 22050 Hz doubles the count, so 300 samples become 600.
  EXPECT_EQ(decode({.rate = 22050, .data = pcm16(src)}).size(), 600u);
  // 300 * 44100 / 48000 is 275.6 exactly; with integer division the expected count is 275.
  EXPECT_EQ(decode({.rate = 48000, .data = pcm16(src)}).size(), 300u * 44100 / 48000);
  // 11025 Hz quadruples the count, so seven 8-bit samples become 28.
  EXPECT_EQ(decode({.rate = 11025, .bits = 8, .data = std::vector<uint8_t>(7, 128)}).size(), 28u);
  // A 16-bit data chunk of odd size holds one whole sample less than its bytes suggest.
  EXPECT_EQ(decode({.data = {1, 0, 2, 0, 3}}), (std::vector<int16_t>{1, 2}));
  // An empty data chunk decodes to no samples rather than being refused.
  EXPECT_TRUE(decode({.data = {}}).empty());
}

TEST(WavLoad, OvershootIsClampedInsteadOfWrapping) {
  // The cubic overshoots between two full-scale samples flanked by the opposite extreme.
  std::vector<int16_t> up = decode({.rate = 22050, .data = pcm16({-32768, 32767, 32767, -32768})});
  EXPECT_EQ(up[3], 32767);
  std::vector<int16_t> down = decode({.rate = 22050, .data = pcm16({32767, -32768, -32768, 32767})});
  EXPECT_EQ(down[3], -32768);
  // 8-bit 0 and 255 scale to -32768 and 32512. Index 2 is the source 255 unchanged. Index 3 is the
  // midpoint (9 * 65024 + 65536) / 16 = 40672, clamped to 32767.
  std::vector<int16_t> eight = decode({.rate = 22050, .bits = 8, .data = {0, 255, 255, 0}});
  EXPECT_EQ(eight[3], 32767);
  EXPECT_EQ(eight[2], 32512);
}

TEST(WavLoad, ChunksBeforeTheDataAreSkipped) {
  std::vector<uint8_t> list;
  put_id(list, "LIST");
  put32(list, 5);  // odd size: followed by one pad byte
  // Five content bytes, 'INFO' and 'x', then the pad byte 0 that must be stepped over to reach the
  // data chunk.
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
  // Offset 0 holds the RIFF id.
  not_riff[0] = 'X';
  std::vector<uint8_t> not_wave = wav({.data = ok});
  // Offset 8 holds the WAVE form type, after the 4-byte id and the 4-byte size.
  not_wave[8] = 'X';
  std::vector<uint8_t> no_data = wav({.data = ok});
  // Keeps the 12-byte RIFF header and the 24-byte format chunk (8 header bytes plus 16) and cuts
  // the data chunk off entirely.
  no_data.resize(12 + 24);
  std::vector<uint8_t> header_only = wav({.data = ok});
  header_only.resize(12);
  std::vector<uint8_t> short_format = wav({.data = ok});
  // Offset 16 is the low byte of the format chunk's size. A size of 14 is too short to be
  // accepted.
  short_format[16] = 14;
  // Only mono integer PCM of 8 or 16 bits at 8000 to 192000 Hz is accepted, with the format chunk
  // before a data chunk that fits in the file. Each case breaks one of these conditions.
  const Case cases[] = {
      {"stereo", wav({.channels = 2, .data = ok})},
      {"no channels", wav({.channels = 0, .data = ok})},
      {"24-bit", wav({.bits = 24, .data = {1, 2, 3}})},
      {"float", wav({.format_tag = 3, .bits = 16, .data = ok})},
      {"extensible", wav({.format_tag = 0xfffe, .data = ok})},
      {"rate 0", wav({.rate = 0, .data = ok})},
      {"rate 1 Hz", wav({.rate = 1, .data = ok})},
      {"rate 7999 Hz", wav({.rate = 7999, .data = ok})},
      {"rate 192001 Hz", wav({.rate = 192001, .data = ok})},
      {"file above the size limit", wav({.data = std::vector<uint8_t>(WAV_MAX_BYTES, 0)})},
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
  EXPECT_FALSE(rejects(wav({.rate = 8000, .data = ok})));
  EXPECT_FALSE(rejects(wav({.rate = 192000, .data = ok})));
  // Staying 64 bytes under the limit leaves room for the headers, so the whole file stays within
  // WAV_MAX_BYTES.
  EXPECT_FALSE(rejects(wav({.data = std::vector<uint8_t>(WAV_MAX_BYTES - 64, 0)}))) << "just below the limit";
}

// Damaged files (random bytes changed, cut short) are read or rejected, never read beyond their
// end; the address sanitizer build watches the reads.
TEST(WavLoad, DamagedFilesAreReadOrRejectedSafely) {
  // A LIST chunk of odd size 3 plus a pad byte, so the damage can also hit a chunk the decoder
  // must skip.
  std::vector<uint8_t> list;
  put_id(list, "LIST");
  put32(list, 3);
  list.insert(list.end(), {'a', 'b', 'c', 0});
  const std::vector<uint8_t> base =
      wav({.rate = 11025, .data = pcm16(ramp(40, -500, 25)), .extra_chunk_before_data = list});
  // A fixed seed makes the 5000 damaged files the same on every run.
  std::mt19937 rng(4);
  int accepted = 0;
  for (int round = 0; round < 5000; ++round) {
    std::vector<uint8_t> f = base;
    // Overwrites one to four bytes with random values.
    int changes = 1 + static_cast<int>(rng() % 4);
    for (int c = 0; c < changes; ++c) f[rng() % f.size()] = static_cast<uint8_t>(rng());
    // In one round of three, the file is also cut to a random length from 0 up to its full size.
    if (rng() % 3 == 0) f.resize(rng() % (f.size() + 1));
    // A block of exactly the file's size, so that a read past its end is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[f.size() + (f.empty() ? 1 : 0)]);
    std::copy(f.begin(), f.end(), exact.get());
    std::vector<int16_t> out;
    // The span covers exactly f.size() bytes, so a read past the end leaves the block and the
    // sanitizer reports it.
    if (wav_decode(std::span<const uint8_t>(exact.get(), f.size()), out)) ++accepted;
  }
  // Some damaged files must still decode, so the test exercises the decoding paths and not only
  // the early checks.
  EXPECT_GT(accepted, 0);
}

TEST(WavLoad, TruncatedFileOnDiskGivesHandleZero) {
  fs::path dir = fs::temp_directory_path() / ("tavimo-wav-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<uint8_t> good = wav({.data = pcm16({10, 20, 30, 40})});
  // Dropping the last 3 bytes leaves the data chunk declaring more bytes than the file holds.
  std::vector<uint8_t> cut(good.begin(), good.end() - 3);
  auto write_file = [&](const char* name, const std::vector<uint8_t>& b) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    return (dir / name).string();
  };
  // A good file gives a nonzero handle and, being at the output rate, its four samples unchanged.
  int h = wav_load(write_file("good.wav", good));
  EXPECT_NE(h, 0);
  EXPECT_EQ(std::vector<int16_t>(sound_samples(h).begin(), sound_samples(h).end()),
            (std::vector<int16_t>{10, 20, 30, 40}));
  EXPECT_EQ(wav_load(write_file("cut.wav", cut)), 0);
  EXPECT_EQ(wav_load((dir / "missing.wav").string()), 0);
  EXPECT_EQ(wav_load(dir.string()), 0) << "a folder is not a sound";
  fs::remove_all(dir);
}

// A file above the size limit is not read whole: the loader stops at the limit.
TEST(WavLoad, FileAboveTheLimitOnDiskGivesHandleZero) {
  fs::path dir = fs::temp_directory_path() / ("tavimo-wav-big-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Data of exactly WAV_MAX_BYTES plus the headers puts the file over the limit. 8000 Hz is an
  // accepted rate, so only the size causes the refusal.
  std::vector<uint8_t> big = wav({.rate = 8000, .data = std::vector<uint8_t>(WAV_MAX_BYTES, 1)});
  std::ofstream(dir / "big.wav", std::ios::binary).write(reinterpret_cast<const char*>(big.data()), big.size());
  EXPECT_EQ(wav_load((dir / "big.wav").string()), 0);
  fs::remove_all(dir);
}

TEST(WavLoad, AudiofileLoadReadsTheSoundsFolderOfTheSystemDirectory) {
  fs::path sounds = fs::path(system_directory().utf8()) / "sounds";
  // made records whether this test created the folder, so the folder is removed at the end only in
  // that case.
  bool made = fs::create_directories(sounds);
  std::string name = "tavimo-test-" + std::to_string(getpid());
  // Two 8-bit samples at 22050 Hz decode to four: 0, a midpoint, then (138 - 128) * 256 = 2560 at
  // index 2.
  std::vector<uint8_t> b = wav({.rate = 22050, .bits = 8, .data = {128, 138}});
  std::ofstream(sounds / (name + ".wav"), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  // The name has no folder and no .wav suffix; the loader adds both to find the file written
  // above.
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

}  // namespace
