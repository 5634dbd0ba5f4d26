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
    glgui_list_reset(client_state().screen.messaging, client_state().widget.alert_list, build_alert_list());
    glgui_list_reset(client_state().screen.messaging, client_state().widget.chat_user_list, build_chat_user_list());
    glgui_list_reset(client_state().screen.users, client_state().widget.user_list, build_user_list());
  }

  void TearDown() override {
    Messaging::TearDown();
    unsetenv("TZ");
    tzset();
  }

  void expect_screen(const std::string& name) {
    redraw();
    RgbImage got = testing::image_from_frame(ws_read_pixels(0, 0, 320, 480), 320, 480);
    EXPECT_TRUE(
        testing::matches_reference(got, std::string(TAVIMO_REFERENCE_DIR) + "/" + name + ".png", name + "_actual.png"));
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
  ASSERT_EQ(client_state().ui.mode, MODE_ALERT);
  expect_screen("alert");
}

TEST_F(Screens, UsersScreen) {
  nav(0);
  tap_compose();
  ASSERT_EQ(client_state().ui.mode, MODE_USERS);
  expect_screen("users");
}

TEST_F(Screens, ChatScreenWithTheQuickTexts) {
  nav(0);
  tap_compose();
  tap_user_row(1);
  ASSERT_EQ(client_state().ui.mode, MODE_CHAT);
  expect_screen("chat");
}

TEST_F(Screens, ChatScreenWithTheKeyboard) {
  nav(0);
  tap_partner_row(0);
  ASSERT_EQ(client_state().ui.mode, MODE_CHAT);
  tap_input_button();
  tap_input_button();
  type("See you");
  expect_screen("chat_keyboard");
}

}  // namespace
}  // namespace tavimo::sessiontest
