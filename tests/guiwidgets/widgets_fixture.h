// An offscreen 320 x 480 surface with the toolkit loaded, real fonts made from the client's glyph
// strips, and helpers to drive widgets through glgui_event (pointer and keys) and read frames back.
#pragma once

#include <string>

#include "colour/names.h"
#include "core/number.h"
#include "gui/frame/text.h"
#include "tests/support/offscreen_gui.h"

namespace tavimo::testing {

class Widgets : public OffscreenGui {
 protected:
  // A key pressed and let go.
  static void key(const Value& g, int code) {
    ev(g, EVENT_KEYPRESS, Value(code), Value(0));
    ev(g, EVENT_KEYRELEASE, Value(code), Value(0));
  }
  static void type_text(const Value& g, const std::string& s) {
    for (char c : s) key(g, static_cast<unsigned char>(c));
  }
};

}  // namespace tavimo::testing
