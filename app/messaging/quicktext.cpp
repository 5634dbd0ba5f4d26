/*
 * Fills a given gui with one of the two chat input panels and provides the buttons that switch
 * between them. In the quick-text panel every button shares one "send-message-callback", so a tap
 * sends that button's label. The keyboard panel stores its message label and keypad in
 * client_state(). Each init records its panel height in client_state().messaging, and the switch
 * callbacks hand the matching screen to change_response_button.
 */
#include "app/messaging/quicktext.h"

#include "app/messaging/chat.h"
#include "app/messaging/common.h"
#include "app/resources/app_resources.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "core/number.h"
#include "gui/buttons/button.h"
#include "gui/buttons/keypad.h"
#include "gui/frame/glgui.h"
#include "gui/frame/label.h"
#include "gui/frame/theme.h"

namespace tavimo {

using namespace messaging;

void init_message_quicktext(const Value& g, const Value& x, const Value& y) {
  Value ascii16 = app_resource("ascii16.fnt");
  Value send = callback("send-message-callback", send_message_callback);
  // Row r sits at y + 45r and shows message_texts entries 2r and 2r+1, so the list is read at
  // indices 0 to 11.
  for (int r = 0; r < 6; ++r) {
    // Two buttons share the width minus three 20-pixel gaps. For a width of 320 each is 130 wide,
    // at x+20 and x+170.
    Value bw = num_div(Value(glgui_width_get() - 60), Value(2));
    Value ry = num_add(y, Value(45 * r));
    glgui_button_string(g, num_add(x, Value(20)), ry, bw, Value(35), list_ref(client_state().ui.message_texts, 2 * r),
                        ascii16, send);
    glgui_button_string(g, num_add(num_add(x, bw), Value(40)), ry, bw, Value(35),
                        list_ref(client_state().ui.message_texts, 2 * r + 1), ascii16, send);
  }
  // 275 is six rows at a 45-pixel pitch plus 5.
  client_state().messaging.messaging_quicktext_height = Value(45 * 6 + 5);
}

void init_message_keyboard(const Value& g, const Value& x, const Value& y) {
  int w = glgui_width_get(), h = glgui_height_get();
  // The keypad takes a third of the screen height. For 480, kh is 160 and the field sits at y +
  // 165.
  Value kh = num_div(Value(h), Value(3));
  Value top = num_add(num_add(y, kh), Value(5));
  client_state().widget.message_string =
      glgui_label(g, num_add(x, Value(5)), top, Value(w - 80), Value(30), Value(""), app_resource("ascii20.fnt"), White,
                  color_shade(White, Value(0.1)));
  glgui_widget_set(g, client_state().widget.message_string, sym("align"), Value(GUI_ALIGNRIGHT));
  client_state().messaging.keypad_ =
      glgui_keypad(g, x, y, Value(glgui_width_get()), kh, app_resource("ascii24.fnt"), keypad::simplified);
  glgui_button_string(g, Value(w - 70), top, Value(65), Value(30), Value("Send"), app_resource("ascii24.fnt"),
                      callback("send-message-callback", send_message_callback));
  // The keypad plus 40 covers the 5-pixel gap, the 30-pixel field and 5 above it.
  client_state().messaging.messaging_keyboard_height = num_add(kh, Value(40));
}

void quicktext_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  change_response_button(client_state().screen.messaging_quicktext);
}

void keyboard_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  change_response_button(client_state().screen.messaging_keyboard);
}

}  // namespace tavimo
