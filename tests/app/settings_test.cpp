// The site settings from the environment, the start-up definitions, the host lookup, and the two
// screens the init hook can show first.
#include <gtest/gtest.h>
#include <sysexits.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/shell/login.h"
#include "app/shell/site.h"
#include "colour/colour.h"
#include "core/number.h"
#include "tests/app/shell_fixture.h"
#include "tests/app/slow_resolver.h"
#include "tools/velquor-standin/key.h"

using namespace tavimo;
using namespace tavimo::apptest;

namespace {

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

TEST(Site, MalformedValuesNameOnlyTheVariable) {
  // A malformed key is an error: the development key never stands in for it.
  const char* bad_keys[] = {"0123456789abcde", "0123456789abcdef0", "0123456789abcdeg", "01 3456789abcdef"};
  for (const char* key : bad_keys) {
    SiteSettings s = from({{"TAVIMO_RPC_KEY", key}});
    EXPECT_EQ(s.key_error, "TAVIMO_RPC_KEY is not 16 hexadecimal digits; the client does not start") << key;
    EXPECT_TRUE(s.problems.empty()) << key;
  }
  EXPECT_EQ(from({{"TAVIMO_RPC_KEY", "0123456789abcdef"}}).key_error, "");
  for (const char* below : {"123", "12345", "12a4"}) {
    SiteSettings s = from({{"TAVIMO_DEMO_BELOW", below}});
    EXPECT_EQ(s.demo_below, "1000") << below;
    EXPECT_EQ(s.problems.size(), 1u) << below;
    EXPECT_TRUE(s.key_error.empty());
  }
}

TEST(HostLookup, FirstAddressOrFalse) {
  rt::Lock runtime;
  EXPECT_EQ(display(host_address(Value("localhost"))), "127.0.0.1");
  EXPECT_EQ(display(host_address(Value("127.0.0.1"))), "127.0.0.1");
  EXPECT_FALSE(host_address(Value(kUnresolvable)).truthy());
  EXPECT_FALSE(host_address(Value(false)).truthy());
}

// Runs the start-up definitions with the environment variables given, restoring them afterwards,
// and unless told otherwise waits for their look-up of the server names, as a login would.
class Definitions : public Shell {
 protected:
  void define(const std::map<std::string, std::string>& env, bool wait_for_lookup = true) {
    std::map<std::string, std::string> saved;
    std::map<std::string, bool> had;
    for (auto& [k, v] : env) {
      const char* old = std::getenv(k.c_str());
      had[k] = old != nullptr;
      if (old) saved[k] = old;
      setenv(k.c_str(), v.c_str(), 1);
    }
    struct Restore {
      const std::map<std::string, std::string>& env;
      std::map<std::string, std::string>& saved;
      std::map<std::string, bool>& had;
      ~Restore() {
        for (auto& [k, v] : env) {
          if (had[k])
            setenv(k.c_str(), saved[k].c_str(), 1);
          else
            unsetenv(k.c_str());
        }
      }
    } restore{env, saved, had};
    app_definitions();
    if (wait_for_lookup) server_lookup_settle(true);
  }
};

TEST_F(Definitions, ConstantsAndStartState) {
  define({{"TAVIMO_RPC_KEY", "0011223344556677"}});
  EXPECT_EQ(client_state().ui.mode, MODE_LOGIN);
  EXPECT_EQ(rupi::port.as_fixnum(), 8031);
  EXPECT_EQ(write(client_state().server.key), "#u8(0 17 34 51 68 85 102 119)");
  EXPECT_EQ(display(client_state().server.zelh_addr), "127.0.0.1");
  EXPECT_TRUE(equal(rupi::addr, client_state().server.zelh_addr));
  // The client's server address and port are the RPC layer's client settings themselves.
  EXPECT_EQ(&rupi::addr, &rupi::clientaddr);
  EXPECT_EQ(rupi::clientport.as_fixnum(), 8031);
  EXPECT_EQ(list_length(client_state().ui.message_texts), 12);
  EXPECT_EQ(display(list_ref(client_state().ui.message_texts, 5)), "Food in Lounge");
  EXPECT_EQ(display(list_ref(client_state().ui.message_texts, 11)), "No");
  EXPECT_EQ(list_length(client_state().look.reminder_hours_list), 24);
  EXPECT_EQ(display(list_ref(client_state().look.reminder_hours_list, 23)), "23");
  EXPECT_EQ(write(client_state().look.reminder_minutes_list),
            "(\"00\" \"05\" \"10\" \"15\" \"20\" \"25\" \"30\" \"35\" \"40\" \"45\" \"50\" \"55\")");
  EXPECT_EQ(write(client_state().look.reminder_repeat_minutes_list),
            "(\"0\" \"15\" \"30\" \"60\" \"90\" \"120\" \"300\")");
  EXPECT_TRUE(num_eq(client_state().look.toggle_selected_color, color_rgb(0x2A, 0x44, 0x75)));
  EXPECT_TRUE(num_eq(client_state().look.active_color, White));
  EXPECT_TRUE(num_eq(client_state().look.inactive_color, DimGray));
  for (const Value* g :
       {&client_state().screen.login, &client_state().screen.overview, &client_state().screen.messaging,
        &client_state().screen.menu, &client_state().screen.popup, &client_state().screen.phonebook_editor})
    EXPECT_FALSE(g->truthy());
  EXPECT_EQ(client_state().timing.last_trend_update, 0.0);
  EXPECT_TRUE(hook::init.is_procedure());
  EXPECT_TRUE(hook::event.is_procedure());
}

TEST_F(Definitions, UnresolvableServersGiveFalseAddressesAndAreNamed) {
  ::testing::internal::CaptureStderr();
  define({{"TAVIMO_DEMO_SERVER", kUnresolvable}});
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(display(rupi::addr), "127.0.0.1");
  EXPECT_FALSE(client_state().server.demo_addr.truthy());
  std::string line = "the Velquor host " + kUnresolvable + " (TAVIMO_DEMO_SERVER) does not resolve";
  EXPECT_EQ(err, "tavimo: " + line + "\n");
  EXPECT_EQ(logged, std::vector<std::string>{"ERROR " + line});

  logged.clear();
  define({{"TAVIMO_SERVER", kUnresolvable}});
  EXPECT_FALSE(client_state().server.zelh_addr.truthy());
  EXPECT_FALSE(rupi::addr.truthy());
  EXPECT_EQ(display(client_state().server.demo_addr), "127.0.0.1");
  EXPECT_EQ(logged,
            std::vector<std::string>{"ERROR the Velquor host " + kUnresolvable + " (TAVIMO_SERVER) does not resolve"});
}

// The definitions end while the server names are still being looked up; the addresses are false
// until the look-up is settled, and a name that does not resolve is named only then.
TEST_F(Definitions, TheStartDoesNotWaitForTheLookUp) {
  SlowResolver slow("velquor.slow.test");
  ::testing::internal::CaptureStderr();
  define({{"TAVIMO_SERVER", "velquor.slow.test"}, {"TAVIMO_DEMO_SERVER", kUnresolvable}}, false);
  std::string during = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(hook::init.is_procedure()) << "the definitions ran to their end";
  EXPECT_FALSE(client_state().server.zelh_addr.truthy());
  EXPECT_FALSE(client_state().server.demo_addr.truthy());
  EXPECT_FALSE(rupi::addr.truthy());
  EXPECT_FALSE(server_lookup_settle(false));
  EXPECT_EQ(during, "");
  EXPECT_TRUE(logged.empty());

  slow.answer("127.0.0.1");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(server_lookup_settle(true));
  std::string after = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(display(client_state().server.zelh_addr), "127.0.0.1");
  EXPECT_EQ(display(rupi::addr), "127.0.0.1");
  EXPECT_FALSE(client_state().server.demo_addr.truthy());
  std::string line = "the Velquor host " + kUnresolvable + " (TAVIMO_DEMO_SERVER) does not resolve";
  EXPECT_EQ(after, "tavimo: " + line + "\n");
  EXPECT_EQ(logged, std::vector<std::string>{"ERROR " + line});
  // Settled once: a login that later chose the other server keeps its choice.
  rupi::addr = Value(false);
  EXPECT_TRUE(server_lookup_settle(false));
  EXPECT_FALSE(rupi::addr.truthy());
  EXPECT_EQ(logged.size(), 1u);
}

// A malformed key stops the start-up with the variable's name, never its value, and never falls
// back to the development key.
TEST_F(Definitions, MalformedKeyStopsTheStartAndNeverReachesTheLog) {
  const std::string bad = "deadbeefdeadbeeX";
  client_state().server.key = Value(false);
  ::testing::internal::CaptureStderr();
  int status = -1;
  try {
    define({{"TAVIMO_RPC_KEY", bad}, {"TAVIMO_DEMO_BELOW", "12"}});
  } catch (const Exited& e) {
    status = e.status;
  }
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 78);
  EXPECT_EQ(err,
            "tavimo: TAVIMO_DEMO_BELOW is not four digits; the default is used\n"
            "tavimo: TAVIMO_RPC_KEY is not 16 hexadecimal digits; the client does not start\n");
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[1], "ERROR TAVIMO_RPC_KEY is not 16 hexadecimal digits; the client does not start");
  for (const auto& l : logged) EXPECT_EQ(l.find("deadbeef"), std::string::npos) << l;
  EXPECT_FALSE(client_state().server.key.truthy()) << "no key was set";
}

