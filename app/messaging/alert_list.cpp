#include "app/messaging/alert_list.h"

#include <set>

#include "app/messaging/common.h"
#include "app/resources/app_resources.h"
#include "colour/colour.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/draw.h"
#include "gui/frame/text.h"

namespace tavimo {

using namespace messaging;

namespace {

void draw_alert_row(const Value& rec, const Value& x, const Value& y, const Value& h) {
  using namespace glgui;
  if (!alert_record_p(rec)) return;
  static const Value ascii16 = app_resource("ascii16.fnt"), ascii24 = app_resource("ascii24.fnt"),
                     arrow = app_resource("reply-arrow.img");
  Value yc = num_add(y, num_div(num_sub(h, Value(24)), Value(2)));
  const Value& p = list_ref(rec, 3);
  if (!num_eq(p, Value(0))) draw_box(x, y, Value(75), h, priority_color_get(p));
  draw_text_left(num_add(x, Value(5)), yc, Value(70), Value(24), list_ref(rec, 1), ascii16, White);
  std::string age = age_text(num_sub(main_ref("LastUpdateTime", Value(0)), list_ref(rec, 0)));
  if (!age.empty()) {
    draw_text_left(num_add(x, Value(265)), num_add(y, Value(19)), Value(90), Value(16), Value(age), ascii16, DarkGray);
    draw_text_left(num_add(x, Value(265)), num_add(y, Value(3)), Value(90), Value(16), Value("ago"), ascii16, DarkGray);
  }
  const Value& reply = list_ref(rec, 4);
  if (reply.truthy()) {
    if (reply.is_string() && !reply.str().empty())
      draw_pixmap_left(num_add(x, Value(77)), num_sub(yc, Value(7)), Value(23), Value(14), arrow, LightGray);
    draw_text_left(num_add(x, Value(102)), num_sub(yc, Value(5)), Value(150), Value(16),
                   reply.is_string() ? reply : Value(""), ascii16, LightGray);
    yc = num_add(yc, Value(6));
  }
  draw_text_left(num_add(x, Value(75)), yc, Value(185), Value(24), list_ref(rec, 2), ascii24, White);
}

}  // namespace

Value alert_list_row(const Value& record) {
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

int unanswered_message_number_get() {
  int n = 0;
  Value chats = main_ref("ChatMessages");
  if (is_list(chats)) {
    std::set<std::u32string> seen;
    for (Value r = chats; r.is_pair(); r = r.cdr()) {
      const Value& rec = r.car();
      if (!chat_record_p(rec)) continue;
      if (seen.insert(list_ref(rec, 1).str()).second) {
        const Value& flag = list_ref(rec, 3);
        if (flag.is_real() && num_eq(flag, Value(0))) ++n;
      }
    }
  }
  Value alerts = main_ref("AlertMessages");
  if (is_list(alerts))
    for (Value r = alerts; r.is_pair(); r = r.cdr())
      if (alert_record_p(r.car()) && num_gt(list_ref(r.car(), 3), Value(0))) ++n;
  return n;
}

int unanswered_message_highest_priority_value_get() {
  Value alerts = main_ref("AlertMessages");
  Value best(-1);
  if (is_list(alerts))
    for (Value r = alerts; r.is_pair(); r = r.cdr()) {
      if (!alert_record_p(r.car())) continue;
      const Value& p = list_ref(r.car(), 3);
      if (num_le(p, Value(9)) && num_gt(p, best)) best = p;
    }
  if (num_eq(best, Value(-1))) return 1;
  return static_cast<int>(fix(best).to_int());
}

}  // namespace tavimo
