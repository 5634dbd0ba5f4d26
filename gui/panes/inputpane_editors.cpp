// What a tap on an input pane's row does, and its editors: opening them, OK, cancel, and the
// choice list's and pickers' callbacks.
#include <string>

#include "colour/colour.h"
#include "core/log.h"
#include "core/number.h"
#include "core/numtext.h"
#include "core/timetext.h"
#include "gui/frame/draw.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"
#include "gui/frame/theme.h"
#include "gui/panes/inputentry.h"
#include "gui/panes/inputpane.h"
#include "gui/panes/inputpane_state.h"
#include "gui/wheels/calendar.h"
#include "store/store.h"

namespace tavimo {

using namespace inputpane_detail;

namespace {

// True when kind is any one of the named kinds; an empty list of names gives false.
bool any_kind(const Value& kind, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (is_kind(kind, n)) return true;
  return false;
}

// A callback (g wgt ...) for a widget of the pane; the further arguments are not used.
Value handle(const char* name, void (*f)(const Value&, const Value&)) {
  // The procedure takes at least g and wgt and always returns void; f is captured by pointer.
  return Value::procedure(name, 2, -1, [f](std::span<const Value> a) {
    f(a[0], a[1]);
    return Value::void_();
  });
}

// A value never stored reads as false; it shows as the empty text.
Value text_of(const Value& v) { return v.is_string() ? v : Value(""); }

// The row of one option of a choice editor.
Value choice_row(const Value& option, const Value& fnt) {
  // Takes the list's row arguments (g id x y w h selected); a selected option gets a lighter box
  // behind its text.
  return Value::procedure("inputpane:choicerow", 7, 7, [option, fnt](std::span<const Value> a) {
    const Value &x = a[2], &y = a[3], &w = a[4], &h = a[5];
    if (a[6].truthy()) glgui::draw_box(x, y, w, h, color_shade(White, Value(0.4)));
    glgui::draw_text_left(x + 5, y, w - 10, h, option, fnt, White);
    return Value::void_();
  });
}

// Closes an open editor, then shows the rows again.
void close_and_rebuild(const Value& g) {
  // hideinput is skipped when no editor is open, because it would move the list to the saved
  // offset and undo the current scroll.
  if (!glgui::inputpane::inputishidden(g).truthy()) glgui::inputpane::hideinput(g);
  inputpane::makelist(g);
}

}  // namespace

void inputpane::callback(const Value& g, const Value& wgt) {
  // current is -1 when no row is chosen; a row that lut has no entry for gives false and the tap
  // is ignored.
  Value cur = fix(glgui_widget_get(g, wgt, key::current));
  Value lut = glgui_widget_get(g, wgt, key::lut);
  if (!(cur > -1)) return;
  Value e = element(lut, cur);
  if (e.is_false()) return;
  Value id = inputentry::id(e), type = inputentry::type(e), hook = inputentry::hook(e);
  Value kind = inputentry::kind_of(type);
  Value store = pane(g, "InputPaneStore");
  if (is_kind(kind, "submenu")) {
    // Flips the submenu's expanded flag under its id; a flag never stored reads false, so the
    // first tap unfolds.
    store_set(store, id, Value(!store_ref(store, id, Value(false)).truthy()));
    close_and_rebuild(g);
  } else if (is_kind(kind, "action")) {
    // The hook receives (g store), then any editor is closed and the rows rebuilt.
    if (hook.truthy()) hook(g, store);
    close_and_rebuild(g);
  } else if (is_kind(kind, "display")) {
    glgui::inputpane::hideinput(g);
    makelist(g);
  } else {
    // The id is recorded before showinput, which reads InputPaneInputID to load the stored value;
    // makelist afterwards redraws the rows with the tapped entry highlighted.
    pane_set(g, "InputPaneInputID", id);
    glgui::inputpane::showinput(g, type);
    makelist(g);
  }
}

void glgui::inputpane::showinput(const Value& g, const Value& type) {
  Value kind = inputentry::kind_of(type);
  Value h = pane(g, "InputPaneFullHeight");
  Value store = pane(g, "InputPaneStore");
  // Every editor is hidden and reset first, the keypad's toggle and shift cleared and the choice
  // list's selection dropped, so only the widgets for this kind are shown below.
  pane_set(g, "InputPaneInput", Value(true));
  set(g, "InputPaneokw", key::hidden, Value(false));
  set(g, "InputPanecancelw", key::hidden, Value(false));
  set(g, "InputPanekeypadw", key::hidden, Value(true));
  set(g, "InputPanekeypadw", key::toggle, Value(false));
  set(g, "InputPanekeypadw", key::shift, Value(false));
  set(g, "InputPanedatew", key::hidden, Value(true));
  set(g, "InputPanetimew", key::hidden, Value(true));
  set(g, "InputPanechoicew", key::hidden, Value(true));
  set(g, "InputPanechoicew", key::current, Value(-1));
  set(g, "InputPanechoicew", key::offset, Value(0));
  // Saved before the offset is adjusted below, so closing the editor returns to the scroll
  // position the user had.
  pane_set(g, "InputPaneOffset", get(g, "InputPanelistw", key::offset));

  // The list moves down by the editor's height: 224 pixels for the one-line editors, 246 for the
  // note, 64 for an action; display and submenu leave it as it was. With h 480 a date editor
  // leaves 256 pixels, eight rows.
  if (any_kind(kind, {"integer", "real", "ascii", "date", "datetime", "time", "choice", "multichoice"})) {
    set(g, "InputPanelistw", key::y, Value(224));
    set(g, "InputPanelistw", key::h, h - 224);
  } else if (is_kind(kind, "note")) {
    set(g, "InputPanelistw", key::y, Value(246));
    set(g, "InputPanelistw", key::h, h - 246);
  } else if (is_kind(kind, "action")) {
    set(g, "InputPanelistw", key::y, Value(64));
    set(g, "InputPanelistw", key::h, h - 64);
  }

  // Keep the edited entry in view: its last row becomes the bottom visible row when it would
  // fall below the shortened list.
  Value current = get(g, "InputPanelistw", key::current);
  Value range = element(get(g, "InputPanelistw", key::ranges), fix(current));
  // Without a range the current row counts as the entry's last.
  Value last = range.is_pair() ? range.cdr() : current;
  Value listh = get(g, "InputPanelistw", key::h);
  Value offset = get(g, "InputPanelistw", key::offset);
  Value rows = fix(listh / 32);
  // With listh 256 there are 8 rows; at offset 0 an entry whose last row is 10 needs 11 rows, so
  // the offset becomes 10 - 7 = 3 and rows 3 to 10 show.
  if (rows < last - offset + 1) set(g, "InputPanelistw", key::offset, last - fix(listh / 32.0 - 1.0));

  Value editing = pane(g, "InputPaneInputID");
  if (any_kind(kind, {"integer", "real", "ascii", "note"})) {
    bool note = is_kind(kind, "note");
    set(g, "InputPanenotew", key::hidden, Value(!note));
    set(g, "InputPaneinputw", key::hidden, Value(note));
    set(g, note ? "InputPanenotew" : "InputPaneinputw", key::y, Value(184));
    set(g, "InputPanekeypadw", key::hidden, Value(false));
    set(g, "InputPanekeypadw", key::keypad,
        is_kind(kind, "integer") ? tavimo::inputpane::keypad::integer
        : is_kind(kind, "real")  ? tavimo::inputpane::keypad::real
                                 : tavimo::inputpane::keypad::ascii);
    // The note starts from the stored text; the one-line input is emptied at the end for every
    // kind.
    if (note) set(g, "InputPanenotew", key::label, text_of(store_ref(store, editing, Value(false))));
  }
  if (any_kind(kind, {"date", "datetime", "time"})) {
    Value value = store_ref(store, editing, Value(false));
    // A datetime shows both wheels: the date wheel moves to x 0 beside the time wheel at 229;
    // alone, the date sits at x 30 and the time at x 115, y 20.
    bool isdate = any_kind(kind, {"date", "datetime"}), istime = any_kind(kind, {"datetime", "time"});
    set(g, "InputPanedatew", key::hidden, Value(!isdate));
    set(g, "InputPanedatew", key::x, Value(istime ? 0 : 30));
    set(g, "InputPaneinputw", key::hidden, Value(false));
    set(g, "InputPanenotew", key::hidden, Value(true));
    set(g, "InputPaneinputw", key::y, Value(184));
    set(g, "InputPanetimew", key::hidden, Value(!istime));
    set(g, "InputPanetimew", key::x, Value(isdate ? 229 : 115));
    set(g, "InputPanetimew", key::y, Value(isdate ? 40 : 20));
    // Only a stored text can be read as a date or a time; anything else leaves the pickers as
    // they were.
    if (value.is_string()) {
      std::string text = value.utf8();
      // A time alone is prefixed with a fixed date so that the one datetime format reads it and
      // only its hours and minutes matter.
      Value secs = is_kind(kind, "datetime") ? string_to_seconds(text, "%d-%m-%Y %H:%M")
                   : is_kind(kind, "date")   ? string_to_seconds(text, "%d-%m-%Y")
                                             : string_to_seconds("01-01-1970 " + text, "%d-%m-%Y %H:%M");
      // A text that does not read as a date or time gives the failure result, an instant in 2106:
      // the pickers keep what they show rather than jump there.
      if (secs.is_fixnum() && secs.as_fixnum() != glgui::calendar::kFailure) {
        if (isdate) set(g, "InputPanedatew", key::value, secs);
        if (istime) set(g, "InputPanetimew", key::value, secs);
      } else {
        log_warning("inputpane: stored value of ", editing, " does not read as ", kind, ": ", value);
      }
    }
  }
  if (any_kind(kind, {"choice", "multichoice"})) {
    Value fnt = get(g, "InputPanelistw", key::fnt);
    set(g, "InputPanechoicew", key::hidden, Value(false));
    set(g, "InputPanechoicew", key::choicetype, type);
    set(g, "InputPaneinputw", key::hidden, Value(false));
    set(g, "InputPanenotew", key::hidden, Value(true));
    set(g, "InputPaneinputw", key::y, Value(184));
    ListBuilder rows;
    if (type.is_pair())
      for (const Value* p = &type.cdr(); p->is_pair(); p = &p->cdr()) rows.push(choice_row(p->car(), fnt));
    set(g, "InputPanechoicew", key::list, rows.finish());
  }
  set(g, "InputPaneinputw", key::label, Value(""));
  // Each opening starts as untouched, so OK without a change keeps the stored value.
  pane_set(g, "InputPaneEdited", Value(false));
}

void glui::inputpane::okcb(const Value& g, const Value&) {
  // An editor opened by the application directly has no tapped row: it stores all the same,
  // with no hook.
  Value e = element(get(g, "InputPanelistw", key::lut), fix(get(g, "InputPanelistw", key::current)));
  // With no row the type is false too, so the text is taken from the one-line input even for a
  // note.
  Value hook = inputentry::hook(e), type = inputentry::type(e);
  Value id = pane(g, "InputPaneInputID");
  Value store = pane(g, "InputPaneStore");
  Value kind = inputentry::kind_of(type);
  Value text = get(g, is_kind(kind, "note") ? "InputPanenotew" : "InputPaneinputw", key::label);
  // prevkey and prevvalue are set on every OK, edited or not, before the store changes.
  tavimo::inputpane::prevkey = id;
  tavimo::inputpane::prevvalue = store_ref(store, id, Value(false));
  // An editor that nobody typed in, turned or tapped keeps the entry's value; an entry emptied by
  // the user (typed text deleted again) removes it.
  if (pane(g, "InputPaneEdited").truthy())
    store_set(store, id, text.is_string() && !text.str().empty() ? text : Value(false));
  // The hook runs whether or not the value changed.
  if (hook.truthy()) hook(g, store);
  set(g, "InputPaneinputw", key::label, Value(""));
  set(g, "InputPanelistw", key::current, Value(-1));
  // The selection is cleared before the rebuild so no row keeps the highlight; then the editor
  // closes and the saved offset returns.
  tavimo::inputpane::makelist(g);
  glgui::inputpane::hideinput(g);
}

void glui::inputpane::cancelcb(const Value& g, const Value&) {
  set(g, "InputPaneinputw", key::label, Value(""));
  set(g, "InputPanelistw", key::current, Value(-1));
  // The rows hold their highlight from when they were built: built again, none shows it.
  tavimo::inputpane::makelist(g);
  glgui::inputpane::hideinput(g);
}

void glgui::inputpane::choicecallback(const Value& g, const Value& wgt) {
  Value type = glgui_widget_get(g, wgt, key::choicetype);
  if (!type.is_pair()) return;
  // current indexes the options after the kind; an index past them gives no string and the tap is
  // ignored.
  Value option = element(type.cdr(), fix(glgui_widget_get(g, wgt, key::current)));
  if (!option.is_string()) return;
  std::u32string old = text_of(get(g, "InputPaneinputw", key::label)).str();
  std::u32string label = option.str();
  // multichoice appends: with "a" shown, tapping b gives "a,b", and a second tap on a adds it
  // again; choice replaces the text.
  if (is_kind(type.car(), "multichoice")) label = old + (old.empty() ? U"" : U",") + option.str();
  set(g, "InputPaneinputw", key::label, Value::string(label));
  pane_set(g, "InputPaneEdited", Value(true));
}

void glgui::inputpane::datecallback(const Value& g, const Value&) {
  std::string date = seconds_to_string(get(g, "InputPanedatew", key::value), "%d-%m-%Y");
  // The time is appended only while the time wheel shows, that is for a datetime entry, giving the
  // "%d-%m-%Y %H:%M" text that is stored.
  if (!get(g, "InputPanetimew", key::hidden).truthy())
    date += " " + seconds_to_string(get(g, "InputPanetimew", key::value), "%H:%M");
  set(g, "InputPaneinputw", key::label, Value(date));
  pane_set(g, "InputPaneEdited", Value(true));
}

void glgui::inputpane::timecallback(const Value& g, const Value&) {
  std::string time = seconds_to_string(get(g, "InputPanetimew", key::value), "%H:%M");
  // Mirrors datecallback, so a datetime entry gets the same text whichever wheel was turned.
  if (!get(g, "InputPanedatew", key::hidden).truthy())
    time = seconds_to_string(get(g, "InputPanedatew", key::value), "%d-%m-%Y") + " " + time;
  set(g, "InputPaneinputw", key::label, Value(time));
  pane_set(g, "InputPaneEdited", Value(true));
}

const Value& glgui::inputpane::edited_handle() {
  // Takes the after-character arguments (g id type x y) and uses only g.
  static const Value p = Value::procedure("glgui:inputpane:edited", 5, 5, [](std::span<const Value> a) {
    pane_set(a[0], "InputPaneEdited", Value(true));
    return Value::void_();
  });
  return p;
}

const Value& inputpane::callback_handle() {
  // Each handle is built once and shared by every pane.
  static const Value p = handle("inputpane:callback", inputpane::callback);
  return p;
}
const Value& glgui::inputpane::choicecallback_handle() {
  static const Value p = handle("glgui:inputpane:choicecallback", choicecallback);
  return p;
}
const Value& glgui::inputpane::datecallback_handle() {
  static const Value p = handle("glgui:inputpane:datecallback", datecallback);
  return p;
}
const Value& glgui::inputpane::timecallback_handle() {
  static const Value p = handle("glgui:inputpane:timecallback", timecallback);
  return p;
}
const Value& glui::inputpane::okcb_handle() {
  static const Value p = handle("glui:inputpane:okcb", okcb);
  return p;
}
const Value& glui::inputpane::cancelcb_handle() {
  static const Value p = handle("glui:inputpane:cancelcb", cancelcb);
  return p;
}

}  // namespace tavimo
