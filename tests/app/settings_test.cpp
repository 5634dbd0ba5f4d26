// The site settings from the environment, the start-up definitions, the host lookup, and the two
// screens the init hook can show first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "app/shell/site.h"
#include "colour/colour.h"
#include "core/number.h"
#include "tests/app/shell_fixture.h"
#include "tools/velquor-standin/key.h"

using namespace tavimo;
using namespace tavimo::apptest;

namespace {

// A host name that no resolver can look up without sending anything: its first label is longer
// than a DNS label may be, so the query is refused locally.
const std::string kUnresolvable = std::string(64, 'x') + ".invalid";

SiteSettings from(const std::map<std::string, std::string>& env) {
  return site_settings([&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(Site, DefaultsReachTheStandInOnThisMachine) {
  SiteSettings s = from({});
  EXPECT_EQ(s.server, "localhost");
  EXPECT_EQ(s.demo_server, "localhost");
  EXPECT_EQ(s.demo_below, "1000");
  EXPECT_EQ(s.key, DEVELOPMENT_RPC_KEY);
  EXPECT_EQ(DEVELOPMENT_RPC_KEY, velquor::kDevelopmentKey);  // the stand-in server's
  EXPECT_TRUE(s.problems.empty());
  // Empty variables count as absent.
  EXPECT_EQ(from({{"TAVIMO_SERVER", ""}}).server, "localhost");
}

TEST(Site, ValuesFromTheEnvironment) {
  SiteSettings s = from({{"TAVIMO_SERVER", "velquor.example"},
                         {"TAVIMO_DEMO_SERVER", "demo.example"},
                         {"TAVIMO_DEMO_BELOW", "0500"},
                         {"TAVIMO_RPC_KEY", "0123456789abcDEF"}});
  EXPECT_EQ(s.server, "velquor.example");
  EXPECT_EQ(s.demo_server, "demo.example");
  EXPECT_EQ(s.demo_below, "0500");
  EXPECT_EQ(s.key, (std::array<uint8_t, 8>{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}));
  EXPECT_TRUE(s.problems.empty());
}

TEST(Site, MalformedValuesKeepTheirDefaultsAndNameOnlyTheVariable) {
  const char* bad_keys[] = {"0123456789abcde", "0123456789abcdef0", "0123456789abcdeg", "01 3456789abcdef"};
  for (const char* key : bad_keys) {
    SiteSettings s = from({{"TAVIMO_RPC_KEY", key}});
    EXPECT_EQ(s.key, DEVELOPMENT_RPC_KEY) << key;
    ASSERT_EQ(s.problems.size(), 1u) << key;
    EXPECT_EQ(s.problems[0].find(key), std::string::npos);
    EXPECT_NE(s.problems[0].find("TAVIMO_RPC_KEY"), std::string::npos);
  }
  for (const char* below : {"123", "12345", "12a4"}) {
    SiteSettings s = from({{"TAVIMO_DEMO_BELOW", below}});
    EXPECT_EQ(s.demo_below, "1000") << below;
    EXPECT_EQ(s.problems.size(), 1u) << below;
  }
}

TEST(HostLookup, FirstAddressOrFalse) {
  rt::Lock runtime;
  EXPECT_EQ(display(host_address(Value("localhost"))), "127.0.0.1");
  EXPECT_EQ(display(host_address(Value("127.0.0.1"))), "127.0.0.1");
  EXPECT_FALSE(host_address(Value(kUnresolvable)).truthy());
  EXPECT_FALSE(host_address(Value(false)).truthy());
}

// Runs the start-up definitions with the environment variables given, restoring them afterwards.
class Definitions : public Shell {
 protected:
  void define(const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> saved;
    std::map<std::string, bool> had;
    for (auto& [k, v] : env) {
      const char* old = std::getenv(k.c_str());
      had[k] = old != nullptr;
      if (old) saved[k] = old;
      setenv(k.c_str(), v.c_str(), 1);
    }
    app_definitions();
    for (auto& [k, v] : env) {
      if (had[k])
        setenv(k.c_str(), saved[k].c_str(), 1);
      else
        unsetenv(k.c_str());
    }
  }
};

TEST_F(Definitions, ConstantsAndStartState) {
  define({{"TAVIMO_RPC_KEY", "0011223344556677"}});
  EXPECT_EQ(mode, MODE_LOGIN);
  EXPECT_EQ(rupi::port.as_fixnum(), 8031);
  EXPECT_EQ(write(rupi::key), "#u8(0 17 34 51 68 85 102 119)");
  EXPECT_EQ(display(rupi::zelh_addr), "127.0.0.1");
  EXPECT_TRUE(equal(rupi::addr, rupi::zelh_addr));
  EXPECT_EQ(list_length(message_texts), 12);
  EXPECT_EQ(display(list_ref(message_texts, 5)), "Food in Lounge");
  EXPECT_EQ(display(list_ref(message_texts, 11)), "No");
  EXPECT_EQ(list_length(gui::reminder_hours_list), 24);
  EXPECT_EQ(display(list_ref(gui::reminder_hours_list, 23)), "23");
  EXPECT_EQ(write(gui::reminder_minutes_list),
            "(\"00\" \"05\" \"10\" \"15\" \"20\" \"25\" \"30\" \"35\" \"40\" \"45\" \"50\" \"55\")");
  EXPECT_EQ(write(gui::reminder_repeat_minutes_list), "(\"0\" \"15\" \"30\" \"60\" \"90\" \"120\" \"300\")");
  EXPECT_TRUE(num_eq(gui::toggle_selected_color, color_rgb(0x2A, 0x44, 0x75)));
  EXPECT_TRUE(num_eq(gui::active_color, White));
  EXPECT_TRUE(num_eq(gui::inactive_color, DimGray));
  for (const Value* g : {&gui::login, &gui::overview, &gui::messaging, &gui::menu, &gui::popup, &gui::phonebook_editor})
    EXPECT_FALSE(g->truthy());
  EXPECT_EQ(rupi::last_trend_update, 0.0);
  EXPECT_TRUE(hook::init.is_procedure());
  EXPECT_TRUE(hook::event.is_procedure());
}

TEST_F(Definitions, UnresolvableServersGiveFalseAddresses) {
  define({{"TAVIMO_DEMO_SERVER", kUnresolvable}});
  EXPECT_EQ(display(rupi::addr), "127.0.0.1");
  EXPECT_FALSE(rupi::demo_addr.truthy());
  define({{"TAVIMO_SERVER", kUnresolvable}});
  EXPECT_FALSE(rupi::zelh_addr.truthy());
  EXPECT_FALSE(rupi::addr.truthy());
  EXPECT_EQ(display(rupi::demo_addr), "127.0.0.1");
}

TEST_F(Definitions, TheKeyNeverReachesTheLog) {
  const std::string bad = "deadbeefdeadbeeX";
  define({{"TAVIMO_RPC_KEY", bad}, {"TAVIMO_DEMO_BELOW", "12"}});
  ASSERT_EQ(logged.size(), 2u);
  for (const auto& l : logged) {
    EXPECT_EQ(l.rfind("WARNING ", 0), 0u) << l;
    EXPECT_EQ(l.find("deadbeef"), std::string::npos) << l;
  }
  EXPECT_EQ(write(rupi::key), write(Value::u8vector(DEVELOPMENT_RPC_KEY.data(), 8)));
}

TEST_F(Shell, LoginScreenLayout) {
  start_screens();
  // Ten keys as a telephone keypad, 0 under 8.
  std::map<std::string, std::string> keys;
  for (const Value& id : list_to_vector(glgui_get(gui::login, sym("widget-list")))) {
    Value image = glgui_widget_get(gui::login, id, sym("image"));
    if (!image.is_pair() || !image.car().is_string()) continue;
    keys[display(image.car())] =
        write(list({glgui_widget_get(gui::login, id, sym("x")), glgui_widget_get(gui::login, id, sym("y"))}));
  }
  std::map<std::string, std::string> want = {
      {"1", "(50 245)"},  {"2", "(120 245)"}, {"3", "(190 245)"}, {"4", "(50 175)"},  {"5", "(120 175)"},
      {"6", "(190 175)"}, {"7", "(50 105)"},  {"8", "(120 105)"}, {"9", "(190 105)"}, {"0", "(120 35)"}};
  EXPECT_EQ(keys, want);
  EXPECT_EQ(display(glgui_widget_get(gui::login, login_text, sym("label"))), "Please enter your pin:");
  EXPECT_EQ(glgui_widget_get(gui::login, login_text, sym("y")).as_fixnum(), 330);
  EXPECT_EQ(glgui_widget_get(gui::login, login_pin, sym("y")).as_fixnum(), 305);
}

TEST_F(Shell, DigitsShowAsCrossesAndCollectInKey) {
  start_screens();
  event();
  // Key 2 (first row, middle) and key 0.
  tap(150, 275);
  tap(150, 65);
  tap(150, 275);
  EXPECT_EQ(display(glgui_widget_get(gui::login, login_pin, sym("label"))), "X X X ");
  EXPECT_EQ(display(main_ref("Key")), "202");
  // Keys typed on a keyboard do not count.
  event(EVENT_KEYPRESS, '5', 0);
  event(EVENT_KEYRELEASE, '5', 0);
  EXPECT_EQ(display(main_ref("Key")), "202");
}

TEST_F(Shell, NoConnectionStartShowsTheRedScreenAndEndsAfterItsPopup) {
  rupi::addr = Value(false);
  at(2.0);
  app_init(1024, 768);
  EXPECT_EQ(app::width.as_fixnum(), 320);
  EXPECT_EQ(app::height.as_fixnum(), 480);
  EXPECT_TRUE(shell::no_connection);
  EXPECT_EQ(audio::message, 0);
  ASSERT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), "NO CONNECTION");
  EXPECT_EQ(popup_message(),
            "FAILURE: Can't find the Velquor. Please check the Wifi connection is active. We will quit now");
  Value ids = glgui_get(gui::login, sym("widget-list"));
  ASSERT_EQ(list_length(ids), 1);
  Value box = ids.car();
  EXPECT_EQ(write(list({glgui_widget_get(gui::login, box, sym("x")), glgui_widget_get(gui::login, box, sym("y")),
                        glgui_widget_get(gui::login, box, sym("w")), glgui_widget_get(gui::login, box, sym("h"))})),
            "(0 0 320 480)");
  EXPECT_TRUE(num_eq(glgui_widget_get(gui::login, box, sym("color")), color_rgb(102, 0, 0)));
  for (double t : {2.5, 4.0, 6.0}) {
    at(t);
    EXPECT_NO_THROW(event()) << t;
    EXPECT_TRUE(popup_shown()) << t;
  }
  at(6.0625);
  EXPECT_THROW(event(), Exited);
}

TEST_F(Shell, NoConnectionTapOnThePopupEndsTheProgram) {
  rupi::addr = Value(false);
  app_init(1024, 768);
  event();
  EXPECT_THROW(tap(160, 300), Exited);
}

}  // namespace
