#include "app/shell/comm.h"

#include <string>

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

// "GETUSERS" answers (online-names offline-names): the pairs (name 1) of the first list, then
// (name 0) of the second.
bool store_users(const Value& store, const Value& reply) {
  if (!is_list(reply) || list_length(reply) < 2 || !is_list(list_ref(reply, 0)) || !is_list(list_ref(reply, 1))) {
    log_warning("GETUSERS: the reply is not two lists of user names");
    return false;
  }
  ListBuilder users;
  for (int part = 0; part < 2; ++part)
    for (Value n = list_ref(reply, part); n.is_pair(); n = n.cdr()) {
      if (n.car().is_string())
        users.push(list({n.car(), Value(part == 0 ? 1 : 0)}));
      else
        log_warning("GETUSERS: skipped a user name that is not a string");
    }
  store_set(store, Value("Users"), users.finish());
  return true;
}

// Sends the queued lines oldest first and takes each off the queue once the server has accepted
// it. The first line that fails ends the sending for this turn, so that no later line overtakes
// it. A line leaves the queue by identity: lines queued meanwhile, and lines that the cap dropped
// meanwhile, are told apart from the one sent.
void send_log_lines(const Value& store, const Value& client, const Value& key) {
  Value queued = store_ref(store, Value("LogBuffer"));
  for (Value l = queued; l.is_pair(); l = l.cdr()) {
    Value line = l.car();
    if (rupi_cmd(client, Value("LOG"), key, line).is_false()) return;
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

void turn(const Value& store) {
  Value since = store_ref(store, Value("LastUpdateTime"), Value(0.0));
  Value client = store_ref(store, Value("RupiClient"), Value(false));
  Value key = store_ref(store, Value("Key"));

  Value messages = rupi_cmd(client, Value("GETMESSAGES"), key, since);
  if (messages.is_pair() && store_update_messages(messages)) {
    Value reminders = cmd(client, "GETREMINDERS", key);
    if (is_list(reminders)) {
      store_set(store, Value("Reminders"), reminders);
      set_list(gui::reminder, reminder_list, screens::build_reminder_list);
    } else {
      not_a_list("GETREMINDERS", reminders);
    }
  } else if (!messages.is_pair()) {
    not_a_list("GETMESSAGES", messages);
  }

  if (!app::suspended) {
    Value overview = cmd(client, "GETOVERVIEW", key);
    if (overview.is_pair() && is_list(overview))
      store_update_data(overview);
    else
      not_a_list("GETOVERVIEW", overview);

    Value users = cmd(client, "GETUSERS", key);
    if (users.is_pair() && is_list(users)) {
      if (store_users(store, users)) set_list(gui::users, user_list, screens::build_user_list);
    } else {
      not_a_list("GETUSERS", users);
    }

    Value rooms = cmd(client, "GETROOMS", key);
    if (rooms.is_pair() && is_list(rooms)) {
      store_set(store, Value("Rooms"), sort_rooms(room_entries(rooms)));
      set_list(gui::rooms, room_list, screens::build_room_list);
    } else {
      not_a_list("GETROOMS", rooms);
    }
  }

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
  store_set(store, Value("RupiClient"), rupi_client(Value(0), rupi::key, rupi::addr, rupi::port));
  Value client = store_ref(store, Value("RupiClient"));

  // A start request that fails leaves false behind, so that nothing of an earlier login shows.
  Value my_rooms = cmd(client, "GETMYROOMS", store_ref(store, Value("Key")));
  if (!is_list(my_rooms)) not_a_list("GETMYROOMS", my_rooms);
  store_set(store, Value("myRooms"), is_list(my_rooms) ? room_names(my_rooms) : Value(false));

  Value rooms = cmd(client, "GETROOMS", store_ref(store, Value("Key")));
  if (!is_list(rooms)) not_a_list("GETROOMS", rooms);
  Value entries = is_list(rooms) ? room_entries(rooms) : Value(false);
  store_set(store, Value("Rooms"), entries);
  for (Value e = entries; e.is_pair(); e = e.cdr()) make_store(e.car().car());

  Value phonebook = cmd(store_ref(MAIN(), Value("RupiClient")), "GETPHONEBOOK", store_ref(store, Value("Key")));
  if (is_list(phonebook))
    store_set(MAIN(), Value("Phonebook"), phonebook);
  else
    not_a_list("GETPHONEBOOK", phonebook);

  Value thread = make_safe_thread([store] { thread_body(store); }, sym("communication-thread"));
  store_set(store, Value("Thread"), thread);
}

void store_update_list(const Value& store, const Value& pairs) {
  for (Value p = pairs; p.is_pair(); p = p.cdr()) {
    const Value& kv = p.car();
    if (is_list(kv) && list_length(kv) >= 2 && kv.car().is_string())
      store_set(store, kv.car(), list_ref(kv, 1));
    else
      log_warning("skipped a (key value) element without its key or value");
  }
}

void store_update_data(const Value& data) {
  for (Value d = data; d.is_pair(); d = d.cdr()) {
    const Value& element = d.car();
    if (!is_list(element) || !element.is_pair() || !element.car().is_string()) {
      log_warning("GETOVERVIEW: skipped an element that is not a room name followed by (key value) lists");
      continue;
    }
    ListBuilder pairs;
    for (Value p = element.cdr(); p.is_pair(); p = p.cdr()) {
      const Value& kv = p.car();
      if (is_list(kv) && list_length(kv) >= 2 && equal(kv.car(), Value("phase"))) {
        const Value& phase = list_ref(kv, 1);
        if (phase.truthy() && !(phase.is_fixnum() && phase.as_fixnum() >= 0 && phase.as_fixnum() <= 3)) {
          log_warning("GETOVERVIEW: skipped the phase " + write(phase) + " of " + element.car().utf8());
          continue;
        }
      }
      pairs.push(kv);
    }
    store_update_list(element.car(), pairs.finish());
  }
}

Value find_list_pos(const Value& lst, const Value& s) {
  int64_t i = 0;
  for (Value l = lst; l.is_pair(); l = l.cdr(), ++i)
    if (equal(l.car(), s)) return Value(i);
  return Value(false);
}

}  // namespace tavimo
