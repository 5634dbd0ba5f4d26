/*
 * Holds the application's five hooks and registers them with main. app_init builds the window,
 * store "main", the menu and the pop-up, then shows the login screen with its sounds or the
 * no-connection screen, depending on whether the look-up of the server names has settled and found
 * an address. lookup_awaited records that the look-up was still running, and server_lookup_check
 * settles it later for the event hook and the login. Once the no-connection screen has set
 * shell::no_connection, every later check answers false.
 */
#include "app/shell/hooks.h"

#include <sys/stat.h>

#include "app/shell/event.h"
#include "app/shell/login_screen.h"
#include "app/shell/menu.h"
#include "app/shell/popup.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "core/init.h"
#include "core/log.h"
#include "gui/frame/box.h"
#include "gui/frame/glgui.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/hooks.h"
#include "platform/sound.h"
#include "platform/sysinfo.h"
#include "store/store.h"

namespace tavimo {

namespace audio {
int message = 0, alert = 0, emergency = 0;
}  // namespace audio

// Only these three names get the fixed window; app_init makes no window for any other platform.
bool desktop_platform_p(const std::string& name) { return name == "macosx" || name == "linux" || name == "win32"; }

namespace {

// The no-connection screen: a dark red box over the whole screen, and the pop-up announcing the end.
void no_connection_screen() {
  // A fresh container replaces the login container, so the login widgets are no longer handed
  // events.
  gui::login = make_glgui();
  glgui_box(gui::login, Value(0), Value(0), Value(glgui_width_get()), Value(glgui_height_get()),
            color_shade(Red, Value(0.4)));
  store_set(Value("main"), Value("popup-text"),
            list({Value("NO CONNECTION"), Value("FAILURE: Can't find the Velquor. Please check the Wifi connection "
                                                "is active. We will quit now")}));
  // Set before the pop-up, so server_lookup_check answers false from here on.
  shell::no_connection = true;
  show_popup();
}

// Whether the init hook showed the login screen while the look-up of the server names was still
// running.
bool lookup_awaited = false;

}  // namespace

bool server_lookup_check(bool wait) {
  // Order matters: a shown no-connection screen answers false first; with no look-up pending the
  // answer is true; a look-up not yet settled (wait false) answers false and is asked again on the
  // next event.
  if (shell::no_connection) return false;
  if (!lookup_awaited) return true;
  if (!server_lookup_settle(wait)) return false;
  // Dropped once settled, so the outcome is judged only once.
  lookup_awaited = false;
  // Only the production address decides here, and its absence shows the no-connection screen.
  if (rupi::zelh_addr.truthy()) return true;
  no_connection_screen();
  return false;
}

void app_init(int, int) {
  if (desktop_platform_p(system_platform().utf8())) make_window(Value(320), Value(480));
  glgui_orientation_set(Value(GUI_PORTRAIT));
  make_store(Value("main"));
  init_gui_menu();
  init_gui_popup();
  // A look-up still running shows the login screen; the event hook turns it into the
  // no-connection screen should the production server's name not resolve.
  lookup_awaited = !server_lookup_settle(false);
  // The login screen is shown while the look-up is running or once it has given rupi::addr;
  // otherwise the no-connection screen is shown at once.
  if (lookup_awaited || rupi::addr.truthy()) {
    init_gui_login();
    audiofile_init();
    struct {
      int& handle;
      const char* name;
      const char* what;
    } sounds[] = {{audio::message, "Message", "messages"},
                  {audio::alert, "Alert", "alerts"},
                  {audio::emergency, "Emergency", "emergencies"}};
    for (auto& s : sounds) {
      s.handle = audiofile_load(s.name);
      // A sound that fails to load keeps handle 0 and is logged once, and start-up goes on.
      if (s.handle == 0) log_error("sound: ", s.name, ".wav cannot be loaded; ", s.what, " are silent");
    }
  } else {
    no_connection_screen();
  }
  // A false timestamp keeps the periodic battery log off until a login sets a time.
  gui::battery_tstamp = Value(false);
  std::string folder = log::path();
  struct stat st {};
  // The log folder is made, with mode 0750, only when stat finds nothing at its path.
  if (stat(folder.c_str(), &st) != 0) mkdir(folder.c_str(), 0750);
}

void app_terminate() {
  // LOGOUT is sent only for an active login.
  if (shell::login_active) rupi_logout();
}

void app_suspend() {
  if (mode == MODE_WAVES || mode == MODE_TRENDS) mode = MODE_OVERVIEW;
  glgui_suspend();
}

void app_resume() { glgui_resume(); }

void app_hooks_register() {
  // Reset so that registration starts with no look-up pending.
  lookup_awaited = false;
  // Hook arguments arrive as values; int_of narrows each one to int for the C++ hooks.
  auto int_of = [](const Value& v) { return static_cast<int>(v.to_int()); };
  tavimo::main(Value::procedure("app-init", 2, 2,
                                [int_of](std::span<const Value> a) {
                                  app_init(int_of(a[0]), int_of(a[1]));
                                  return Value::void_();
                                }),
               Value::procedure("app-event", 3, 3,
                                [int_of](std::span<const Value> a) {
                                  app_event(int_of(a[0]), int_of(a[1]), int_of(a[2]));
                                  return Value::void_();
                                }),
               Value::procedure("app-terminate", 0, 0,
                                [](std::span<const Value>) {
                                  app_terminate();
                                  return Value(true);
                                }),
               Value::procedure("app-suspend", 0, 0,
                                [](std::span<const Value>) {
                                  app_suspend();
                                  return Value::void_();
                                }),
               Value::procedure("app-resume", 0, 0, [](std::span<const Value>) {
                 app_resume();
                 return Value::void_();
               }));
}

}  // namespace tavimo
