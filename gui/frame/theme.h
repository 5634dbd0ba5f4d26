// The toolkit's load-time data: alignment codes, theme colours, the built-in images registered as
// textures with their image records, the keypad layouts, and the lists and numbers that the wheel,
// gauge, slider, input-pane and lock-pane widgets take from here.
#pragma once

#include <string_view>
#include <utility>

#include "core/value.h"

namespace tavimo {

constexpr int GUI_ALIGNLEFT = 1;
constexpr int GUI_ALIGNRIGHT = 2;
constexpr int GUI_ALIGNCENTER = 3;
constexpr int GUI_ALIGNTOP = 4;
constexpr int GUI_ALIGNBOTTOM = 5;

extern Value GUI_FG, GUI_FGSELECT, GUI_BG, GUI_BGSELECT;
extern Value GUI_CLEAR;  // the list (0.0 0.0 0.0 0.0), not a colour value

// Registers every built-in image and defines the data above; runs once (later calls do nothing).
// Needs the named colours (colour_init) and makes no GL call.
void glgui_load();

// A built-in texture index or image record by its name, e.g. "glgui_button.raw",
// "glgui_button.img", "glgui:box"; false for an unknown name.
Value glgui_builtin(std::string_view name);

// The editing characters of the keypad layouts (codes of EVENT_KEYBACKSPACE and EVENT_KEYENTER).
extern Value delchar, retchar;

namespace keypad {
extern Value default_, simplified, numeric, calculator;
}
namespace inputpane {
extern Value focuscolor, prevkey, prevvalue;
namespace keypad {
extern Value integer, real, ascii;
}
}  // namespace inputpane
namespace lockpane {
extern Value focuscolor, keypad;
}

namespace glgui {
extern Value datewheel_months, datewheel_month_lengths, datewheel_month, datewheel_date, datewheel_year;
extern Value timewheel_hours, timewheel_minutes;
extern Value vwheel_ttop, vwheel_height, battery_inner_box;
extern Value slider_vw;  // glgui:slider:vw
Value image_w(const Value& img);
Value image_h(const Value& img);
Value glyph_image(const Value& glyph);
}  // namespace glgui

// Tables for applications, under the toolkit's names: a table keyed by `equal`, its look-up (which
// raises for a missing key unless a default is given), its store, and a table made from a list of
// (key . value) pairs, where a later pair of the same key wins.
inline Value make_gtable() { return Value::table(); }
inline Value gtable_ref(const Value& t, const Value& key) { return table_ref(t, key); }
inline Value gtable_ref(const Value& t, const Value& key, const Value& dflt) { return table_ref(t, key, dflt); }
inline void gtable_set(const Value& t, const Value& key, Value v) { table_set(t, key, std::move(v)); }
Value list_to_gtable(const Value& pairs);

}  // namespace tavimo
