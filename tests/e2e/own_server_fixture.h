// The stand-in without scheduled events and the client, each started by the test itself on an Xvfb
// of its own, in a folder of the test's own under /tmp: every message is one the test causes. The
// client's sounds hold one sample value each and its output goes into a pipe that the test reads.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "tests/support/test_sounds.h"

namespace tavimo::e2e {

constexpr int16_t kMessageSample = 1000, kAlertSample = 2000, kEmergencySample = 3000;
constexpr uint64_t kSoundSamples = 44100;

class OwnServerEndToEnd : public ::testing::Test {
 protected:
  // `name` names the test's folder (/tmp/tavimo-e2e-<name>-XXXXXX) and its pictures.
  explicit OwnServerEndToEnd(std::string name) : name_(std::move(name)) {}

  void SetUp() override {
    if (!xvfb.start()) GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(wait_for([] { return !listening(8031) && !listening(8032); }, 60.0, 0.2))
        << "ports 8031 and 8032 stay in use";
    std::string dir = "/tmp/tavimo-e2e-" + name_ + "-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    folder = dir;
    std::filesystem::create_directories(folder + "/sounds");
    std::filesystem::create_directories(folder + "/log");
    testing::write_constant_sound(folder + "/sounds/Message.wav", kMessageSample);
    testing::write_constant_sound(folder + "/sounds/Alert.wav", kAlertSample);
    testing::write_constant_sound(folder + "/sounds/Emergency.wav", kEmergencySample);
    ASSERT_TRUE(sound.start(folder + "/sound-output"));

    server_out = folder + "/standin.out";
    ASSERT_TRUE(
        server.start({std::string(TAVIMO_BINARY_DIR) + "/tools/velquor-standin", "--no-events"}, {}, server_out));
    ASSERT_TRUE(wait_for([&] { return (pins = printed_pins(file_text(server_out))).size() >= 6; }, 60.0))
        << file_text(server_out);
    std::vector<std::string> env = sound.environment(TAVIMO_SOURCE_DIR);
    env.push_back("DISPLAY=" + xvfb.name());
    client_out = folder + "/client.out";
    ASSERT_TRUE(client.start({std::string(TAVIMO_BINARY_DIR) + "/app/tavimo"}, env, client_out, folder));
    screen = std::make_unique<ClientWindow>(xvfb.name());
    ASSERT_TRUE(screen->open());
    ASSERT_TRUE(screen->xtest()) << "the X server has no XTEST";
    ASSERT_TRUE(screen->find_window(30.0)) << file_text(client_out);
  }

  void TearDown() override {
    // The client first: its output blocks once the pipe is no longer read.
    screen.reset();
    client.stop();
    server.stop();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  void log_in(const std::string& pin) {
    ASSERT_TRUE(wait_for([&] { return login_screen(screen->frame()); }, 20.0)) << "the login screen";
    for (char c : pin) screen->tap(key_centre(c).first, key_centre(c).second);
    ASSERT_TRUE(wait_for([&] { return overview_screen(screen->frame()); }, 10.0)) << "the overview";
  }

  // Saves the frame as tests/e2e/<name>-<what>.ppm of the build, beside the other tests' pictures.
  void picture(const std::string& what) {
    screen->frame().save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/" + name_ + "-" + what + ".ppm");
  }

  VirtualDisplay xvfb;
  std::string folder, server_out, client_out;
  SoundCapture sound;  // outlives the client, which writes into it
  Process server, client;
  std::map<std::string, std::string> pins;
  std::unique_ptr<ClientWindow> screen;

 private:
  std::string name_;
};

}  // namespace tavimo::e2e
