// An offscreen 320 x 480 surface with the toolkit loaded, the client's ascii24 font, and helpers
// that drive widgets through glgui_event, record callbacks and read frames back.
#pragma once

#include <gtest/gtest.h>

#include <array>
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
  Value proc(int n, std::function<void()> during = {}) {
    return Value::procedure("recorder", n, n, [this, during](std::span<const Value> a) {
      args.emplace_back(a.begin(), a.end());
      if (during) during();
      return Value::void_();
    });
  }
};

class Buttons : public ::testing::Test {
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
  }

  // The client's ascii24 font, registered once per run.
  static const Value& font24() {
    static const Value f = make_font(*app_font("ascii24.fnt"));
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
  static void redraw(const Value& g) { glgui_event(g, EVENT_REDRAW, Value(0), Value(0)); }

  static Rgb rgb(int x, int y) {
    auto p = ws_read_pixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
  }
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

inline ::testing::AssertionResult near_rgb(const Rgb& got, const Rgb& want, int tol = 2) {
  for (int i = 0; i < 3; i++)
    if (std::abs(got[i] - want[i]) > tol)
      return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ") want ("
                                           << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

inline Rgb channels(const Value& colour) { return {color_red(colour), color_green(colour), color_blue(colour)}; }

// A widget property in written form.
inline std::string prop(const Value& g, const Value& id, const char* key) { return write(wget(g, id, key)); }

}  // namespace tavimo::testing
