/*
 * Runs the scrolling list widget. offset counts rows scrolled from the top. It may be fractional
 * while dragging and is rounded to a whole row on release. list_draw draws the visible slots
 * bottom-up and maps each slot to a row index counted from the top. list_input keeps a press in
 * old, the press and last y in fsty and oldy, and movement in drag. A motion past a small dead
 * zone scrolls and marks a drag. A release without a drag selects the tapped row, stores it in
 * current and calls the callback. A key release calls key_callback with current.
 */
#include "gui/buttons/list.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "colour/colour.h"
#include "gui/buttons/util.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/widget.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo {

using namespace glgui::buttons_detail;

namespace {

// Row pitches below one pixel are not supported; they are taken as one pixel so that the number
// of rows stays finite.
double pitch(const Value& dh) { return std::max(1.0, dbl(dh)); }

// Floor modulo of non-negative pitches: the leftover height below one row.
double floor_mod(double a, double b) { return a - b * std::floor(a / b); }

// A missing or non-real offset is treated as no scroll.
double offset_of(const Value& offset) { return offset.is_real() ? dbl(offset) : 0.0; }

// Pops the clip rectangle also when a row procedure raises.
struct ClipScope {
  // RAII: the clip pushed here is popped in the destructor. Copying is deleted, so a single scope
  // can never pop twice.
  ClipScope(double x1, double y1, double x2, double y2) { glCoreClipPush(Value(x1), Value(y1), Value(x2), Value(y2)); }
  ~ClipScope() { glCoreClipPop(); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;
};

void set(const Value& g, const Value& id, const Value& key, const Value& v) { glgui_widget_set(g, id, key, v); }
void set(const Value& g, const Value& id, const char* name, const Value& v) = delete;  // keys are key:: symbols

}  // namespace

namespace glgui {
namespace {

// Lists take focus by default. current -1 means no row is selected, and a false bordercolor draws
// no border.
const WidgetKind& list_kind() {
  static const WidgetKind kind("list", list_draw, list_input,
                               {{key::hidden, Value(false)},
                                {key::offset, Value(0.0)},
                                {key::fxoffset, Value(0)},
                                {key::current, Value(-1)},
                                {key::focus, Value(true)},
                                {key::old, Value(false)},
                                {key::drag, Value(false)},
                                {key::autohidebar, Value(false)},
                                {key::oldy, Value(0)},
                                {key::fsty, Value(0)},
                                {key::bordercolor, Value(false)}});
  return kind;
}

}  // namespace
}  // namespace glgui

// An absent key_callback is stored as false. The two background shades alternate by row index.
Value glgui_list(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& dh,
                 const Value& rows, const Value& callback, const Value& key_callback) {
  return glgui::list_kind().add(g, {{key::x, x},
                                    {key::y, y},
                                    {key::w, w},
                                    {key::h, h},
                                    {key::callback, callback},
                                    {key::key_callback, key_callback.is_absent() ? Value(false) : key_callback},
                                    {key::list, rows},
                                    {key::dh, dh},
                                    {key::bgcol1, color_shade(White, Value(0.2))},
                                    {key::bgcol2, color_shade(White, Value(0.25))}});
}

// Clears the selection and scrolls to the top. The result is the one from the offset write.
bool glgui_list_reset(const Value& g, const Value& id, const Value& rows) {
  set(g, id, key::list, rows);
  set(g, id, key::current, Value(-1));
  return glgui_widget_set(g, id, key::offset, Value(0));
}

namespace glgui {

void list_draw(const Value& g, const Value& id) {
  double x = dbl(wdyn(g, id, key::x)), y = dbl(wdyn(g, id, key::y));
  double w = dbl(wdyn(g, id, key::w)), h = dbl(wdyn(g, id, key::h));
  Value rows = wget(g, id, key::list);
  Value bgcol1 = wget(g, id, key::bgcol1), bgcol2 = wget(g, id, key::bgcol2), border = wget(g, id, key::bordercolor);
  double dh = pitch(wget(g, id, key::dh));
  // n counts whole visible slots. For h=100 and dh=30, n=3, and the leftover 10 pixels are split
  // above and below.
  int64_t n = static_cast<int64_t>(std::floor(h / dh));
  double offset = offset_of(wget(g, id, key::offset));
  double whole = std::trunc(offset);
  // frac is the part-row scroll in pixels. For offset 1.5 and dh=30, whole is 1 and frac is 15.
  double frac = (offset - whole) * dh;
  int64_t current = fixi(dbl(wget(g, id, key::current)));
  bool autohide = wget(g, id, key::autohidebar).truthy();
  std::vector<Value> procs = list_to_vector(rows);
  auto len = static_cast<int64_t>(procs.size());
  bool fits = len <= n;
  // The bar is hidden only when autohide is on and every row fits.
  bool bar = !autohide || !fits;

  ClipScope clip(x, y, x + w, y + h);
  glCoreColor(White);
  if (border.truthy()) draw_box(Value(x - 1), Value(y - 1), Value(w + 2), Value(h + 2), border);

  double rem = floor_mod(h, dh);
  // While part-scrolled, one extra slot at each end covers the partly visible rows.
  int64_t first = frac == 0.0 ? 0 : -1, last = frac == 0.0 ? n - 1 : n;
  // With a bar, rows stop 8 pixels short of the right edge to leave room for it.
  double rw = bar ? w - 8 : w, rh = dh - 2;
  for (int64_t i = first; i <= last; i++) {
    double yi = y + rem / 2 + frac + static_cast<double>(i) * dh;
    // Slot i counts up from the bottom, and the index counts down from the top. With whole=1 and
    // n=3, the top slot i=2 holds row 1 and the bottom slot i=0 holds row 3.
    int64_t idx = static_cast<int64_t>(whole) + n - 1 - i;
    bool valid = idx >= 0 && idx < len;
    // Slots outside the rows are still striped. A negative index leaves remainder -1 and takes
    // bgcol2.
    Value bg = idx % 2 == 0 ? bgcol1 : bgcol2;
    if (bg.truthy()) draw_box(Value(x), Value(yi + 1), Value(rw), Value(rh), bg);
    if (valid && procs[static_cast<size_t>(idx)].is_procedure())
      procs[static_cast<size_t>(idx)](g, id, Value(x), Value(yi + 1), Value(rw), Value(rh), Value(idx == current));
  }

  if (bar) {
    // The bar height is proportional to n/len. Example: n=3, len=12, h=120 gives sh=30. offset 0
    // puts the bar at the top, and offset 9 gives sy=90, which puts it at the bottom.
    double sh = fits ? h : static_cast<double>(n) / static_cast<double>(len) * h;
    double sy = sh == h ? 0.0 : (h - sh) * offset / static_cast<double>(len - n);
    draw_box(Value(x + w - 6), Value(y + h - sy - sh), Value(5), Value(sh), DimGray);
  }
}

Value list_input(const Value& g, const Value& id, const Value& type, const Value& x, const Value& y) {
  int64_t lx = fixi(dbl(wdyn(g, id, key::x))), ly = fixi(dbl(wdyn(g, id, key::y)));
  int64_t lw = fixi(dbl(wdyn(g, id, key::w))), lh = fixi(dbl(wdyn(g, id, key::h)));
  Value callback = wget(g, id, key::callback);
  int64_t dh = fixi(pitch(wget(g, id, key::dh)));
  int64_t n = static_cast<int64_t>(std::floor(static_cast<double>(lh) / static_cast<double>(dh)));
  Value rows = wget(g, id, key::list);
  double offset = offset_of(wget(g, id, key::offset));
  auto len = static_cast<int64_t>(list_length(rows));
  // Scrolling stops when the last row reaches the bottom slot. It never goes negative when
  // everything fits.
  double maxoff = std::max(0.0, static_cast<double>(len - n));
  bool old = wget(g, id, key::old).truthy();
  bool focus = wget(g, id, key::focus).truthy();
  bool drag = wget(g, id, key::drag).truthy();
  int64_t oldy = fixi(dbl(wget(g, id, key::oldy))), fsty = fixi(dbl(wget(g, id, key::fsty)));
  // Half of the leftover strip, matching the centring used in list_draw.
  double half = 0.5 * floor_mod(static_cast<double>(lh), static_cast<double>(dh));
  int64_t ex = fixi(dbl(x)), ey = fixi(dbl(y));
  bool inside = lx < ex && ex < lx + lw && ly < ey && ey < ly + lh;
  auto clamp = [&](double v) { return std::clamp(v, 0.0, maxoff); };

  if (is_type(type, EVENT_MOTION) && old) {
    // The dead zone around the press point keeps a tap a tap.
    if (std::abs(ey - fsty) <= 5) return Value(inside);
    double dy = static_cast<double>(oldy - ey);  // positive when the pointer moves down
    // fine moves one row for each pitch the pointer travels. coarse moves half the full scroll
    // range across the list's height.
    double fine = clamp(offset - dy / static_cast<double>(dh));
    double coarse = lh > 0 ? clamp(offset - 0.5 * maxoff * dy / static_cast<double>(lh)) : fine;
    double next = fine;
    // For motions of at least half a pitch, the faster of the two wins in the direction of travel.
    // Example: dh=30, lh=300, 50 rows (maxoff 40), offset 10 and dy=30 give fine 9 and coarse 8,
    // so offset becomes 8.
    if (std::abs(dy) >= static_cast<double>(dh) / 2) next = dy < 0 ? std::max(fine, coarse) : std::min(fine, coarse);
    set(g, id, key::offset, Value(next));
    set(g, id, key::oldy, y);
    set(g, id, key::drag, Value(true));
    return Value(inside);
  }
  // The press claims the event and records y twice: fsty anchors the dead zone and oldy tracks the
  // drag.
  if (inside && is_type(type, EVENT_BUTTON1DOWN)) {
    set(g, id, key::oldy, y);
    set(g, id, key::fsty, y);
    set(g, id, key::old, Value(true));
    set(g, id, key::drag, Value(false));
    return Value(true);
  }
  if (is_type(type, EVENT_BUTTON1UP) && old) {
    Value stored = wget(g, id, key::offset);
    // Only a fractional stored offset is snapped to the nearest whole row. The row test below
    // still uses the unsnapped offset.
    if (!(stored.is_real() && num_is_integer(stored))) set(g, id, key::offset, Value(std::floor(offset + 0.5)));
    if (!drag && inside && callback.truthy()) {
      // Distance of the tap below the top of the rows; the leftover strips above and below the
      // rows hold no row.
      double below_top = static_cast<double>(ly + lh) - (dbl(y) + half);
      if (below_top >= 0 && below_top < static_cast<double>(n * dh)) {
        int64_t idx = fixi(below_top / static_cast<double>(dh) + offset);
        // The check against fixi(offset) rejects rows above the first one in view.
        if (idx >= 0 && idx >= fixi(offset) && idx < len) {
          set(g, id, key::current, Value(static_cast<long long>(idx)));
          // current is updated whenever a callback is set, but only a procedure is called.
          if (callback.is_procedure()) callback(g, id, type, x, y);
        }
      }
    }
    set(g, id, key::old, Value(false));
    set(g, id, key::drag, Value(false));
    return Value(inside);
  }
  if (focus && is_type(type, EVENT_KEYRELEASE)) {
    Value key_callback = wget(g, id, key::key_callback);
    Value current = wget(g, id, key::current);
    // key_callback gets the event's x argument and current, and only when it is a procedure and
    // both are truthy.
    if (key_callback.truthy() && current.truthy() && key_callback.is_procedure()) key_callback(x, current);
    return Value(inside);
  }
  if (inside) return Value(true);
  set(g, id, key::old, Value(false));
  return Value(false);
}

const Value& list_draw_handle() { return list_kind().draw_handle(); }

const Value& list_input_handle() { return list_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
