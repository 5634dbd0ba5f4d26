// The modal widget: a backdrop for the modal state. It carries `modal`, so it is drawn and offered
// events only while the modal state is on (glgui_modal_set). It dims everything drawn before it with
// half-transparent black over the whole logical screen, shows the toolkit's modal panel in the
// middle, and the caller's `image` (if not false) on top, tinted by `color`.
//
// A press anywhere calls `callback` (container, id, type, x, y) when it is not false; the widget
// never takes an event, so modal widgets beneath it still receive the press.
#pragma once

#include "core/value.h"

namespace tavimo {

Value glgui_modal(const Value& g, const Value& image, const Value& colour);

namespace glgui {
void modal_draw(const Value& g, const Value& id);
bool modal_input(const Value& g, const Value& id, int type, const Value& x, const Value& y);

// The procedures above as the widget tables hold them.
const Value& modal_draw_handle();
const Value& modal_input_handle();
}  // namespace glgui

}  // namespace tavimo
