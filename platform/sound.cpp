#include "platform/sound.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "core/log.h"
#include "platform/sysinfo.h"

namespace tavimo {

namespace {

constexpr uint64_t kOutputRate = 44100;

struct Sound {
  std::vector<int16_t> samples;
};

// Loaded sounds, by handle - 1. Only the system's thread touches this list; the output callback
// sees a sound only through the pointer that audio_play hands over. Never destroyed: the stream is
// never closed, so the callback may still be copying a sound while the process ends.
std::vector<std::unique_ptr<const Sound>>& sounds() {
  static auto* list = new std::vector<std::unique_ptr<const Sound>>;
  return *list;
}

// The switch of the current sound. audio_play leaves the sound to start here; the callback takes
// it (leaving null) at the start of a buffer and from then on owns the position. A switch made
// while a buffer is being filled stays here until the next buffer; two switches between buffers
// leave the newer. Samples and end always come from the same Sound, since the callback derives
// both from the one pointer it took. Both sides use sequentially consistent order, so a buffer
// begun after audio_play has returned is sure to see the switch.
std::atomic<const Sound*> requested{nullptr};
static_assert(std::atomic<const Sound*>::is_always_lock_free);

// The callback's own state: the sound it plays and the next sample. No other thread reads it.
const Sound* playing = nullptr;
size_t position = 0;

PaStream* stream = nullptr;

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool is_id(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Resamples n source samples at `rate` Hz to 44100 Hz with the Catmull-Rom cubic through the four
// samples around each output position; the ends repeat their edge sample. Results are clamped to
// the 16-bit range.
bool resample(const uint8_t* data, uint64_t n, bool eight_bit, uint64_t rate, std::vector<int16_t>& out) {
  auto s = [&](uint64_t k) -> double {
    if (eight_bit) return static_cast<double>(static_cast<int>(data[k]) - 128);
    return static_cast<double>(static_cast<int16_t>(le16(data + 2 * k)));
  };
  uint64_t m = n * kOutputRate / rate;
  try {
    out.assign(m, 0);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  if (rate == kOutputRate) {
    // Every output position falls on a source sample (u = 0), where the cubic is that sample.
    for (uint64_t i = 0; i < m; ++i) out[i] = static_cast<int16_t>(eight_bit ? s(i) * 256.0 : s(i));
    return true;
  }
  const double r = static_cast<double>(rate);
  for (uint64_t i = 0; i < m; ++i) {
    uint64_t pos = rate * i / kOutputRate;
    double t = static_cast<double>(i) / static_cast<double>(kOutputRate);
    double t0 = static_cast<double>(pos) / r;
    double t1 = static_cast<double>(pos + 1) / r;
    double u = (t - t0) / (t1 - t0);
    double y1 = s(pos);
    double y0 = pos == 0 ? s(0) : s(pos - 1);
    double y2 = pos + 1 >= n ? y1 : s(pos + 1);
    double y3 = pos + 2 >= n ? y1 : s(pos + 2);
    double v = y1 + u * (0.5 * y2 - 0.5 * y0) + u * u * (y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3) +
               u * u * u * (1.5 * y1 - 0.5 * y0 - 1.5 * y2 + 0.5 * y3);
    if (eight_bit) v *= 256.0;
    v = std::clamp(std::trunc(v), -32768.0, 32767.0);
    out[i] = static_cast<int16_t>(v);
  }
  return true;
}

// The audio libraries write a line to standard error for every device they probe and cannot open:
// on a machine without a sound card or sound server that is dozens of lines at every start. Those
// reports are dropped; audio_init logs the outcome that matters in one line of its own.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
void quiet_jack(const char*) {}

void quiet_audio_libraries() {
  snd_lib_error_set_handler(quiet_alsa);
  jack_set_error_function(quiet_jack);
  jack_set_info_function(quiet_jack);
}

void no_sound(const std::string& why) { log_error("sound: ", why, "; alarms are silent"); }

}  // namespace

bool wav_decode(std::span<const uint8_t> file, std::vector<int16_t>& out) {
  const uint8_t* p = file.data();
  const uint64_t size = file.size();
  if (size < 12 || size > WAV_MAX_BYTES || !is_id(p, "RIFF") || !is_id(p + 8, "WAVE")) return false;
  bool have_format = false;
  bool eight_bit = false;
  uint32_t rate = 0;
  // Walk the chunks after the form type: the format chunk must come before the data chunk;
  // other chunks are skipped. A chunk of odd size is followed by one pad byte.
  uint64_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* chunk = p + at;
    uint64_t chunk_size = le32(chunk + 4);
    uint64_t body = at + 8;
    if (is_id(chunk, "fmt ")) {
      if (chunk_size < 16 || body + chunk_size > size) return false;
      uint16_t format_tag = le16(p + body);
      uint16_t channels = le16(p + body + 2);
      rate = le32(p + body + 4);
      uint16_t bits = le16(p + body + 14);
      if (format_tag != 1 || channels != 1 || (bits != 8 && bits != 16) || rate < WAV_MIN_RATE || rate > WAV_MAX_RATE)
        return false;
      eight_bit = bits == 8;
      have_format = true;
    } else if (is_id(chunk, "data")) {
      if (!have_format || body + chunk_size > size) return false;
      uint64_t n = eight_bit ? chunk_size : chunk_size / 2;
      return resample(p + body, n, eight_bit, rate, out);
    }
    at = body + chunk_size + (chunk_size & 1);
  }
  return false;
}

int wav_load(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::vector<uint8_t> bytes;
  bool ok = true;
  try {
    uint8_t block[65536];
    size_t got;
    while (ok && (got = std::fread(block, 1, sizeof block, f)) > 0) {
      bytes.insert(bytes.end(), block, block + got);
      ok = bytes.size() <= WAV_MAX_BYTES;
    }
    ok = ok && !std::ferror(f);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  std::fclose(f);
  auto sound = std::make_unique<Sound>();
  if (!ok || !wav_decode(bytes, sound->samples)) return 0;
  sounds().push_back(std::move(sound));
  return static_cast<int>(sounds().size());
}

std::string program_directory() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::vector<std::string> sound_folders() {
  std::string sep = system_pathseparator().utf8();
  std::vector<std::string> folders = {system_directory().utf8() + sep + "sounds"};
  std::string program = program_directory();
  if (!program.empty()) {
    std::string beside = program + sep + "sounds";
    std::error_code ec;
    if (!std::filesystem::equivalent(folders[0], beside, ec) && beside != folders[0]) folders.push_back(beside);
  }
  return folders;
}

int audiofile_load(const std::string& name) {
  std::string sep = system_pathseparator().utf8();
  for (const std::string& folder : sound_folders())
    if (int h = wav_load(folder + sep + name + ".wav")) return h;
  return 0;
}

std::span<const int16_t> sound_samples(int handle) {
  if (handle < 1 || static_cast<size_t>(handle) > sounds().size()) return {};
  return sounds()[handle - 1]->samples;
}

int audio_stream_callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                          PaStreamCallbackFlags, void*) {
  if (frames == 0) return paContinue;
  if (const Sound* next = requested.exchange(nullptr)) {
    playing = next;
    position = 0;
  }
  auto* out = static_cast<int16_t*>(output);
  size_t copied = 0;
  if (playing && position < playing->samples.size()) {
    copied = std::min<size_t>(frames, playing->samples.size() - position);
    std::memcpy(out, playing->samples.data() + position, copied * sizeof(int16_t));
    position += copied;
  }
  std::fill(out + copied, out + frames, int16_t{0});
  return paContinue;
}

void audio_play(int handle) {
  if (handle < 1 || static_cast<size_t>(handle) > sounds().size()) return;
  requested.store(sounds()[handle - 1].get());
}

void audiofile_play(int handle) { audio_play(handle); }

void audio_init() {
  quiet_audio_libraries();
  if (PaError e = Pa_Initialize(); e != paNoError) {
    no_sound(std::string("the audio library does not start (") + Pa_GetErrorText(e) + ")");
    Pa_Terminate();
    return;
  }
  PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
  if (!info) {
    no_sound("no output device");
    Pa_Terminate();
    return;
  }
  PaStreamParameters params{};
  params.device = device;
  params.channelCount = 1;
  params.sampleFormat = paInt16;
  params.suggestedLatency = info->defaultLowOutputLatency;
  params.hostApiSpecificStreamInfo = nullptr;
  PaStream* s = nullptr;
  if (PaError e = Pa_OpenStream(&s, nullptr, &params, 44100.0, 1024, paClipOff, audio_stream_callback, nullptr);
      e != paNoError) {
    no_sound(std::string("the output device ") + info->name + " does not open (" + Pa_GetErrorText(e) + ")");
    Pa_Terminate();
    return;
  }
  if (PaError e = Pa_StartStream(s); e != paNoError) {
    no_sound(std::string("the output stream does not start (") + Pa_GetErrorText(e) + ")");
    Pa_Terminate();
    return;
  }
  stream = s;
}

void audiofile_init() { audio_init(); }

}  // namespace tavimo
