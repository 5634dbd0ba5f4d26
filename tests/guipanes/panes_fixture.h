// An offscreen 320 x 480 surface with the toolkit loaded: widgets are driven through glgui_event,
// frames are drawn the same way and their pixels read back. Key events that a keypad queues are
// delivered by pump(). Recording procedures stand in for callbacks and hooks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/resources/app_images.h"
#include "colour/colour.h"
#include "core/number.h"
#include "gui/frame/fontload.h"
#include "gui/frame/glgui.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/ws.h"

namespace tavimo::testing {

using Rgb = std::array<int, 3>;

// Every call of a recording procedure, as the list of its arguments.
struct Calls {
  std::vector<std::vector<Value>> args;
  size_t size() const { return args.size(); }
  // A procedure taking min..max arguments (max < 0: any number) whose result is `result`.
  Value proc(int min, int max = -2, Value result = Value::void_(), std::function<void()> during = {}) {
    if (max == -2) max = min;
    return Value::procedure("recorder", min, max, [this, result, during](std::span<const Value> a) {
      args.emplace_back(a.begin(), a.end());
      if (during) during();
      return result;
    });
  }
};

class Panes : public ::testing::Test {
 public:
  static constexpr int W = 320, H = 480;

  void SetUp() override {
    colour_init();
    glgui_load();
    if (!ws_has_window() || ws_window_width() != W || ws_window_height() != H) {
      ASSERT_TRUE(ws_open(WsFace::Offscreen)) << ws_last_error();
      ASSERT_TRUE(ws_register_class("DizozurClass", [](const WsMessage&) {}));
      ASSERT_TRUE(ws_create_window("Tavimo", W, H, false)) << ws_last_error();
      glCore::needsinit = true;
    }
    app::width = Value(W);
    app::height = Value(H);
    glCore::drawing_size = [] { return std::pair<double, double>(W, H); };
    glgui::rotate = 0;
    glgui::active = true;
    glgui::modalstate = Value(false);
    glgui::propagate = Value(false);
    event::fifo = Value::null();
    sys::now = 1.0;  // an odd second: text fields show no cursor
  }

  // The client's fonts, registered once per run.
  static const Value& font16() {
    static const Value f = make_font(*app_font("ascii16.fnt"));
    return f;
  }
  static const Value& font24() {
    static const Value f = make_font(*app_font("ascii24.fnt"));
    return f;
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

  static void ev(const Value& g, int type, double x, double y) { glgui_event(g, type, Value(x), Value(y)); }
  static void press(const Value& g, double x, double y) { ev(g, EVENT_BUTTON1DOWN, x, y); }
  static void release(const Value& g, double x, double y) { ev(g, EVENT_BUTTON1UP, x, y); }
  static void motion(const Value& g, double x, double y) { ev(g, EVENT_MOTION, x, y); }
  static void tap(const Value& g, double x, double y) {
    press(g, x, y);
    release(g, x, y);
  }
  static void key(const Value& g, int code) { glgui_event(g, EVENT_KEYRELEASE, Value(code), Value(0)); }
  static void redraw(const Value& g) { glgui_event(g, EVENT_REDRAW, Value(0), Value(0)); }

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

  static Rgb rgb(int x, int y) {
    auto p = ws_read_pixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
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
};

inline ::testing::AssertionResult near_rgb(const Rgb& got, const Rgb& want, int tol = 3) {
  for (int i = 0; i < 3; i++)
    if (std::abs(got[i] - want[i]) > tol)
      return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ") want ("
                                           << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

inline Rgb channels(const Value& colour) { return {color_red(colour), color_green(colour), color_blue(colour)}; }

// A widget property in written form.
inline std::string prop(const Value& g, const Value& id, const char* key) { return write(wget(g, id, key)); }

// A widget at the bottom of a container that takes every event and records it: whatever reaches
// it was not taken by the widgets above.
inline Value add_catcher(const Value& g, Calls& calls) {
  return glgui_widget_add(g, {sym("hidden"), Value(false), sym("input-handle"), calls.proc(5, 5, Value(true))});
}

}  // namespace tavimo::testing
