#include "app/messaging/reply.h"

#include "app/messaging/alert_list.h"
#include "app/messaging/alert_screen.h"
#include "app/messaging/chat.h"
#include "app/messaging/chat_users.h"
#include "app/messaging/common.h"
#include "app/overview/rows.h"
#include "app/shell/comm.h"
#include "app/shell/popup.h"
#include "app/shell/room_replies.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "comms/rpc_client.h"
#include "core/list.h"
#include "core/log.h"
#include "core/number.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "platform/events.h"
#include "store/store.h"

namespace tavimo {

using namespace messaging;

const char* const no_answer_title = "No answer";
const char* const transfer_failed_title = "Room Transfer";

namespace {

std::u32string text_of(const Value& v) { return v.is_string() ? v.str() : std::u32string(); }

// A request whose reply matters, through the client handle of the login; false when there is
// none or it fails.
template <class... A>
Value send(const char* command, const A&... args) {
  Value client = main_ref("RupiClient");
  if (!client.is_table()) return Value(false);
  return rupi_cmd(client, Value(command), main_ref("Key"), args...);
}

void tell_no_answer() { popup_notice(list({Value(no_answer_title), Value(no_answer_text)}), 2); }

void chat_reply(const Value& text) {
  Value receiver = main_ref("ChatReceiver");
  if (text_of(text).empty()) return;
  log_remote(Value::string(U"Message: " + text.str()));
  // Whatever the server answers, the message reached it; only a failed exchange leaves it in doubt.
  bool answered = receiver.is_string() && rupi_send("SENDMESSAGE", {receiver, text});
  Value record = list({Value(sys::now), receiver, text, Value(1)});
  store_update(MAIN(), Value("ChatMessages"),
               [&record](const Value& old) { return Value::cons(record, is_list(old) ? old : Value::null()); });
  if (!answered)
    store_update(MAIN(), Value(chat_no_answer_key),
                 [&record](const Value& old) { return Value::cons(record, is_list(old) ? old : Value::null()); });
  if (client_state().screen.chat.truthy() && client_state().widget.chat_list.truthy())
    glgui_widget_set(client_state().screen.chat, client_state().widget.chat_list, key::list, build_chat_list(receiver));
  if (client_state().screen.messaging.truthy() && client_state().widget.chat_user_list.truthy())
    glgui_widget_set(client_state().screen.messaging, client_state().widget.chat_user_list, key::list,
                     build_chat_user_list());
  if (!answered) tell_no_answer();
}

enum class OfferAnswer { NoAnswer, Sent, TransferFailed };

// Answers an offer of rooms from sender: "Okay" tells the sender that the transfer is accepted,
// then takes the rooms over and fetches the user's rooms; any other answer rejects the offer.
// What the server answers to the transfer is not looked at: the rooms are those that "GETMYROOMS"
// then names. Only a transfer without an answer is told to the user.
OfferAnswer answer_offer(const Value& sender, const std::u32string& text) {
  bool accept = !text.empty() && text[0] == U'O';
  if (!rupi_send("SENDMESSAGE", {sender, Value(accept ? "Transfer accepted" : "Transfer rejected")}))
    return OfferAnswer::NoAnswer;
  if (!accept) return OfferAnswer::Sent;
  bool answered = rupi_send("TRANSFERROOMS", {sender});
  if (!comm::take_reply(Value("main"), "GETMYROOMS", send("GETMYROOMS")))
    log_warning("GETMYROOMS: no rooms in the reply; the rooms stay as they were");
  update_room_lists();
  if (answered) return OfferAnswer::Sent;
  log_warning("TRANSFERROOMS: no answer from the server; the rooms of " + sender.utf8() + " may not be taken over");
  popup_notice(list({Value(transfer_failed_title), Value(no_answer_text)}), 2);
  return OfferAnswer::TransferFailed;
}

void alert_reply(const Value& text) {
  Value rec = client_state().messaging.selected_alert;
  bool stored = false;
  if (alert_record_p(rec)) {
    Value alerts = main_ref("AlertMessages");
    for (Value r = alerts; r.is_pair() && !stored; r = r.cdr()) stored = eq(r.car(), rec);
  }
  if (stored) {
    const Value& sender = list_ref(rec, 1);
    log_remote(Value::string(U"Message: " + text_of(text)));
    // An offer of rooms is known by its body alone.
    bool offer = list_ref(rec, 2).str() == U"Transfer rooms?";
    bool answered = offer ? answer_offer(sender, text_of(text)) != OfferAnswer::NoAnswer
                          : rupi_send("SENDMESSAGE", {sender, list({text, list_ref(rec, 0)})});
    if (answered)
      alert_markseen(rec, text);
    else
      tell_no_answer();
  } else {
    log_warning("the alert answered is no longer stored");
  }
  if (client_state().screen.messaging.truthy() && client_state().widget.alert_list.truthy())
    glgui_widget_set(client_state().screen.messaging, client_state().widget.alert_list, key::list, build_alert_list());
  log_remote(Value("Screen: Messaging"));
  client_state().ui.mode = MODE_MESSAGING;
}

}  // namespace

bool alert_markseen(const Value& record, const Value& reply) {
  bool marked = false;
  store_update(MAIN(), Value("AlertMessages"), [&](const Value& alerts) {
    for (Value r = alerts; r.is_pair(); r = r.cdr()) {
      if (!eq(r.car(), record)) continue;
      const Value& p = list_ref(record, 3);
      if (p.is_real() && num_gt(p, Value(0))) {
        list_set(record, Value(3), num_sub(p, Value(10)));
        list_set(record, Value(4), reply);
        marked = true;
      }
      break;
    }
    return alerts;
  });
  return marked;
}

void reply_callback(const Value& g, const Value& wgt, int, const Value&, const Value&) {
  Value text = first_of(glgui_widget_get(g, wgt, sym("image")));
  if (!text.is_string()) text = Value("");
  if (client_state().ui.mode == MODE_CHAT)
    chat_reply(text);
  else
    alert_reply(text);
}

}  // namespace tavimo
