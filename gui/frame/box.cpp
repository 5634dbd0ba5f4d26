/*
 * Two rectangle widget kinds share one draw procedure and differ in input. The plain box keeps an
 * `armed` flag between a press inside and the next release. The draggable box keeps the truncated
 * press point in `oldx` and `oldy` and a `drag` flag that motion sets, and turns them into
 * `offsetx` and `offsety` at the release. Both input procedures report an event as taken exactly
 * when it falls inside the rectangle.
 */
#include "gui/frame/box.h"

#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/widget.h"
#include "platform/events.h"

namespace tavimo {

namespace {

// Travel beyond this many pixels from the press point on either axis makes a press a drag.
const Value& drag_threshold() {
  static const Value t(5);
  return t;
}

}  // namespace

namespace glgui {
namespace {

const WidgetKind& box_kind() {
  static const WidgetKind kind("box", box_draw, box_input,
                               {{key::rounded, Value(false)},
                                {key::callback, Value(false)},
                                {key::hidden, Value(false)},
                                {key::armed, Value(false)}});
  return kind;
}

// The draggable box draws as a box and takes events by its own rule.
const WidgetKind& box_drag_kind() {
  static const WidgetKind kind(
      "box-drag", box_draw_handle(), make_input_handle("glgui:box-input-drag", box_input_drag),
      {{key::rounded, Value(false)}, {key::offsetx, Value(0)}, {key::offsety, Value(0)}, {key::hidden, Value(false)}});
  return kind;
}

}  // namespace
}  // namespace glgui

Value glgui_box(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& colour) {
  return glgui::box_kind().add(g, {{key::x, x}, {key::y, y}, {key::w, w}, {key::h, h}, {key::color, colour}});
}

Value glgui_box_dragable(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                         const Value& colour, const Value& callback) {
  return glgui::box_drag_kind().add(
      g, {{key::x, x}, {key::y, y}, {key::w, w}, {key::h, h}, {key::callback, callback}, {key::color, colour}});
}

namespace glgui {

void box_draw(const Value& g, const Value& id) {
  Rect r = rect_of(g, id);
  Value rounded = wget(g, id, key::rounded);
  Value colour = wget(g, id, key::color);
  if (rounded.truthy())
    draw_rounded_box(r.x, r.y, r.w, r.h, colour);
  else
    draw_box(r.x, r.y, r.w, r.h, colour);
}

bool box_input(const Value& g, const Value& id, int type, const Value& ex, const Value& ey) {
  Rect r = rect_of(g, id);
  Value callback = wget(g, id, key::callback);
  Value armed = wget(g, id, key::armed);
  bool inside = r.contains(ex, ey);
  bool clickable = callback.is_procedure();
  // A press inside a box without a callback does not arm it; it is only swallowed by the final
  // return.
  if (type == EVENT_BUTTON1DOWN && inside && clickable) {
    glgui_widget_set(g, id, key::armed, Value(true));
    return true;
  }
  // The flag is cleared before the callback runs, so the callback already sees the box disarmed.
  if (type == EVENT_BUTTON1UP && armed.truthy()) {
    glgui_widget_set(g, id, key::armed, Value(false));
    if (inside && clickable) callback(g, id, type, ex, ey);
  }
  return inside;
}

bool box_input_drag(const Value& g, const Value& id, int type, const Value& ex, const Value& ey) {
  Rect r = rect_of(g, id);
  Value callback = wget(g, id, key::callback);
  Value oldx = wget(g, id, key::oldx), oldy = wget(g, id, key::oldy);
  Value drag = wget(g, id, key::drag);
  bool inside = r.contains(ex, ey);
  // A press is in progress only while both press coordinates are set; each release clears one of
  // them, which ends it.
  bool pressed = oldx.truthy() && oldy.truthy();
  if (type == EVENT_MOTION && pressed) {
    // Example: a press at (100, 40) followed by motion to (106, 41) moves 6 pixels on x, more than
    // 5, and sets `drag`.
    if (num_abs(ex - oldx) > drag_threshold() || num_abs(ey - oldy) > drag_threshold())
      glgui_widget_set(g, id, key::drag, Value(true));
  } else if (inside && type == EVENT_BUTTON1DOWN) {
    // fix truncates the press point, so a press at 100.7 stores 100 and a later release at 130
    // stores an offset of 30.
    glgui_widget_set(g, id, key::oldx, fix(ex));
    glgui_widget_set(g, id, key::oldy, fix(ey));
    glgui_widget_set(g, id, key::drag, Value(false));
  } else if (pressed && type == EVENT_BUTTON1UP) {
    if (inside && drag.truthy()) {
      glgui_widget_set(g, id, key::offsetx, ex - oldx);
      glgui_widget_set(g, id, key::offsety, ey - oldy);
      glgui_widget_set(g, id, key::drag, Value(false));
      glgui_widget_set(g, id, key::oldx, Value(false));
    } else {
      // Without a drag, or on a release outside, only `oldy` is cleared; the offsets keep their
      // earlier values.
      glgui_widget_set(g, id, key::oldy, Value(false));
    }
    if (inside && callback.is_procedure()) callback(g, id, type, ex, ey);
  } else if (!inside) {
    glgui_widget_set(g, id, key::oldx, Value(false));
    glgui_widget_set(g, id, key::oldy, Value(false));
  }
  return inside;
}

const Value& box_draw_handle() { return box_kind().draw_handle(); }

const Value& box_input_handle() { return box_kind().input_handle(); }

const Value& box_input_drag_handle() { return box_drag_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
