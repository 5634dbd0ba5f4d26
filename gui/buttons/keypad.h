// The on-screen keypad and the keys of its layouts.
//
// A layout (keypad::default_, keypad::simplified, keypad::numeric, keypad::calculator, or one of
// the caller's own) is a list of pages, a page a list of rows from the top, a row a list of keys
// from the left. A key is a character, or a list (command display [width-factor [colour]]): the
// command is a character (sent as its code; code 0 sends nothing) or the symbol `shift` or
// `toggle`; the display is a string or an image record. The page shown is 2 x toggle + shift.
//
// The keypad edits no text itself: a finger going down on a character key pushes
// (EVENT_KEYPRESS code 0) into the event queue and lifting it pushes (EVENT_KEYRELEASE code 0) for
// the key under the finger at that moment; both reach the focused text field on the following
// host events. Shift and toggle keys switch pages on the press and send nothing.
#pragma once

#include "core/value.h"

namespace tavimo {

namespace keypad {

// The accessors of a key: its command, its display (a fresh one-character string for a character
// key), its width factor (1.0 by default) and its face colour (DimGray at half brightness by
// default, computed afresh).
Value keycmd(const Value& key);
Value keyimage(const Value& key);
Value keywidth(const Value& key);
Value keycolor(const Value& key);
// The sum of the width factors of a row, as a floating-point number (0.0 for an empty row).
Value rowwidth(const Value& row);

// Draws one page in the box (x, y, w, h): base key width w / keys of the first row, key height
// h / rows, every row centred.
void render(const Value& x, const Value& y, const Value& w, const Value& h, const Value& page, const Value& fnt,
            const Value& highlight, const Value& floatinghighlight);
// Draws one key in the slot at (x, y) of base width w and height h; returns its drawn width.
Value renderkey(const Value& x, const Value& y, const Value& w, const Value& h, const Value& key, const Value& fnt,
                const Value& highlight, const Value& floatinghighlight);
// The key of the page under (mx, my) for a keypad at (x, y) of size w x h, or false. Key
// boundaries, the margins of short rows and the outside hit nothing.
Value lookup(const Value& mx, const Value& my, const Value& x, const Value& y, const Value& w, const Value& h,
             const Value& page);

}  // namespace keypad

// Adds a keypad showing `layout` (keypad::default_ when absent) in the font `fnt`.
Value glgui_keypad(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& fnt,
                   const Value& layout = Value::absent());
// With two or more arguments after the font they are all ignored and keypad::default_ is used.
template <class... A>
requires(sizeof...(A) >= 2) Value glgui_keypad(const Value& g, const Value& x, const Value& y, const Value& w,
                                               const Value& h, const Value& fnt, A&&...) {
  return glgui_keypad(g, x, y, w, h, fnt);
}

namespace glgui {
void keypad_draw(const Value& g, const Value& id);
// The key under the point when there is one, else whether the point lies inside the keypad.
Value keypad_input(const Value& g, const Value& id, const Value& type, const Value& x, const Value& y);
const Value& keypad_draw_handle();
const Value& keypad_input_handle();
}  // namespace glgui

}  // namespace tavimo
