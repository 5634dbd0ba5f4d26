// The menu bar's layout, switching screens with the navigation bar, the triple tap on the Overview
// that logs out, and the hooks that end, suspend and resume the client.
#include <gtest/gtest.h>

#include <algorithm>

#include "colour/colour.h"
#include "core/number.h"
#include "tests/app/shell_fixture.h"

using namespace tavimo;
using namespace tavimo::apptest;

namespace {

// Fixture for a logged-in client on the Overview: every screen has a container, the navigation bar
// selects the Overview, a session key is stored, and login_active is set.
class Navigation : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    start_screens();
    for (Value* g :
         {&client_state().screen.overview, &client_state().screen.messaging, &client_state().screen.users,
          &client_state().screen.trends, &client_state().screen.waves, &client_state().screen.rooms,
          &client_state().screen.reminder, &client_state().screen.reminder_setup, &client_state().screen.phonebook,
          &client_state().screen.phonebook_editor, &client_state().screen.chat, &client_state().screen.alert})
      *g = make_glgui();
    // One pass builds the shell's state before the mode is set the way a login leaves it.
    event();
    // As a login leaves it.
    client_state().ui.mode = MODE_OVERVIEW;
    glgui_widget_set(client_state().screen.menu, client_state().shell.navigation_bar, sym("value"),
                     Value(MODE_OVERVIEW));
    // This key is the value that logout requests carry as their second element.
    store_set(Value("main"), Value("Key"), Value("4711"));
    client_state().session.login_active = true;
  }
  // Aims the client's server address at the local peer, so that its requests are recorded.
  void connect(Peer& peer) {
    ASSERT_TRUE(peer.server.truthy());
    rupi::addr = Value("127.0.0.1");
    rupi::port = Value(peer.port);
  }
};

// The geometry is written as (x y w h) and compared as text.
TEST_F(Shell, MenuBarLayout) {
  start_screens();
  auto geometry = [](const Value& id) {
    return write(list({menu_get(id, "x"), menu_get(id, "y"), menu_get(id, "w"), menu_get(id, "h")}));
  };
  EXPECT_EQ(geometry(client_state().shell.title), "(5 452 200 24)");
  EXPECT_EQ(geometry(client_state().shell.clock_), "(260 456 60 16)");
  EXPECT_EQ(geometry(client_state().shell.battery), "(220 455 40 18)");
  EXPECT_EQ(geometry(client_state().shell.navigation_bar), "(1 1 319 64)");
  EXPECT_EQ(geometry(client_state().shell.message_number), "(0 22 64 24)");
  EXPECT_EQ(geometry(client_state().shell.reminder_number), "(256 19 64 24)");
  // Before any event the message badge reads 0 while the reminder badge is blank.
  EXPECT_EQ(display(menu_get(client_state().shell.message_number, "label")), "0");
  EXPECT_EQ(display(menu_get(client_state().shell.reminder_number, "label")), "");
  EXPECT_TRUE(num_eq(menu_get(client_state().shell.reminder_number, "color"), DimGray));
  EXPECT_EQ(menu_get(client_state().shell.battery, "value").as_fixnum(), 100);
  EXPECT_EQ(menu_get(client_state().shell.navigation_bar, "value").as_fixnum(), MODE_LOGIN);
  EXPECT_TRUE(num_eq(menu_get(client_state().shell.navigation_bar, "toggle-normal-color"), DimGray));
  EXPECT_TRUE(
      num_eq(menu_get(client_state().shell.navigation_bar, "toggle-selected-color"), color_rgb(0x2A, 0x44, 0x75)));
}

