/*
 * Draws and edits labels registered as one widget kind, whose draw and input procedures read the
 * properties afresh on each call. Drawing masks a password and may switch a focused left-aligned
 * field to right alignment. It also appends a blinking cursor, paints the background, then places
 * the text through label_aligned_draw. Input gives the focus on a tap and turns key releases into
 * edits of the label property. These edits are written back through glgui_widget_set, so update
 * handles run.
 */
#include "gui/frame/label.h"

#include <cmath>

#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "platform/events.h"

namespace tavimo::glgui {

namespace {

// True only for a real number numerically equal to code, so 1.0 matches 1 and false matches
// nothing.
bool is_code(const Value& v, int code) { return v.is_real() && num_eq(v, Value(code)); }

// The text as the label shows it: one "*" per character in password form.
Value masked(const Value& label, const Value& password) {
  if (!label.is_string() || !password.truthy()) return label;
  // The mask has one star per stored character, so a text of 4 characters shows as four stars.
  return Value::string(std::u32string(label.str().size(), U'*'));
}

// The cursor shows during even seconds of the clock and hides during odd ones.
bool cursor_phase() {
  // Truncating the clock to whole seconds makes the cursor visible for one second and hidden for
  // the next.
  int64_t s = static_cast<int64_t>(std::trunc(sys::now));
  return s % 2 == 0;
}

void with_background(const Value& x, const Value& y, const Value& w, const Value& h, const Value& rounded,
                     const Value& bgcolor) {
  if (!bgcolor.truthy()) return;
  if (rounded.truthy())
    draw_rounded_box(x, y, w, h, bgcolor);
  else
    draw_box(x, y, w, h, bgcolor);
}

}  // namespace

namespace {

const WidgetKind& label_kind() {
  // The kind is built once, on first use, and the same object serves every label.
  static const WidgetKind kind("label", label_draw, label_input,
                               {{key::rounded, Value(false)},
                                {key::callback, Value(false)},
                                {key::aftercharcb, Value(false)},
                                {key::hidden, Value(false)},
                                {key::password, Value(false)},
                                {key::enableinput, Value(false)},
                                {key::focus, Value(false)},
                                {key::showstart, Value(false)},
                                {key::align, Value(GUI_ALIGNLEFT)}});
  return kind;
}

}  // namespace

Value label_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                const Value& font, const Value& colour, std::span<const Value> optional) {
  Value bgcolor = optional.size() == 1 ? optional[0] : Value(false);
  return label_kind().add(g, {{key::x, x},
                              {key::y, y},
                              {key::w, w},
                              {key::h, h},
                              {key::font, font},
                              {key::label, text},
                              {key::color, colour},
                              {key::bgcolor, bgcolor}});
}

Value inputlabel_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                     const Value& font, const Value& colour, std::span<const Value> optional) {
  Value id = label_add(g, x, y, w, h, text, font, colour, optional);
  glgui_widget_set(g, id, key::enableinput, Value(true));
  return id;
}

Value label_wrapped_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                        const Value& text, const Value& font, const Value& colour, std::span<const Value> optional) {
  Value id = label_add(g, x, y, w, h, text, font, colour, optional);
  glgui_widget_set(g, id, key::draw_handle, label_wrapped_draw_handle());
  return id;
}

void label_aligned_draw(const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                        const Value& font, const Value& colour, const Value& align, const Value& keep_start) {
  if (is_code(align, GUI_ALIGNLEFT))
    draw_text_left(x, y, w, h, text, font, colour);
  else if (is_code(align, GUI_ALIGNRIGHT))
    draw_text_right(x, y, w, h, text, font, colour);
  else
    draw_text_center(x, y, w, h, text, font, colour, keep_start);
}

void label_draw(const Value& g, const Value& id) {
  Value font = wget(g, id, key::font);
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value rounded = wget(g, id, key::rounded);
  Value colour = wdyn(g, id, key::color), bgcolor = wdyn(g, id, key::bgcolor);
  Value password = wget(g, id, key::password);
  Value focus = wget(g, id, key::focus);
  if (is_code(h, 0)) h = fontheight(font);  // for this drawing only
  Value label = wget(g, id, key::label);
  Value shown = masked(label, password);
  Value align = wget(g, id, key::align);
  Value showstart = wget(g, id, key::showstart);
  if (label.truthy()) {
    // A focused text field too wide for its box scrolls to its end, where the cursor is.
    if (focus.truthy() && is_code(align, GUI_ALIGNLEFT) && !showstart.truthy() && stringwidth(shown, font) > w)
      align = Value(GUI_ALIGNRIGHT);
    // The cursor is added after the alignment choice, so it does not count in the width test.
    if (focus.truthy() && cursor_phase()) shown = Value::string(shown.str() + U"|");
  }
  // The background is painted even when the label is false, so an empty box still shows.
  with_background(x, y, w, h, rounded, bgcolor);
  if (!label.truthy()) return;
  // A rounded label insets its text by 5 on each side to clear the corners.
  if (rounded.truthy())
    label_aligned_draw(x + Value(5), y, w - Value(10), h, shown, font, colour, align, showstart);
  else
    label_aligned_draw(x, y, w, h, shown, font, colour, align, showstart);
}