// A name server that never answers costs the start-up no more than the bound of the look-up:
// the look-ups below still wait when host_addresses has answered.
TEST(HostLookup, BoundedByItsWait) {
  struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
  };
  auto gate = std::make_shared<Gate>();  // outlives the test in the look-up's thread
  auto saved = host_resolver;
  host_resolver = [gate, saved](const std::string& host) {
    if (host != "silent.example") return saved(host);
    std::unique_lock<std::mutex> lock(gate->m);
    gate->cv.wait(lock, [&] { return gate->open; });
    return std::string("192.0.2.1");
  };
  std::vector<Value> found = host_addresses({Value("silent.example"), Value("localhost"), Value(false)}, 0.2);
  host_resolver = saved;
  ASSERT_EQ(found.size(), 3u);
  EXPECT_FALSE(found[0].truthy());
  EXPECT_EQ(display(found[1]), "127.0.0.1");
  EXPECT_FALSE(found[2].truthy());
  {
    std::lock_guard<std::mutex> lock(gate->m);
    gate->open = true;
  }
  gate->cv.notify_all();
}

TEST_F(Shell, NoConnectionStartShowsTheRedScreenAndEndsAfterItsPopup) {
  rupi::addr = Value(false);
  at(2.0);
  app_init(1024, 768);
  EXPECT_EQ(app::width.as_fixnum(), 320);
  EXPECT_EQ(app::height.as_fixnum(), 480);
  EXPECT_TRUE(client_state().session.no_connection);
  EXPECT_EQ(client_state().sounds.message, 0);
  ASSERT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), "NO CONNECTION");
  EXPECT_EQ(popup_message(),
            "FAILURE: Can't find the Velquor. Please check the Wifi connection is active. We will quit now");
  Value ids = glgui_get(client_state().screen.login, sym("widget-list"));
  ASSERT_EQ(list_length(ids), 1);
  Value box = ids.car();
  EXPECT_EQ(write(list({glgui_widget_get(client_state().screen.login, box, sym("x")),
                        glgui_widget_get(client_state().screen.login, box, sym("y")),
                        glgui_widget_get(client_state().screen.login, box, sym("w")),
                        glgui_widget_get(client_state().screen.login, box, sym("h"))})),
            "(0 0 320 480)");
  EXPECT_TRUE(num_eq(glgui_widget_get(client_state().screen.login, box, sym("color")), color_rgb(102, 0, 0)));
  for (double t : {2.5, 4.0, 6.0}) {
    at(t);
    EXPECT_NO_THROW(event()) << t;
    EXPECT_TRUE(popup_shown()) << t;
  }
  at(6.0625);
  EXPECT_THROW(event(), Exited);
}