// The badges of the messaging and reminder buttons are written onto their icons: around a
// badge's count the icon leaves the count's colour out, so the count reads in whatever colour the
// badge is given.
TEST_F(Navigation, BadgeCountsStandOutFromTheirIcons) {
  using tavimo::testing::Rgb;
  // Reinitialises the core renderer, redraws, and reads a 320 by 70 block at the origin, four
  // bytes per pixel.
  auto frame = [] {
    glCoreInit();
    event(EVENT_REDRAW);
    return ws_read_pixels(0, 0, 320, 70);
  };
  auto px = [](const std::vector<uint8_t>& f, int x, int y) {
    // Row-major index into the RGBA bytes; alpha is ignored.
    size_t i = (static_cast<size_t>(y) * 320 + x) * 4;
    return Rgb{f[i], f[i + 1], f[i + 2]};
  };
  // Each badge with the colours it is shown in: the messages' count in white at first, then in
  // the colour of the highest unanswered priority; the reminders' count always in grey.
  struct Named {
    const char* name;
    Value colour;
  };
  struct Badge {
    const char* name;
    Value id;
    std::vector<Named> colours;
  } badges[] = {{"messages",
                 client_state().shell.message_number,
                 {{"white", White}, {"blue", Blue}, {"orange", Orange}, {"red", Red}}},
                {"reminders", client_state().shell.reminder_number, {{"dim gray", DimGray}}}};
  // Every event sets the reminder badge to the number of reminders; the messages' badge is set
  // directly (no counter of unanswered messages is installed here).
  auto show = [&](const char* text, const Value& colour) {
    ListBuilder reminders;
    // An empty text leaves Reminders empty; otherwise 88 reminders make the reminder badge read
    // 88, like the message badge.
    for (int i = 0; i < 88 && *text; ++i) reminders.push(Value(i));
    store_set(Value("main"), Value("Reminders"), reminders.finish());
    glgui_widget_set(client_state().screen.menu, client_state().shell.message_number, sym("label"), Value(text));
    for (const Badge& b : badges) glgui_widget_set(client_state().screen.menu, b.id, sym("color"), colour);
  };
  // Where a count's glyphs lie: the pixels that a count turns black in black and white in white,
  // whatever lies under them.
  show("", White);
  // Reference frames without counts, with counts in black and with counts in white; comparing them
  // shows which pixels are glyph pixels.
  const auto bare = frame();
  show("88", Black);
  const auto inked = frame();
  show("88", White);
  const auto whitened = frame();
  for (const Badge& b : badges)
    for (const auto& [colour_name, colour] : b.colours) {
      show("88", colour);
      const auto got = frame();
      const Rgb want = tavimo::testing::channels(colour);
      SCOPED_TRACE(std::string(b.name) + " in " + colour_name);
      const int x0 = static_cast<int>(menu_get(b.id, "x").to_int());
      auto core = [&](int x, int y) {
        Rgb w = px(whitened, x, y);
        // A core pixel turns dark, brightness at most 48, under black ink and has every channel at
        // least 207 under white ink.
        return tavimo::testing::brightness(px(inked, x, y)) <= 48 && std::min({w[0], w[1], w[2]}) >= 207;
      };
      int count_n = 0, count_right = 0, around_n = 0, around_alike = 0;
      for (int y = 2; y < 68; ++y)
        for (int x = x0 + 2; x < std::min(x0 + 62, 318); ++x) {
          if (core(x, y)) {
            ++count_n;
            count_right += tavimo::testing::near_rgb(px(got, x, y), want, 56) ? 1 : 0;
            continue;
          }
          // A pixel that changes with either ink but is not core belongs to a glyph's edge and is
          // skipped.
          if (px(inked, x, y) != px(bare, x, y) || px(whitened, x, y) != px(bare, x, y)) continue;  // a glyph's edge
          bool near_count = false;
          for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) near_count |= core(x + dx, y + dy);
          if (!near_count) continue;
          ++around_n;
          around_alike += tavimo::testing::near_rgb(px(got, x, y), want, 48) ? 1 : 0;
        }
      ASSERT_GT(count_n, 30) << "the count is drawn";
      // More than nine tenths of the core pixels must lie within 56 of the badge colour.
      EXPECT_GT(count_right, count_n * 9 / 10) << "the count has its colour";
      ASSERT_GT(around_n, 30);
      // At most one in twenty of the surrounding pixels may lie within 48 of the badge colour, so
      // the count stays readable on its icon.
      EXPECT_LE(around_alike, around_n / 20)
          << around_alike << " of " << around_n << " pixels around the count look like it";
    }
}

