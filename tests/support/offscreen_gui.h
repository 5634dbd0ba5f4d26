// The toolkit on the offscreen face's 320 x 480 window: a fixture that opens the window once per
// run and puts the drawing size and the toolkit's global state back before every test, with helpers
// that drive widgets through glgui_event, record callbacks and read the frame back.
// Header only; a test program includes it by its path from the project root.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/resources/app_images.h"
#include "colour/colour.h"
#include "core/value.h"
#include "gui/frame/fontload.h"
#include "gui/frame/glgui.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/ws.h"

namespace tavimo::testing {

using Rgb = std::array<int, 3>;

// Opens the offscreen face's window at w x h unless it is open already at that size. A new window
// is a new GL context, so the GL layer uploads its textures again.
inline void open_offscreen_window(int w, int h) {
  if (ws_has_window() && ws_face() == WsFace::Offscreen && ws_window_width() == w && ws_window_height() == h) return;
  ASSERT_TRUE(ws_open(WsFace::Offscreen)) << ws_last_error();
  ASSERT_TRUE(ws_register_class("DizozurClass", [](const WsMessage&) {}));
  ASSERT_TRUE(ws_create_window("Tavimo", w, h, false)) << ws_last_error();
  glCore::needsinit = true;
}

// Channels equal within tol (blending and interpolation round).
inline ::testing::AssertionResult near_rgb(const Rgb& got, const Rgb& want, int tol = 2) {
  for (int i = 0; i < 3; i++)
    if (std::abs(got[i] - want[i]) > tol)
      return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ") want ("
                                           << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

// The channels of a colour value.
inline Rgb channels(const Value& colour) { return {color_red(colour), color_green(colour), color_blue(colour)}; }

// The strongest channel.
inline int brightness(const Rgb& c) { return std::max({c[0], c[1], c[2]}); }

// One of the client's glyph strips ("ascii24.fnt") as a toolkit font, made once per run.
inline const Value& client_font(const std::string& file) {
  static std::map<std::string, Value> made;
  auto it = made.find(file);
  if (it == made.end()) it = made.emplace(file, make_font(*app_font(file))).first;
  return it->second;
}

// Every call of a recording procedure, as the list of its arguments.
struct Calls {
  std::vector<std::vector<Value>> args;
  size_t size() const { return args.size(); }
  // A procedure of `n` arguments that records each call, then runs `during` (to look at the
  // widget while its callback runs).
  Value proc(int n, std::function<void()> during = {}) {
    return Value::procedure("recorder", n, n, [this, during](std::span<const Value> a) {
      args.emplace_back(a.begin(), a.end());
      if (during) during();
      return Value::void_();
    });
  }
};

class OffscreenGui : public ::testing::Test {
 public:
  static constexpr int W = 320, H = 480;

  void SetUp() override {
    colour_init();
    glgui_load();
    ASSERT_NO_FATAL_FAILURE(open_offscreen_window(W, H));
    app::width = Value(W);
    app::height = Value(H);
    glCore::drawing_size = [] { return std::pair<double, double>(W, H); };
    glgui::rotate = 0;
    glgui::active = true;
    glgui::modalstate = Value(false);
    glgui::propagate = Value(false);
    event::fifo = Value::null();
    sys::now = 0.0;
  }

  static const Value& font12() { return client_font("ascii12.fnt"); }
  static const Value& font16() { return client_font("ascii16.fnt"); }
  static const Value& font24() { return client_font("ascii24.fnt"); }

  static void ev(const Value& g, int type, const Value& x, const Value& y) { glgui_event(g, type, x, y); }
  static void press(const Value& g, const Value& x, const Value& y) { ev(g, EVENT_BUTTON1DOWN, x, y); }
  static void release(const Value& g, const Value& x, const Value& y) { ev(g, EVENT_BUTTON1UP, x, y); }
  static void motion(const Value& g, const Value& x, const Value& y) { ev(g, EVENT_MOTION, x, y); }
  static void tap(const Value& g, const Value& x, const Value& y) {
    press(g, x, y);
    release(g, x, y);
  }
  static void redraw(const Value& guis) { glgui_event(guis, EVENT_REDRAW, Value(0), Value(0)); }

  // The colour of pixel (x, y), y from the bottom.
  static Rgb rgb(int x, int y) {
    auto p = ws_read_pixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
  }
  // The frame's pixels in a rectangle, RGBA rows bottom first.
  static std::vector<uint8_t> area(int x, int y, int w, int h) { return ws_read_pixels(x, y, w, h); }

  // Columns (relative to x) of the rectangle that hold a pixel brighter than `level` in any channel.
  static std::vector<int> ink_columns(int x, int y, int w, int h, int level = 60) {
    return ink_lines(area(x, y, w, h), w, h, level, true);
  }
  // Rows (relative to y) likewise.
  static std::vector<int> ink_rows(int x, int y, int w, int h, int level = 60) {
    return ink_lines(area(x, y, w, h), w, h, level, false);
  }

 private:
  // The columns (or rows) of a w x h RGBA area that hold a pixel brighter than `level`.
  static std::vector<int> ink_lines(const std::vector<uint8_t>& p, int w, int h, int level, bool columns) {
    const int lines = columns ? w : h, across = columns ? h : w;
    std::vector<int> lit;
    for (int i = 0; i < lines; ++i)
      for (int j = 0; j < across; ++j) {
        const int c = columns ? i : j, r = columns ? j : i;
        const uint8_t* px = &p[(static_cast<size_t>(r) * w + c) * 4];
        if (std::max({px[0], px[1], px[2]}) > level) {
          lit.push_back(i);
          break;
        }
      }
    return lit;
  }
};

}  // namespace tavimo::testing
