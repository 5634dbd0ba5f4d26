/*
 * Runs the on-screen keypad widget and the key helpers it draws with. render and lookup share one
 * geometry: the base key width is W divided by the key count of the page's first row, and the key
 * height is H divided by the row count. The first row sits at the top, and each row is centred by
 * its summed width factors. The widget's draw picks the page from toggle and shift. Its input uses
 * lookup on that same page to find the key under the pointer, pushes key events, and flips shift
 * or toggle. highlight is set on a press and cleared by the first draw after the release sets
 * removehighlight.
 */
#include "gui/buttons/keypad.h"

#include <cmath>

#include "colour/colour.h"
#include "gui/buttons/util.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "platform/events.h"

namespace tavimo {

using namespace glgui::buttons_detail;

namespace keypad {

namespace {

// Only proper lists count, so a bare character key has 0 elements and takes every default.
int64_t elements(const Value& key) { return key.is_pair() && is_list(key) ? list_length(key) : 0; }

// Draws a key's display centred in the box: text in the font, an image at its own size.
void label(const Value& x, const Value& y, const Value& w, const Value& h, const Value& display, const Value& fnt,
           const Value& colour) {
  // Any other display, including false, draws nothing.
  if (display.is_string())
    glgui::draw_text_center(x, y, w, h, display, fnt, colour);
  else if (display.is_pair())
    glgui::draw_pixmap_center(x, y, w, h, display, colour);
}

// The number of keys of a page's first row and the number of its rows.
void grid(const Value& page, double& cols, double& rows) {
  // Only the first row sets cols, so rows with other widths still use that row's base key width.
  rows = static_cast<double>(list_length(page));
  cols = static_cast<double>(list_length(page.car()));
}

}  // namespace

// A character key is its own command.
Value keycmd(const Value& key) { return key.is_pair() ? key.car() : key; }

Value keyimage(const Value& key) {
  // A list key with no display element yields false, so label draws nothing for it.
  if (elements(key) > 1) return list_ref(key, 1);
  if (key.is_char()) return Value::string(std::u32string(1, key.as_char()));
  return Value(false);
}

Value keywidth(const Value& key) { return elements(key) > 2 ? list_ref(key, 2) : Value(1.0); }

// A fresh shade is computed on each call when the key has no colour element.
Value keycolor(const Value& key) { return elements(key) > 3 ? list_ref(key, 3) : color_shade(DimGray, Value(0.5)); }

Value rowwidth(const Value& row) {
  double sum = 0.0;
  // Stops at the first non-pair, so an empty row sums to 0.0.
  for (const Value* p = &row; p->is_pair(); p = &p->cdr()) sum += dbl(keywidth(p->car()));
  return Value(sum);
}

Value renderkey(const Value& x, const Value& y, const Value& w, const Value& h, const Value& key, const Value& fnt,
                const Value& highlight, const Value& floatinghighlight) {
  double X = dbl(x), Y = dbl(y), kh = dbl(h);
  double kw = dbl(w) * dbl(keywidth(key));
  Value display = keyimage(key);
  Value cmd = keycmd(key);
  // Only a character command that matches the highlight by eqv is drawn lit.
  bool lit = highlight.truthy() && cmd.is_char() && eqv(cmd, highlight);
  // The face is inset 2 pixels on each side and 3 pixels top and bottom, which leaves gaps between
  // neighbouring keys.
  glgui::draw_rounded_box(Value(X + 2), Value(Y + 3), Value(kw - 4), Value(kh - 6), lit ? White : keycolor(key));
  label(x, y, Value(kw), h, display, fnt, lit ? Black : White);
  // The floating highlight is a white box 1.5 key heights tall that starts just above the key. The
  // label is repeated half a key height higher, inside that box.
  if (lit && floatinghighlight.truthy()) {
    glgui::draw_box(Value(X + 1), Value(Y + kh + 1), Value(kw - 2), Value(1.5 * kh - 2), White);
    label(x, Value(Y + 1.5 * kh), Value(kw), h, display, fnt, Black);
  }
  // The drawn width is returned so render can advance to the next key.
  return Value(kw);
}

void render(const Value& x, const Value& y, const Value& w, const Value& h, const Value& page, const Value& fnt,
            const Value& highlight, const Value& floatinghighlight) {
  double cols = 0, rows = 0;
  grid(page, cols, rows);
  double X = dbl(x), Y = dbl(y), W = dbl(w);
  double kw = W / cols, kh = dbl(h) / rows;
  double i = 0;
  for (const Value* r = &page; r->is_pair(); r = &r->cdr(), i++) {
    // Rows are listed top-down but y grows upward. With rows=4, kh=50 and Y=0, row 0 has its
    // bottom at 150.
    double bottom = Y + kh * (rows - 1 - i);
    // Short rows are centred. With W=300 and 10 base keys (kw=30), a row of width 9 starts at
    // X+15.
    double kx = X + (W - dbl(rowwidth(r->car())) * kw) / 2.0;
    for (const Value* k = &r->car(); k->is_pair(); k = &k->cdr())
      kx += dbl(renderkey(Value(kx), Value(bottom), Value(kw), Value(kh), k->car(), fnt, highlight, floatinghighlight));
  }
}

// Must use the same geometry as render, or taps land on the wrong keys.
Value lookup(const Value& mx, const Value& my, const Value& x, const Value& y, const Value& w, const Value& h,
             const Value& page) {
  double cols = 0, rows = 0;
  grid(page, cols, rows);
  double MX = dbl(mx), MY = dbl(my), X = dbl(x), Y = dbl(y), W = dbl(w), H = dbl(h);
  double kw = W / cols, kh = H / rows;
  // Edges are strict, so the top and bottom borders hit nothing.
  if (!(Y < MY && MY < Y + H)) return Value(false);
  int64_t r = fixi((MY - Y) / kh);
  // r counts from the bottom, so it is flipped to the top-down row index. With Y=0, H=200, 4 rows
  // and MY=170, r=3 and the index is 0, the top row.
  int64_t index = fixi(rows - 1 - static_cast<double>(r));
  if (index < 0 || index >= static_cast<int64_t>(rows)) return Value(false);
  const Value& row = list_ref(page, index);
  double kx = X + (W - dbl(rowwidth(row)) * kw) / 2.0;
  for (const Value* k = &row; k->is_pair(); k = &k->cdr()) {
    double kw2 = kw * dbl(keywidth(k->car()));
    // Strict comparisons make the shared edge between two keys, and the margins of a centred row,
    // hit nothing.
    if (kx < MX && MX < kx + kw2) return k->car();
    kx += kw2;
  }
  return Value(false);
}

}  // namespace keypad

namespace {

void set(const Value& g, const Value& id, const Value& key, const Value& v) { glgui_widget_set(g, id, key, v); }
void set(const Value& g, const Value& id, const char* name, const Value& v) = delete;  // keys are key:: symbols

// Page index is 2*toggle + shift. With both set, the layout needs at least four pages.
Value current_page(const Value& layout, bool toggle, bool shift) {
  return list_ref(layout, (toggle ? 2 : 0) + (shift ? 1 : 0));
}

}  // namespace

namespace glgui {
namespace {

// floatinghighlight is on by default. armed, highlight and removehighlight start false.
const WidgetKind& keypad_kind() {
  static const WidgetKind kind("keypad", keypad_draw, keypad_input,
                               {{key::hidden, Value(false)},
                                {key::toggle, Value(false)},
                                {key::shift, Value(false)},
                                {key::highlight, Value(false)},
                                {key::floatinghighlight, Value(true)},
                                {key::removehighlight, Value(false)},
                                {key::hideonreturn, Value(false)},
                                {key::armed, Value(false)}});
  return kind;
}

}  // namespace
}  // namespace glgui

Value glgui_keypad(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& fnt,
                   const Value& layout) {
  // An absent layout means keypad::default_. The background is black at half fade.
  return glgui::keypad_kind().add(g, {{key::x, x},
                                      {key::y, y},
                                      {key::w, w},
                                      {key::h, h},
                                      {key::fnt, fnt},
                                      {key::keypad, layout.is_absent() ? keypad::default_ : layout},
                                      {key::bgcolor, color_fade(Black, Value(0.5))}});
}

namespace glgui {

void keypad_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value layout = wdyn(g, id, key::keypad), fnt = wdyn(g, id, key::fnt);
  Value bgcolor = wget(g, id, key::bgcolor);
  bool shift = wget(g, id, key::shift).truthy(), toggle = wget(g, id, key::toggle).truthy();
  Value floating = wget(g, id, key::floatinghighlight), highlight = wget(g, id, key::highlight);
  bool remove = wget(g, id, key::removehighlight).truthy();
  // A false bgcolor leaves the area under the keys undrawn.
  if (bgcolor.truthy()) draw_box(x, y, w, h, bgcolor);
  keypad::render(x, y, w, h, current_page(layout, toggle, shift), fnt, highlight, floating);
  // The release sets removehighlight, so the lit key is shown on the first draw after the release
  // and is then cleared.
  if (remove) {
    set(g, id, key::highlight, Value(false));
    set(g, id, key::removehighlight, Value(false));
  }
}

Value keypad_input(const Value& g, const Value& id, const Value& type, const Value& mx, const Value& my) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value layout = wdyn(g, id, key::keypad);
  bool shift = wget(g, id, key::shift).truthy(), toggle = wget(g, id, key::toggle).truthy();
  Value hideonreturn = wget(g, id, key::hideonreturn);
  bool armed = wget(g, id, key::armed).truthy();
  // The key is looked up on the page shown before this event, so a shift press acts on the current
  // page.
  Value key = keypad::lookup(mx, my, x, y, w, h, current_page(layout, toggle, shift));
  bool inside = inside_box(mx, my, x, y, w, h);
  Value command = key.truthy() ? keypad::keycmd(key) : Value(false);
  // A character with code 0 sends nothing and does not highlight.
  bool has_code = command.is_char() && command.as_char() != 0;
  Value code = has_code ? Value(static_cast<long long>(command.as_char())) : Value(false);
  bool is_shift = command.is_symbol() && command.symbol_name() == "shift";
  bool is_toggle = command.is_symbol() && command.symbol_name() == "toggle";

