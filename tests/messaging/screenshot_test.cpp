// The messaging, alert, users and chat screens rendered offscreen at 320 x 480 and compared with
// reference pictures kept in the repository (tests/messaging/reference). As in the toolkit's
// screenshot test, each channel may differ by 16 and a handful of pixels more; a shape moved by
// one pixel still fails.
//
// To regenerate the references on purpose, run with TAVIMO_UPDATE_REFERENCES=1 and look at the
// new pictures before committing them. A failing run writes what it drew as <name>_actual.png in
// the test's working directory.
#include <cstdlib>
#include <ctime>

#include "app/messaging/alert_list.h"
#include "app/messaging/chat_users.h"
#include "app/messaging/users.h"
#include "gui/buttons/list.h"
#include "messaging_fixture.h"
#include "tests/guiwidgets/png_io.h"

namespace tavimo::sessiontest {
namespace {

using testing::RgbImage;

class Screens : public Messaging {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    Messaging::SetUp();
    Value extra("HR 142;SpO2 84;BP 80/45");
    store_set(Value("main"), Value("LastUpdateTime"), Value(T0 + 4000));
    store_set(Value("main"), Value("AlertMessages"),
              list({list({Value(T0 + 3990), Value("OR2"), Value("Asystole"), Value(3), Value(false), extra}),
                    list({Value(T0 + 3900), Value("OR1"), Value("Low SpO2"), Value(2), Value(false), extra}),
                    list({Value(T0 + 100), Value("OR3"), Value("Check drip"), Value(-8), Value("Okay")})}));
    store_set(Value("main"), Value("ChatMessages"),
              list({list({Value(T0 + 3950), Value("Berg"), Value("Coffee in the lounge at ten?"), Value(0)}),
                    list({Value(T0 + 3000), Value("Chen"), Value("Thanks"), Value(1)}),
                    list({Value(T0 + 2000), Value("Berg"), Value("Can you help?"), Value(1)})}));
    store_set(
        Value("main"), Value("Users"),
        list({list({Value("Amsel"), Value(1)}), list({Value("Berg"), Value(1)}), list({Value("Chen"), Value(0)})}));
    glgui_list_reset(gui::messaging, alert_list, build_alert_list());
    glgui_list_reset(gui::messaging, chat_user_list, build_chat_user_list());
    glgui_list_reset(gui::users, user_list, build_user_list());
  }

  void TearDown() override {
    Messaging::TearDown();
    unsetenv("TZ");
    tzset();
  }

  void expect_screen(const std::string& name) {
    redraw();
    std::vector<uint8_t> rgba = ws_read_pixels(0, 0, 320, 480);
    RgbImage got{320, 480, std::vector<uint8_t>(320 * 480 * 3)};
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 320; ++x)
        for (int c = 0; c < 3; ++c)
          got.rgb[(static_cast<size_t>(479 - y) * 320 + x) * 3 + c] = rgba[(static_cast<size_t>(y) * 320 + x) * 4 + c];
    const std::string ref = std::string(TAVIMO_REFERENCE_DIR) + "/" + name + ".png";
    const char* update = std::getenv("TAVIMO_UPDATE_REFERENCES");
    if (update && *update) {
      ASSERT_TRUE(testing::write_png(ref, got)) << ref;
    }
    RgbImage want;
    ASSERT_TRUE(testing::read_png(ref, want))
        << "no reference picture " << ref << " (run with TAVIMO_UPDATE_REFERENCES=1 to make it)";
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
    double mean = total / (320 * 480);
    bool ok = outliers <= 20 && mean < 0.5;
    if (!ok) testing::write_png(name + "_actual.png", got);
    EXPECT_TRUE(ok) << name << ": " << outliers << " pixels differ by more than 16 (worst " << worst
                    << "), mean difference " << mean;
  }
};

TEST_F(Screens, MessagingScreen) {
  nav(0);
  event();
  expect_screen("messaging");
}

TEST_F(Screens, AlertScreen) {
  nav(0);
  tap_alert_row(0);
  ASSERT_EQ(mode, MODE_ALERT);
  expect_screen("alert");
}

TEST_F(Screens, UsersScreen) {
  nav(0);
  tap_compose();
  ASSERT_EQ(mode, MODE_USERS);
  expect_screen("users");
}

TEST_F(Screens, ChatScreenWithTheQuickTexts) {
  nav(0);
  tap_compose();
  tap_user_row(1);
  ASSERT_EQ(mode, MODE_CHAT);
  expect_screen("chat");
}

TEST_F(Screens, ChatScreenWithTheKeyboard) {
  nav(0);
  tap_partner_row(0);
  ASSERT_EQ(mode, MODE_CHAT);
  tap_input_button();
  tap_input_button();
  type("See you");
  expect_screen("chat_keyboard");
}

}  // namespace
}  // namespace tavimo::sessiontest
