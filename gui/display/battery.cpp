/*
 * Defines the battery gauge widget kind with its default properties, a constructor that adds one
 * to g with its box and level, and its draw and input procedures. Each frame the drawing reads the
 * level again, tints the outline by the raw value, and draws a bar that grows to the left from the
 * right end of the inner box. Input consumes any event inside the box and calls the callback only
 * on a button release there.
 */
#include "gui/display/battery.h"

#include "colour/colour.h"
#include "core/number.h"
#include "gui/frame/draw.h"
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

// Built once on first use; a new gauge gets these defaults unless add overrides them.
const WidgetKind& battery_kind() {
  static const WidgetKind kind("battery", battery_draw, battery_input,
                               {{key::callback, Value(false)},
                                {key::hidden, Value(false)},
                                {key::warning_level, Value(10)},
                                {key::red_level, Value(25)},
                                {key::yellow_level, Value(50)}});
  return kind;
}

}  // namespace
}  // namespace glgui

Value glgui_battery(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                    const Value& value) {
  return glgui::battery_kind().add(g, {{key::x, x}, {key::y, y}, {key::w, w}, {key::h, h}, {key::value, value}});
}

namespace glgui {

void battery_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y);
  wdyn(g, id, key::w);  // read like the other widgets' geometry, though the outline keeps its own width
  Value h = wdyn(g, id, key::h);
  Value value = wget(g, id, key::value);
  Value warning = wget(g, id, key::warning_level), red = wget(g, id, key::red_level),
        yellow = wget(g, id, key::yellow_level);
  // Clamps the level for the bar length only; 150 draws as 100 and -3 as 0.
  Value v = value > 100 ? Value(100) : value < 0 ? Value(0) : value;
  auto inner = list_to_vector(battery_inner_box);  // (x-offset y-offset width height)
  // Rounds the bar length up to whole pixels; for an inner width of 28 and v = 50 this gives 14,
  // and v = 51 gives ceiling(14.28) = 15.
  Value fill = num_ceiling(v / 100 * inner[2]);
  // Uses the unclamped value: negative means no level and gives grey; above the warning level
  // gives white; otherwise red.
  Value outline = value < 0 ? DarkGray : value > warning ? White : Red;
  auto img = list_to_vector(glgui_builtin("glgui_battery.img"));
  glCoreColor(outline);
  glCoreTextureDraw(x, y + (h - img[1]) / 2, img[0], img[1], img[2], img[3], img[4], img[5], img[6], Value(0.0));
  // Levels below 5, including negative ones, show the outline with no bar.
  if (value < 5) return;
  Value bar = value > yellow ? LightGray : value > red ? color_shade(Yellow, Value(0.8)) : Red;
  // Places the left edge at the right end of the inner box minus the bar length, so the bar's
  // right end stays fixed.
  Value left = x + inner[0] + (inner[2] - fill) + 0.5;
  draw_box(left, y + inner[1], fill, inner[3], bar);
}

bool battery_input(const Value& g, const Value& id, int type, const Value& mx, const Value& my) {
  Rect box = rect_of(g, id);
  Value callback = wget(g, id, key::callback);
  bool inside = box.contains(mx, my);
  // The callback runs only for a release inside the box; presses and motion inside are consumed
  // without calling it.
  if (callback.is_procedure() && inside && type == EVENT_BUTTON1UP) callback(g, id, type, mx, my);
  return inside;
}

}  // namespace glgui

}  // namespace tavimo
