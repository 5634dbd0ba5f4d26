// The messaging screens' navigation and log lines, and what rows draw in the cases where a
// record or a selection is missing.
#include "app/messaging/alert_list.h"
#include "app/messaging/chat_users.h"
#include "app/messaging/users.h"
#include "core/list.h"
#include "messaging_fixture.h"

namespace tavimo::sessiontest {
namespace {

using ScreensTest = Messaging;

// Each step taps, then checks that the mode changed and that exactly one STATUS line was logged
// for it. The steps run in order, and each one starts from the screen the step before it left.
TEST_F(ScreensTest, EachScreenChangeIsLoggedAndShownFromTheNextEvent) {
  store_set(Value("main"), Value("AlertMessages"),
            list({list({Value(T0), Value("OR1"), Value("Check drip"), Value(2), Value(false)})}));
  store_set(Value("main"), Value("ChatMessages"), list({list({Value(T0), Value("Berg"), Value("hi"), Value(0)})}));
  // SetUp reset both lists to empty. Rebuilding them from the stored records gives row 0 in each,
  // which tap_alert_row(0) and tap_partner_row(0) hit.
  glgui_list_reset(client_state().screen.messaging, client_state().widget.alert_list, build_alert_list());
  glgui_list_reset(client_state().screen.messaging, client_state().widget.chat_user_list, build_chat_user_list());
  nav(0);
  struct Step {
    const char* name;
    std::function<void()> act;
    int mode;
    const char* line;
  };
  const Step steps[] = {
      {"compose", [] { tap_compose(); }, MODE_USERS, "Screen: Users"},
      {"return from the users", [] { tap_compose(); }, MODE_MESSAGING, "Screen: Messaging"},
      {"an alert", [] { tap_alert_row(0); }, MODE_ALERT, "Screen: Alert"},
      {"return from the alert", [] { tap(160, 89); }, MODE_MESSAGING, "Screen: Messaging"},
      {"a chat", [] { tap_partner_row(0); }, MODE_CHAT, "Screen: Chat"},
      {"back from the chat", [] { tap_chat_back(); }, MODE_MESSAGING, "Screen: Messaging"},
  };
  // "Return to Messages" of an answered alert lies where "Compose New Message" is on the
  // messaging screen; the alert is answered here so that it shows.
  list_set(alerts().car(), Value(3), Value(-8));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Clearing the log first leaves only this step's lines, so a line left by the step before
    // cannot make the vector longer than one.
    logged.clear();
    s.act();
    EXPECT_EQ(client_state().ui.mode, s.mode);
    EXPECT_EQ(lines("STATUS"), std::vector<std::string>{s.line});
  }
}

// The dim gray highlight is sampled at x 300, at row 0 (y 410) and row 1 (y 370), 40 pixels apart
// like the row taps. It must show only when a detail panel is open and the selection is a number.
TEST_F(ScreensTest, TheUsersHighlightNeedsARealSelection) {
  store_set(Value("main"), Value("Users"), list({list({Value("Berg"), Value(1)}), list({Value("Chen"), Value(0)})}));
  glgui_list_reset(client_state().screen.users, client_state().widget.user_list, build_user_list());
  nav(0);
  tap_compose();
  // The panel is marked as shown directly, without a tap, so that only the selection decides the
  // highlight.
  client_state().ui.messaging_detail_shown = client_state().screen.messaging_quicktext;
  const Rgb dim = channels(DimGray);
  // False stands for no selection.
  client_state().ui.selected_alert_number = Value(false);
  redraw();
  EXPECT_FALSE(near_rgb(pixel(300, 410), dim)) << "no alert opened yet: no row is highlighted";
  client_state().ui.selected_alert_number = Value(1);
  redraw();
  EXPECT_FALSE(near_rgb(pixel(300, 410), dim));
  EXPECT_TRUE(near_rgb(pixel(300, 370), dim)) << "row 1 is the selection";
  client_state().ui.messaging_detail_shown = Value(false);
  redraw();
  EXPECT_FALSE(near_rgb(pixel(300, 370), dim)) << "no panel open: no highlight";
}

TEST_F(ScreensTest, APartnerRowWithAnEmptyTextShowsNoText) {
  store_set(Value("main"), Value("ChatMessages"), list({list({Value(T0), Value("Berg"), Value(""), Value(0)})}));
  glgui_list_reset(client_state().screen.messaging, client_state().widget.chat_user_list, build_chat_user_list());
  nav(0);
  redraw();
  // The box spans the text area of partner row 0, whose tap lands at y 264. Pixels with red above
  // 150 count as ink, so zero means no text was drawn.
  int ink = 0;
  for (int y = 246; y < 282; ++y)
    for (int x = 78; x < 258; ++x) ink += pixel(x, y)[0] > 150;
  EXPECT_EQ(ink, 0);
  // The blue box shows that the row itself was drawn, so the zero ink is not an empty screen.
  EXPECT_TRUE(near_rgb(pixel(3, 250), channels(Blue))) << "the received message's box";
}

}  // namespace
}  // namespace tavimo::sessiontest
