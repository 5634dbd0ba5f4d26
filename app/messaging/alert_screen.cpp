/*
 * Builds the alert screen's widgets and fills them for the record picked in the alert list.
 * init_gui_alert stores the widget ids in client_state, and alert_select, hide_alert_close_button
 * and the callbacks all rely on those ids, so it must run before them. alert_select resolves the
 * tapped position against the stored "AlertMessages" list, keeps the record itself as
 * selected_alert and sets every label from it. clear_message_button_callback removes that same
 * record by identity and rebuilds the messaging screen's alert list. Both callbacks at the end set
 * ui.mode back to MODE_MESSAGING.
 */
#include "app/messaging/alert_screen.h"

#include <array>
#include <string_view>

#include "app/messaging/alert_list.h"
#include "app/messaging/chat.h"
#include "app/messaging/common.h"
#include "app/messaging/messaging.h"
#include "app/messaging/reply.h"
#include "app/resources/app_resources.h"
#include "app/shell/menu.h"
#include "app/shell/messages.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/buttons/button.h"
#include "gui/buttons/list.h"
#include "gui/frame/glgui.h"
#include "gui/frame/label.h"
#include "gui/frame/pixmap.h"
#include "gui/frame/text.h"
#include "gui/frame/theme.h"
#include "store/store.h"

