#include "app/shell/comm.h"

#include <string>

#include "app/shell/door.h"
#include "app/shell/messages.h"
#include "app/shell/room_replies.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "comms/rpc_client.h"
#include "core/log.h"
#include "core/thread.h"
#include "gui/frame/glgui.h"
#include "platform/events.h"
#include "store/store.h"

namespace tavimo {

namespace {

const Value& MAIN() {
  static const Value s("main");
  return s;
}

Value cmd(const Value& client, const char* command, const Value& key) { return rupi_cmd(client, Value(command), key); }

// Reports a reply that is neither a failure (false) nor a list; an empty list is not used either,
// but it is not broken.
void not_a_list(const char* command, const Value& reply) {
  if (reply.truthy() && !is_list(reply)) log_warning(std::string(command) + ": the reply is not a list");
}

void set_list(const Value& g, const Value& id, const std::function<Value()>& rows) {
  if (g.truthy() && id.truthy() && rows) glgui_widget_set(g, id, sym("list"), rows());
}

// Sends the queued lines oldest first and takes each off the queue once its exchange went
// through, whatever the server answered. The first exchange that fails ends the sending for this
// turn, so that no later line overtakes its line. A line leaves the queue by identity: lines
// queued meanwhile, and lines that the cap dropped meanwhile, are told apart from the one sent.
void send_log_lines(const Value& store, const Value& client, const Value& key) {
  Value queued = store_ref(store, Value("LogBuffer"));
  for (Value l = queued; l.is_pair(); l = l.cdr()) {
    Value line = l.car();
    const Value args[] = {key, line};
    if (!rupi_exchange(client, Value("LOG"), args)) return;
    Value now = store_ref(store, Value("LogBuffer"));
    ListBuilder rest;
    bool removed = false;
    for (Value r = now; r.is_pair(); r = r.cdr()) {
      if (!removed && r.car().identical(line))
        removed = true;
      else
        rest.push(r.car());
    }
    Value left = rest.finish();
    if (left.is_null())
      store_clear(store, Value("LogBuffer"));
    else
      store_set(store, Value("LogBuffer"), left);
  }
}

void thread_body(const Value& store) {
  for (;;) {
    comm::turn(store);
    thread_receive(comm::PAUSE, Value(false));
  }
}

}  // namespace

namespace comm {

bool take_reply(const Value& store, const std::string& command, const Value& reply) {
  if (command == "GETMESSAGES") {
    if (!reply.is_pair()) {
      not_a_list("GETMESSAGES", reply);
      return false;
    }
    return store_update_messages(reply);
  }
  if (command == "GETREMINDERS") {
    Value reminders = door::reminders(reply);
    if (reminders.is_false()) return false;
    store_set(store, Value("Reminders"), reminders);
    set_list(client_state().screen.reminder, client_state().widget.reminder_list,
             client_state().modules.build_reminder_list);
    return true;
  }
  if (command == "GETOVERVIEW") return door::store_overview(reply);
  if (command == "GETUSERS") {
    Value users = door::user_pairs(reply);
    if (users.is_false()) return false;
    store_set(store, Value("Users"), users);
    set_list(client_state().screen.users, client_state().widget.user_list, client_state().modules.build_user_list);
    return true;
  }
  if (command == "GETROOMS") {
    // An empty room list is never stored: the rooms do not go away between two turns.
    Value rooms = door::room_entries(reply);
    if (!rooms.is_pair()) return false;
    store_set(store, Value("Rooms"), sort_rooms(rooms));
    set_list(client_state().screen.rooms, client_state().widget.room_list, client_state().modules.build_room_list);
    return true;
  }
  if (command == "GETMYROOMS") {
    Value given;
    Value rooms = door::room_names(reply, "GETMYROOMS", &given);
    if (rooms.is_false()) return false;
    store_set(store, Value("myRoomsGiven"), given);
    store_set(store, Value("myRooms"), rooms);
    return true;
  }
  if (command == "GETPHONEBOOK") {
    Value phonebook = door::phonebook(reply);
    if (phonebook.is_false()) return false;
    store_set(store, Value("Phonebook"), phonebook);
    return true;
  }
  return false;
}

void turn(const Value& store) {
  Value since = store_ref(store, Value("LastUpdateTime"), Value(0.0));
  Value client = store_ref(store, Value("RupiClient"), Value(false));
  Value key = store_ref(store, Value("Key"));

  if (take_reply(store, "GETMESSAGES", rupi_cmd(client, Value("GETMESSAGES"), key, since)))
    take_reply(store, "GETREMINDERS", cmd(client, "GETREMINDERS", key));

  if (!app::suspended)
    for (const char* command : {"GETOVERVIEW", "GETUSERS", "GETROOMS"})
      take_reply(store, command, cmd(client, command, key));

  send_log_lines(store, client, key);
}

void log_buffer_push(const Value& line) {
  static bool overflowing = false;
  Value old = store_ref(MAIN(), Value("LogBuffer"), Value::null());
  Value lines = list_append(is_list(old) ? old : Value::null(), list({line}));
  int64_t excess = list_length(lines) - static_cast<int64_t>(LOG_BUFFER_LIMIT);
  if (excess > 0) {
    for (; excess > 0; --excess) lines = lines.cdr();
    if (!overflowing)
      log_warning("LogBuffer: more than " + std::to_string(LOG_BUFFER_LIMIT) +
                  " lines wait for the server; the oldest are dropped");
    overflowing = true;
  } else {
    overflowing = false;
  }
  store_set(MAIN(), Value("LogBuffer"), lines);
}

}  // namespace comm

void init_server_communication(const Value& store) {
  store_set(store, Value("RupiClient"), rupi_client(Value(0), client_state().server.key, rupi::addr, rupi::port));
  Value client = store_ref(store, Value("RupiClient"));

  door::forget_unkept_rooms();
  door::forget_unread_reminders();
  // A start request that fails leaves false behind, so that nothing of an earlier login shows.
  Value key = store_ref(store, Value("Key"));
  if (!comm::take_reply(store, "GETMYROOMS", cmd(client, "GETMYROOMS", key))) {
    store_set(store, Value("myRooms"), Value(false));
    store_clear(store, Value("myRoomsGiven"));
  }
  Value entries = door::room_entries(cmd(client, "GETROOMS", key));
  store_set(store, Value("Rooms"), entries);
  for (Value e = entries; e.is_pair(); e = e.cdr()) door::make_room_store(e.car().car());
  comm::take_reply(store, "GETPHONEBOOK", cmd(client, "GETPHONEBOOK", key));

  Value thread = make_safe_thread([store] { thread_body(store); }, sym("communication-thread"));
  store_set(store, Value("Thread"), thread);
}

void store_update_list(const Value& store, const Value& pairs) {
  door::store_overview(list({Value::cons(store, is_list(pairs) ? pairs : Value::null())}), "store update");
}

void store_update_data(const Value& data) { door::store_overview(data); }

Value find_list_pos(const Value& lst, const Value& s) {
  int64_t i = 0;
  for (Value l = lst; l.is_pair(); l = l.cdr(), ++i)
    if (equal(l.car(), s)) return Value(i);
  return Value(false);
}

}  // namespace tavimo
