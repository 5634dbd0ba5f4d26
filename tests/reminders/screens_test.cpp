// The four screens drawn as the client shows them, against the stand-in, and compared with
// reference pictures in tests/reminders/reference (see tests/guiwidgets/screenshot_test.cpp for the
// tolerance). Run with TAVIMO_UPDATE_REFERENCES=1 to write new references, and look at each before
// committing it. A failing run leaves <name>_actual.png in the working directory.
#include <cstdlib>

#include "gui/buttons/list.h"
#include "reminders_fixture.h"
#include "tests/guiwidgets/png_io.h"

namespace tavimo::sessiontest {
namespace {

using tavimo::testing::read_png;
using tavimo::testing::RgbImage;
using tavimo::testing::write_png;

class Screens : public Reminders {
 protected:
  static RgbImage frame() {
    auto rgba = ws_read_pixels(0, 0, 320, 480);
    RgbImage img{320, 480, std::vector<uint8_t>(320u * 480u * 3u)};
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 320; ++x)
        for (int c = 0; c < 3; ++c)
          img.rgb[(static_cast<size_t>(479 - y) * 320 + x) * 3 + c] = rgba[(static_cast<size_t>(y) * 320 + x) * 4 + c];
    return img;
  }

  void matches_reference(const std::string& name) {
    redraw();
    RgbImage got = frame();
    const std::string path = std::string(TAVIMO_REFERENCE_DIR) + "/" + name + ".png";
    const char* update = std::getenv("TAVIMO_UPDATE_REFERENCES");
    if (update && *update) {
      ASSERT_TRUE(write_png(path, got)) << path;
    }
    RgbImage want;
    ASSERT_TRUE(read_png(path, want)) << "no reference picture " << path;
    ASSERT_EQ(want.w, 320);
    ASSERT_EQ(want.h, 480);
    int outliers = 0, worst = 0;
    double total = 0;
    for (size_t i = 0; i < got.rgb.size(); i += 3) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(got.rgb[i + c] - want.rgb[i + c]));
      total += d;
      worst = std::max(worst, d);
      if (d > 16) ++outliers;
    }
    const double mean = total / (320.0 * 480.0);
    const bool ok = outliers <= 20 && mean < 0.5;
    if (!ok) write_png(name + "_actual.png", got);
    EXPECT_TRUE(ok) << name << ": " << outliers << " pixels differ by more than 16 (worst " << worst
                    << "), mean difference " << mean;
  }
};

TEST_F(Screens, ReminderList) {
  // A repeating time reminder first, then the stand-in's two.
  store_set(Value("main"), Value("Reminders"),
            Value::cons(rec("OR3", "Meeting", at_time(T0 + 1500.0, 60)), main_ref("Reminders")));
  nav(4);
  glgui_list_reset(gui::reminder, reminder_list, build_reminder_list());
  event();
  matches_reference("reminders");
}

TEST_F(Screens, ReminderSetUpInPhaseMode) {
  nav(4);
  tap(247, 334);  // edit the phase reminder of OR1
  ASSERT_EQ(mode, MODE_REMINDER_SETUP);
  event();
  matches_reference("reminder-setup");
}

TEST_F(Screens, PhonebookInEditMode) {
  nav(1);
  tap(160, 89);  // "Modify Phonebook"
  event();
  matches_reference("phonebook");
}

TEST_F(Screens, PhonebookEditor) {
  nav(1);
  tap(160, 89);
  tap(267, 349);  // the edit icon of "ICU"
  ASSERT_TRUE(gui::phonebook_editor_shown.truthy());
  event();
  matches_reference("phonebook-editor");
}

}  // namespace
}  // namespace tavimo::sessiontest
