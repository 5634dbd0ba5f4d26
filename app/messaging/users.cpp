/*
 * Builds the users screen, whose list has one row drawer per entry of "Users" in store "main".
 * Tapping a row calls chat_user_select, the same callback as the messaging screen's chat partner
 * list. Each row procedure captures its entry and index at build time. At every draw it re-reads
 * the selection state and "UserName", so highlight and colour follow changes without a rebuild.
 */
#include "app/messaging/users.h"

#include "app/messaging/chat_users.h"
#include "app/messaging/common.h"
#include "app/messaging/messaging.h"
#include "app/resources/app_resources.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "colour/colour.h"
#include "core/number.h"
#include "gui/buttons/button.h"
#include "gui/buttons/list.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/label.h"
#include "gui/frame/text.h"

namespace tavimo {

using namespace messaging;

void init_gui_users() {
  int h = glgui_height_get(), w = glgui_width_get();
  client_state().screen.users = make_glgui();
  glgui_label(client_state().screen.users, Value(5), Value(h - 51), Value(160), Value(16), Value("Compose Message To"),
              app_resource("ascii16.fnt"), White);
  // Top edge at h - 56, 280 high with 40-pixel rows: seven users visible.
  client_state().widget.user_list =
      glgui_list(client_state().screen.users, Value(0), Value(h - 336), Value(w), Value(280), Value(40),
                 build_user_list(), callback("chat-user-select", chat_user_select));
  client_state().messaging.return_message_screen_button =
      glgui_button_string(client_state().screen.users, Value(10), Value(74), Value(w - 20), Value(30),
                          Value("Return to Messages"), app_resource("ascii24.fnt"),
                          callback("return-message-screen-button-callback", return_message_screen_button_callback));
}

Value build_user_list() {
  Value users = main_ref("Users");
  ListBuilder rows;
  // i advances for every entry, malformed ones included, so a row's index stays its position in
  // "Users".
  int64_t i = 0;
  if (is_list(users))
    for (Value r = users; r.is_pair(); r = r.cdr(), ++i) rows.push(user_list_element(r.car(), i));
  return rows.finish();
}

Value user_list_element(const Value& user, int64_t index) {
  return row("user-list-element", [user, index](const Value& x, const Value& y, const Value& w, const Value& h) {
    using namespace glgui;
    // The font is looked up on the first draw of any row and then shared by all of them.
    static const Value ascii24 = app_resource("ascii24.fnt");
    // A malformed entry still keeps its row slot but draws nothing there.
    if (!is_list(user) || list_length(user) < 2 || !user.car().is_string()) return;
    // The selection is compared only once there is one: before the first alert is opened there is
    // nothing to highlight.
    if (client_state().ui.messaging_detail_shown.truthy() && client_state().ui.selected_alert_number.is_fixnum() &&
        client_state().ui.selected_alert_number.as_fixnum() == index)
      draw_box(x, y, w, h, DimGray);
    const Value& name = user.car();
    const Value& flag = list_ref(user, 1);
    Value own = main_ref("UserName", Value(""));
    // The own-name test comes first. Otherwise a flag equal to 1 gives White, and any other flag,
    // including one that is not a number, gives DarkGray.
    Value colour = own.is_string() && own.str() == name.str() ? Blue
                   : flag.is_real() && num_eq(flag, Value(1)) ? White
                                                              : DarkGray;
    // The 24-pixel text is centred in the row: for h = 40 it starts at y + 8.
    draw_text_left(num_add(x, Value(5)), num_add(y, num_div(num_sub(h, Value(24)), Value(2))), Value(200), Value(24),
                   name, ascii24, colour);
  });
}

}  // namespace tavimo
