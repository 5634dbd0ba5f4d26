/*
 * Builds the messaging screen and provides the callbacks that switch client_state().ui.mode
 * between it and the users screen. register_messaging_screens stores the messaging functions in
 * the function slots of client_state().modules, so shell code reaches them only through those
 * slots. It has to run before anything calls a slot; register_modules calls it from the "app"
 * start-up step. The alert list and chat partner list are filled here once, and other code
 * refreshes them by replacing the widgets' list.
 */
#include "app/messaging/messaging.h"

#include "app/messaging/alert_list.h"
#include "app/messaging/alert_screen.h"
#include "app/messaging/chat.h"
#include "app/messaging/chat_users.h"
#include "app/messaging/common.h"
#include "app/messaging/users.h"
#include "app/resources/app_resources.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "gui/buttons/button.h"
#include "gui/buttons/list.h"
#include "gui/frame/glgui.h"
#include "gui/frame/label.h"
#include "gui/frame/pixmap.h"

namespace tavimo {

using namespace messaging;

void init_gui_messaging() {
  client_state().screen.messaging = make_glgui();
  int h = glgui_height_get();
  // The caption row sits 51 pixels below the top; for a height of 480, y0 is 429.
  int y0 = h - 51;
  glgui_pixmap(client_state().screen.messaging, Value(5), Value(y0), app_resource("source.img"));
  glgui_pixmap(client_state().screen.messaging, Value(80), Value(y0 - 3), app_resource("message.img"));
  glgui_label(client_state().screen.messaging, Value(265), Value(y0 - 3), Value(50), Value(18), Value("When"),
              app_resource("ascii16.fnt"), White);
  // Top edge at y0 - 5 (424 for a height of 480); 120 high with 40-pixel rows, so three alerts are
  // visible.
  client_state().widget.alert_list =
      glgui_list(client_state().screen.messaging, Value(0), Value(y0 - 65 - 120 + 60), Value(glgui_width_get()),
                 Value(120), Value(40), build_alert_list(), callback("alert-select", alert_select));
  // The bottom is at y0 - 305 (124 for a height of 480) and the list is 160 high, so its four rows
  // end at 284, below the alert list.
  client_state().widget.chat_user_list =
      glgui_list(client_state().screen.messaging, Value(0), Value(y0 - 65 - 300.0 + 60), Value(glgui_width_get()),
                 Value(160), Value(40), build_chat_user_list(), callback("chat-user-select", chat_user_select));
  // The button keeps a fixed height above the bottom at any screen size and leaves 10 pixels on
  // each side.
  client_state().messaging.compose_button =
      glgui_button_string(client_state().screen.messaging, Value(10), Value(74), Value(glgui_width_get() - 20),
                          Value(30), Value("Compose New Message"), app_resource("ascii24.fnt"),
                          callback("compose-button-callback", compose_button_callback));
}

void compose_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  client_state().ui.mode = MODE_USERS;
  log_remote(Value("Screen: Users"));
}

void return_message_screen_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  log_remote(Value("Screen: Messaging"));
  client_state().ui.mode = MODE_MESSAGING;
}

// Each slot now points to a messaging function. Code that calls a slot before this runs finds it
// empty.
void register_messaging_screens() {
  client_state().modules.init_gui_users = init_gui_users;
  client_state().modules.init_gui_messaging = init_gui_messaging;
  client_state().modules.init_gui_chat = init_gui_chat;
  client_state().modules.init_gui_alert = init_gui_alert;
  client_state().modules.build_alert_list = build_alert_list;
  client_state().modules.build_chat_user_list = build_chat_user_list;
  client_state().modules.build_user_list = build_user_list;
  client_state().modules.build_chat_list = build_chat_list;
  client_state().modules.alert_select = alert_select;
  client_state().modules.unanswered_message_number_get = unanswered_message_number_get;
  client_state().modules.unanswered_message_highest_priority_value_get = unanswered_message_highest_priority_value_get;
  client_state().modules.send_message_callback = send_message_callback;
  client_state().modules.leave_chat = leave_chat;
}

}  // namespace tavimo
