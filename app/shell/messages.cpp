#include "app/shell/messages.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/comm.h"
#include "app/shell/door.h"
#include "app/shell/hooks.h"
#include "app/shell/menu.h"
#include "app/shell/popup.h"
#include "app/shell/room_replies.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "comms/rpc_client.h"
#include "core/log.h"
#include "core/number.h"
#include "core/timetext.h"
#include "gui/frame/glgui.h"
#include "gui/frame/text.h"
#include "platform/events.h"
#include "platform/sound.h"
#include "store/store.h"

namespace tavimo {

namespace {

const Value& MAIN() {
  static const Value s("main");
  return s;
}

Value main_ref(const char* key, const Value& dflt = Value(false)) { return store_ref(MAIN(), Value(key), dflt); }

bool chat_priority(const Value& p) { return p.is_fixnum() && p.as_fixnum() == 1; }

// The record in front of the list under key, in one step of the store, so that a change the
// messaging screens make to the list at the same moment is not lost.
void push_front(const char* key, const Value& record) {
  store_update(MAIN(), Value(key), [&record](const Value& old) {
    return Value::cons(record, old.is_pair() || old.is_null() ? old : Value::null());
  });
}

// Of the list under key, the `limits[c]` newest records of each class c that `class_of` gives
// are kept and the older ones left out, in one step of the store; the records kept keep their
// order. Answers how many of each class the list held and how many were left out.
template <size_t N>
struct Bounded {
  std::array<size_t, N> held{}, dropped{};
};
template <size_t N, class ClassOf>
Bounded<N> bound_list(const char* key, const std::array<size_t, N>& limits, ClassOf class_of) {
  Bounded<N> b;
  std::vector<uint8_t> classes;
  store_update(MAIN(), Value(key), [&](const Value& old) {
    b = Bounded<N>();
    classes.clear();
    bool over = false;
    for (const Value* p = &old; p->is_pair(); p = &p->cdr()) {
      const size_t c = class_of(p->car());
      classes.push_back(static_cast<uint8_t>(c));
      over |= ++b.held[c] > limits[c];
    }
    if (!over) return old;
    std::array<size_t, N> seen{};
    ListBuilder kept;
    size_t i = 0;
    for (const Value* p = &old; p->is_pair(); p = &p->cdr()) {
      const size_t c = classes[i++];
      if (++seen[c] <= limits[c])
        kept.push(p->car());
      else
        ++b.dropped[c];
    }
    return kept.finish();
  });
  return b;
}

void play(const Value& priority) {
  if (!priority.is_fixnum()) return;
  switch (priority.as_fixnum()) {
    case 1:
      audiofile_play(client_state().sounds.message);
      break;
    case 2:
      audiofile_play(client_state().sounds.alert);
      break;
    case 3:
      audiofile_play(client_state().sounds.emergency);
      break;
    default:
      break;
  }
}

void show_transfer_button() {
  if (client_state().screen.rooms.truthy() && client_state().widget.transfer_button.truthy())
    glgui_widget_set(client_state().screen.rooms, client_state().widget.transfer_button, sym("hidden"), Value(false));
}

// A colleague took over the user's rooms: the user's rooms and the room lists are fetched anew.
void transfer_accepted() {
  Value client = main_ref("RupiClient");
  if (client.is_table()) {
    comm::take_reply(MAIN(), "GETMYROOMS", rupi_cmd(client, Value("GETMYROOMS"), main_ref("Key")));
  }
  update_room_lists();
  store_clear(MAIN(), Value("RoomSendTime"));
  show_transfer_button();
}

// The pop-up's rank of a record's priority: an emergency before an alert before a chat message.
int rank_of(const Value& priority) {
  if (chat_priority(priority)) return 1;
  if (priority.is_fixnum() && priority.as_fixnum() == 3) return 3;
  return 2;
}

std::string text_of(const Value& v) { return v.is_string() ? v.utf8() : display(v); }

// The body and the extra of a message proper: the pieces before its first '|' and between that
// one and the next. The extra is false when nothing follows the first '|'. Only these two pieces
// are looked for and copied, however many '|' the text holds.
struct Parts {
  Value body, extra;
};
Parts parts_of(std::u32string_view proper) {
  const size_t bar = proper.find(U'|');
  Parts p{Value::string(std::u32string(proper.substr(0, bar))), Value(false)};
  if (bar != proper.npos && bar + 1 < proper.size()) {
    const size_t from = bar + 1, next = proper.find(U'|', from);
    p.extra = Value::string(std::u32string(proper.substr(from, next == proper.npos ? proper.npos : next - from)));
  }
  return p;
}

// parse_message with the skipped messages counted in skips; with `accepted`, a "Transfer
// accepted" sets it instead of fetching the rooms, which its caller does once for the reply.
bool record_message(const Value& message, door::Skips& skips, bool* accepted = nullptr) {
  if (const char* why = door::message_problem(message)) {
    skips.note(why, message);
    return false;
  }
  const Value& time = list_ref(message, 0);
  const std::u32string& text = list_ref(message, 1).str();
  const Value& priority = list_ref(message, 2);
  size_t colon = text.find(U':');
  Value sender = Value::string(text.substr(0, colon));
  const Parts parts = parts_of(std::u32string_view(text).substr(colon + 1));
  const Value& body = parts.body;
  play(priority);
  const std::u32string& b = body.str();
  if (b == U"Transfer accepted") {
    if (accepted)
      *accepted = true;
    else
      transfer_accepted();
  }
  if (b == U"Transfer rejected") {
    store_clear(MAIN(), Value("RoomSendTime"));
    show_transfer_button();
  }
  if (chat_priority(priority)) {
    if (!equal(sender, main_ref("UserName", Value(""))))
      push_front("ChatMessages", list({time, sender, body, Value(0)}));
    return true;
  }
  bool has_extra = parts.extra.is_string();
  Value record = has_extra ? list({time, sender, body, priority, Value(false), parts.extra})
                           : list({time, sender, body, priority, Value(false)});
  push_front("AlertMessages", record);
  return true;
}

}  // namespace

bool parse_message(const Value& message) {
  door::Skips skips("GETMESSAGES");
  bool recorded = record_message(message, skips);
  skips.finish();
  return recorded;
}

void bound_message_lists() {
  Bounded<1> chats = bound_list<1>("ChatMessages", {CHAT_RECORDS_HELD}, [](const Value&) { return size_t{0}; });
  if (chats.dropped[0] > 0)
    log_warning("GETMESSAGES: ", static_cast<long long>(chats.dropped[0]),
                " chat records left out, the oldest, to keep the newest ", static_cast<long long>(CHAT_RECORDS_HELD));
  constexpr size_t ANSWERED = 0, UNANSWERED = 1;
  Bounded<2> alerts = bound_list<2>("AlertMessages", {ANSWERED_ALERTS_HELD, UNANSWERED_ALERTS_HELD},
                                    [](const Value& r) { return unanswered_alert_p(r) ? UNANSWERED : ANSWERED; });
  if (alerts.dropped[ANSWERED] > 0)
    log_warning("GETMESSAGES: ", static_cast<long long>(alerts.dropped[ANSWERED]),
                " answered alerts left out, the oldest, to keep the newest ",
                static_cast<long long>(ANSWERED_ALERTS_HELD));
  bool& told = client_state().session.told_unanswered_dropped;
  if (alerts.dropped[UNANSWERED] == 0) {
    if (alerts.held[UNANSWERED] < UNANSWERED_ALERTS_HELD) told = false;
    return;
  }
  log_warning("GETMESSAGES: ", static_cast<long long>(alerts.dropped[UNANSWERED]),
              " unanswered alerts left out, the oldest, to keep the newest ",
              static_cast<long long>(UNANSWERED_ALERTS_HELD));
  if (told) return;
  told = true;
  popup_notice(list({Value(DROPPED_ALERTS_TITLE), Value(DROPPED_ALERTS_TEXT)}), DROPPED_ALERTS_RANK);
}

bool store_update_messages(const Value& reply) {
  if (!reply.is_pair() || !reply.car().is_real() || !is_list(reply.cdr())) {
    log_warning("GETMESSAGES: the reply is not an update time followed by messages: " + door::excerpt(reply));
    return false;
  }
  const Value& update = reply.car();
  store_set(MAIN(), Value("LastUpdateTime"), update);
  store_set(MAIN(), Value("LastUpdateTimeLocal"), Value(sys::now));
  // The update time goes back to the server as it came; the clock shows it only when it is a time
  // a clock can show.
  if (client_state().screen.menu.truthy())
    glgui_widget_set(client_state().screen.menu, client_state().shell.clock_, sym("label"),
                     Value(seconds_formattable_p(update) ? seconds_to_string(update, "%T") : ""));

  std::vector<Value> messages = list_to_vector(reply.cdr());
  Value first(false);
  door::Skips skips("GETMESSAGES");
  bool accepted = false;
  for (auto it = messages.rbegin(); it != messages.rend(); ++it)
    if (record_message(*it, skips, &accepted)) first = *it;
  skips.finish();
  if (accepted) transfer_accepted();
  if (first.is_false()) return true;
  bound_message_lists();

  if (client_state().screen.messaging.truthy()) {
    if (client_state().widget.alert_list.truthy() && client_state().modules.build_alert_list) {
      glgui_widget_set(client_state().screen.messaging, client_state().widget.alert_list, sym("list"),
                       client_state().modules.build_alert_list());
      glgui_widget_set(client_state().screen.messaging, client_state().widget.alert_list, sym("offset"), Value(0));
    }
    if (client_state().widget.chat_user_list.truthy() && client_state().modules.build_chat_user_list) {
      glgui_widget_set(client_state().screen.messaging, client_state().widget.chat_user_list, sym("list"),
                       client_state().modules.build_chat_user_list());
      glgui_widget_set(client_state().screen.messaging, client_state().widget.chat_user_list, sym("offset"), Value(0));
    }
  }
  if (client_state().ui.mode == MODE_MESSAGING) return true;

  const Value& priority = list_ref(first, 2);
  Value records = main_ref(chat_priority(priority) ? "ChatMessages" : "AlertMessages", Value::null());
  if (!records.is_pair()) return true;
  const Value& record = records.car();
  if (!is_list(record) || list_length(record) < 3) return true;
  Value partner = list_ref(record, 1);
  if (client_state().ui.mode == MODE_CHAT && equal(partner, main_ref("ChatReceiver", Value("")))) {
    if (client_state().screen.chat.truthy() && client_state().widget.chat_list.truthy() &&
        client_state().modules.build_chat_list)
      glgui_widget_set(client_state().screen.chat, client_state().widget.chat_list, sym("list"),
                       client_state().modules.build_chat_list(partner));
    return true;
  }
  popup_request(list({Value(text_of(drawn_text(partner)) + " send:"), Value(text_of(drawn_text(list_ref(record, 2))))}),
                rank_of(priority));
  return true;
}

bool unanswered_alert_p(const Value& record) {
  const Value priority = list_ref_or(record, 3);
  return priority.is_real() && priority > Value(0);
}

Value expire_messages(const Value& records, const Value& max_age) {
  double limit = max_age.to_double();
  ListBuilder kept;
  for (Value r = records; r.is_pair(); r = r.cdr()) {
    const Value& rec = r.car();
    const double age = rec.is_pair() && rec.car().is_real() ? sys::now - rec.car().to_double() : std::nan("");
    if (!(age >= limit)) kept.push(rec);
  }
  return kept.finish();
}

Value with_list_end(const Value& records, const Value& end) {
  if (end.is_absent() || end.is_false() || end.is_null()) return records;
  return list_append(is_list(records) ? records : Value::null(), end);
}

}  // namespace tavimo
