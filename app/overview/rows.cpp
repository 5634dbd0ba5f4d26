#include "app/overview/rows.h"

#include <cmath>
#include <set>
#include <string>

#include "app/overview/overview.h"
#include "app/resources/app_resources.h"
#include "app/shell/door.h"
#include "app/shell/priority.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/vital_range.h"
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

// The width of a vital-sign column.
constexpr int VITAL_WIDTH = 37;

// The (room key) pairs whose value is shown as not available and has been logged; a key leaves
// the set once its value can be shown again, so that the next bad value is logged once more.
std::set<std::string>& reported() {
  static std::set<std::string> s;
  return s;
}

// The text of a vital sign: false for no value, the decimal digits of its integer part (truncated
// toward zero) for a finite real within range whose digits fit the column, otherwise the
// not-available mark, logged once.
Value vital_text(const Value& room, const VitalRange& range, const Value& stored, const Value& shown,
                 const Value& font) {
  // The key of the log mark, made only when there are marks to forget or one to set.
  auto mark_of = [&] { return (room.is_string() ? room.utf8() : std::string()) + " " + range.key; };
  auto forget = [&] {
    if (!reported().empty()) reported().erase(mark_of());
  };
  if (stored.is_false()) {
    forget();
    return stored;
  }
  if (shown.is_real()) {
    double d = shown.to_double();
    if (std::isfinite(d) && d >= range.lo && d <= range.hi) {
      Value text(number_to_string(fix(shown)));
      if (num_le(glgui::stringwidth(text, font), Value(VITAL_WIDTH))) {
        forget();
        return text;
      }
    }
  }
  if (std::string id = mark_of(); reported().insert(id).second)
    log_warning(id + " " + door::excerpt(stored, 40) + " is not shown: not a number from " + std::to_string(range.lo) +
                " to " + std::to_string(range.hi));
  return Value(NOT_AVAILABLE);
}

void draw_vital(const Value& x, const Value& y, const Value& text, const Value& num24, const Value& ascii24,
                const Value& colour) {
  if (text.is_false()) return;
  bool mark = text.is_string() && text.utf8() == NOT_AVAILABLE;
  glgui::draw_text_right(x, y, Value(VITAL_WIDTH), Value(24), text, mark ? ascii24 : num24, colour);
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
  static const Value PHASE("phase"), HR("hr"), HR_SOURCE("hr_source"), SPO2("spo2"), CO2_ET("co2_et");
  Value y1 = num_add(y, num_div(num_sub(h, Value(24)), Value(2)));
  int64_t count = page_number_get(room);
  Value top = highest_priority_value_of_pages_get(room);
  Value page_colour = priority_color_get(top);

  Value name_colour = count == 0 || !num_ge(top, Value(0)) ? White : page_colour;
  draw_text_left(num_add(x, Value(3)), y1, Value(82), Value(24), room, ascii24, name_colour);

  Value phase = store_ref(room, PHASE);
  if (phase.is_fixnum() && phase.as_fixnum() >= 0 && phase.as_fixnum() <= 3)
    draw_pixmap_left(num_add(x, Value(85)), y1, Value(30), Value(24), list_ref(phases, phase.as_fixnum()),
                     phase.as_fixnum() == 0 ? DarkGray : White);

  Value hr_v = store_ref(room, HR);
  Value hr = vital_text(room, HR_RANGE, hr_v, hr_v, num24);
  draw_vital(num_add(x, Value(143)), y1, hr, num24, ascii24, hr_colour(store_ref(room, HR_SOURCE)));

  Value spo2_v = store_ref(room, SPO2);
  draw_vital(num_add(x, Value(188)), y1, vital_text(room, SPO2_RANGE, spo2_v, spo2_v, num24), num24, ascii24, White);

  Value co2 = store_ref(room, CO2_ET);
  Value co2_mmhg = co2.is_real() && std::isfinite(co2.to_double()) ? num_mul(co2, Value(7.5)) : co2;
  draw_vital(num_add(x, Value(233)), y1, vital_text(room, CO2_RANGE, co2, co2_mmhg, num24), num24, ascii24, Orange);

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

void overview_rows_reset() {
  if (client_state().screen.overview.truthy() && client_state().overview.numeric_list.truthy())
    glgui_list_reset(client_state().screen.overview, client_state().overview.numeric_list, build_numeric_list());
}

}  // namespace tavimo
