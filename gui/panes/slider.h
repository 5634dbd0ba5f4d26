// The slider: a horizontal bar with a handle for choosing a number between `valmin` and `valmax`.
// A press on the handle starts a drag from the current value; a press elsewhere in the box makes
// the value jump under the finger and starts a drag from there. While dragging, the value follows
// the pointer's travel since the press, also outside the box. The release ends the drag and calls
// `callback` (g id EVENT_BUTTON1UP x y); any other event that is neither a press inside nor a
// drag motion ends a drag silently. Every value set by input is clamped to the bounds and then
// snapped to a multiple of `unit` (halves to the even multiple), as a floating-point number.
//
// The layout is a function of the widget's properties (slider_layout). Each frame stores it
// (`xmin` `xrange` `scale` `barx` `bary` `barw` `handlex` `handley`), and the input handler maps
// the pointer by these stored values, the layout the user last saw; before the first frame they
// hold their initial values (no bar: a press inside the box gives valmin).
//
// Properties the application may change: `x` `y` `w` `h` (read dynamically), `callback`,
// `hidden`, `value`, `valmin`, `valmax`, `sprite` `sprite2` (icons at the two ends, false for
// none), `coloricon` `coloricon2`, `colorvalue` (value text, tick labels and marks), `colorhandle`,
// `handleimg` (an image drawn instead of the handle box), `colorbarleft` `colorbarright`,
// `showvalue`, `showlabels`, `showticks`, `bgcolor`, `valfnt`, `labelfnt`, `unit` (positive),
// `barh`, `barrounded`, `handlew`, `handleh`.
#pragma once

#include <vector>

#include "core/value.h"

namespace tavimo {

// Adds a slider whose value starts at valmin; returns its id. colorvalue also gives both bar
// colours. The unit is 1.0 for a range above 10, 0.5 for one above 1, else 0.1.
Value glgui_slider(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& valmin,
                   const Value& valmax, const Value& sprite, const Value& coloricon, const Value& colorvalue,
                   const Value& colorhandle, const Value& bgcolor, const Value& valfnt, const Value& labelfnt,
                   const Value& sprite2, const Value& coloricon2);

namespace glgui {
// Draws the slider and stores its layout.
void slider_draw(const Value& g, const Value& id);
// Where everything of a slider stands, from its properties as they are: the bar from xmin, xrange
// long, with `scale` value units per pixel; the handle box at (handlex, handley); the bar's bottom
// edge bary and the length lw of its part left of the value; the label row at labely, labelh
// high; the value text's box from valuex and the icons' corners; shown, the value as drawn.
struct SliderLayout {
  Value x, y, w, h;
  Value xmin, xrange, scale, lw, handlex, handley, bary, labely, labelh, shown;
  Value valuex, iconx, icony, icon2x, icon2y;
};
SliderLayout slider_layout(const Value& g, const Value& id);
// One tick of the label row: its position on the bar, the width of its label's box and the value
// its label shows.
struct SliderTick {
  Value t, dx, value;
};
// The ticks of a bar from xmin, xrange pixels long, for the range valmin .. valmax: one per unit,
// the labels stepping by unit and the positions by xrange / n (n the whole units in the range),
// the last one at xmin + xrange. A unit so tiny that the range holds more than a thousand of them
// keeps only every k-th tick, and the last, so each frame draws a bounded number of labels. None
// for a range below one unit, a reversed range, no bar or a zero unit.
std::vector<SliderTick> slider_ticks(const Value& xmin, const Value& xrange, const Value& valmin, const Value& valmax,
                                     const Value& unit);
// True when the point lies strictly inside the widget's box.
bool slider_input(const Value& g, const Value& id, int type, const Value& x, const Value& y);
// The procedures above as the widget table holds them.
const Value& slider_draw_handle();
const Value& slider_input_handle();
}  // namespace glgui

}  // namespace tavimo