TEST_F(Navigation, ButtonsSwitchScreensAndLogTheirNames) {
  struct Case {
    int button;
    const char* line;
  } cases[] = {{MODE_MESSAGING, "Screen: Messaging"},
               {MODE_PHONEBOOK, "Screen: Phonebook"},
               {MODE_ROOMS, "Screen: RoomSubscription"},
               {MODE_REMINDER, "Screen: Reminder"},
               {MODE_OVERVIEW, "Screen: Overview"}};
  std::vector<std::string> want;
  for (const Case& c : cases) {
    // Each press of a navigation button switches the mode and logs one 'Screen:' line.
    nav(c.button);
    EXPECT_EQ(client_state().ui.mode, c.button);
    want.push_back(c.line);
  }
  EXPECT_EQ(screen_lines(), want);
  Value buffer = main_ref("LogBuffer");
  ASSERT_EQ(list_length(buffer), 5);
  // The log buffer keeps the five lines in order; index 2 is the third switch.
  EXPECT_EQ(display(list_ref(buffer, 2)), "Screen: RoomSubscription");
  // From the chat screen the Messaging button goes back to the messages.
  client_state().ui.mode = MODE_CHAT;
  nav(MODE_MESSAGING);
  EXPECT_EQ(client_state().ui.mode, MODE_MESSAGING);
  EXPECT_EQ(screen_lines().back(), "Screen: Messaging");
}

TEST_F(Navigation, TheShownScreensButtonLogsNothingAndKeepsThePopup) {
  nav(MODE_ROOMS);
  popup_request(list({Value("Amsel send:"), Value("hi")}));
  event();
  ASSERT_TRUE(popup_shown());
  store_set(Value("main"), Value("LogoutCount"), Value(1));
  size_t lines = screen_lines().size();
  // Pressing the button of the screen already shown changes nothing and logs nothing, yet
  // LogoutCount is cleared.
  nav(MODE_ROOMS);
  EXPECT_EQ(client_state().ui.mode, MODE_ROOMS);
  EXPECT_EQ(screen_lines().size(), lines);
  EXPECT_TRUE(popup_shown());
  EXPECT_FALSE(main_ref("LogoutCount").truthy());
}

TEST_F(Navigation, ThirdOverviewTapOnTheOverviewLogsOut) {
  Peer peer;
  connect(peer);
  // A sleeping thread registered as the communication thread, which the logout is expected to end.
  Value thread = make_safe_thread([] { thread_sleep(60.0); }, sym("communication-thread"));
  thread_start(thread);
  store_set(Value("main"), Value("Thread"), thread);
  store_set(Value("main"), Value("LastUpdateTime"), Value(12345.5));
  // One popup is shown and a second is queued; the logout must drop both.
  popup_request(list({Value("Amsel send:"), Value("hi")}));
  event();
  popup_request(list({Value("Berg send:"), Value("waiting")}));
  // Already on the Overview, two taps bring LogoutCount to 2 without contacting the server.
  nav(MODE_OVERVIEW);
  nav(MODE_OVERVIEW);
  EXPECT_EQ(client_state().ui.mode, MODE_OVERVIEW);
  EXPECT_EQ(main_ref("LogoutCount").as_fixnum(), 2);
  EXPECT_TRUE(peer.requests.empty());
  nav(MODE_OVERVIEW);
  EXPECT_EQ(client_state().ui.mode, MODE_LOGIN);
  ASSERT_EQ(peer.requests.size(), 1u);
  // The request carries the key and LastUpdateTime, followed by three false fields.
  EXPECT_EQ(peer.requests[0], "(\"LOGOUT\" \"4711\" 12345.5 #f #f)");
  EXPECT_EQ(display(main_ref("Key")), "");
  EXPECT_EQ(main_ref("LogoutCount").as_fixnum(), 0);
  // Going back to the login screen logs 'Screen: Unknown'.
  EXPECT_EQ(screen_lines(), std::vector<std::string>{"Screen: Unknown"});
  EXPECT_FALSE(popup_shown());
  EXPECT_EQ(popup_waiting(), 0u);
  EXPECT_FALSE(client_state().session.login_active);
  // The communication thread ends.
  EXPECT_THROW(thread_join(thread, 5.0), Error);
}

