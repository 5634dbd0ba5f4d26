/*
 * Lists the chat partners on the messaging screen and opens a chat from a tapped row.
 * build_chat_user_list keeps the first record of each partner, in "ChatMessages" order. It stores
 * the partner names as "ChatUsers" in that same order, so row i and element i of "ChatUsers"
 * match. chat_user_select looks the tapped position up in "ChatUsers", or in "Users" on the users
 * screen. It then sets the title, the chat view and "ChatReceiver", hides the menu items and
 * switches to MODE_CHAT.
 */
#include "app/messaging/chat_users.h"

#include <set>

#include "app/messaging/alert_list.h"
#include "app/messaging/chat.h"
#include "app/messaging/common.h"
#include "app/resources/app_resources.h"
#include "app/shell/menu.h"
#include "app/shell/messages.h"
#include "app/shell/popup.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/text.h"

namespace tavimo {

using namespace messaging;

namespace {

void draw_chat_user_row(const Value& rec, const Value& x, const Value& y, const Value& h) {
  using namespace glgui;
  // The font and the arrow image are loaded once and shared by every row.
  static const Value ascii16 = app_resource("ascii16.fnt"), arrow = app_resource("reply-arrow.img");
  // Centres a 24-high line: for h = 40, yc = y + 8.
  Value yc = num_add(y, num_div(num_sub(h, Value(24)), Value(2)));
  const Value flag = chat::flag(rec);
  // A flag numerically 1 draws as sent; any other flag, including one that is no number, draws the
  // coloured box.
  bool sent = flag.is_real() && num_eq(flag, Value(1));
  // Texts of any length are kept; the row draws at most the start of each.
  const Value partner = drawn_text(chat::partner(rec));
  if (!sent) {
    // Received messages use the colour of priority 1.
    draw_box(x, y, Value(75), h, priority_color_get(Value(1)));
    draw_text_left(x + Value(5), yc, Value(70), Value(24), partner, ascii16, White);
  } else {
    draw_text_left(x + Value(5), y + Value(14), Value(70), Value(24), partner, ascii16, White);
    draw_pixmap_left(num_add(x, Value(28)), num_add(y, Value(4)), Value(23), Value(14), arrow, LightGray);
  }
  std::string age = record_age_text(chat::time(rec));
  if (!age.empty()) {
    draw_text_left(num_add(x, Value(265)), num_add(y, Value(19)), Value(90), Value(16), Value(age), ascii16, DarkGray);
    draw_text_left(num_add(x, Value(265)), num_add(y, Value(3)), Value(90), Value(16), Value("ago"), ascii16, DarkGray);
  }
  // An empty text has no line to show; one that is no text shows "?".
  const Value text = shown_text(chat::text(rec));
  // An empty text stops here, after the name and the age are drawn.
  if (text.str().empty()) return;
  // The text is split into lines no wider than the 185 column.
  std::vector<Value> lines = list_to_vector(string_split_width(text, Value(185), ascii16));
  // A single line is centred; with two or more, the first two are stacked and the rest are not
  // drawn.
  if (lines.size() == 1) {
    draw_text_left(num_add(x, Value(75)), yc, Value(185), Value(24), lines[0], ascii16, White);
  } else if (lines.size() > 1) {
    draw_text_left(num_add(x, Value(75)), num_add(y, Value(17)), Value(185), Value(24), lines[0], ascii16, White);
    draw_text_left(num_add(x, Value(75)), y, Value(185), Value(24), lines[1], ascii16, White);
  }
}

}  // namespace

Value chat_user_list_element(const Value& record) {
  return row("chat-user-list-element", [record](const Value& x, const Value& y, const Value&, const Value& h) {
    // The check runs at each draw, so a record that is not a chat record draws an empty row.
    if (chat_record_p(record)) draw_chat_user_row(record, x, y, h);
  });
}

Value build_chat_user_list() {
  Value chats = main_ref("ChatMessages");
  // An empty or improper list returns null without writing "ChatUsers", which keeps its earlier
  // value.
  if (!chats.is_pair() || !is_list(chats)) return Value::null();
  ListBuilder rows, partners;
  std::set<std::u32string> seen;
  for (Value r = chats; r.is_pair(); r = r.cdr()) {
    const Value& rec = r.car();
    if (!chat_record_p(rec)) continue;
    // Later records of a partner already seen are skipped, so rows and partners keep the same
    // order and count.
    if (!seen.insert(chat::partner(rec).str()).second) continue;
    rows.push(chat_user_list_element(rec));
    partners.push(chat::partner(rec));
  }
  main_set("ChatUsers", partners.finish());
  return rows.finish();
}

void chat_user_select(const Value& g, const Value& wgt, int, const Value&, const Value&) {
  bool from_users = client_state().ui.mode == MODE_USERS;
  Value partners = main_ref(from_users ? "Users" : "ChatUsers");
  if (!partners.is_pair() || !is_list(partners)) return;
  Value current = glgui_widget_get(g, wgt, sym("current"));
  // The position must be a number within the chosen list; anything else opens nothing.
  if (!current.is_real()) return;
  Value i = fix(current);
  if (!i.is_fixnum() || i.as_fixnum() < 0 || i.as_fixnum() >= list_length(partners)) return;
  Value partner = list_ref(partners, i.as_fixnum());
  // Entries of "Users" are lists, and the partner name is their first element.
  if (from_users) partner = first_of(partner);
  if (!partner.is_string()) return;
  Value own = main_ref("UserName");
  // Tapping the user's own name shows a pop-up and leaves everything else unchanged.
  if (own.is_string() && own.str() == partner.str()) {
    popup_request(Value("You can't send a message to yourself."));
    return;
  }
  if (client_state().screen.menu.truthy())
    glgui_widget_set(client_state().screen.menu, client_state().shell.title, sym("label"),
                     Value::string(U"Chat: " + drawn_text(partner).str()));
  if (client_state().screen.chat.truthy() && client_state().widget.chat_list.truthy())
    glgui_widget_set(client_state().screen.chat, client_state().widget.chat_list, sym("list"),
                     build_chat_list(partner));
  main_set("ChatReceiver", partner);
  if (client_state().screen.menu.truthy())
    for (const Value* id : {&client_state().shell.navigation_bar, &client_state().shell.message_number,
                            &client_state().shell.reminder_number})
      glgui_widget_set(client_state().screen.menu, *id, sym("hidden"), Value(true));
  // Coming from the users screen, the quick-text panel opens at once; coming from the partner
  // list, no panel is opened.
  if (from_users) change_response_button(client_state().screen.messaging_quicktext);
  log_remote(Value("Screen: Chat"));
  client_state().ui.mode = MODE_CHAT;
}

}  // namespace tavimo
