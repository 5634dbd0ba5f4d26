// An offscreen 320 x 480 surface with the toolkit loaded: widgets are driven through glgui_event,
// frames are drawn the same way and their pixels read back. Key events that a keypad queues are
// delivered by pump(). Recording procedures stand in for callbacks and hooks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/number.h"
#include "tests/support/offscreen_gui.h"

namespace tavimo::testing {

class Panes : public OffscreenGui {
 public:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OffscreenGui::SetUp());
    sys::now = 1.0;  // an odd second: text fields show no cursor
  }

  // A font of solid blocks: every printable character is an 8 x 16 block standing on the
  // baseline (ascent 16, descent 0, advance 8), so texts are easy to find and measure in a frame.
  static const Value& blocks() {
    static const Value f = [] {
      Value img =
          list({Value(8), Value(16), glgui_builtin("glgui:box"), Value(0.1), Value(0.1), Value(0.9), Value(0.9)});
      ListBuilder lb;
      lb.push(list({Value(0), img}));
      for (int c = 32; c < 127; c++) lb.push(list({Value(c), img}));
      return lb.finish();
    }();
    return f;
  }

  // The panes are driven with pointer positions as inexact numbers.
  static void ev(const Value& g, int type, double x, double y) { OffscreenGui::ev(g, type, Value(x), Value(y)); }
  static void press(const Value& g, double x, double y) { OffscreenGui::press(g, Value(x), Value(y)); }
  static void release(const Value& g, double x, double y) { OffscreenGui::release(g, Value(x), Value(y)); }
  static void motion(const Value& g, double x, double y) { OffscreenGui::motion(g, Value(x), Value(y)); }
  static void tap(const Value& g, double x, double y) { OffscreenGui::tap(g, Value(x), Value(y)); }
  static void key(const Value& g, int code) { glgui_event(g, EVENT_KEYRELEASE, Value(code), Value(0)); }

  // Delivers the queued events to g, oldest first, until the queue is empty.
  static void pump(const Value& g) {
    for (Value e = event_pop(); e.truthy(); e = event_pop())
      glgui_event(g, static_cast<int>(list_ref(e, 0).to_int()), list_ref(e, 1), list_ref(e, 2));
  }
  // A tap on an on-screen key, its queued key events delivered.
  static void tap_key(const Value& g, double x, double y) {
    tap(g, x, y);
    pump(g);
  }

  // True when a pixel of the rectangle has a channel above `level`.
  static bool any_lit(int x, int y, int w, int h, int level = 60) {
    auto p = ws_read_pixels(x, y, w, h);
    for (size_t i = 0; i + 3 < p.size(); i += 4)
      if (std::max({p[i], p[i + 1], p[i + 2]}) > level) return true;
    return false;
  }
  // The number of pixels of the rectangle close to the colour.
  static int count_rgb(int x, int y, int w, int h, const Rgb& want, int tol = 3) {
    auto p = ws_read_pixels(x, y, w, h);
    int n = 0;
    for (size_t i = 0; i + 3 < p.size(); i += 4)
      if (std::abs(p[i] - want[0]) <= tol && std::abs(p[i + 1] - want[1]) <= tol && std::abs(p[i + 2] - want[2]) <= tol)
        n++;
    return n;
  }
  // Channels equal within tol; the panes' frames allow a little more rounding than the shared default.
  static ::testing::AssertionResult near_rgb(const Rgb& got, const Rgb& want, int tol = 3) {
    return testing::near_rgb(got, want, tol);
  }
};

// A widget property in written form.
inline std::string prop(const Value& g, const Value& id, const char* key) { return write(wget(g, id, key)); }

// A widget at the bottom of a container that takes every event and records it: whatever reaches
// it was not taken by the widgets above.
inline Value add_catcher(const Value& g, Calls& calls) {
  Value taker = Value::procedure("recorder", 5, 5, [&calls](std::span<const Value> a) {
    calls.args.emplace_back(a.begin(), a.end());
    return Value(true);
  });
  return glgui_widget_add(g, {sym("hidden"), Value(false), sym("input-handle"), taker});
}

}  // namespace tavimo::testing
