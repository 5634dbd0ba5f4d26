// The battery gauge: the outline of a battery, tinted by the state of the charge, with a bar inside
// whose length follows the level in percent and whose colour changes at two thresholds. A release
// of the pointer on the gauge calls its callback.
//
// Properties: `x` `y` `w` `h` (read dynamically), `callback` (false or a procedure), `value` (the
// level 0..100; negative: no level known), `hidden`, `warning-level` (10: at or below it the
// outline is red), `red-level` (25: at or below it the bar is red), `yellow-level` (50: at or below
// it the bar is shaded yellow), `draw-handle`, `input-handle`.
#pragma once

#include "core/value.h"

namespace tavimo {

// Adds a gauge to g and returns its id.
Value glgui_battery(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& value);

namespace glgui {
// Draws the outline at (x, y + (h - 18) / 2) and, for a value of 5 or more, the bar: anchored at the
// right end of the bar area (x + 36.5) and growing to the left, ceiling(v / 100 * 28) pixels long
// for the value v clamped to 0..100.
void battery_draw(const Value& g, const Value& id);
// Whether the pointer lies strictly inside the gauge; a release inside calls the callback with
// (g, id, type, x, y).
bool battery_input(const Value& g, const Value& id, int type, const Value& x, const Value& y);
}  // namespace glgui

}  // namespace tavimo
