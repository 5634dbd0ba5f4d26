// The input pane: a form in a container of its own. A scrolling list shows labelled entries
// (gui/panes/inputentry.h) with their values, which live in a named data store under the entries'
// ids; tapping a row opens the editor of the entry's kind in the lower part of the pane and
// shortens the list to the space above it. Editors: a one-line input label with a keypad
// (integer, real, ascii), a wrapped note label with the text keypad (note), date and time pickers
// (date, datetime, time), and a choice list (choice, multichoice), always with OK and cancel
// buttons. OK stores the editor's text under the entry's id and calls the entry's hook with
// (g store); an editor left untouched keeps the stored value, and a text that the user emptied
// (typed, then deleted again) removes it. Cancel drops the text. Submenu rows fold and unfold the
// entries whose cond is their id, action rows call their hook, display rows only close an editor.
//
// Values are stored as text: dates as "%d-%m-%Y", times as "%H:%M", both as "%d-%m-%Y %H:%M",
// several choices joined by ",". A choice entry whose value is a number k shows its option k.
//
// The pane keeps its state in its container under string keys: "InputPaneFullHeight",
// "InputPaneInput" (an editor is open), "InputPaneStore", "InputPaneSrc" (the entries),
// "InputPaneInputID" (the id being edited), "InputPaneOffset" (the list's scroll position saved
// when an editor opens and restored when editors close), "InputPaneEdited" (the open editor's
// text was changed by the user) and the widget ids "InputPanelistw",
// "InputPaneinputw", "InputPanenotew", "InputPanechoicew", "InputPanekeypadw",
// "InputPanedatew", "InputPanetimew", "InputPanecancelw", "InputPaneokw". The entry list also
// holds `lut` (the entry shown on each row), `ranges` (each row's (first . last) rows of its
// entry) and `fnt`.
//
// inputpane::prevkey and inputpane::prevvalue (the id and former value of the last entry stored
// with OK) are shared by every input pane.
//
// The keypad's key events travel through the event queue, so the pane's container must be among
// the containers that the caller hands its events to.
#pragma once

#include "core/value.h"

namespace tavimo {

// Builds a pane at the offset (x, y), w by h, with rows and editors in fnt, values in the data
// store named store, and the given entries; no editor is open. Returns its container.
Value make_glgui_inputpane(const Value& x, const Value& y, const Value& w, const Value& h, const Value& fnt,
                           const Value& store, const Value& entries);

// Adds an entry: without cond at the front, else right after every submenu whose id equals the
// cond (and nowhere when none does). The open editor stays open.
void glgui_inputpane_insert(const Value& g, const Value& entry);
// Unfolds every submenu and scrolls the first row whose label contains text (any case) to the
// top; false when no row matches.
bool glgui_inputpane_search(const Value& g, const Value& text);
// New entries; the selection is cleared and any editor closed.
void glgui_inputpane_reset(const Value& g, const Value& entries);
// Scrolls the list to the top, also for the next closing of an editor.
void glgui_inputpane_to_top(const Value& g);
// Unfold or fold every submenu whose type is the bare symbol; any editor is closed.
void glgui_inputpane_expand(const Value& g);
void glgui_inputpane_collapse(const Value& g);

namespace inputpane {
// Rebuilds the entry list's rows, `lut` and `ranges` from the entries and the stored values.
void makelist(const Value& g);
// The entry list's callback (g wgt ...): acts on the tapped row.
void callback(const Value& g, const Value& wgt);
const Value& callback_handle();
}  // namespace inputpane

namespace glgui::inputpane {
void expandcollapse(const Value& g, const Value& flag);
// Closes every editor, gives the list its full height and the saved offset.
void hideinput(const Value& g);
// The OK button's `hidden`: true while no editor is open.
Value inputishidden(const Value& g);
// Opens the editor for an entry of the given type (a kind symbol or a type list).
void showinput(const Value& g, const Value& type);
// The editor labels' after-character callback (g id type x y): marks the open editor's text as
// changed by the user.
const Value& edited_handle();
// The editor widgets' callbacks, each taking (g wgt ...).
void choicecallback(const Value& g, const Value& wgt);
void datecallback(const Value& g, const Value& wgt);
void timecallback(const Value& g, const Value& wgt);
const Value& choicecallback_handle();
const Value& datecallback_handle();
const Value& timecallback_handle();
}  // namespace glgui::inputpane

namespace glui::inputpane {
void okcb(const Value& g, const Value& wgt);
void cancelcb(const Value& g, const Value& wgt);
const Value& okcb_handle();
const Value& cancelcb_handle();
}  // namespace glui::inputpane

}  // namespace tavimo