namespace tavimo {

using namespace messaging;

namespace {

// Sets one property of a widget on screen.alert.
void set(const Value& id, const char* key, const Value& v) {
  glgui_widget_set(client_state().screen.alert, id, sym(key), v);
}

// Joins the parts, in order, into a single string Value.
Value text_of(std::initializer_list<std::u32string> parts) {
  std::u32string s;
  for (const auto& p : parts) s += p;
  return Value::string(s);
}

// The colour of the reply and request lines for an alert of priority p: that of the priority it
// had before an answer (an answered -7, -8 or -9 as 3, 2 or 1); a priority without a colour of its
// own draws them White, as the lines are made, so that they are never black on the black screen.
Value line_colour(const Value& p) {
  if (!p.is_real()) return White;
  // Answered priorities are negative and map back by adding 10: -8 becomes 2 and -7 becomes 3,
  // while 3 stays 3.
  Value before = p < Value(0) ? p + Value(10) : p;
  // Only 1, 2 and 3 have a colour here: 5, or -4 (which maps to 6), both fall through to White.
  for (int known : {1, 2, 3})
    if (num_eq(before, Value(known))) return priority_color_get(before);
  return White;
}

// The vital-sign lines of an extra, whose pieces are separated by ';' (a ';' at its very end adds
// no piece): the first piece, the second, and the third when it is the last one; a line without
// its piece is empty. Only the first few ';' are looked for, and each piece is copied no further
// than its line draws it.
std::array<Value, 3> vital_lines(std::u32string_view extra) {
  // Every line starts empty, so a missing piece leaves its label blank.
  std::array<Value, 3> lines{Value(""), Value(""), Value("")};
  size_t from = 0;
  // The loop stops after three pieces or at the end of the text; after a trailing ';', from equals
  // the size, so no empty piece is added.
  for (size_t k = 0; k < lines.size() && from < extra.size(); ++k) {
    const size_t end = extra.find(U';', from);
    const size_t stop = end == extra.npos ? extra.size() : end;
    // The third line stays empty when a fourth piece follows.
    if (k == 2 && stop + 1 < extra.size()) break;
    lines[k] = drawn_piece(extra.substr(from, stop - from));
    from = stop + 1;
  }
  return lines;
}

}  // namespace

void init_gui_alert() {
  // Labels are placed down from the top edge (h - 51 to h - 346), and the buttons sit at the fixed
  // heights 74 and 114 near the bottom.
  int h = glgui_height_get(), w = glgui_width_get();
  Value ascii16 = app_resource("ascii16.fnt"), ascii20 = app_resource("ascii20.fnt"),
        ascii24 = app_resource("ascii24.fnt");
  // Half the width sets up the paired buttons: with w = 320, Ignore covers x 10 to 150 and Okay x
  // 170 to 310, each 140 wide.
  Value half = num_div(Value(w), Value(2));
  client_state().screen.alert = make_glgui();
  glgui_pixmap(client_state().screen.alert, Value(5), Value(h - 51), app_resource("source.img"));
  glgui_pixmap(client_state().screen.alert, Value(80), Value(h - 54), app_resource("message.img"));
  glgui_label(client_state().screen.alert, Value(265), Value(h - 54), Value(50), Value(18), Value("When"), ascii16,
              White);
  // The detail list is one row of 40, holding the same row drawer as the alert list.
  client_state().messaging.alert_detail_list = glgui_list(client_state().screen.alert, Value(0), Value(h - 96),
                                                          Value(w), Value(40), Value(40), Value::null(), Value(false));
  client_state().messaging.response_string = glgui_label(client_state().screen.alert, Value(0), Value(h - 226),
                                                         Value(w), Value(40), Value(""), ascii24, White);
  client_state().messaging.response_detail = glgui_label(client_state().screen.alert, Value(0), Value(h - 261),
                                                         Value(w), Value(40), Value(""), ascii24, White);
  set(client_state().messaging.response_string, "align", Value(GUI_ALIGNCENTER));
  set(client_state().messaging.response_detail, "align", Value(GUI_ALIGNCENTER));
  client_state().messaging.response_vitals = glgui_label(client_state().screen.alert, Value(5), Value(h - 306),
                                                         Value(w - 10), Value(40), Value(""), ascii20, White);
  client_state().messaging.response_vitals2 = glgui_label(client_state().screen.alert, Value(5), Value(h - 326),
                                                          Value(w - 10), Value(40), Value(""), ascii20, White);
  client_state().messaging.response_vitals3 = glgui_label(client_state().screen.alert, Value(5), Value(h - 346),
                                                          Value(w - 10), Value(40), Value(""), ascii20, White);
  // Ignore and Okay share this one callback object.
  Value reply = callback("reply-callback", reply_callback);
  // Ignore and "Return to Messages" take the same place at height 74; hide_alert_close_button
  // shows only one of the two sets.
  client_state().messaging.ignore_alert_screen_button =
      glgui_button_string(client_state().screen.alert, Value(10), Value(74), num_sub(half, Value(20)), Value(30),
                          Value("Ignore"), ascii24, reply);
  client_state().messaging.accept_alert_screen_button =
      glgui_button_string(client_state().screen.alert, num_add(half, Value(10)), Value(74), num_sub(half, Value(20)),
                          Value(30), Value("Okay"), ascii24, reply);
  client_state().messaging.close_alert_screen_button = glgui_button_string(
      client_state().screen.alert, Value(10), Value(74), Value(w - 20), Value(30), Value("Return to Messages"), ascii24,
      callback("return-message-screen-button-callback", return_message_screen_button_callback));
  // "Remove/Clear" sits in the right half at height 114, above the row of buttons at 74.
  client_state().messaging.clear_alert_screen_button = glgui_button_string(
      client_state().screen.alert, num_add(half, Value(10)), Value(114), num_sub(half, Value(20)), Value(30),
      Value("Remove/Clear"), ascii24, callback("clear-message-button-callback", clear_message_button_callback));
}

void alert_select(const Value& g, const Value& wgt, int, const Value&, const Value&) {
  Value current = glgui_widget_get(g, wgt, sym("current"));
  // The selection is stored before any check, so a rejected tap still leaves its position (or
  // false) in selected_alert_number.
  client_state().ui.selected_alert_number = current.is_real() ? fix(current) : Value(false);
  Value alerts = main_ref("AlertMessages");
  // An empty or improper stored list, or a position that is not a fixnum, opens nothing.
  if (!alerts.is_pair() || !is_list(alerts) || !client_state().ui.selected_alert_number.is_fixnum()) return;
  int64_t i = client_state().ui.selected_alert_number.as_fixnum();
  // A position outside the stored list changes nothing more; selected_alert keeps the record
  // opened before.
  if (i < 0 || i >= list_length(alerts)) return;
  Value rec = list_ref(alerts, i);
  if (!alert_record_p(rec)) return;
  // The record object itself is kept, so later removal matches this exact record, not a record
  // that now stands at the same position.
  client_state().messaging.selected_alert = rec;
  const Value sender = alert::sender(rec), body = alert::body(rec), p = alert::priority(rec);

  set(client_state().messaging.alert_detail_list, "list", list({alert_list_row(rec)}));
  // An unanswered record shows Ignore and Okay; an answered one shows the return and clear
  // buttons.
  hide_alert_close_button(unanswered_alert_p(rec));
  // The lines show at most the start of a long text.
  set(client_state().messaging.response_string, "label", text_of({U"Reply to ", drawn_text(sender).str(), U":"}));
  set(client_state().messaging.response_string, "color", line_colour(p));
  set(client_state().messaging.response_detail, "color", line_colour(p));

  // A six-element record is shown as a request with vital signs; a record of any other length is
  // shown as a reminder.
  if (list_length(rec) == 6) {
    if (body.str() == U"Transfer rooms?") {
      set(client_state().messaging.response_detail, "label", Value("Could you cover my rooms?"));
    } else {
      // Priority 2, or its answered form -8, asks the reader to come "soon"; every other priority
      // asks for "now!".
      bool alert = p.is_real() && (num_eq(p, Value(2)) || num_eq(p, Value(-8)));
      set(client_state().messaging.response_detail, "label",
          text_of({U"Please come to ", drawn_text(sender).str(), alert ? U" soon." : U" now!"}));
    }
    // An extra part without the expected pieces leaves the lines it lacks empty.
    const Value extra = alert::extra(rec);
    // An extra part that is no string is read as empty text, which leaves all three vital lines
    // empty.
    const std::array<Value, 3> vitals = vital_lines(extra.is_string() ? std::u32string_view(extra.str()) : U"");
    set(client_state().messaging.response_vitals, "label", vitals[0]);
    set(client_state().messaging.response_vitals2, "label", vitals[1]);
    set(client_state().messaging.response_vitals3, "label", vitals[2]);
  } else {
    set(client_state().messaging.response_detail, "label", text_of({U"Reminder: ", drawn_text(body).str()}));
    // The vital lines are cleared so that a request opened earlier leaves none of its lines on a
    // reminder.
    for (const Value* id : {&client_state().messaging.response_vitals, &client_state().messaging.response_vitals2,
                            &client_state().messaging.response_vitals3})
      set(*id, "label", Value(""));
  }
  log_remote(Value("Screen: Alert"));
  client_state().ui.mode = MODE_ALERT;
}

void hide_alert_close_button(bool unanswered) {
  set(client_state().messaging.accept_alert_screen_button, "hidden", Value(!unanswered));
  set(client_state().messaging.ignore_alert_screen_button, "hidden", Value(!unanswered));
  set(client_state().messaging.close_alert_screen_button, "hidden", Value(unanswered));
  set(client_state().messaging.clear_alert_screen_button, "hidden", Value(unanswered));
}

void clear_message_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  // With no record selected nothing is removed, but the list is still rebuilt and the screen still
  // switches.
  Value rec = client_state().messaging.selected_alert;
  if (rec.truthy())
    store_update(
        MAIN(), Value("AlertMessages"),
        [&rec](const Value& alerts) {
          ListBuilder kept;
          // Only the identical record is dropped; a distinct record with the same contents stays.
          for (Value r = alerts; r.is_pair(); r = r.cdr())
            if (!eq(r.car(), rec)) kept.push(r.car());
          // A stored value that is not a proper list is written back unchanged.
          return is_list(alerts) ? kept.finish() : alerts;
        },
        Value::null());
  // The alert list is rebuilt only when the messaging screen and its list widget both exist.
  if (client_state().screen.messaging.truthy() && client_state().widget.alert_list.truthy())
    glgui_widget_set(client_state().screen.messaging, client_state().widget.alert_list, sym("list"),
                     build_alert_list());
  log_remote(Value("Screen: Messaging"));
  client_state().ui.mode = MODE_MESSAGING;
}

void return_messaging_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  // leave_chat shows the menu items again and gives the chat view back the open panel's height
  // before the mode switch.
  leave_chat();
  log_remote(Value("Screen: Messaging"));
  client_state().ui.mode = MODE_MESSAGING;
}

}  // namespace tavimo
