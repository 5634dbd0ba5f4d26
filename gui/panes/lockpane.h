// The lock pane: a ready-made screen for a four-digit PIN in a container of its own. From the
// bottom: a numeric keypad (0, 0, w, 160), a masked entry field (8, 168, w - 16, 32) that holds the
// keyboard focus, a prompt image (0, 208, w, 16) and the caller's picture (0, 224, w, h - 224).
//
// The pane stores and compares no code. When the fourth digit has been typed the entry field
// calls the caller's check procedure (check g id type x y), with the four characters still in the
// field's `label`; a true result colours the field's background lockpane::focuscolor, false (or no
// check) a dark red; then the field is emptied for the next code and the keypad's highlight is
// taken away. What an accepted code leads to is the check's business.
//
// The keypad's key events travel through the event queue, so the pane's container must be among
// the containers that the caller hands its events to. The container keeps the keypad's id under
// the symbol `LockPane_keypadw`.
#pragma once

#include "core/value.h"

namespace tavimo {

// Builds the pane at the offset (x, y), w wide and h high; returns its container. font serves
// the keypad and the entry field; check is a procedure or false.
Value make_glgui_lockpane(const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                          const Value& font, const Value& check);

namespace lockpane {
// The entry field's callback: a procedure (g id type x y) that runs check and shows its answer.
Value callback(const Value& check);
}  // namespace lockpane

}  // namespace tavimo
