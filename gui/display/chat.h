// Chat widget: one conversation, a list of chat records (time partner text flag), newest first,
// drawn as speech bubbles stacked upwards from the bottom edge, the newest at the bottom. Own
// records (flag 1) sit in `bgcol1` bubbles shifted right by a fifth of the width; all others at the
// left edge in `bgcol2`. Texts are wrapped to 0.8 * w in `font`, one line per `dh` pixels, in
// white; of a text longer than DRAWN_TEXT_LIMIT characters only its start is wrapped, ending in
// "..." (drawn_text, gui/frame/text.h). A row with the record's time (the time alone for today's
// records, date and time for older ones) stands above the oldest record and above every record
// more than `deltatime` seconds newer than the one before it; 2 pixels separate records of
// different senders. Only whole records that fit below the top edge are drawn, except that a
// newest record shown that is taller than the whole widget is drawn cut to it with its first lines
// at the top edge. A thin scroll bar on the right shows the share of the list on screen.
//
// Scrolling: `offset` is the index of the newest record shown. Dragging more than 5 pixels away
// from the press point scrolls in proportion (the whole height moves `offset` by `valmax`; moving
// down brings older records); a release leaves `offset` whole. `offset` never leaves the list.
// A tap with `callback` set picks a record on a fixed grid of `dh`-pixel rows from the top (row 0
// is `offset`), stores its index in `current` and calls a procedure `callback` as
// (g, id, type, x, y). Every event strictly inside the widget is taken.
//
// Kept between frames: `strlst`, the wrapped lines of every record, with `strlst-list` and
// `strlst-count`, the list they were made from and its length. They are rebuilt whenever `list` is
// replaced by one that is not equal to it, whatever its length, which also returns the view to the
// newest record and sets `valmax`, the largest offset a drag may reach, to the number of records;
// once the oldest record and its time row are on screen `valmax` becomes the current offset. A
// frame visits only the records from `offset` to the first that does not fit.
//
// `x` `y` `w` `h` `list` `strlst` are read dynamically; the rest plainly. `dh` must be a positive
// integer and `h` positive.
#pragma once

#include "core/value.h"

namespace tavimo {

Value glgui_chat(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& dh,
                 const Value& list, const Value& font, const Value& callback);

namespace glgui {
// The display lines of every record of `list`, in list order.
Value chat_split_allstrings(const Value& g, const Value& id);
void chat_draw(const Value& g, const Value& id);
bool chat_input(const Value& g, const Value& id, int type, const Value& mx, const Value& my);
// The procedures above as the widget table holds them.
const Value& chat_draw_handle();
const Value& chat_input_handle();
}  // namespace glgui

}  // namespace tavimo
