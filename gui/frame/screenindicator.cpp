/*
 * Adds a screen indicator, draws its row of dots from two built-in dot images, and reports
 * releases inside its box to the callback. idx and screens both default to 0, so a new indicator
 * draws nothing until the owner sets screens above idx.
 */
#include "gui/frame/screenindicator.h"

#include "core/number.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo {

namespace glgui {
namespace {

const WidgetKind& screenindicator_kind() {
  static const WidgetKind kind(
      "screenindicator", screenindicator_draw, screenindicator_input,
      {{key::callback, Value(false)}, {key::hidden, Value(false)}, {key::idx, Value(0)}, {key::screens, Value(0)}});
  return kind;
}

}  // namespace
}  // namespace glgui

Value glgui_screenindicator(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                            const Value& colour) {
  return glgui::screenindicator_kind().add(g,
                                           {{key::x, x}, {key::y, y}, {key::w, w}, {key::h, h}, {key::color, colour}});
}

namespace glgui {

void screenindicator_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value colour = wdyn(g, id, key::color), idx = wdyn(g, id, key::idx), screens = wdyn(g, id, key::screens);
  // idx is checked against screens before any image is fetched, so 0 screens draws nothing.
  if (num_is_negative(idx) || idx >= screens) return;
  Value selected = glgui_builtin("glgui_screenindicator_selected.img");
  Value empty = glgui_builtin("glgui_screenindicator_empty.img");
  // Both kinds of dot are spaced by the selected dot's size.
  Value iw = list_ref(selected, 0), ih = list_ref(selected, 1);
  Value dy = (h - ih) / 2;
  // The widest gap that keeps the row well inside the width.
  int gap = 0;
  // Example: w 200, iw 10 and 5 screens give 5 * 15 = 75 < 140. So the gap is 5, the step is 15,
  // and the row starts 62.5 in from x.
  if (screens * (iw + 5) < w * 0.7)
    gap = 5;
  else if (screens * (iw + 2) < w * 0.75)
    gap = 2;
  Value step = iw + Value(gap);
  Value offset = (w - screens * step) / 2;
  Value left = x + offset, bottom = y + dy;
  int64_t n = screens.to_int();
  for (int64_t i = 0; i < n; ++i) {
    glCoreColor(colour);
    Value dot = num_eq(Value(i), idx) ? selected : empty;
    auto r = list_to_vector(dot);
    glCoreTextureDraw(left + Value(i) * step, bottom, r[0], r[1], r[2], r[3], r[4], r[5], r[6], Value(0));
  }
}

bool screenindicator_input(const Value& g, const Value& id, int type, const Value& px, const Value& py) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value callback = wget(g, id, key::callback);
  // Strict comparisons leave points on the border outside.
  bool inside = x < px && px < x + w && y < py && py < y + h;
  // The callback gets the raw event position, and only on release. Presses inside are still taken,
  // with no call.
  if (callback.is_procedure() && inside && type == EVENT_BUTTON1UP) callback(g, id, type, px, py);
  return inside;
}

const Value& screenindicator_draw_handle() { return screenindicator_kind().draw_handle(); }

const Value& screenindicator_input_handle() { return screenindicator_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
