// Sound start-up as a program meets it, run in a folder of the test's own: where the sounds are
// found whatever the working folder, and a start without an output device that says so in the
// log and leaves the terminal alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "wav_fixture.h"

extern char** environ;

using namespace tavimo::test;
namespace fs = std::filesystem;

namespace {

const fs::path kProbe = TAVIMO_SOUND_PROBE;

struct ProbeRun {
  int status = -1;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SoundStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    work = fs::temp_directory_path() / ("tavimo-sound-start-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "cwd");
    tag = "tavimo-test-" + std::to_string(getpid());
  }
  void TearDown() override {
    fs::remove_all(work);
    for (const fs::path& p : beside) fs::remove(p);
  }

  // Runs the probe with the working folder work/cwd and the environment plus `extra`.
  ProbeRun run(const std::vector<std::string>& args, const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {kProbe.string()};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = work / "out.txt", err = work / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, (work / "cwd").c_str());
    pid_t pid = 0;
    ProbeRun r;
    int rc = posix_spawn(&pid, kProbe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    if (rc != 0) return r;
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }

  // A WAV file of n samples in the working folder's or the program's folder "sounds".
  void put(const fs::path& folder, const std::string& name, size_t n) {
    fs::create_directories(folder / "sounds");
    std::vector<uint8_t> b = wav({.data = std::vector<uint8_t>(2 * n, 1)});
    std::ofstream(folder / "sounds" / (name + ".wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  void put_in_cwd(const std::string& name, size_t n) { put(work / "cwd", name, n); }
  void put_beside(const std::string& name, size_t n) {
    put(kProbe.parent_path(), name, n);
    beside.push_back(kProbe.parent_path() / "sounds" / (name + ".wav"));
  }

  fs::path work;
  std::string tag;
  std::vector<fs::path> beside;
};

TEST_F(SoundStartup, SoundsAreFoundInTheWorkingFolderFirstThenBesideTheProgram) {
  const std::string only_beside = tag + "-beside", both = tag + "-both", broken = tag + "-broken",
                    nowhere = tag + "-nowhere";
  put_beside(only_beside, 5);
  put_in_cwd(both, 3);
  put_beside(both, 5);
  fs::create_directories(work / "cwd" / "sounds");
  std::ofstream(work / "cwd" / "sounds" / (broken + ".wav")) << "not a sound";
  put_beside(broken, 5);
  ProbeRun r = run({"-", only_beside, both, broken, nowhere}, {});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, only_beside + " 5\n" + both + " 3\n" + broken + " 5\n" + nowhere + " 0\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(SoundStartup, NoOutputDeviceIsOneLogLineAndNothingOnTheTerminal) {
  ProbeRun r = run({"init"}, {"ALSA_CONFIG_PATH=" + std::string(TAVIMO_SHELL_TEST_DIR) + "/alsa-none.conf",
                              "JACK_NO_START_SERVER=1"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "[ERROR] sound: no output device; alarms are silent\n");
  EXPECT_EQ(r.err, "") << "the audio libraries' reports reach the terminal";
}

// Whatever this machine has (a sound card, a sound server, or nothing, which makes the libraries
// report every device they try), the start writes nothing to the terminal.
TEST_F(SoundStartup, TheMachinesOwnAudioSetUpStartsQuietly) {
  ProbeRun r = run({"init"}, {"JACK_NO_START_SERVER=1"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
