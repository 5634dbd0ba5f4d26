// Labels and text fields. A label shows one line of text in a box (x, y, w, h), optionally on a
// plain or rounded background; a text field is a label with `enableinput` on: a tap gives it the
// focus, it shows a blinking cursor at the end of its text and edits the text on key releases. A
// wrapped label draws its text word-wrapped over several lines.
//
// Properties (read at every drawing and event): `x` `y` `w` `h` `color` `bgcolor` dynamically;
// `rounded` `font` `label` `callback` `aftercharcb` `password` `enableinput` `focus` `showstart`
// `align` plainly. h = 0 means one font height. `callback` runs on Enter and when an entry of
// `password` characters (a number) is complete; `aftercharcb` after a key that changed the length
// of the text. Both receive (container, id, EVENT_KEYRELEASE, key code, y).
#pragma once

#include <span>

#include "core/value.h"

namespace tavimo {

namespace glgui {
// The constructors below with their optional arguments gathered: exactly one optional argument is
// the background colour; none, or more than one, leave the label without background.
Value label_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                const Value& font, const Value& colour, std::span<const Value> optional);
Value inputlabel_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                     const Value& font, const Value& colour, std::span<const Value> optional);
Value label_wrapped_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                        const Value& text, const Value& font, const Value& colour, std::span<const Value> optional);

void label_draw(const Value& g, const Value& id);
void label_wrapped_draw(const Value& g, const Value& id);
// Takes the event when the label is a text field and the event lies strictly inside its box.
bool label_input(const Value& g, const Value& id, int type, const Value& x, const Value& y);

// The procedures above as the widget tables hold them (`draw-handle`, `input-handle`).
const Value& label_draw_handle();
const Value& label_wrapped_draw_handle();
const Value& label_input_handle();

// Draws text in a box by alignment code: 1 left, 2 right, anything else centred; keep_start, when
// given, keeps the start of a centred text that is too wide instead of its end.
void label_aligned_draw(const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                        const Value& font, const Value& colour, const Value& align,
                        const Value& keep_start = Value::absent());
}  // namespace glgui

// glgui_label(g, x, y, w, h, text, font, colour [, bgcolor]) -> widget id.
template <class... Opt>
Value glgui_label(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                  const Value& font, const Value& colour, const Opt&... optional) {
  const Value opt[] = {Value(optional)..., Value::absent()};
  return glgui::label_add(g, x, y, w, h, text, font, colour, std::span<const Value>(opt, sizeof...(Opt)));
}

// A text field: a label with `enableinput` on.
template <class... Opt>
Value glgui_inputlabel(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                       const Value& text, const Value& font, const Value& colour, const Opt&... optional) {
  const Value opt[] = {Value(optional)..., Value::absent()};
  return glgui::inputlabel_add(g, x, y, w, h, text, font, colour, std::span<const Value>(opt, sizeof...(Opt)));
}

// A label whose text is word-wrapped to its width, lines from the top of its box down. With h = 0
// the box takes the height of the wrapped text, standing on y.
template <class... Opt>
Value glgui_label_wrapped(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                          const Value& text, const Value& font, const Value& colour, const Opt&... optional) {
  const Value opt[] = {Value(optional)..., Value::absent()};
  return glgui::label_wrapped_add(g, x, y, w, h, text, font, colour, std::span<const Value>(opt, sizeof...(Opt)));
}

}  // namespace tavimo
