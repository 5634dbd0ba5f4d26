/*
 * Filters the server's room list by the user's subscriptions and refetches it into store "main".
 * update_room_lists fetches, filters through sort_rooms, stores "Rooms" and refreshes the
 * overview's and reminder's rows.
 */
#include "app/shell/room_replies.h"

#include "app/shell/door.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "colour/colour.h"
#include "comms/rpc_client.h"
#include "core/log.h"
#include "core/number.h"
#include "gui/frame/glgui.h"
#include "store/store.h"

namespace tavimo {

namespace {

const Value& MAIN() {
  static const Value s("main");
  return s;
}

}  // namespace

Value sort_rooms(const Value& rooms) {
  Value user = store_ref(MAIN(), Value("UserName"));
  // The unfiltered list is returned only when both the rooms screen and its PACU button exist and
  // the colour is Blue; otherwise filtering applies.
  if (client_state().screen.rooms.truthy() && client_state().widget.pacu_button.truthy()) {
    Value c = glgui_widget_get(client_state().screen.rooms, client_state().widget.pacu_button, sym("color"));
    if (c.is_real() && num_eq(c, Blue)) return rooms;
  }
  ListBuilder kept;
  for (Value r = rooms; r.is_pair(); r = r.cdr()) {
    const Value& entry = r.car();
    Value name = entry.is_pair() ? entry.car() : Value(false);
    Value subscribers = entry.is_pair() && entry.cdr().is_pair() ? entry.cdr().car() : Value::null();
    // Only entries whose name is a string beginning with 'P' are checked. Malformed entries, such
    // as non-pairs or non-string names, are kept.
    bool recovery = name.is_string() && !name.str().empty() && name.str()[0] == U'P';
    bool subscribed = false;
    if (recovery)
      for (Value s = subscribers; s.is_pair() && !subscribed; s = s.cdr()) subscribed = equal(s.car(), user);
    if (!recovery || subscribed) kept.push(entry);
  }
  return kept.finish();
}

void update_room_lists() {
  // A module set by the rooms screen replaces this whole path.
  if (client_state().modules.update_room_lists) {
    client_state().modules.update_room_lists();
    return;
  }
  Value client = store_ref(MAIN(), Value("RupiClient"));
  if (!client.is_table()) return;
  Value entries = door::room_entries(rupi_cmd(client, Value("GETROOMS"), store_ref(MAIN(), Value("Key"))));
  // A reply without entries leaves "Rooms" and the rows as they were.
  if (!entries.is_pair()) return;
  store_set(MAIN(), Value("Rooms"), sort_rooms(entries));
  overview_rows_reset();
  if (client_state().modules.reset_reminder_room_list) client_state().modules.reset_reminder_room_list();
}

}  // namespace tavimo
