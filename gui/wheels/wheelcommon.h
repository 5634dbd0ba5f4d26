// What the vertical value wheel and the horizontal number wheel share: the reading of the
// constructors' optional arguments, the snap of a value to its unit, the speed of a drag motion,
// and the lookup of a shown entry in a value list. Internal to the wheel widgets.
#pragma once

#include <span>

#include "core/value.h"
#include "gui/frame/widget.h"

namespace tavimo::glgui::wheel {

// Range, start value, value list and unit of a new wheel. A sole optional argument that is a list
// makes it the value list (range 0 .. length - 1, unit 1); a sole other one is the unit; none, or
// more than one, give the unit by the width of the range (1.0 above 10, 0.5 above 1, else 0.1).
struct Setup {
  Value value, valmin, valmax, vallist, unit;
};
Setup setup(const Value& valmin, const Value& valmax, std::span<const Value> optional);

// Adds a wheel of the given kind to g: both wheel constructors take the same arguments.
Value add(const WidgetKind& kind, const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
          const Value& valmin, const Value& valmax, const Value& sprite, const Value& coloricon,
          const Value& colorvalue, const Value& colorshade, const Value& bigfnt, const Value& smlfnt,
          const Value& sprite2, std::span<const Value> optional);

// unit × the integer nearest to value / unit, halves to the even integer. A zero unit has no steps
// to snap to: the value comes back unchanged.
Value snap(const Value& value, const Value& unit);

// For a wrapping wheel: a snapped value one step beyond valmax is valmin, one step below valmin is
// valmax; anything else comes back unchanged. "Beyond" means by more than half a unit, so a value
// that lands a rounding error past an end (3 × 0.1 against 0.3) stays where it is.
Value wrap_past_end(const Value& snapped, const Value& valmin, const Value& valmax, const Value& unit);

// The pointer speed between two drag motions, in pixels per second: travel / (now - then). When no
// time has passed (two motions with one time stamp, or a clock that went back) there is no speed
// to measure and the result is false.
Value speed(const Value& travel, double now, const Value& then);

// The entry that stands for value x in a value list: entry number fix(x). False for an index
// outside the list (an empty list, or a value that a client or a drag put beyond the range).
Value entry(const Value& vallist, const Value& x);

// Draws one entry centred in the box: a text through the centred text drawing (a text too wide
// keeps its end), an image record at its own size. Anything else is not drawn.
void draw_entry(const Value& x, const Value& y, const Value& w, const Value& h, const Value& entry, const Value& font,
                const Value& colour);

// Numeric equality of two numbers.
bool same(const Value& a, const Value& b);  // numeric equality; false when either is not a number

}  // namespace tavimo::glgui::wheel
