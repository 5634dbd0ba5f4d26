// Notification sounds: one sound at a time, mono, through the default audio output.
//
// A sound is a WAV file (PCM, mono, 8- or 16-bit, 8 to 192 kHz) in the folder "sounds" of the
// system directory or, failing that, in the folder "sounds" beside the program, where the build
// lays out the client's own sounds. Loading converts it once to signed 16-bit samples at 44100 Hz
// and keeps it for the life of the process under a handle. One output stream, opened once, plays
// the current sound and silence when it has ended. Playing a sound restarts it from its beginning
// and cuts off the one that was playing. A sound that cannot be loaded has handle 0; without an
// output device nothing is heard, and the log says so in one line. The audio libraries' own
// reports of the devices they probe are dropped, so they never reach the terminal.
#pragma once

#include <portaudio.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavimo {

// Loads <name>.wav from the first of sound_folders() that holds a loadable one; returns its
// handle, or 0 when none does (missing, or not a PCM mono 8- or 16-bit WAV file).
int audiofile_load(const std::string& name);
// Opens and starts the output stream, once, at start-up; when that fails, logs why
// ("sound: no output device; alarms are silent") and the system goes on without sound.
void audiofile_init();
// Makes the sound the current one from its start, at the latest with the next output buffer;
// handle 0 changes nothing. Before audiofile_init the sound waits until the stream runs.
void audiofile_play(int handle);

// The pieces of the above, for tests.

// The sample rates and the file size that a sound may have; other files are refused.
constexpr uint32_t WAV_MIN_RATE = 8000;
constexpr uint32_t WAV_MAX_RATE = 192000;
constexpr uint64_t WAV_MAX_BYTES = 8u << 20;
// The folder of the running program (from /proc/self/exe), or empty when it cannot be told.
std::string program_directory();
// Where audiofile_load looks, in order: "sounds" of the system directory, then "sounds" beside
// the program (left out when it is the same folder).
std::vector<std::string> sound_folders();

// Reads and converts one WAV file given by its path; its handle, or 0.
int wav_load(const std::string& path);
// Converts the bytes of a WAV file to 16-bit samples at 44100 Hz; false when they are not a PCM
// mono 8- or 16-bit WAV file of WAV_MIN_RATE to WAV_MAX_RATE Hz and at most WAV_MAX_BYTES whose
// data lies within the bytes given.
bool wav_decode(std::span<const uint8_t> file, std::vector<int16_t>& out);
// The converted samples of a loaded sound (empty for an unknown handle).
std::span<const int16_t> sound_samples(int handle);
void audio_init();
void audio_play(int handle);
// The output stream's callback: fills `frames` mono 16-bit samples from the current sound.
int audio_stream_callback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                          PaStreamCallbackFlags flags, void* user);

}  // namespace tavimo
