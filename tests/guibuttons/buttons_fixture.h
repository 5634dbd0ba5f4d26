// An offscreen 320 x 480 surface with the toolkit loaded, the client's ascii24 font, and helpers
// that drive widgets through glgui_event, record callbacks and read frames back.
#pragma once

#include <string>

#include "core/number.h"
#include "tests/support/offscreen_gui.h"

namespace tavimo::testing {

class Buttons : public OffscreenGui {
 public:
  // The buttons are driven with pointer positions as inexact numbers.
  static void press(const Value& g, double x, double y) { OffscreenGui::press(g, Value(x), Value(y)); }
  static void release(const Value& g, double x, double y) { OffscreenGui::release(g, Value(x), Value(y)); }
  static void motion(const Value& g, double x, double y) { OffscreenGui::motion(g, Value(x), Value(y)); }
  static void tap(const Value& g, double x, double y) { OffscreenGui::tap(g, Value(x), Value(y)); }

  // True when any pixel of the row segment x0..x1 at y has a channel above `level`.
  static bool any_lit(int x0, int x1, int y, int level = 100) {
    auto p = ws_read_pixels(x0, y, x1 - x0 + 1, 1);
    for (size_t i = 0; i + 2 < p.size(); i += 4)
      if (p[i] > level || p[i + 1] > level || p[i + 2] > level) return true;
    return false;
  }
  // The events waiting in the queue, as written lists.
  static std::string queued() { return write(event::fifo); }
};

// n list rows that are not procedures: enough for input, which never calls them.
inline Value plain_rows(int n) {
  ListBuilder lb;
  for (int i = 0; i < n; i++) lb.push(Value(i));
  return lb.finish();
}

// A widget property in written form.
inline std::string prop(const Value& g, const Value& id, const char* key) { return write(wget(g, id, key)); }

}  // namespace tavimo::testing
