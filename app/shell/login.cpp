/*
 * Performs a login. login_attempt waits for the server look-up, chooses the demo or production
 * server by comparing the typed key with the demo threshold, sends one "LOGIN" request on a handle
 * of its own and hands the reply to login_accept. login_take checks the reply's shape and stores
 * its user name, update time, alert, reminder and chat lists in store "main" through the door's
 * checks. Only when that succeeds does login_accept start server communication, build the screens,
 * switch to the overview and start the communication thread. A refused reply clears the stored key
 * and the PIN field.
 */
#include "app/shell/login.h"

#include <unistd.h>

#include <string>

#include "app/shell/comm.h"
#include "app/shell/door.h"
#include "app/shell/hooks.h"
#include "app/shell/login_screen.h"
#include "app/shell/menu.h"
#include "app/shell/messages.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "comms/rpc_client.h"
#include "comms/rpc_tcp.h"
#include "core/log.h"
#include "core/number.h"
#include "core/thread.h"
#include "gui/frame/glgui.h"
#include "platform/sysinfo.h"
#include "store/store.h"

namespace tavimo {

namespace {

const Value& MAIN() {
  static const Value s("main");
  return s;
}

std::string host_name() {
  char buf[256] = {};
  // A failing gethostname gives an empty host name; the buffer's last byte stays zero, so the name
  // is terminated.
  if (gethostname(buf, sizeof buf - 1) != 0) return "";
  return buf;
}

void clear_pin() {
  // Before the login screen exists there is no field to clear.
  if (client_state().screen.login.truthy())
    glgui_widget_set(client_state().screen.login, client_state().shell.login_pin, sym("label"), Value(""));
}

void build_screens() {
  init_gui_overview();
  // The overview is always built first; each other builder runs only when its module has set one.
  for (const screens::Builder* b :
       {&client_state().modules.init_gui_waves, &client_state().modules.init_gui_rooms,
        &client_state().modules.init_gui_users, &client_state().modules.init_gui_messaging,
        &client_state().modules.init_gui_chat, &client_state().modules.init_gui_alert,
        &client_state().modules.init_gui_reminder, &client_state().modules.init_gui_reminder_setup,
        &client_state().modules.init_gui_phonebook, &client_state().modules.init_gui_phonebook_editor,
        &client_state().modules.init_gui_trends})
    if (*b) (*b)();
}

// Stores a message list of the login, aged, under key, and what ended it under end_key.
void keep_messages(const char* key, const char* end_key, const door::MessageList& list, const Value& max_age) {
  // The records go through expire_messages with max_age before they are stored.
  store_set(MAIN(), Value(key), expire_messages(list.records, max_age));
  // An empty end (a proper list) clears any end kept from an earlier login.
  if (list.end.is_null())
    store_clear(MAIN(), Value(end_key));
  else
    store_set(MAIN(), Value(end_key), list.end);
}

}  // namespace

bool login_take(const Value& reply) {
  if (!is_list(reply)) {
    // A false reply is refused without a warning; any other value that is not a list is logged.
    if (reply.truthy()) log_warning("LOGIN: the reply is not a list: " + door::excerpt(reply));
    return false;
  }
  int64_t n = list_length(reply);
  // A name is read only when n > 0; for an empty list the reply itself stands there, which is not
  // a string and fails the test below.
  const Value& name = n > 0 ? list_ref(reply, 0) : reply;
  // Needs at least four elements: a non-empty name, a real update time, the alert list and the
  // reminder list, as in ("u" 12.5 () ()).
  if (n < 4 || !name.is_string() || name.str().empty() || !list_ref(reply, 1).is_real()) {
    log_warning("LOGIN: the reply is not the user's name and update time followed by the message lists: " +
                door::excerpt(reply));
    return false;
  }
  store_set(MAIN(), Value("UserName"), name);
  store_set(MAIN(), Value("LastUpdateTime"), list_ref(reply, 1));
  keep_messages("AlertMessages", ALERT_MESSAGES_END, door::alert_records(list_ref(reply, 2), "LOGIN"),
                Value(gui::alert_max_age));
  // Reminders that are not a list are not loaded: "Reminders" stays false
  // until the communication thread fetches them, so that no save sends a list made without them.
  store_set(MAIN(), Value("Reminders"), door::reminders(list_ref(reply, 3), "LOGIN"));
  // The chat list is read only when the reply has exactly five elements; otherwise "ChatMessages"
  // keeps its previous value.
  if (n == 5)
    keep_messages("ChatMessages", CHAT_MESSAGES_END, door::chat_records(list_ref(reply, 4), "LOGIN"),
                  Value(gui::chat_max_age));
  return true;
}

bool login_accept(const Value& reply) {
  // A refused reply changes nothing else.
  if (!login_take(reply)) return false;
  init_server_communication(MAIN());
  build_screens();
  client_state().ui.mode = MODE_OVERVIEW;
  // A time of 0 makes the battery log due on the first event after the login.
  client_state().ui.battery_tstamp = Value(0.0);
  if (client_state().screen.menu.truthy())
    glgui_widget_set(client_state().screen.menu, client_state().shell.navigation_bar, sym("value"),
                     Value(MODE_OVERVIEW));
  clear_pin();
  client_state().session.login_active = true;
  // Reset on each login.
  client_state().session.told_unanswered_dropped = false;
  Value thread = store_ref(MAIN(), Value("Thread"));
  // The thread starts only if store "main" holds one under "Thread".
  if (thread_p(thread)) thread_start(thread);
  return true;
}

void login_attempt() {
  // The server addresses are needed now: a look-up still running is waited for.
  if (!server_lookup_check(true)) return;
  // The typed PIN is read from "Key"; a value that is not a string counts as empty.
  Value key = store_ref(MAIN(), Value("Key"), Value(""));
  std::string pin = key.is_string() ? key.utf8() : std::string();
  std::string threshold =
      client_state().server.demo_threshold.is_string() ? client_state().server.demo_threshold.utf8() : std::string();
  // The comparison is by string order, not by number: a key "12" against a threshold "5" goes to
  // the demo server, since '1' sorts before '5'.
  bool demo = pin < threshold;
  rupi::addr = demo ? client_state().server.demo_addr : client_state().server.zelh_addr;
  // An unresolved host is logged, and the request below is still made.
  if (!rupi::addr.truthy()) {
    const Value& host = demo ? client_state().server.demo_hostname : client_state().server.hostname;
    log_error("LOGIN: the Velquor host " + (host.is_string() ? host.utf8() : std::string("?")) + " does not resolve");
  }

  // A handle of its own for this one request; its connection is closed after the reply.
  Value client = rupi_client(Value(0), client_state().server.key, rupi::addr, rupi::port);
  Value reply = rupi_cmd(client, Value("LOGIN"), key, Value(number_to_string(system_buildepoch())), Value(host_name()));
  Value port = table_ref(client, "CmdPort", Value(false));
  // The port is closed only when the handle holds a valid one.
  if (tcp::port_p(port)) tcp::close(port);

  // A refused login clears the key and the PIN, so the next attempt starts empty.
  if (!login_accept(reply)) {
    store_set(MAIN(), Value("Key"), Value(""));
    clear_pin();
  }
}

}  // namespace tavimo
