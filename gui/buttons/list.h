// The scrolling list: a vertical column of rows whose content the caller draws. The widget draws
// the striped row backgrounds and the scroll bar, scrolls while the pointer drags it, selects the
// tapped row and hands key releases to a key callback.
//
// `list` holds one row procedure per row, called as (g id x y w h selected) with the box of the
// row's content (floating-point pixels, y up); `offset` is the scroll position in rows (the index
// of the row shown at the top), `current` the selected row or -1, `dh` the row pitch in pixels.
// A drag follows the pointer row by row with no inertia; a stroke of half a row or more between
// two motion events may move further (half the scrollable range per list height), never less.
// The release brings `offset` to a whole row.
#pragma once

#include "core/value.h"

namespace tavimo {

// Adds a list; `callback` (g id type x y) runs after a tap has selected a row, `key_callback`
// (key current) on key releases while `focus` is set.
Value glgui_list(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& dh,
                 const Value& rows, const Value& callback, const Value& key_callback = Value::absent());
// With two or more arguments after the callback they are all ignored and there is no key callback.
template <class... A>
requires(sizeof...(A) >= 2) Value
    glgui_list(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& dh,
               const Value& rows, const Value& callback, A&&...) {
  return glgui_list(g, x, y, w, h, dh, rows, callback);
}

// New rows, scrolled to the top with nothing selected.
bool glgui_list_reset(const Value& g, const Value& id, const Value& rows);

namespace glgui {
void list_draw(const Value& g, const Value& id);
// True when the event is consumed.
Value list_input(const Value& g, const Value& id, const Value& type, const Value& x, const Value& y);
const Value& list_draw_handle();
const Value& list_input_handle();
}  // namespace glgui

}  // namespace tavimo
