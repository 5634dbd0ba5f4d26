// The drop-down box: a box showing the chosen entry of a list of rows, with a down arrow at its
// right end. A tap on it opens a pop-up scrolling list of the same rows below the box (above it
// when there is no room below, and as many whole rows as fit when neither side holds them all),
// over a transparent full-screen catcher. A tap on a row of the pop-up makes it `current`, calls
// the box's `callback` (g id type x y) and closes the pop-up; a release anywhere else closes it.
//
// The rows are row procedures (g id x y w h selected) as the scrolling list takes them; the closed
// box draws the entry at `current` over its whole box. The caller sets `callback` and, when
// wanted, `current`, `maxitems` (5; false for no limit), `rounded` and `modal` after creation.
#pragma once

#include "core/value.h"

namespace tavimo {

Value glgui_dropdown_box(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                         const Value& rows, const Value& arrowcolor, const Value& bgcolor, const Value& bordercolor);

namespace glgui {
void dropdown_box_draw(const Value& g, const Value& id);
// True when the pointer lies inside the box, for every event.
Value dropdown_box_input(const Value& g, const Value& id, const Value& type, const Value& x, const Value& y);
const Value& dropdown_box_draw_handle();
const Value& dropdown_box_input_handle();
}  // namespace glgui

}  // namespace tavimo
