// The four screens of the module drawn as the client shows them, against the stand-in, and
// compared with reference pictures in tests/rooms/reference (see tests/guiwidgets/screenshot_test.cpp
// for the tolerance). Run with TAVIMO_UPDATE_REFERENCES=1 to write new references, and look at
// each before committing it. A failing run leaves <name>_actual.png in the working directory.
#include <cstdlib>
#include <ctime>

#include "rooms_fixture.h"
#include "tests/guiwidgets/png_io.h"

namespace tavimo::sessiontest {
namespace {

using tavimo::testing::read_png;
using tavimo::testing::RgbImage;
using tavimo::testing::write_png;

class Screens : public Rooms {
 protected:
  void SetUp() override {
    // The clock texts are local times.
    setenv("TZ", "UTC", 1);
    tzset();
    Rooms::SetUp();
    login_quiet();
  }

  void matches_reference(const std::string& name) {
    redraw();
    RgbImage got = tavimo::testing::image_from_frame(ws_read_pixels(0, 0, 320, 480), 320, 480);
    EXPECT_TRUE(tavimo::testing::matches_reference(got, std::string(TAVIMO_REFERENCE_DIR) + "/" + name + ".png",
                                                   name + "_actual.png"));
  }

  // The waveform screen of a room with a patient after three seconds of events every 40 ms.
  void run_waves() {
    const int row = occupied_row();
    ASSERT_GE(row, 0);
    tap(100, 406 - 40 * row);
    ASSERT_EQ(client_state().ui.mode, MODE_WAVES);
    for (double t = 0.3; t < 3.3; t += 0.04) {
      at(t);
      event();
    }
  }
};

TEST_F(Screens, Waveforms) {
  run_waves();
  matches_reference("waveforms");
}

TEST_F(Screens, Trends) {
  run_waves();
  goto_trends_button_callback(client_state().screen.waves, Value(false), EVENT_BUTTON1UP, Value(0), Value(0));
  at(4.0);
  event();
  matches_reference("trends");
}

TEST_F(Screens, RoomSubscription) {
  nav(3);
  event();
  matches_reference("rooms");
}

TEST_F(Screens, RoomTransferPanel) {
  nav(3);
  store_set(Value("main"), Value("Users"),
            list({list({Value("Berg"), Value(1)}), list({Value("Chen"), Value(0)}), list({Value("Dahl"), Value(1)})}));
  transfer_button_callback(client_state().screen.rooms, client_state().widget.transfer_button, EVENT_BUTTON1UP,
                           Value(0), Value(0));
  event();
  matches_reference("transfer");
}

}  // namespace
}  // namespace tavimo::sessiontest
