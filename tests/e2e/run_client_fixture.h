// The client and the stand-in as scripts/run-client starts them, on an X server of the test's own
// (or the caller's display), for the end-to-end tests that work the client's window through XTEST.
// The steps return through gtest's fatal failures: call them inside ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "harness.h"

namespace tavimo::e2e {

class EndToEnd : public ::testing::Test {
 protected:
  // Skips the test when there is neither Xvfb nor a display.
  void SetUp() override {
    display = client_display(xvfb);
    if (display.empty()) GTEST_SKIP() << "neither Xvfb nor a display";
  }

  // Waits up to ports_seconds for ports 8031 and 8032 to be free, starts scripts/run-client with
  // its output in tests/e2e/<out_name> of the build, and takes the PINs that the server prints.
  void start_client(const std::string& out_name, double ports_seconds) {
    ASSERT_TRUE(ports_free(ports_seconds)) << "ports 8031 and 8032 stay in use";
    out = std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/" + out_name;
    pins = start_run_client(run, display, out);
    ASSERT_GE(pins.size(), 6u) << file_text(out);
  }

  // Opens the display and waits for the client's window on it.
  void open_window() {
    window = std::make_unique<ClientWindow>(display);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(window->xtest()) << "the X server has no XTEST";
    ASSERT_TRUE(window->find_window()) << file_text(out);
  }

  // Waits for the login screen, taps pin on its keypad and waits for the overview.
  void log_in(const std::string& pin) {
    ASSERT_TRUE(wait_for([&] { return login_screen(window->frame()); }, 10.0));
    for (char c : pin) window->tap(key_centre(c).first, key_centre(c).second);
    ASSERT_TRUE(wait_for([&] { return overview_screen(window->frame()); }, 5.0));
  }

  // Stops the script; the server goes with it.
  void stop_client() {
    run.stop();
    EXPECT_TRUE(wait_for([] { return !listening(8031) && !listening(8032); }, 5.0))
        << "the server went with the script";
  }

  VirtualDisplay xvfb;
  std::string display, out;
  Process run;
  std::map<std::string, std::string> pins;
  std::unique_ptr<ClientWindow> window;
};

}  // namespace tavimo::e2e