// The init hook shows the login screen while the look-up still runs. Should the production
// server's name then not resolve, the next event turns it into the no-connection screen, which
// ends the program as at any start without that address.
TEST_F(Definitions, LoginScreenWhileTheLookUpRunsThenNoConnection) {
  SlowResolver slow("velquor.slow.test");
  define({{"TAVIMO_SERVER", "velquor.slow.test"}}, false);
  at(1.0);
  app_init(1024, 768);
  EXPECT_FALSE(client_state().session.no_connection);
  EXPECT_GT(list_length(glgui_get(client_state().screen.login, sym("widget-list"))), 10) << "the keypad";
  logged.clear();  // the sounds' lines
  for (double t : {1.5, 2.0}) {
    at(t);
    event();
    EXPECT_FALSE(client_state().session.no_connection) << t;
  }

  ::testing::internal::CaptureStderr();
  slow.answer("");
  // The look-up's thread ends in its own time; each event looks.
  at(3.0);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!client_state().session.no_connection && std::chrono::steady_clock::now() < until) {
    event();
    std::this_thread::yield();
  }
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(client_state().session.no_connection);
  std::string line = "the Velquor host velquor.slow.test (TAVIMO_SERVER) does not resolve";
  EXPECT_EQ(err, "tavimo: " + line + "\n");
  EXPECT_EQ(logged, std::vector<std::string>{"ERROR " + line});
  ASSERT_TRUE(popup_shown());
  EXPECT_EQ(popup_title(), "NO CONNECTION");
  ASSERT_EQ(list_length(glgui_get(client_state().screen.login, sym("widget-list"))), 1) << "the red box alone";
  at(7.0);
  EXPECT_NO_THROW(event());
  at(7.0625);
  try {
    event();
    ADD_FAILURE() << "the program did not end";
  } catch (const Exited& e) {
    EXPECT_EQ(e.status, EX_UNAVAILABLE);
  }
}

