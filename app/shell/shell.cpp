/*
 * Carries the shell's requests to the Velquor server and its local reset. rupi_send goes through
 * the "RupiClient" handle kept in store "main", while rupi_logout builds a handle of its own for
 * one "LOGOUT" exchange and closes its port afterwards. Both report only whether the exchange went
 * through, never what was answered.
 */
#include "app/shell/shell.h"

#include <vector>

#include "app/shell/comm.h"
#include "app/shell/messages.h"
#include "app/shell/popup.h"
#include "app/shell/settings.h"
#include "comms/rpc_client.h"
#include "comms/rpc_tcp.h"
#include "core/log.h"
#include "core/thread.h"
#include "store/store.h"

namespace tavimo {

namespace shell {

// The default blocks the calling thread for the full time; replacing it changes every wait of the
// event hook.
std::function<void(double)> event_sleep = [](double seconds) { thread_sleep(seconds); };

void reset() {
  client_state().session.login_active = false;
  client_state().session.no_connection = false;
  client_state().session.told_unanswered_dropped = false;
  popup_reset();
}

}  // namespace shell

void log_remote(const Value& text) {
  // Non-strings never reach "LogBuffer", so the buffer that goes to the server holds strings only.
  if (!text.is_string()) {
    log_warning(text);
    return;
  }
  comm::log_buffer_push(text);
  log_status(text);
}

const char* const no_answer_text = "No answer from the Velquor; it may not have arrived.";

bool rupi_send(const char* command, std::initializer_list<Value> args) {
  Value main("main");
  // A missing handle yields false, fails the table test below and sends nothing.
  Value client = store_ref(main, Value("RupiClient"), Value(false));
  if (!client.is_table()) return false;
  // Key goes first, then args in order: rupi_send("X", {a, b}) sends [Key, a, b].
  std::vector<Value> request{store_ref(main, Value("Key"), Value(false))};
  request.insert(request.end(), args.begin(), args.end());
  return rupi_exchange(client, Value(command), request).has_value();
}

bool rupi_logout(const LogoutLimits& limits) {
  // Built from client_state's key and rupi::addr, not from "RupiClient".
  Value client = rupi_client(Value(0), client_state().server.key, rupi::addr, rupi::port);
  Value main("main");
  Value key = store_ref(main, Value("Key")), last_update = store_ref(main, Value("LastUpdateTime"));
  // The lists go back as the login brought them: an improper list with its end.
  LogoutLists lists = logout_lists(
      key, last_update,
      with_list_end(store_ref(main, Value("AlertMessages")), store_ref(main, Value(ALERT_MESSAGES_END))),
      with_list_end(store_ref(main, Value("ChatMessages")), store_ref(main, Value(CHAT_MESSAGES_END))), limits);
  if (lists.dropped > 0)
    log_warning("LOGOUT: ", static_cast<long long>(lists.dropped),
                " records left out to fit one frame (answered alerts and chat messages first, oldest first; ",
                static_cast<long long>(lists.dropped_unanswered), " unanswered alerts)");
  const Value request[] = {key, last_update, lists.alerts, lists.chats};
  const bool answered = rupi_exchange(client, Value("LOGOUT"), request).has_value();
  Value port = table_ref(client, "CmdPort", Value(false));
  // Closed whether or not LOGOUT was answered, so no connection outlives the call.
  if (tcp::port_p(port)) tcp::close(port);
  if (!answered) log_error("LOGOUT: no answer from the server; it keeps the message lists of the previous logout");
  return answered;
}

}  // namespace tavimo
