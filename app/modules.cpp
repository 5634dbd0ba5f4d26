/*
 * Hands sys::add_module four named start-up steps as lambdas to run later: core setup from the
 * system's build and path information, then colour, the gui toolkit, and the application. The
 * application step first defines the app, then registers the messaging, rooms and reminders screen
 * modules.
 */
#include "app/modules.h"

#include "app/messaging/messaging.h"
#include "app/reminders/reminders.h"
#include "app/rooms/module.h"
#include "app/shell/settings.h"
#include "colour/colour.h"
#include "comms/selftest.h"
#include "core/init.h"
#include "gui/frame/theme.h"
#include "platform/hooks.h"
#include "platform/sysinfo.h"

namespace tavimo {

void register_modules() {
  sys::add_module("core", [] {
    // Each system value is converted to UTF-8 before core_init receives it, followed by the comms
    // self-tests.
    CoreStartInfo info;
    info.system_directory = system_directory().utf8();
    info.path_separator = system_pathseparator().utf8();
    info.appname = system_appname().utf8();
    info.builddatetime = system_builddatetime().utf8();
    info.repository = system_repository().utf8();
    info.repositorydate = system_repositorydate().utf8();
    info.buildhash = system_buildhash().utf8();
    core_init(info);
    register_comms_selftests();
  });
  sys::add_module("colour", [] { colour_init(); });
  sys::add_module("gui", [] { glgui_load(); });
  sys::add_module("app", [] {
    app_definitions();
    register_messaging_screens();
    rooms_module_register();
    reminders_module_register();
  });
}

}  // namespace tavimo
