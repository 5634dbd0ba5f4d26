/*
 * Runs the drop-down box widget. A press inside arms it, and the next release inside calls
 * open_popup. That builds two widgets: a transparent full-screen box (the catcher) and a scrolling
 * list (the pop-up) using the box's rows, with a row pitch equal to the box height. A tapped row
 * goes through the list's callback, choosing, which copies the list's current into the box, calls
 * the box's callback and deletes both widgets. Any release seen by the catcher's input handle,
 * closing, also deletes both. The box's own draw shows the row at current plus a down-arrow image.
 */
#include "gui/buttons/dropdown.h"

#include <cmath>

#include "colour/colour.h"
#include "gui/buttons/list.h"
#include "gui/buttons/util.h"
#include "gui/frame/box.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "platform/events.h"
#include "platform/gl_core.h"

namespace tavimo {

using namespace glgui::buttons_detail;

namespace {

// Every widget write in this file goes through this overload. The deleted char* overload turns a
// string-literal key into a compile error.
void set(const Value& g, const Value& id, const Value& key, const Value& v) { glgui_widget_set(g, id, key, v); }
void set(const Value& g, const Value& id, const char* name, const Value& v) = delete;  // keys are key:: symbols

// Floor modulo, exact for exact integers.
Value modulo(const Value& a, const Value& b) {
  // Exact integers go to num_modulo. Anything else uses x - y*floor(x/y), which is always
  // non-negative for a positive y: -7 mod 5 gives -7 - 5*(-2) = 3.
  if (a.is_integer_exact() && b.is_integer_exact()) return num_modulo(a, b);
  double x = dbl(a), y = dbl(b);
  return Value(x - y * std::floor(x / y));
}

// The pop-up's callback: takes the tapped row as the box's choice, tells the box's callback, then
// closes the pop-up.
Value choosing(const Value& box, const Value& catcher, const Value& callback) {
  // In the procedure, a[0] is g, a[1] is the pop-up list that fired, and a[2..4] are type, x and
  // y. The list has already set its own current to the tapped row, so that value is the choice.
  return Value::procedure("glgui:dropdown-box-choose", 5, 5, [box, catcher, callback](std::span<const Value> a) {
    const Value& g = a[0];
    set(g, box, key::current, wget(g, a[1], key::current));
    // The box's callback gets the box id, not the list id. The default false skips the call.
    if (callback.is_procedure()) callback(g, box, a[2], a[3], a[4]);
    glgui_widget_delete(g, catcher);
    glgui_widget_delete(g, a[1]);
    return Value::void_();
  });
}

// The catcher's input handle: any release closes the pop-up; no event is taken, so the widgets
// beneath see it too.
Value closing(const Value& popup) {
  // As an input handle, a[1] is the catcher itself. The pop-up is deleted first, then the catcher.
  // Returning false leaves the release unclaimed.
  return Value::procedure("glgui:dropdown-box-close", 5, 5, [popup](std::span<const Value> a) {
    if (is_type(a[2], EVENT_BUTTON1UP)) {
      glgui_widget_delete(a[0], popup);
      glgui_widget_delete(a[0], a[1]);
    }
    return Value(false);
  });
}

// Places the pop-up in screen coordinates where y grows upward, so 'below' means a smaller y.
void open_popup(const Value& g, const Value& id, const Value& bx, const Value& by, const Value& bw, const Value& bh) {
  Value bgcolor = wdyn(g, id, key::bgcolor);
  Value bordercolor = wget(g, id, key::bordercolor);
  Value modal = wget(g, id, key::modal);
  Value rows = wget(g, id, key::list);
  Value current = wget(g, id, key::current);
  Value maxitems = wget(g, id, key::maxitems);
  Value n(static_cast<long long>(list_length(rows)));
  // maxitems limits the visible rows only when it is set and smaller than the row count. With 8
  // rows and the default 5, lh is 5 * bh.
  if (maxitems.truthy() && maxitems < n) n = maxitems;
  Value lh = bh * n;
  // Below the box, else above it.
  Value py = by - lh;
  // Example with by=40, bh=30 and 5 rows: lh=150 gives py=-110, so the pop-up moves above the box
  // to py=70.
  if (py < 0) py = by + bh;
  Value W(glgui_width_get()), H(glgui_height_get());
  // Continuing that example with H=200: 70+150 exceeds 200, so neither side holds the full list.
  if (py + lh > H) {
    // Neither fits: as many whole rows as the larger side holds.
    Value above = H - (by + bh);
    // With H=200, by=40, bh=30, the space above is 130, which beats the 40 below. That gives py=70
    // and lh=130-10=120, which is four whole rows. Otherwise the pop-up starts at by mod bh and
    // ends at the box's bottom edge.
    if (above > by) {
      py = by + bh;
      lh = above - modulo(above, bh);
    } else {
      py = modulo(by, bh);
      lh = by - py;
    }
  }
  // The catcher spans the whole window (0,0,W,H). Its colour is black faded to zero alpha.
  Value catcher = glgui_box(g, Value(0), Value(0), W, H, color_fade(Black, Value(0)));
  // The box height is used as the list pitch, so pop-up rows match the closed box. The callback is
  // read here, at open time.
  Value popup = glgui_list(g, bx, py, bw, lh, bh, rows, choosing(id, catcher, wget(g, id, key::callback)));
  set(g, catcher, key::input_handle, closing(popup));
  set(g, catcher, key::modal, modal);
  set(g, popup, key::autohidebar, Value(true));
  set(g, popup, key::current, current);
  set(g, popup, key::modal, modal);
  set(g, popup, key::bgcol1, bgcolor);
  set(g, popup, key::bgcol2, bgcolor);
  set(g, popup, key::bordercolor, bordercolor);
}

}  // namespace

namespace glgui {
namespace {

// current -1 shows no entry. maxitems 5 limits the pop-up's height.
const WidgetKind& dropdown_box_kind() {
  static const WidgetKind kind("dropdown-box", dropdown_box_draw, dropdown_box_input,
                               {{key::rounded, Value(false)},
                                {key::callback, Value(false)},
                                {key::armed, Value(false)},
                                {key::hidden, Value(false)},
                                {key::offset, Value(0)},
                                {key::maxitems, Value(5)},
                                {key::current, Value(-1)},
                                {key::focus, Value(false)}});
  return kind;
}

}  // namespace
}  // namespace glgui

Value glgui_dropdown_box(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                         const Value& rows, const Value& arrowcolor, const Value& bgcolor, const Value& bordercolor) {
  return glgui::dropdown_box_kind().add(g, {{key::x, x},
                                            {key::y, y},
                                            {key::w, w},
                                            {key::h, h},
                                            {key::list, rows},
                                            {key::arrowcolor, arrowcolor},
                                            {key::bgcolor, bgcolor},
                                            {key::bordercolor, bordercolor}});
}

namespace glgui {

void dropdown_box_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  bool rounded = wget(g, id, key::rounded).truthy();
  Value bgcolor = wdyn(g, id, key::bgcolor);
  Value arrowcolor = wget(g, id, key::arrowcolor);
  Value rows = wget(g, id, key::list);
  // current is read through dbl and fixi, so a non-integer index is converted before it is
  // compared with the row count.
  int64_t current = fixi(dbl(wget(g, id, key::current)));
  if (rounded)
    draw_rounded_box(x, y, w, h, bgcolor);
  else
    draw_box(x, y, w, h, bgcolor);
  // The chosen entry over the whole box, never marked; an index past the rows draws nothing.
  if (current >= 0 && current < list_length(rows)) {
    const Value& row = list_ref(rows, current);
    // Only a procedure row is drawn. It receives the full box and selected set to false.
    if (row.is_procedure()) row(g, id, x, y, w, h, Value(false));
  }
  Image arrow;
  // The arrow is drawn only when the built-in image resolves.
  if (image_of(glgui_builtin("glgui_inputpane_downarrow.img"), arrow)) {
    glCoreColor(arrowcolor);
    // The arrow is centred in a 16-pixel slot that starts 20 pixels left of the right edge. For
    // x=0, w=100 and a 10-wide arrow, the arrow's x is 80+3=83.
    draw_image_at(fixv(dbl(x) + (dbl(w) - 20) + (16 - arrow.w) / 2.0), fixv(dbl(y) + (dbl(h) - arrow.h) / 2.0), arrow);
  }
}

Value dropdown_box_input(const Value& g, const Value& id, const Value& type, const Value& x, const Value& y) {
  Value bx = wdyn(g, id, key::x), by = wdyn(g, id, key::y), bw = wdyn(g, id, key::w), bh = wdyn(g, id, key::h);
  Value armed = wget(g, id, key::armed);
  bool inside = inside_box(x, y, bx, by, bw, bh);
  // A press inside only arms the box and claims the event. The pop-up waits for the release.
  if (is_type(type, EVENT_BUTTON1DOWN) && inside) {
    set(g, id, key::armed, Value(true));
    return Value(true);
  }
  if (is_type(type, EVENT_BUTTON1UP)) {
    // A release outside after a press inside only disarms. Any release clears armed, so a stale
    // arm never opens the pop-up later.
    if (armed.truthy() && inside) open_popup(g, id, bx, by, bw, bh);
    set(g, id, key::armed, Value(false));
  }
  return Value(inside);
}

// Both handles come from the single static kind, so they are the values the kind installed at
// creation.
const Value& dropdown_box_draw_handle() { return dropdown_box_kind().draw_handle(); }

const Value& dropdown_box_input_handle() { return dropdown_box_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
