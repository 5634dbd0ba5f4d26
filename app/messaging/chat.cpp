/*
 * Builds the chat screen and keeps the chat view's size in step with whichever input panel is
 * open. ui.messaging_detail_shown records the open panel, or false. Opening a panel takes its
 * height off the chat view's h and adds it to y, and restore_chat_list_height adds it back for the
 * panel open_p reports. Each shrink must therefore be undone through a restore before
 * messaging_detail_shown changes. offer sets the image and callback of the input button.
 * build_chat_list filters one partner's records and marks those found under chat_no_answer_key.
 */
#include "app/messaging/chat.h"

#include "app/messaging/alert_screen.h"
#include "app/messaging/common.h"
#include "app/messaging/quicktext.h"
#include "app/messaging/reply.h"
#include "app/resources/app_resources.h"
#include "app/shell/menu.h"
#include "app/shell/messages.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "core/number.h"
#include "gui/buttons/button.h"
#include "gui/display/chat.h"
#include "gui/frame/glgui.h"
#include "gui/frame/text.h"

namespace tavimo {

using namespace messaging;

const char* const chat_no_answer_key = "ChatNoAnswer";
const char* const no_answer_mark = " (may not have arrived)";

namespace {

// Reads a property of the chat view on screen.chat.
Value chat_get(const char* key) {
  return glgui_widget_get(client_state().screen.chat, client_state().widget.chat_list, sym(key));
}
void chat_set(const char* key, const Value& v) {
  glgui_widget_set(client_state().screen.chat, client_state().widget.chat_list, sym(key), v);
}

// A false panel never counts as open, so nothing is restored while no panel is open.
bool open_p(const Value& panel) { return panel.truthy() && eq(client_state().ui.messaging_detail_shown, panel); }

// The input button offers `panel`.
void offer(const Value& panel) {
  // Only the keyboard panel gets the keyboard image and callback; any other value sets up the
  // quick-text ones.
  bool keyboard = eq(panel, client_state().screen.messaging_keyboard);
  glgui_widget_set(client_state().screen.chat, client_state().messaging.chat_input_button, sym("image"),
                   list({Value(keyboard ? "Keyboard" : "Quicktext")}));
  glgui_widget_set(client_state().screen.chat, client_state().messaging.chat_input_button, sym("callback"),
                   keyboard ? callback("keyboard-button-callback", keyboard_button_callback)
                            : callback("quicktext-button-callback", quicktext_button_callback));
}

}  // namespace

void init_gui_chat() {
  int w = glgui_width_get();
  Value half = num_div(Value(w), Value(2));
  Value ascii24 = app_resource("ascii24.fnt");
  client_state().screen.chat = make_glgui();
  // The chat view starts at y 40 with height 414, above the 40-high bottom row that holds the
  // buttons at y 3.
  client_state().widget.chat_list = glgui_chat(client_state().screen.chat, Value(0), Value(40), Value(w), Value(414),
                                               Value(16), Value::null(), app_resource("ascii16.fnt"), Value(false));
  client_state().screen.messaging_quicktext = make_glgui();
  // Both panels are placed at y 40, where the chat view begins, and they cover its lower part
  // while open.
  init_message_quicktext(client_state().screen.messaging_quicktext, Value(0), Value(40));
  client_state().screen.messaging_keyboard = make_glgui();
  init_message_keyboard(client_state().screen.messaging_keyboard, Value(0), Value(40));
  // No panel is open at the start, so a first restore changes nothing.
  client_state().ui.messaging_detail_shown = Value(false);
  glgui_button_string(client_state().screen.chat, Value(10), Value(3), num_sub(half, Value(20)), Value(30),
                      Value("Back"), ascii24,
                      callback("return-messaging-button-callback", return_messaging_button_callback));
  client_state().messaging.chat_input_button = glgui_button_string(
      client_state().screen.chat, num_add(half, Value(10)), Value(3), num_sub(half, Value(20)), Value(30),
      Value("Quicktext"), ascii24, callback("quicktext-button-callback", quicktext_button_callback));
}

Value build_chat_list(const Value& partner) {
  Value chats = main_ref("ChatMessages");
  ListBuilder out;
  // A stored value that is not a list, or a partner that is no string, gives the empty list.
  if (!is_list(chats) || !partner.is_string()) return out.finish();
  // A missing key gives null, so no record is marked.
  Value doubtful = main_ref(chat_no_answer_key, Value::null());
  for (Value r = chats; r.is_pair(); r = r.cdr()) {
    const Value& rec = r.car();
    if (!chat_record_p(rec) || chat::partner(rec).str() != partner.str()) continue;
    bool marked = false;
    // Records under the no-answer key are matched by content with equal, not by identity.
    for (Value d = doubtful; d.is_pair() && !marked; d = d.cdr()) marked = equal(d.car(), rec);
    // The view shows a record's text, one that is no text as "?", and draws no more of it than
    // drawn_text keeps: only that much is copied before the mark.
    const Value text = chat::text(rec);
    // An unmarked record whose text is a string goes into the view as it stands, with nothing
    // rebuilt.
    if (!marked && text.is_string()) {
      out.push(rec);
      continue;
    }
    const Value shown = marked ? Value::string(shown_text(text).str() + Value(no_answer_mark).str()) : shown_text(text);
    // A marked record, or one whose text is no string, is rebuilt with the same time, partner and
    // flag and the shown text.
    out.push(list({chat::time(rec), chat::partner(rec), shown, chat::flag(rec)}));
  }
  return out.finish();
}

void restore_chat_list_height() {
  if (!client_state().screen.chat.truthy()) return;
  // Only the panel recorded as open passes open_p, so at most one height is added back.
  for (const Value* panel : {&client_state().screen.messaging_quicktext, &client_state().screen.messaging_keyboard}) {
    if (!open_p(*panel)) continue;
    const Value& height = panel == &client_state().screen.messaging_keyboard
                              ? client_state().messaging.messaging_keyboard_height
                              : client_state().messaging.messaging_quicktext_height;
    // With h 414, y 40 and a keyboard height of 200, opening gives h 214 and y 240, and this
    // restore gives back 414 and 40.
    chat_set("h", num_add(chat_get("h"), height));
    chat_set("y", num_sub(chat_get("y"), height));
  }
}

void change_response_button(const Value& panel) {
  bool keyboard = eq(panel, client_state().screen.messaging_keyboard);
  const Value& height = keyboard ? client_state().messaging.messaging_keyboard_height
                                 : client_state().messaging.messaging_quicktext_height;
  // Restoring first keeps a switch between panels from shrinking the view twice.
  restore_chat_list_height();
  chat_set("h", num_sub(chat_get("h"), height));
  chat_set("y", num_add(chat_get("y"), height));
  // The input button then offers the panel that is not open.
  offer(keyboard ? client_state().screen.messaging_quicktext : client_state().screen.messaging_keyboard);
  client_state().ui.messaging_detail_shown = panel;
}

void send_message_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y) {
  // The open panel is remembered because it is cleared below, and it decides what the button
  // offers afterwards.
  Value was_open = client_state().ui.messaging_detail_shown;
  // A quick-text button sends its text; "Send" and the Enter key send the typed text.
  if (open_p(client_state().screen.messaging_quicktext) && eq(g, client_state().screen.messaging_quicktext)) {
    reply_callback(g, wgt, type, x, y);
  } else {
    // The typed label moves into the field's image and the label is cleared, so reply_callback
    // runs with the text in the image and an empty field.
    Value typed =
        glgui_widget_get(client_state().screen.messaging_keyboard, client_state().widget.message_string, sym("label"));
    glgui_widget_set(client_state().screen.messaging_keyboard, client_state().widget.message_string, sym("image"),
                     list({typed}));
    glgui_widget_set(client_state().screen.messaging_keyboard, client_state().widget.message_string, sym("label"),
                     Value(""));
    reply_callback(client_state().screen.messaging_keyboard, client_state().widget.message_string, type, x, y);
  }
  // After sending, the button offers the panel that had been open, and the keyboard when none was.
  offer(eq(was_open, client_state().screen.messaging_quicktext) ? client_state().screen.messaging_quicktext
                                                                : client_state().screen.messaging_keyboard);
  // This restore must come before messaging_detail_shown is cleared, because it reads that field
  // to find the height to add back.
  restore_chat_list_height();
  client_state().ui.messaging_detail_shown = Value(false);
  // Clears the keypad highlight only when the event came from the keyboard panel.
  if (eq(g, client_state().screen.messaging_keyboard))
    glgui_widget_set(g, client_state().messaging.keypad_, sym("highlight"), Value(false));
}

void leave_chat() {
  // The navigation bar and both badges are shown again only when the menu screen exists.
  if (client_state().screen.menu.truthy())
    for (const Value* id : {&client_state().shell.navigation_bar, &client_state().shell.message_number,
                            &client_state().shell.reminder_number})
      glgui_widget_set(client_state().screen.menu, *id, sym("hidden"), Value(false));
  // The restore runs before the panel record is cleared, for the same reason as in
  // send_message_callback.
  restore_chat_list_height();
  client_state().ui.messaging_detail_shown = Value(false);
}

}  // namespace tavimo