void label_wrapped_draw(const Value& g, const Value& id) {
  Value font = wget(g, id, key::font);
  double x = flo(wdyn(g, id, key::x)).as_flonum(), y = flo(wdyn(g, id, key::y)).as_flonum();
  double w = flo(wdyn(g, id, key::w)).as_flonum(), h = flo(wdyn(g, id, key::h)).as_flonum();
  Value text = masked(wget(g, id, key::label), wget(g, id, key::password));
  // Without text the line height is 0, which, with an empty list of lines, makes a zero-height box
  // when h is 0.
  double fh = text.truthy() ? flo(fontheight(font)).as_flonum() : 0.0;
  Value lines = text.is_string() && !text.str().empty() ? string_split_width(text, Value(w), font) : Value();
  // Without a height the label is as tall as its wrapped text and stands on y.
  double hb = h != 0.0 ? h : static_cast<double>(list_length(lines)) * fh;
  Value rounded = wget(g, id, key::rounded);
  Value colour = wdyn(g, id, key::color), bgcolor = wdyn(g, id, key::bgcolor);
  Value align = wget(g, id, key::align);
  with_background(Value(x), Value(y), Value(w), Value(hb), rounded, bgcolor);
  double ypos = y + hb - fh;
  for (const Value* p = &lines; p->is_pair(); p = &p->cdr()) {
    if (rounded.truthy())
      label_aligned_draw(Value(x + 5.0), Value(ypos), Value(w - 10.0), Value(fh), p->car(), font, colour, align);
    else
      label_aligned_draw(Value(x), Value(ypos), Value(w), Value(fh), p->car(), font, colour, align);
    ypos -= fh;
  }
}

bool label_input(const Value& g, const Value& id, int type, const Value& ex, const Value& ey) {
  Value x = fix(wdyn(g, id, key::x)), y = fix(wdyn(g, id, key::y)), w = fix(wdyn(g, id, key::w)),
        h = fix(wdyn(g, id, key::h));
  Value enableinput = wget(g, id, key::enableinput);
  Value focus = wget(g, id, key::focus);
  Value callback = wget(g, id, key::callback);
  Value aftercharcb = wget(g, id, key::aftercharcb);
  Value password = wget(g, id, key::password);
  // The comparisons are strict, so an event exactly on the box's edge counts as outside.
  bool inside = x < ex && ex < x + w && y < ey && ey < y + h;
  if (enableinput.truthy() && inside && type == EVENT_BUTTON1UP) {
    // Clearing the focus on every widget of the container first, then setting it here, leaves this
    // label the only focused one; the reverse order would clear it again.
    glgui_widget_setglobal(g, key::focus, Value(false));
    glgui_widget_set(g, id, key::focus, Value(true));
  }
  // Key releases carry the key code in ex; only a label that was already focused edits its text.
  if (focus.truthy() && type == EVENT_KEYRELEASE) {
    auto text_of = [](const Value& label) { return label.is_string() ? label.str() : std::u32string(); };
    std::u32string text = text_of(wget(g, id, key::label));
    size_t before = text.size();
    if (is_code(ex, EVENT_KEYENTER)) {
      if (callback.truthy()) {
        // The callback may rewrite the label itself; the text is read back only after the callback
        // returns.
        callback(g, id, type, ex, ey);
        // A text field keeps whatever its Enter callback left in it; a plain label focused by
        // code (a PIN entry) starts again empty.
        text = enableinput.truthy() ? text_of(wget(g, id, key::label)) : std::u32string();
      }
    } else if (is_code(ex, EVENT_KEYBACKSPACE)) {
      if (!text.empty()) text.pop_back();
    } else if (ex.is_integer_exact() && ex > 31) {
      text.push_back(static_cast<char32_t>(ex.to_int()));
    }
    Value stored = Value::string(text);
    // The text is stored even when unchanged, so the update handle, if any, runs on every key
    // release to a focused label.
    glgui_widget_set(g, id, key::label, stored);
    if (aftercharcb.truthy() && text.size() != before) aftercharcb(g, id, type, ex, ey);
    // A numeric password closes the entry at that length: with password 4, the fourth character
    // calls callback and then the label is emptied.
    if (callback.truthy() && password.is_real() && num_eq(password, Value(static_cast<int64_t>(text.size())))) {
      callback(g, id, type, ex, ey);
      glgui_widget_set(g, id, key::label, Value(""));
    }
  }
  // The event counts as taken only for a text field hit inside its box, whatever the event type.
  return enableinput.truthy() && inside;
}

const Value& label_draw_handle() { return label_kind().draw_handle(); }

const Value& label_wrapped_draw_handle() {
  static const Value p = make_draw_handle("glgui:label-wrapped-draw", label_wrapped_draw);
  return p;
}

const Value& label_input_handle() { return label_kind().input_handle(); }

}  // namespace tavimo::glgui
