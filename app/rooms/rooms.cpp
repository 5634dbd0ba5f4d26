#include "app/rooms/rooms.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/overview/overview.h"
#include "app/overview/rows.h"
#include "app/resources/app_resources.h"
#include "app/shell/comm.h"
#include "app/shell/door.h"
#include "app/shell/popup.h"
#include "app/shell/room_replies.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "comms/rpc_client.h"
#include "core/log.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/buttons/button.h"
#include "gui/buttons/list.h"
#include "gui/frame/glgui.h"
#include "gui/frame/label.h"
#include "gui/frame/text.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"
#include "store/store.h"

namespace tavimo {

namespace {

const Value& MAIN() {
  static const Value s("main");
  return s;
}

Value main_ref(const char* key) { return store_ref(MAIN(), Value(key)); }

// The colleagues' names of the rows the hand-over panel shows, taken with those rows.
std::vector<Value> panel_names;

Value callback(const char* name, void (*f)(const Value&, const Value&, int, const Value&, const Value&)) {
  return Value::procedure(name, 5, 5, [f](std::span<const Value> a) {
    f(a[0], a[1], static_cast<int>(a[2].to_int()), a[3], a[4]);
    return Value::void_();
  });
}

bool member(const Value& lst, const Value& x) {
  for (Value p = lst; p.is_pair(); p = p.cdr())
    if (equal(p.car(), x)) return true;
  return false;
}

// The list's `current` as a row index inside 0..count-1, or -1.
int64_t row_index(const Value& g, const Value& wgt, int64_t count) {
  Value current = glgui_widget_get(g, wgt, sym("current"));
  if (!current.is_real() || num_is_nan(current)) return -1;
  Value i = fix(current);
  if (!i.is_fixnum() || i.as_fixnum() < 0 || i.as_fixnum() >= count) return -1;
  return i.as_fixnum();
}

// The name of a room entry (name (subscriber ...)); false for anything else.
Value room_entry_name(const Value& entry) {
  return entry.is_pair() && entry.car().is_string() ? entry.car() : Value(false);
}

// The list of the user's rooms that a tap changes: the server's list as it came while "myRooms"
// names its rooms, otherwise (no such list, or one whose rooms "myRooms" no longer shows)
// "myRooms", so that no room goes back followed that the rows do not show as followed.
Value rooms_to_change(const Value& mine) {
  Value given = main_ref("myRoomsGiven");
  return is_list(given) && equal(door::room_names_of(given), mine) ? given : mine;
}

// The list without any element equal to name; the others keep their order.
Value unfollowed(const Value& rooms, const Value& name) {
  ListBuilder out;
  for (Value p = rooms; p.is_pair(); p = p.cdr())
    if (!equal(p.car(), name)) out.push(p.car());
  return out.finish();
}

// The list with name appended and its room names sorted by character codes ("OR10" before
// "OR2") among the places that hold room names; an element that is not a room name keeps its
// index, so that the server gets it back where it put it.
Value followed(const Value& rooms, const Value& name) {
  std::vector<Value> all = list_to_vector(rooms);
  all.push_back(name);
  std::vector<size_t> places;
  std::vector<Value> names;
  for (size_t i = 0; i < all.size(); ++i)
    if (door::room_name_p(all[i])) {
      places.push_back(i);
      names.push_back(all[i]);
    }
  std::stable_sort(names.begin(), names.end(), [](const Value& a, const Value& b) { return a.str() < b.str(); });
  for (size_t k = 0; k < places.size(); ++k) all[places[k]] = names[k];
  return list_from(all);
}

// Stores the user's rooms as a tap leaves them: the whole list and the names the screens read.
void store_my_rooms(const Value& given, const Value& mine) {
  store_set(MAIN(), Value("myRoomsGiven"), given);
  store_set(MAIN(), Value("myRooms"), mine);
}

void draw_room_row(const Value& entry, const Value& x, const Value& y, const Value& w, const Value& h) {
  static const Value ascii24 = app_resource("ascii24.fnt"), ascii16 = app_resource("ascii16.fnt");
  const Value& name = entry.car();
  Value subscribers = list_ref(entry, 1);
  Value mine_list = main_ref("myRooms");
  const bool mine = is_list(mine_list) && member(mine_list, name);
  const int64_t n = is_list(subscribers) ? list_length(subscribers) : 0;
  Value colour = mine ? White : n > 0 ? LightSlateGray : Black;
  glgui::draw_text_left(num_add(x, Value(3)), num_add(y, num_div(num_sub(h, Value(24)), Value(2))), Value(82),
                        Value(24), name, ascii24, colour);

  Value user = main_ref("UserName");
  Value s = subscribers;
  for (int64_t i = 0; i < n && i < 5; ++i, s = s.cdr()) {
    if (i == 4) {
      glgui::draw_text_left(num_add(x, Value(235)), num_add(y, Value(2)), Value(70), Value(16),
                            Value("(+" + std::to_string(n - 4) + "...)"), ascii16, White);
      break;
    }
    Value sx = num_add(x, Value(85 + 75 * (i % 2)));
    Value sy = i < 2 ? num_add(y, num_div(h, Value(2))) : num_add(y, Value(2));
    Value text = s.car().is_string() ? s.car() : Value(display(s.car()));
    glgui::draw_text_left(sx, sy, Value(70), Value(16), text, ascii16, equal(s.car(), user) ? White : LightSlateGray);
  }

  if (!mine) return;
  Value icon = app_resource(main_ref("RoomSendTime").truthy() ? "rooms-transfer.img" : "rooms-subscribed.img");
  Value iw = list_ref(icon, 0), ih = list_ref(icon, 1);
  glCoreColor(White);
  glCoreTextureDraw(num_sub(num_add(x, w), iw), y, iw, ih, list_ref(icon, 2), list_ref(icon, 3), list_ref(icon, 4),
                    list_ref(icon, 5), list_ref(icon, 6), Value(0));
}

void report(const char* title, const std::string& text) {
  log_warning(std::string(title) + ": " + text);
  popup_notice(list({Value(title), Value(text)}));
}

// Fetches the user's rooms again after they failed to load, and rebuilds the room lists with
// them; false when they still cannot be had.
bool load_my_rooms() {
  if (!comm::take_reply(MAIN(), "GETMYROOMS", rupi_cmd(main_ref("RupiClient"), Value("GETMYROOMS"), main_ref("Key"))))
    return false;
  refresh_room_lists();
  return true;
}

}  // namespace

Value room_list_element(const Value& entry) {
  return Value::procedure("room-list-element", 7, 7, [entry](std::span<const Value> a) {
    draw_room_row(entry, a[2], a[3], a[4], a[5]);
    return Value::void_();
  });
}

Value build_room_list() {
  Value rooms = main_ref("Rooms");
  ListBuilder rows;
  for (Value r = is_list(rooms) ? rooms : Value::null(); r.is_pair(); r = r.cdr())
    if (r.car().is_pair() && is_list(r.car()) && list_length(r.car()) >= 2 && r.car().car().is_string())
      rows.push(room_list_element(r.car()));
  return rows.finish();
}

void init_gui_rooms() {
  const int H = glgui_height_get(), W = glgui_width_get();
  const int top = H - 32 - 16 - 3;
  client_state().screen.rooms = make_glgui();
  const Value& g = client_state().screen.rooms;
  const Value ascii16 = app_resource("ascii16.fnt"), ascii24 = app_resource("ascii24.fnt");
  glgui_label(g, Value(5), Value(top), Value(70), Value(16), Value("Room"), ascii16, White);
  glgui_label(g, Value(85), Value(top), Value(W - 85), Value(16), Value("Subscribers"), ascii16, White);
  glgui_label(g, Value(270), Value(top), Value(W - 55), Value(16), Value("Status"), ascii16, White);
  client_state().widget.room_list = glgui_list(g, Value(0), Value(top - 2 - 320), Value(W), Value(320), Value(40),
                                               build_room_list(), callback("room-callback", room_callback));
  client_state().rooms.transfer_user_list = glgui_list(
      g, num_div(Value(W), Value(6)), Value(top - 320), num_mul(num_div(Value(W), Value(3)), Value(2)), Value(120),
      Value(40), Value::null(), callback("transfer-user-list-callback", transfer_user_list_callback));
  glgui_widget_set(g, client_state().rooms.transfer_user_list, sym("hidden"), Value(true));
  client_state().rooms.transfer_user_label =
      glgui_label(g, Value(0), Value(top - 200), Value(W), Value(18), Value("Transfer rooms to :"), ascii16, White);
  glgui_widget_set(g, client_state().rooms.transfer_user_label, sym("align"), Value(GUI_ALIGNCENTER));
  glgui_widget_set(g, client_state().rooms.transfer_user_label, sym("hidden"), Value(true));
  client_state().widget.pacu_button =
      glgui_button_string(g, Value(W / 2 + 10), Value(74), Value(W / 2 - 20), Value(30), Value("Show PACU"), ascii24,
                          callback("pacu-button-callback", pacu_button_callback));
  client_state().widget.transfer_button =
      glgui_button_string(g, Value(10), Value(74), Value(W / 2 - 20), Value(30), Value("Transfer To?"), ascii24,
                          callback("transfer-button-callback", transfer_button_callback));
  panel_names.clear();
}

void room_callback(const Value& g, const Value& wgt, int, const Value&, const Value&) {
  Value rooms = main_ref("Rooms");
  Value previous = main_ref("myRooms");
  if (!is_list(previous)) {
    // Without the user's rooms from the server, the list sent would replace them all. They are
    // fetched again instead; the tap is not applied, since the rows showed none of them as followed.
    if (!load_my_rooms()) report("Room Subscription", "Your rooms are not loaded yet. Please try again.");
    return;
  }
  const int64_t i = row_index(g, wgt, is_list(rooms) ? list_length(rooms) : 0);
  if (i < 0) return;
  const Value name = room_entry_name(list_ref(rooms, i));
  if (!name.is_string()) return;
  const Value previous_given = main_ref("myRoomsGiven");
  const Value before = rooms_to_change(previous);
  const Value sent = member(previous, name) ? unfollowed(before, name) : followed(before, name);
  store_my_rooms(sent, door::room_names_of(sent));
  // Whatever the server answers, it has the change; only a failed exchange leaves that in doubt.
  if (!rupi_send("SETMYROOMS", {sent})) {
    store_my_rooms(previous_given, previous);
    report("Room Subscription", no_answer_text);
  }
  Value offset = glgui_widget_get(g, wgt, sym("offset"));
  refresh_room_lists();
  glgui_widget_set(g, wgt, sym("offset"), offset);
}

void refresh_room_lists() {
  // A reply that is not a list, or a non-empty one without a single room entry, keeps the rooms.
  Value entries = door::room_entries(rupi_cmd(main_ref("RupiClient"), Value("GETROOMS"), main_ref("Key")));
  if (entries.is_false()) return;
  store_set(MAIN(), Value("Rooms"), sort_rooms(entries));
  if (client_state().screen.rooms.truthy() && client_state().widget.room_list.truthy())
    glgui_list_reset(client_state().screen.rooms, client_state().widget.room_list, build_room_list());
  if (client_state().screen.overview.truthy() && client_state().overview.numeric_list.truthy())
    glgui_list_reset(client_state().screen.overview, client_state().overview.numeric_list, build_numeric_list());
  if (client_state().modules.reset_reminder_room_list) client_state().modules.reset_reminder_room_list();
}

void transfer_button_callback(const Value& g, const Value&, int, const Value&, const Value&) {
  Value mine = main_ref("myRooms");
  if (!mine.is_pair()) return;
  const Value H(glgui_height_get());
  Value h = glgui_widget_get(g, client_state().widget.room_list, sym("h"));
  Value y = glgui_widget_get(g, client_state().widget.room_list, sym("y"));
  const bool open = num_lt(h, num_div(H, Value(2)));
  glgui_widget_set(g, client_state().widget.room_list, sym("h"), open ? num_mul(Value(2), h) : num_div(h, Value(2)));
  glgui_widget_set(g, client_state().widget.room_list, sym("y"),
                   open ? num_sub(y, h) : num_add(y, num_div(h, Value(2))));
  Value colour = glgui_widget_get(g, client_state().widget.transfer_button, sym("color"));
  glgui_widget_set(g, client_state().widget.transfer_button, sym("color"),
                   colour.is_real() && num_eq(colour, White) ? Blue : White);

  // The users list's own rows, one per entry of "Users", with the name of each.
  Value users = main_ref("Users");
  panel_names.clear();
  for (Value u = is_list(users) ? users : Value::null(); u.is_pair(); u = u.cdr())
    panel_names.push_back(u.car().is_pair() && u.car().car().is_string() ? u.car().car() : Value(false));
  const auto& user_rows = client_state().modules.build_user_list;
  glgui_widget_set(g, client_state().rooms.transfer_user_list, sym("list"), user_rows ? user_rows() : Value::null());
  glgui_widget_set(g, client_state().rooms.transfer_user_list, sym("hidden"),
                   Value(!glgui_widget_get(g, client_state().rooms.transfer_user_list, sym("hidden")).truthy()));
  glgui_widget_set(g, client_state().rooms.transfer_user_label, sym("hidden"),
                   Value(!glgui_widget_get(g, client_state().rooms.transfer_user_label, sym("hidden")).truthy()));
}

void transfer_user_list_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y) {
  const int64_t i = row_index(g, wgt, static_cast<int64_t>(panel_names.size()));
  if (i < 0) return;
  Value name = panel_names[static_cast<size_t>(i)];
  if (!name.is_string()) return;
  // Whatever the server answers, it has the offer; only a failed exchange leaves that in doubt.
  bool answered = rupi_send("OFFERROOMS", {name});
  transfer_button_callback(g, wgt, type, x, y);
  if (!answered) {
    report("Room Transfer", no_answer_text);
    return;
  }
  popup_request(list({Value("Room Transfer"), Value("Rooms offered to " + name.utf8())}));
  store_set(MAIN(), Value("RoomSendTime"), Value(sys::now));
  glgui_widget_set(g, client_state().widget.transfer_button, sym("hidden"), Value(true));
}

void pacu_button_callback(const Value& g, const Value& wgt, int, const Value&, const Value&) {
  Value colour = glgui_widget_get(g, wgt, sym("color"));
  glgui_widget_set(g, wgt, sym("color"), colour.is_real() && num_eq(colour, White) ? Blue : White);
  refresh_room_lists();
  glgui_widget_set(g, client_state().widget.room_list, sym("offset"), Value(0));
}

}  // namespace tavimo