// A PIN completed while the look-up still runs waits for it: the login goes to the address it
// finds, and when the production server's name does not resolve nothing is sent, not even to a
// demo server that did resolve.
TEST_F(Definitions, LoginWaitsForTheLookUp) {
  struct Case {
    const char* name;
    std::string address;  // the production server's, "" for none
    std::string pin;
    bool sent;
  } cases[] = {{"production server found", "127.0.0.1", "4711", true},
               {"production server not found, demo PIN", "", "0042", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlowResolver slow("velquor.slow.test");
    define({{"TAVIMO_SERVER", "velquor.slow.test"}}, false);
    at(1.0);
    app_init(1024, 768);
    Peer peer;
    rupi::port = Value(peer.port);
    store_set(Value("main"), Value("Key"), Value(c.pin));
    slow.answer(c.address);
    login_attempt();
    EXPECT_EQ(client_state().session.no_connection, !c.sent);
    if (c.sent) {
      ASSERT_EQ(peer.requests.size(), 1u);
      EXPECT_EQ(peer.requests[0].rfind("(\"LOGIN\" \"4711\" ", 0), 0u) << peer.requests[0];
      EXPECT_EQ(display(rupi::addr), "127.0.0.1");
    } else {
      EXPECT_TRUE(peer.requests.empty());
      EXPECT_EQ(popup_title(), "NO CONNECTION");
      at(5.5);
      EXPECT_THROW(event(), Exited);
      store_clear(Value("main"), Value("Key"));
    }
  }
}

TEST_F(Shell, NoConnectionTapOnThePopupEndsTheProgram) {
  rupi::addr = Value(false);
  app_init(1024, 768);
  event();
  EXPECT_THROW(tap(160, 300), Exited);
}

}  // namespace
