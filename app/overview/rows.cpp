#include "app/overview/rows.h"

#include <cmath>
#include <string>

#include "app/overview/overview.h"
#include "app/resources/app_resources.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "colour/colour.h"
#include "core/log.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/buttons/list.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/text.h"
#include "store/store.h"

namespace tavimo {

namespace {

const Value& MAIN() {
  static const Value s("main");
  return s;
}

// The decimal digits of a number's integer part (truncated toward zero), or false when the value
// is not a finite real number.
Value integer_text(const Value& v) {
  if (!v.is_real()) return Value(false);
  if (v.is_flonum() && !std::isfinite(v.as_flonum())) return Value(false);
  return Value(number_to_string(fix(v)));
}

Value hr_colour(const Value& source) {
  if (source.is_false()) return Green;
  if (!source.is_string()) return DarkGray;
  std::string s = source.utf8();
  if (s == "ECG1") return Green;
  if (s == "PLETH") return White;
  if (s == "BP1") return Red;
  return DarkGray;
}

void draw_row(const Value& room, const Value& x, const Value& y, const Value& w, const Value& h) {
  using namespace glgui;
  static const Value ascii24 = app_resource("ascii24.fnt"), num24 = app_resource("num24.fnt"),
                     num18 = app_resource("num18.fnt"), bubble = app_resource("popup.img"),
                     phases = app_resource("phase-labels");
  Value y1 = num_add(y, num_div(num_sub(h, Value(24)), Value(2)));
  int64_t count = page_number_get(room);
  Value top = highest_priority_value_of_pages_get(room);
  Value page_colour = priority_color_get(top);

  Value name_colour = count == 0 || !num_ge(top, Value(0)) ? White : page_colour;
  draw_text_left(num_add(x, Value(3)), y1, Value(82), Value(24), room, ascii24, name_colour);

  Value phase = store_ref(room, Value("phase"));
  if (phase.is_fixnum() && phase.as_fixnum() >= 0 && phase.as_fixnum() <= 3)
    draw_pixmap_left(num_add(x, Value(85)), y1, Value(30), Value(24), list_ref(phases, phase.as_fixnum()),
                     phase.as_fixnum() == 0 ? DarkGray : White);

  Value hr = integer_text(store_ref(room, Value("hr")));
  Value source = store_ref(room, Value("hr_source"));
  if (hr.truthy()) draw_text_right(num_add(x, Value(143)), y1, Value(37), Value(24), hr, num24, hr_colour(source));

  Value spo2 = integer_text(store_ref(room, Value("spo2")));
  if (spo2.truthy()) draw_text_right(num_add(x, Value(188)), y1, Value(37), Value(24), spo2, num24, White);

  Value co2 = store_ref(room, Value("co2_et"));
  Value co2_mmhg = co2.is_real() ? integer_text(num_mul(co2, Value(7.5))) : Value(false);
  if (co2_mmhg.truthy()) draw_text_right(num_add(x, Value(233)), y1, Value(37), Value(24), co2_mmhg, num24, Orange);

  if (count > 0) {
    // The bubble's left edge is w - 30: the list starts at x 0.
    Value bx = num_sub(w, Value(30));
    draw_pixmap_left(bx, y1, Value(30), Value(28), bubble, page_colour);
    draw_text_center(bx, num_add(y1, Value(3)), Value(30), Value(28), Value(std::to_string(count)), num18, page_colour);
  }
}

}  // namespace

Value numeric_list_element(const Value& room) {
  return Value::procedure("numeric-list-element", 7, 7, [room](std::span<const Value> a) {
    draw_row(room, a[2], a[3], a[4], a[5]);
    return Value::void_();
  });
}

Value build_numeric_list() {
  Value rooms = store_ref(MAIN(), Value("myRooms"));
  ListBuilder rows;
  if (is_list(rooms))
    for (Value r = rooms; r.is_pair(); r = r.cdr()) rows.push(numeric_list_element(r.car()));
  return rows.finish();
}

Value priority_color_get(const Value& priority) {
  if (!priority.is_real()) return Black;
  if (num_eq(priority, Value(3))) return Red;
  if (num_eq(priority, Value(2))) return Orange;
  if (num_eq(priority, Value(1))) return Blue;
  if (num_eq(priority, Value(-7))) return color_fade(Red, Value(0.2));
  if (num_eq(priority, Value(-8))) return color_fade(Orange, Value(0.2));
  if (num_eq(priority, Value(-9))) return color_fade(Blue, Value(0.2));
  return Black;
}

void overview_rows_reset() {
  if (gui::overview.truthy() && numeric_list.truthy())
    glgui_list_reset(gui::overview, numeric_list, build_numeric_list());
}

}  // namespace tavimo
