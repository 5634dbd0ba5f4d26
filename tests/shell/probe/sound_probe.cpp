// A program for the sound start-up tests, run in a folder of the test's choosing. It prints every
// log line as "[TYPE] message", opens the output stream when its first argument is "init" (any
// other first word skips that), then loads each further argument with audiofile_load and prints
// "NAME SAMPLES" (0 samples: the sound could not be loaded).
#include <cstdio>
#include <string>

#include "core/log.h"
#include "platform/sound.h"

using namespace tavimo;

int main(int argc, char** argv) {
  log_set_sink([](const std::string& type, const std::string& message) {
    std::printf("[%s] %s\n", type.c_str(), message.c_str());
  });
  if (argc > 1 && std::string(argv[1]) == "init") audiofile_init();
  for (int i = 2; i < argc; ++i) std::printf("%s %zu\n", argv[i], sound_samples(audiofile_load(argv[i])).size());
  std::fflush(stdout);
  return 0;
}