TEST_F(Navigation, InterruptedOverviewTapsDoNotLogOut) {
  Peer peer;
  connect(peer);
  nav(MODE_OVERVIEW);
  nav(MODE_OVERVIEW);
  // Leaving the Overview clears the count.
  nav(MODE_ROOMS);
  EXPECT_FALSE(main_ref("LogoutCount").truthy());
  nav(MODE_OVERVIEW);  // coming back counts nothing
  // After coming back, two taps reach only 2; the third one logs out.
  nav(MODE_OVERVIEW);
  nav(MODE_OVERVIEW);
  EXPECT_EQ(client_state().ui.mode, MODE_OVERVIEW);
  EXPECT_TRUE(peer.requests.empty());
  nav(MODE_OVERVIEW);
  EXPECT_EQ(client_state().ui.mode, MODE_LOGIN);
  EXPECT_EQ(peer.requests.size(), 1u);
}

TEST_F(Navigation, LogoutReachesTheLoginScreenWithTheServerGone) {
  rupi::addr = Value("127.0.0.1");
  // With no listener the logout still has to reach the login screen and clear the key.
  rupi::port = Value(free_port());  // nobody listens
  for (int i = 0; i < 3; ++i) nav(MODE_OVERVIEW);
  EXPECT_EQ(client_state().ui.mode, MODE_LOGIN);
  EXPECT_EQ(display(main_ref("Key")), "");
}

// Ending the program sends "LOGOUT" only while a login is active: the digits typed so far on the
// login screen never leave the client.
TEST_F(Navigation, TerminateSendsLogoutOnlyWhileLoggedIn) {
  Peer peer;
  connect(peer);
  app_terminate();
  ASSERT_EQ(peer.requests.size(), 1u);
  // With no LastUpdateTime stored, its place in the request is false.
  EXPECT_EQ(peer.requests[0], "(\"LOGOUT\" \"4711\" #f #f #f)");

  client_state().session.login_active = false;
  client_state().ui.mode = MODE_LOGIN;
  store_set(Value("main"), Value("Key"), Value("47"));
  // Escape on the login screen exits without sending another request.
  EXPECT_THROW(event(EVENT_KEYRELEASE, EVENT_KEYESCAPE, 0), Exited);
  EXPECT_EQ(peer.requests.size(), 1u);
}

TEST_F(Navigation, SuspendFallsBackFromWavesAndTrends) {
  struct Case {
    int before, after;
  } cases[] = {
      {MODE_WAVES, MODE_OVERVIEW}, {MODE_TRENDS, MODE_OVERVIEW}, {MODE_ROOMS, MODE_ROOMS}, {MODE_LOGIN, MODE_LOGIN}};
  for (const Case& c : cases) {
    client_state().ui.mode = c.before;
    // The waves and trends modes fall back to the Overview; other modes stay. glgui::active is
    // false until app_resume.
    app_suspend();
    EXPECT_EQ(client_state().ui.mode, c.after) << c.before;
    EXPECT_FALSE(glgui::active);
    // Set to a no-op before resuming, so the test does not wait.
    shell::event_sleep = [](double) {};
    app_resume();
    EXPECT_TRUE(glgui::active);
    EXPECT_EQ(client_state().ui.mode, c.after);
  }
}

TEST_F(Shell, DesktopPlatformsGetTheWindow) {
  EXPECT_TRUE(desktop_platform_p("linux"));
  EXPECT_TRUE(desktop_platform_p("win32"));
  EXPECT_TRUE(desktop_platform_p("macosx"));
  // Of these names only the desktop ones give true.
  EXPECT_FALSE(desktop_platform_p("android"));
}

}  // namespace
