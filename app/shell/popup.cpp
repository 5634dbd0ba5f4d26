/*
 * Queues pop-up requests and drives the pop-up's five widgets from the event hook. A request
 * arrives in one of two ways. Either it is stored under "popup-text" of store "main" and queued by
 * take_stored at the next event or hide, or it comes through popup_request or popup_notice, which
 * store it, queue it at once and mark it taken so that it is not queued twice. popup_event shows
 * the highest-ranked, newest waiting request while the box is hidden; otherwise it shrinks the
 * timer bar and hides the pop-up after 4 seconds. All bookkeeping lives in one function-local
 * PopupState, which popup_reset replaces whole.
 */
#include "app/shell/popup.h"

#include <sysexits.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/resources/app_resources.h"
#include "app/shell/menu.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/box.h"
#include "gui/frame/glgui.h"
#include "gui/frame/label.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/hooks.h"
#include "store/store.h"

namespace tavimo {

namespace {

const char* const MAIN = "main";
const char* const KEY = "popup-text";

// One queued request: rank orders it first and seq breaks ties, a larger seq being newer; notice
// is handed to shown_notice when the request is shown.
struct Waiting {
  Value request;
  int rank;
  uint64_t seq;
  bool notice;
};

struct PopupState {
  // Unordered: enqueue appends, and both the eviction and the choice of the next request scan the
  // vector with the same rank-then-seq ordering.
  std::vector<Waiting> waiting;
  // Pre-incremented in enqueue, so the first request gets seq 1 and every later one a larger
  // number.
  uint64_t seq = 0;
  // The last request taken up from "popup-text", and the time it was stored, so that it is queued
  // only once.
  Value taken = Value(false);
  double taken_stamp = -1.0;
  // When the visible pop-up was shown; 0.0 at start, so the widgets, created visible, go at once.
  double shown_at = 0.0;
  // Whether the visible pop-up reports one of the client's own failures: a tap leaves the user
  // where they are.
  bool shown_notice = false;
};

PopupState& state() {
  static PopupState s;
  return s;
}

// The new request is always appended, even when its rank is below every waiting one. Eviction
// happens before the append, so the size never passes popup_queue_limit. For example, with 16
// waiting of ranks 1 and 3, the rank-1 entry with the smallest seq goes.
void enqueue(const Value& request, int rank, bool notice = false) {
  PopupState& s = state();
  if (s.waiting.size() >= popup_queue_limit) {
    // The oldest of the lowest rank makes room.
    auto victim = std::min_element(s.waiting.begin(), s.waiting.end(), [](const Waiting& a, const Waiting& b) {
      return a.rank != b.rank ? a.rank < b.rank : a.seq < b.seq;
    });
    s.waiting.erase(victim);
  }
  s.waiting.push_back({request, rank, ++s.seq, notice});
}

// Queues what was stored under "popup-text" since it was last looked at.
void take_stored() {
  PopupState& s = state();
  Value p = store_ref(Value(MAIN), Value(KEY));
  // False (nothing stored, or withdrawn by hide_popup) queues nothing.
  if (!p.truthy()) return;
  double stamp = store_timestamp(Value(MAIN), Value(KEY));
  // Both the value and its store timestamp must match to count as taken, so storing an equal
  // request again, which gives a new timestamp, queues it once more.
  if (eq(p, s.taken) && stamp == s.taken_stamp) return;
  s.taken = p;
  s.taken_stamp = stamp;
  // Requests found only in the store get rank 1 and are never notices.
  enqueue(p, 1);
}

// Only the box's flag is read; set_all_hidden keeps all five widgets in step with it.
bool hidden() {
  return glgui_widget_get(client_state().screen.popup, client_state().shell.popup_box, sym("hidden")).truthy();
}

void set_all_hidden(bool h) {
  for (const Value* id :
       {&client_state().shell.popup_box, &client_state().shell.popup_label, &client_state().shell.popup_text,
        &client_state().shell.popup_close_text, &client_state().shell.popup_timer})
    glgui_widget_set(client_state().screen.popup, *id, sym("hidden"), Value(h));
}

void show(const Value& request, bool notice) {
  set_all_hidden(false);
  // The timer bar starts at the message's full width; popup_event narrows it from the next event
  // on.
  glgui_widget_set(client_state().screen.popup, client_state().shell.popup_timer, sym("w"),
                   glgui_widget_get(client_state().screen.popup, client_state().shell.popup_text, sym("w")));
  // For a pair, the car is the title and the cadr the message, or the empty message when the cdr
  // is not a pair; any other value goes whole into the message under an empty title.
  if (request.is_pair()) {
    glgui_widget_set(client_state().screen.popup, client_state().shell.popup_label, sym("label"), request.car());
    glgui_widget_set(client_state().screen.popup, client_state().shell.popup_text, sym("label"),
                     request.cdr().is_pair() ? request.cdr().car() : Value(""));
  } else {
    glgui_widget_set(client_state().screen.popup, client_state().shell.popup_label, sym("label"), Value(""));
    glgui_widget_set(client_state().screen.popup, client_state().shell.popup_text, sym("label"), request);
  }
  // shown_at starts the 4-second clock that popup_event measures against sys::now.
  state().shown_at = sys::now;
  state().shown_notice = notice;
}

// Whether the screen shown holds an edit that leaving it would abandon: the open phonebook
// editor. Text typed in a chat is not one: the keyboard line is shared by every chat and keeps it.
bool edit_open() {
  const ScreenState& ui = client_state().ui;
  return ui.mode == MODE_PHONEBOOK && ui.phonebook_editor_shown.truthy();
}

// Stores first, then records the stored value and its timestamp as taken, so that take_stored at
// the next event does not queue the request a second time with rank 1. Storing false withdraws any
// stored request and queues nothing.
void store_request(const Value& request, int rank, bool notice) {
  store_set(Value(MAIN), Value(KEY), request);
  PopupState& s = state();
  s.taken = store_ref(Value(MAIN), Value(KEY));
  s.taken_stamp = store_timestamp(Value(MAIN), Value(KEY));
  if (request.truthy()) enqueue(request, rank, notice);
}

}  // namespace

// The box is three quarters of the screen width, starting at w/8, and spans h/2 to h/2 + h/4. On
// 800x600 that is x 100..700 and y 300..450. The title takes the 25 pixels at Y+H-25, and the
// wrapped text starts at Y+10 with height H-37. The hint and the timer bar share the 12-pixel
// strip at Y.
void init_gui_popup() {
  int w = glgui_width_get(), h = glgui_height_get();
  Value X = num_div(Value(w), Value(8));
  Value Y = num_div(Value(h), Value(2));
  Value W = num_mul(Value(3), num_div(Value(w), Value(4)));
  Value H = num_div(Value(h), Value(4));
  client_state().screen.popup = make_glgui();
  client_state().shell.popup_box = glgui_box(client_state().screen.popup, X, Y, W, H, color_fade(Black, Value(0.75)));
  glgui_widget_set(client_state().screen.popup, client_state().shell.popup_box, sym("rounded"), Value(true));
  glgui_widget_set(client_state().screen.popup, client_state().shell.popup_box, sym("callback"),
                   Value::procedure("hide-popup-click", 5, 5, [](std::span<const Value> a) {
                     hide_popup_click(a[0], a[1], static_cast<int>(a[2].to_int()), a[3], a[4]);
                     return Value::void_();
                   }));
  client_state().shell.popup_label = glgui_label(client_state().screen.popup, X, num_sub(num_add(Y, H), Value(25)), W,
                                                 Value(25), Value(""), app_resource("ascii24.fnt"), White);
  glgui_widget_set(client_state().screen.popup, client_state().shell.popup_label, sym("align"), Value(GUI_ALIGNCENTER));
  client_state().shell.popup_text =
      glgui_label_wrapped(client_state().screen.popup, X, num_add(Y, Value(10)), W, num_sub(H, Value(37)), Value(""),
                          app_resource("ascii16.fnt"), White);
  glgui_widget_set(client_state().screen.popup, client_state().shell.popup_text, sym("align"), Value(GUI_ALIGNCENTER));
  client_state().shell.popup_close_text =
      glgui_label(client_state().screen.popup, X, Y, W, Value(12), Value("Touch to see Message"),
                  app_resource("ascii12.fnt"), White);
  glgui_widget_set(client_state().screen.popup, client_state().shell.popup_close_text, sym("align"),
                   Value(GUI_ALIGNCENTER));
  // Created last, over the hint's strip; popup_event shrinks its width.
  client_state().shell.popup_timer = glgui_box(client_state().screen.popup, X, Y, W, Value(12), White);
}

void show_popup() {
  Value request = store_ref(Value(MAIN), Value(KEY), Value(""));
  // The request shown here is taken: it is not queued again.
  PopupState& s = state();
  // The shown request is shown as a non-notice.
  s.taken = request;
  s.taken_stamp = store_timestamp(Value(MAIN), Value(KEY));
  show(request, false);
}

void hide_popup() {
  // A request stored since the last event must not be lost with the one shown.
  take_stored();
  set_all_hidden(true);
  // With the store set to false, take_stored returns early until something new is stored.
  store_set(Value(MAIN), Value(KEY), Value(false));
}

void hide_popup_click(const Value&, const Value&, int, const Value&, const Value&) {
  const bool notice = state().shown_notice;
  hide_popup();
  // The no-connection exit comes before the notice check, so even a notice ends the program in
  // that state.
  if (client_state().session.no_connection) sys::exit_process(EX_UNAVAILABLE);
  if (notice || edit_open()) return;
  // The chat is left only when the chat screen's module has set leave_chat.
  if (client_state().ui.mode == MODE_CHAT && client_state().modules.leave_chat) client_state().modules.leave_chat();
  // The menu's widgets are touched only when the menu screen has been built.
  if (client_state().screen.menu.truthy()) {
    glgui_widget_set(client_state().screen.menu, client_state().shell.navigation_bar, sym("value"),
                     Value(MODE_MESSAGING));
    // The messaging screen has the menu bar, whatever screen hid it.
    for (const Value* id : {&client_state().shell.navigation_bar, &client_state().shell.message_number,
                            &client_state().shell.reminder_number})
      glgui_widget_set(client_state().screen.menu, *id, sym("hidden"), Value(false));
  }
  log_remote(Value("Screen: Messaging"));
  client_state().ui.mode = MODE_MESSAGING;
}

void popup_request(const Value& request, int rank) { store_request(request, rank, false); }

void popup_notice(const Value& request, int rank) { store_request(request, rank, true); }

void popup_event() {
  PopupState& s = state();
  // Taken first, so that a request stored since the last event competes in this event's choice.
  take_stored();
  if (hidden()) {
    if (s.waiting.empty()) return;
    // Same ordering as the eviction, taking the maximum instead: highest rank, then largest seq.
    // For example, among (rank 2, seq 5), (rank 3, seq 1) and (rank 3, seq 4), seq 4 is shown.
    auto next = std::max_element(s.waiting.begin(), s.waiting.end(), [](const Waiting& a, const Waiting& b) {
      return a.rank != b.rank ? a.rank < b.rank : a.seq < b.seq;
    });
    Value request = next->request;
    const bool notice = next->notice;
    s.waiting.erase(next);
    show(request, notice);
    return;
  }
  double age = sys::now - s.shown_at;
  Value w = glgui_widget_get(client_state().screen.popup, client_state().shell.popup_text, sym("w"));
  // With w = 600 and age 1.0: 600 × 3.0 × 0.25 = 450. At age 4.5 the value is -75, which the next
  // line clamps to 0.
  Value bar = fix(num_mul(num_mul(w, Value(4.0 - age)), Value(0.25)));
  glgui_widget_set(client_state().screen.popup, client_state().shell.popup_timer, sym("w"), num_max(bar, Value(0)));
  // Hidden only at the first event strictly past 4.0 s; the next waiting request appears at a
  // later event, since this one ends here.
  if (age > 4.0) {
    hide_popup();
    if (client_state().session.no_connection) sys::exit_process(EX_UNAVAILABLE);
  }
}

size_t popup_waiting() { return state().waiting.size(); }

void popup_drop_waiting() { state().waiting.clear(); }

// A fresh state has shown_at 0.0, so at the first event the visible widgets are far past 4 seconds
// old and are hidden.
void popup_reset() { state() = PopupState(); }

}  // namespace tavimo
