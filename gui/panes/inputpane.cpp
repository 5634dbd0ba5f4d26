// The input pane's constructor and the operations on a whole pane.
#include "gui/panes/inputpane.h"

#include "colour/colour.h"
#include "core/number.h"
#include "core/strings.h"
#include "gui/buttons/button.h"
#include "gui/buttons/keypad.h"
#include "gui/buttons/list.h"
#include "gui/frame/keys.h"
#include "gui/frame/label.h"
#include "gui/frame/theme.h"
#include "gui/panes/inputentry.h"
#include "gui/panes/inputpane_state.h"
#include "gui/wheels/datepicker.h"
#include "gui/wheels/timepicker.h"
#include "store/store.h"

namespace tavimo {

using namespace inputpane_detail;

// The widgets are made first and their ids stored under the pane keys, because makelist reads
// InputPanelistw, InputPaneSrc, InputPaneStore and the list's fnt, and hideinput reads
// InputPaneFullHeight and InputPaneOffset; both calls therefore stay at the end.
Value make_glgui_inputpane(const Value& x, const Value& y, const Value& w, const Value& h, const Value& fnt,
                           const Value& store, const Value& entries) {
  Value g = make_glgui(x, y);
  Value shade = color_shade(White, Value(0.2));
  // Rows are 32 pixels high, the height showinput divides by when it keeps the edited entry in
  // view; taps go to inputpane::callback.
  Value listw = glgui_list(g, Value(0), Value(0), w, h, Value(32), Value::null(), inputpane::callback_handle());
  Value inputw = glgui_label(g, Value(8), Value(0), w - 16, Value(32), Value(""), fnt, White, inputpane::focuscolor);
  Value notew =
      glgui_label_wrapped(g, Value(8), Value(0), w - 16, Value(54), Value(""), fnt, White, inputpane::focuscolor);
  Value choicew = glgui_list(g, Value(0), Value(48), w, Value(128), Value(32), Value::null(),
                             glgui::inputpane::choicecallback_handle());
  // The keypad starts with the text layout; showinput sets the integer or real layout for each
  // entry it opens.
  Value keypadw = glgui_keypad(g, Value(0), Value(16), w, Value(160), fnt, inputpane::keypad::ascii);
  // Placed for a date-only editor; showinput moves the date and time wheels when a datetime or
  // time entry opens.
  Value datew = glgui_datewheels(g, Value(30), Value(40), Value(220), Value(160), Value(false), Value(false), Black,
                                 shade, fnt, fnt, fnt, fnt);
  Value timew = glgui_timewheels(g, Value(229), Value(40), Value(91), Value(140), Black, shade, fnt, fnt);
  Value cancelw = glgui_button(g, Value(5), Value(5), Value(35), Value(35), glgui_builtin("glgui_inputpane_cancel.img"),
                               glui::inputpane::cancelcb_handle());
  Value okw = glgui_button(g, w - 40, Value(5), Value(35), Value(35), glgui_builtin("glgui_inputpane_ok.img"),
                           glui::inputpane::okcb_handle());
  glgui_widget_set(g, datew, key::callback, glgui::inputpane::datecallback_handle());
  glgui_widget_set(g, timew, key::callback, glgui::inputpane::timecallback_handle());
  pane_set(g, "InputPaneFullHeight", h);
  pane_set(g, "InputPaneInput", Value(false));
  pane_set(g, "InputPaneStore", store);
  pane_set(g, "InputPaneSrc", entries);
  pane_set(g, "InputPanelistw", listw);
  pane_set(g, "InputPaneinputw", inputw);
  pane_set(g, "InputPanenotew", notew);
  pane_set(g, "InputPanechoicew", choicew);
  pane_set(g, "InputPanekeypadw", keypadw);
  pane_set(g, "InputPanedatew", datew);
  pane_set(g, "InputPanetimew", timew);
  pane_set(g, "InputPanecancelw", cancelw);
  pane_set(g, "InputPaneokw", okw);
  glgui_widget_set(g, listw, key::fnt, fnt);
  glgui_widget_set(g, inputw, key::focus, Value(true));
  glgui_widget_set(g, inputw, key::align, Value(GUI_ALIGNCENTER));
  glgui_widget_set(g, notew, key::focus, Value(true));
  // A key that changes an editor's text marks the text as the user's entry (see OK).
  glgui_widget_set(g, inputw, key::aftercharcb, glgui::inputpane::edited_handle());
  glgui_widget_set(g, notew, key::aftercharcb, glgui::inputpane::edited_handle());
  // Offset 0 and not edited before the first makelist and hideinput, since hideinput puts
  // InputPaneOffset into the list.
  pane_set(g, "InputPaneOffset", Value(0));
  pane_set(g, "InputPaneEdited", Value(false));
  inputpane::makelist(g);
  glgui::inputpane::hideinput(g);
  return g;
}

void glgui_inputpane_insert(const Value& g, const Value& e) {
  Value src = pane(g, "InputPaneSrc");
  Value parent = inputentry::cond(e);
  Value updated;
  // An entry without cond is listed at all times, so it simply goes first.
  if (parent.is_false()) {
    updated = Value::cons(e, src);
  } else {
    // A copy after every submenu (a bare `submenu` type) whose id is the text of the cond.
    ListBuilder lb;
    for (const Value* p = &src; p->is_pair(); p = &p->cdr()) {
      const Value& x = p->car();
      lb.push(x);
      Value id = inputentry::id(x), type = inputentry::type(x);
      // Both the id and the cond must be strings; any other id never matches, so such an entry is
      // added nowhere.
      if (is_kind(type, "submenu") && id.is_string() && parent.is_string() && id.str() == parent.str()) lb.push(e);
    }
    updated = lb.finish();
  }
  pane_set(g, "InputPaneSrc", updated);
  // Only the rows are rebuilt; the editors and InputPaneInput are untouched.
  inputpane::makelist(g);
}

bool glgui_inputpane_search(const Value& g, const Value& text) {
  // Unfolding first makes the rows of submenu children exist, so they can be found; it also closes
  // any editor.
  glgui::inputpane::expandcollapse(g, Value(true));
  inputpane::makelist(g);
  Value lut = get(g, "InputPanelistw", key::lut);
  set(g, "InputPanelistw", key::current, Value(-1));
  set(g, "InputPanelistw", key::offset, Value(0));
  int64_t i = 0;
  // lut holds one element per row, so i counts rows, not entries: an entry wrapped over several
  // rows is found at its first row, and the offset is that row index.
  for (const Value* p = &lut; p->is_pair(); p = &p->cdr(), i++) {
    Value label = inputentry::label(p->car());
    if (label.is_string() && text.is_string() && string_contains_ci(label, text).truthy()) {
      set(g, "InputPanelistw", key::offset, Value(i));
      return true;
    }
  }
  return false;
}

void glgui_inputpane_reset(const Value& g, const Value& entries) {
  set(g, "InputPanelistw", key::offset, Value(0));
  set(g, "InputPanelistw", key::current, Value(-1));
  pane_set(g, "InputPaneSrc", entries);
  inputpane::makelist(g);
  glgui::inputpane::hideinput(g);
}

void glgui_inputpane_to_top(const Value& g) {
  set(g, "InputPanelistw", key::offset, Value(0));
  // The saved offset too, since hideinput puts InputPaneOffset back into the list when an editor
  // closes.
  pane_set(g, "InputPaneOffset", Value(0));
}

void glgui_inputpane_expand(const Value& g) { glgui::inputpane::expandcollapse(g, Value(true)); }
void glgui_inputpane_collapse(const Value& g) { glgui::inputpane::expandcollapse(g, Value(false)); }

namespace glgui::inputpane {

void expandcollapse(const Value& g, const Value& flag) {
  Value store = pane(g, "InputPaneStore");
  Value src = pane(g, "InputPaneSrc");
  // Only entries whose type is the bare submenu symbol and whose id is truthy are flagged; the
  // selection and scroll reset as soon as any such entry is found.
  for (const Value* p = &src; p->is_pair(); p = &p->cdr()) {
    Value id = inputentry::id(p->car());
    if (id.truthy() && is_kind(inputentry::type(p->car()), "submenu")) {
      store_set(store, id, flag);
      set(g, "InputPanelistw", key::current, Value(-1));
      set(g, "InputPanelistw", key::offset, Value(0));
    }
  }
  // Rebuilt before hideinput so the folded or unfolded rows are in place when the list regains its
  // full height.
  tavimo::inputpane::makelist(g);
  hideinput(g);
}

// Undoes showinput's shortening: the list goes back to y 0 with the full height, scrolled to the
// offset showinput saved.
void hideinput(const Value& g) {
  pane_set(g, "InputPaneInput", Value(false));
  for (const char* k : {"InputPaneokw", "InputPanecancelw", "InputPanekeypadw", "InputPanedatew", "InputPanetimew",
                        "InputPaneinputw", "InputPanenotew", "InputPanechoicew"})
    set(g, k, key::hidden, Value(true));
  set(g, "InputPanelistw", key::y, Value(0));
  set(g, "InputPanelistw", key::h, pane(g, "InputPaneFullHeight"));
  set(g, "InputPanelistw", key::offset, pane(g, "InputPaneOffset"));
}

// showinput always unhides OK and hideinput always hides it, so its hidden flag tells whether an
// editor is open.
Value inputishidden(const Value& g) { return get(g, "InputPaneokw", key::hidden); }

}  // namespace glgui::inputpane

}  // namespace tavimo
