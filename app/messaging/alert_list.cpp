/*
 * Draws the rows of the alert list and works out the two figures behind the messaging badge. Each
 * row is a closure over one record, and draw_alert_row paints it at the position and height the
 * list passes in. build_alert_list makes one such row for each stored alert. count_unanswered
 * derives the badge figures from the "ChatMessages" and "AlertMessages" entries of store "main".
 * unanswered keeps the result in a mutex-guarded static and recounts only when either entry is no
 * longer the identical object that was counted.
 */
#include "app/messaging/alert_list.h"

#include <mutex>
#include <set>

#include "app/messaging/common.h"
#include "app/resources/app_resources.h"
#include "app/shell/messages.h"
#include "colour/colour.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/draw.h"
#include "gui/frame/text.h"
#include "store/store.h"

namespace tavimo {

using namespace messaging;

namespace {

void draw_alert_row(const Value& rec, const Value& x, const Value& y, const Value& h) {
  using namespace glgui;
  // Records with fewer than five elements draw nothing, so the field accessors below never read
  // past a short list.
  if (!is_list(rec) || list_length(rec) < 5) return;
  // The fonts and the arrow image are loaded once, at the first row drawn, and shared by every row
  // afterwards.
  static const Value ascii16 = app_resource("ascii16.fnt"), ascii24 = app_resource("ascii24.fnt"),
                     arrow = app_resource("reply-arrow.img");
  // yc centres a 24-high line in the row: for h = 40, yc = y + 8.
  Value yc = y + (h - Value(24)) / Value(2);
  const Value p = alert::priority(rec);
  // A priority of 0, or one that is no number, leaves the sender column without a colour box.
  if (p.is_real() && !num_eq(p, Value(0))) draw_box(x, y, Value(75), h, priority_color_get(p));
  // Texts of any length are kept; the row draws at most the start of each, and "?" for a field
  // that is no text.
  draw_text_left(x + Value(5), yc, Value(70), Value(24), shown_text(alert::sender(rec)), ascii16, White);
  // An empty age text draws neither the age nor "ago".
  std::string age = record_age_text(alert::time(rec));
  if (!age.empty()) {
    draw_text_left(x + Value(265), y + Value(19), Value(90), Value(16), Value(age), ascii16, DarkGray);
    draw_text_left(x + Value(265), y + Value(3), Value(90), Value(16), Value("ago"), ascii16, DarkGray);
  }
  const Value reply = alert::reply(rec);
  // An answered record draws its answer line; the arrow is added only when the answer is a
  // non-empty string.
  if (reply.truthy()) {
    if (reply.is_string() && !reply.str().empty())
      draw_pixmap_left(x + Value(77), yc - Value(7), Value(23), Value(14), arrow, LightGray);
    draw_text_left(x + Value(102), yc - Value(5), Value(150), Value(16), shown_text(reply), ascii16, LightGray);
    yc = yc + Value(6);
  }
  draw_text_left(x + Value(75), yc, Value(185), Value(24), shown_text(alert::body(rec)), ascii24, White);
}

}  // namespace

Value alert_list_row(const Value& record) {
  // The lambda captures the record by value, so the row keeps drawing the record it was built from
  // even after the store changes; the width argument is not used.
  return row("alert-list-row", [record](const Value& x, const Value& y, const Value&, const Value& h) {
    draw_alert_row(record, x, y, h);
  });
}

Value build_alert_list() {
  Value alerts = main_ref("AlertMessages");
  ListBuilder rows;
  if (is_list(alerts))
    for (Value r = alerts; r.is_pair(); r = r.cdr()) rows.push(alert_list_row(r.car()));
  return rows.finish();
}

namespace {

// The menu's badge figures, counted once per write of either message list: the menu shows them at
// every frame. Each write stores a fresh entry, so the entries' identity tells whether the counts
// still hold.
struct Unanswered {
  // These hold the store entries that were counted, compared later by identity; false means
  // nothing has been counted yet.
  Value chats_entry = Value(false), alerts_entry = Value(false);
  bool made = false;
  int number = 0;
  Value highest = Value(1);
};

// The records are the car of a store entry; an entry that is not a pair yields false instead.
Value records_of(const Value& entry) { return entry.is_pair() ? entry.car() : Value(false); }

Unanswered count_unanswered(const Value& chats_entry, const Value& alerts_entry) {
  Unanswered u;
  u.chats_entry = chats_entry;
  u.alerts_entry = alerts_entry;
  Value chats = records_of(chats_entry);
  if (is_list(chats)) {
    // Only the first record of each partner in list order is looked at: with A(flag 0), A(flag 1),
    // B(flag 0) the count is 2, one for A and one for B.
    std::set<std::u32string> seen;
    for (Value r = chats; r.is_pair(); r = r.cdr()) {
      const Value& rec = r.car();
      if (!chat_record_p(rec)) continue;
      if (seen.insert(chat::partner(rec).str()).second) {
        const Value flag = chat::flag(rec);
        // The conversation counts when that first record's flag is numerically 0.
        if (flag.is_real() && num_eq(flag, Value(0))) ++u.number;
      }
    }
  }
  Value alerts = records_of(alerts_entry);
  Value best(-1);
  if (is_list(alerts))
    for (Value r = alerts; r.is_pair(); r = r.cdr()) {
      // Every alert waiting for an answer counts; a priority that is not a number has no colour.
      if (!alert_record_p(r.car())) continue;
      const Value p = alert::priority(r.car());
      if (!p.is_real()) continue;
      // Example: priorities 3, -8 and 12 add 2 to number (3 and 12), and best ends at 3, because
      // 12 is above 9.
      if (p > Value(0)) ++u.number;
      if (p <= Value(9) && p > best) best = p;
    }
  // When no priority of at most 9 is found, best stays -1 and the highest becomes 1.
  u.highest = num_eq(best, Value(-1)) ? Value(1) : best;
  u.made = true;
  return u;
}

Unanswered unanswered() {
  static const Value main("main"), chats_key("ChatMessages"), alerts_key("AlertMessages");
  static std::mutex m;
  static Unanswered counted;
  // The lock lets the identity check, the recount and the copy-out happen as one step for
  // concurrent callers.
  std::lock_guard<std::mutex> g(m);
  Value chats = store_entry(main, chats_key), alerts = store_entry(main, alerts_key);
  // The figures are counted again when nothing has been counted yet or when either store entry has
  // been replaced.
  if (!counted.made || !chats.identical(counted.chats_entry) || !alerts.identical(counted.alerts_entry))
    counted = count_unanswered(chats, alerts);
  // The caller gets a copy made while the lock is held.
  return counted;
}

}  // namespace

int unanswered_message_number_get() { return unanswered().number; }

Value unanswered_message_highest_priority_value_get() { return unanswered().highest; }

}  // namespace tavimo