  if (is_type(type, EVENT_BUTTON1DOWN)) {
    // Shift flips the page. Toggle flips and also clears shift, so the other page set opens
    // unshifted.
    if (is_shift) {
      set(g, id, key::shift, Value(!shift));
    } else if (is_toggle) {
      set(g, id, key::toggle, Value(!toggle));
      set(g, id, key::shift, Value(false));
    } else if (has_code) {
      event_push(Value(EVENT_KEYPRESS), code, Value(0));
      set(g, id, key::highlight, command);
    }
    // A press inside the keypad but between keys still arms it, so its release is handled here.
    if (inside) set(g, id, key::armed, Value(true));
  } else if (is_type(type, EVENT_BUTTON1UP)) {
    // Without an armed press, a release does nothing here.
    if (armed) {
      set(g, id, key::armed, Value(false));
      set(g, id, key::removehighlight, Value(true));
      // The keypad hides only when the key under the finger at release is the return character. A
      // procedure hideonreturn is then called with no arguments.
      if (hideonreturn.truthy() && eqv(command, retchar)) {
        set(g, id, key::hidden, Value(true));
        if (hideonreturn.is_procedure()) hideonreturn();
      }
      // The release code belongs to the key under the finger now, which may differ from the key
      // that sent the press.
      if (has_code) event_push(Value(EVENT_KEYRELEASE), code, Value(0));
    }
  } else if (is_type(type, EVENT_MOTION)) {
    // Dragging moves the highlight onto character keys only while a key is already lit and the
    // keypad is armed. No events are pushed.
    if (wget(g, id, key::highlight).truthy() && armed && has_code) set(g, id, key::highlight, command);
  }
  return key.truthy() ? key : Value(inside);
}

const Value& keypad_draw_handle() { return keypad_kind().draw_handle(); }

const Value& keypad_input_handle() { return keypad_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
