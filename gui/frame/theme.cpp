/*
 * Sets up, once, the toolkit's shared data: built-in bitmaps become textures, and the keypad
 * layouts, wheel lists and theme colours are filled in. texture() stores each bitmap's texture
 * index under its file name and each of its image records (w h texture u0 v0 u1 v1) under the
 * record's name, all in one process-wide map that glgui_builtin reads. Keypad layouts are lists of
 * pages, pages lists of rows, rows lists of characters or keycaps. Keycaps look up keypad images
 * by name, so those textures must be registered before the keycaps are built.
 */
#include "gui/frame/theme.h"

#include <cstdio>
#include <map>
#include <string>

#include "colour/colour.h"
#include "gui/frame/builtin_images.h"
#include "gui/frame/keys.h"
#include "platform/events.h"
#include "platform/gl_texture.h"

namespace tavimo {

Value GUI_FG, GUI_FGSELECT, GUI_BG, GUI_BGSELECT, GUI_CLEAR;
Value delchar, retchar;
namespace keypad {
Value default_, simplified, numeric, calculator;
}
namespace inputpane {
Value focuscolor, prevkey, prevvalue;
namespace keypad {
Value integer, real, ascii;
}
}  // namespace inputpane
namespace lockpane {
Value focuscolor, keypad;
}
namespace glgui {
Value datewheel_months, datewheel_month_lengths, datewheel_month, datewheel_date, datewheel_year;
Value timewheel_hours, timewheel_minutes;
Value vwheel_ttop, vwheel_height, battery_inner_box, slider_vw;
// image_w and image_h read the first two fields of an image record; glyph_image reads the second
// field of a glyph (code image ...).
Value image_w(const Value& img) { return list_ref(img, 0); }
Value image_h(const Value& img) { return list_ref(img, 1); }
Value glyph_image(const Value& glyph) { return list_ref(glyph, 1); }
}  // namespace glgui

// Each element must be a pair, or the whole list is written into the raise message. An improper
// tail also raises, since it is neither a pair nor null. table_set overwrites, so for ((a . 1) (a
// . 2)) the key a maps to 2. The empty list gives an empty table.
Value list_to_gtable(const Value& pairs) {
  Value t = make_gtable();
  for (Value p = pairs; !p.is_null(); p = p.cdr()) {
    if (!p.is_pair() || !p.car().is_pair()) raise("list->gtable: not a list of pairs: " + write(pairs));
    table_set(t, p.car().car(), p.car().cdr());
  }
  return t;
}

namespace {

// A function-local static is built on first use, so texture() can fill it whatever order statics
// are initialised in. std::less<> lets find take a string_view without building a std::string.
std::map<std::string, Value, std::less<>>& builtins() {
  static std::map<std::string, Value, std::less<>> m;
  return m;
}

// Registers one built-in bitmap as a texture and builds the records that show parts of it.
void texture(const char* raw) {
  const Bitmap* b = builtin_bitmap(raw);
  // An unknown bitmap name raises rather than registering nothing.
  if (!b) raise(std::string("built-in image missing: ") + raw);
  // One byte per texel, tw * th of them. Both sides are widened to size_t before multiplying.
  Value data = Value::u8vector(b->data, static_cast<size_t>(b->tw) * static_cast<size_t>(b->th));
  Value index = glCoreTextureCreate(Value(b->tw), Value(b->th), data);
  // The texture index goes under the bitmap's own name. Each record that points at this bitmap
  // then goes under the record's name, replacing any earlier entry with that name.
  builtins()[raw] = index;
  for (auto& r : builtin_image_records()) {
    if (std::string_view(r.texture) != raw) continue;
    // When the record says so, v1 is stored as the exact integer 0 instead of a float.
    builtins()[r.name] = list({Value(r.w), Value(r.h), index, Value(r.u0), Value(r.v0), Value(r.u1),
                               r.v1_exact_zero ? Value(0) : Value(r.v1)});
  }
}

// Makes keycap widths floats, e.g. F(1.5).
Value F(double d) { return Value(d); }

// Builds (cmd display), or (cmd display width) when a width is given.
Value keycap(const Value& cmd, const Value& display, const Value& width = Value::absent()) {
  if (width.is_absent()) return list({cmd, display});
  return list({cmd, display, width});
}

// Each byte of the C string becomes one character value. Casting through unsigned char keeps bytes
// above 127 from becoming negative codes.
Value row(const char* chars) {
  ListBuilder lb;
  for (const char* p = chars; *p; p++) lb.push(Value::character(static_cast<unsigned char>(*p)));
  return lb.finish();
}

// The row holds the front values, then the characters, then the back values, in that order.
Value row_with(std::initializer_list<Value> front, const char* chars, std::initializer_list<Value> back) {
  ListBuilder lb;
  for (auto& v : front) lb.push(v);
  for (const char* p = chars; *p; p++) lb.push(Value::character(static_cast<unsigned char>(*p)));
  for (auto& v : back) lb.push(v);
  return lb.finish();
}

Value c(char ch) { return Value::character(static_cast<unsigned char>(ch)); }

// Returns zero-padded two-digit strings, so numbered(60) gives "00" to "59".
Value numbered(int n) {
  ListBuilder lb;
  for (int i = 0; i < n; i++) {
    char buf[12];
    snprintf(buf, sizeof buf, "%02d", i);
    lb.push(Value(buf));
  }
  return lb.finish();
}

}  // namespace

Value glgui_builtin(std::string_view name) {
  auto it = builtins().find(name);
  // An unknown name gives false, not a raise.
  return it == builtins().end() ? Value(false) : it->second;
}

void glgui_load() {
  static bool loaded = false;
  if (loaded) return;
  // The flag is set before any work is done, so if a raise happens partway, later calls still
  // return at once.
  loaded = true;

  texture("glgui_rounded_corner.raw");
  texture("glgui_rounded_box.raw");
  // A 4 x 4 texture with every byte 255. It has no image record, only its index.
  builtins()["glgui:box"] = glCoreTextureCreate(Value(4), Value(4), Value::u8vector(std::vector<uint8_t>(16, 255)));
  texture("glgui_button.raw");
  texture("glgui_button_arrow.raw");
  texture("glgui_menubar.raw");
  texture("glgui_numberwheel.png");
  texture("glgui_vwheel.png");
  glgui::vwheel_ttop = Value(0.4509803921568627);
  glgui::vwheel_height = Value(140);

  glgui::datewheel_month_lengths = list({31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31});
  glgui::datewheel_months = list({"January", "February", "March", "April", "May", "June", "July", "August", "September",
                                  "October", "November", "December"});
  // The selected month, date and year start as false.
  glgui::datewheel_month = glgui::datewheel_date = glgui::datewheel_year = Value(false);
  glgui::timewheel_minutes = numbered(60);
  glgui::timewheel_hours = numbered(24);

  texture("glgui_sperm.raw");
  texture("glgui_modal.raw");
  texture("glgui_battery.raw");
  glgui::battery_inner_box = list({8, 3, 28, 12});
  texture("glgui_syringe.raw");
  texture("glgui_syringe-filling.raw");

  // These must come before the keycaps below. Otherwise glgui_builtin answers false and the keys
  // would show false.
  texture("glgui_keypad_return.raw");
  texture("glgui_keypad_delete.raw");
  texture("glgui_keypad_shift.raw");
  texture("glgui_keypad_toggle.raw");

  // Key characters carry the event codes of backspace and enter, so a key press yields that
  // event's code.
  delchar = Value::character(static_cast<char32_t>(EVENT_KEYBACKSPACE));
  retchar = Value::character(static_cast<char32_t>(EVENT_KEYENTER));
  // Keys of width 1.5 are used in the letter pages; del2 and ret2 have no width and are used in
  // the numeric pads.
  Value shift = keycap(key::shift, glgui_builtin("glgui_keypad_shift.img"), F(1.5));
  Value toggle = keycap(key::toggle, glgui_builtin("glgui_keypad_toggle.img"), F(1.5));
  Value del = keycap(delchar, glgui_builtin("glgui_keypad_delete.img"), F(1.5));
  Value del2 = keycap(delchar, glgui_builtin("glgui_keypad_delete.img"));
  Value ret = keycap(retchar, glgui_builtin("glgui_keypad_return.img"), F(1.5));
  Value ret2 = keycap(retchar, glgui_builtin("glgui_keypad_return.img"));
  Value space = keycap(c(' '), Value(" "), F(4.0));

  keypad::numeric = list({list({row("123"), row("456"), row("789"), list({del2, c('0'), ret2})})});
  // A keycap's command can differ from its label: c('X') is labelled "MC". The '=' key carries a
  // fourth element, DarkOrange.
  keypad::calculator = list({list({
      list({c('C'), keycap(c('X'), Value("MC")), keycap(c('Y'), Value("MR")), keycap(c('Z'), Value("M+"))}),
      list({del2, keycap(c('S'), Value("+/-")), c('%'), c('/')}),
      list({c('7'), c('8'), c('9'), keycap(c('*'), Value("X"))}),
      row("456-"),
      row("123+"),
      list({keycap(c('0'), Value("0"), F(2.0)), c('.'), list({c('='), Value("="), F(1.0), DarkOrange})}),
  })});
  // The same bottom row (toggle, comma, space, period, return) ends every page of both full
  // keyboards.
  Value bottom = list({toggle, c(','), space, c('.'), ret});
  Value lower = list({row("qwertyuiop"), row("asdfghjkl"), row_with({shift}, "zxcvbnm", {del}), bottom});
  Value upper = list({row("QWERTYUIOP"), row("ASDFGHJKL"), row_with({shift}, "ZXCVBNM", {del}), bottom});
  Value digits = row("1234567890");
  Value symbols1 = list({digits, row("@#$%&()-\\"), row_with({shift}, "!;:'\"?/", {del}), bottom});
  Value symbols2 = list({digits, row("^[]{}<>"), row_with({shift}, "*-+=_~|", {del}), bottom});
  // The default layout has four pages (lower, upper and two symbol pages). The simplified layout
  // has three, and its symbol page has no shift key.
  keypad::default_ = list({lower, upper, symbols1, symbols2});
  Value simple3 = list({digits, row("@#$%&*-+()"), row_with({}, "!\"':;/?", {del}), bottom});
  keypad::simplified = list({lower, upper, simple3});

  texture("glgui_screenindicator_selected.raw");
  texture("glgui_screenindicator_empty.raw");
  glgui::slider_vw = Value(54);

  for (const char* n : {"glgui_inputpane_rightarrow.raw", "glgui_inputpane_downarrow.raw", "glgui_inputpane_ok.raw",
                        "glgui_inputpane_cancel.raw"})
    texture(n);
  inputpane::keypad::integer = list({list({row("123"), row("456"), row("789"), row("0")})});
  inputpane::focuscolor = color_shade(Orange, Value(0.6));
  inputpane::keypad::real = list({list({row("123"), row("456"), row("789"), row(".0")})});
  inputpane::prevkey = Value(false);
  inputpane::prevvalue = Value(false);
  // The input pane's text pages end with only toggle and space, with no return key.
  Value tsp = list({toggle, space});
  inputpane::keypad::ascii = list({
      list({row("qwertyuiop"), row("asdfghjkl"), row_with({shift}, "zxcvbnm", {del}), tsp}),
      list({row("QWERTYUIOP"), row("ASDFGHJKL"), row_with({shift}, "ZXCVBNM", {del}), tsp}),
      list({digits, row("!@#%&*()-"), row_with({}, ";:+=?.,", {del}), tsp}),
  });

  texture("glgui_lockpane_message.raw");
  lockpane::focuscolor = color_shade(Orange, Value(0.6));
  // The lock pad's last key is character 0 rather than return.
  lockpane::keypad = list({list({row("123"), row("456"), row("789"), list({del2, c('0'), Value::character(0)})})});

  // These are assigned last, after the colour shading above.
  GUI_CLEAR = list({Value(0.0), Value(0.0), Value(0.0), Value(0.0)});
  GUI_FG = White;
  GUI_FGSELECT = Orange;
  GUI_BG = DarkSlateGray;
  GUI_BGSELECT = DimGray;
}

}  // namespace tavimo
