// An offscreen 320 x 480 surface with the toolkit loaded: widgets are drawn through glgui_event and
// the pixels read back. Real fonts come from the client's glyph strips; recording procedures stand
// in for callbacks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/resources/app_images.h"
#include "colour/colour.h"
#include "core/number.h"
#include "gui/frame/fontload.h"
#include "gui/frame/glgui.h"
#include "gui/frame/text.h"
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
  Value proc(int n) {
    return Value::procedure("recorder", n, n, [this](std::span<const Value> a) {
      args.emplace_back(a.begin(), a.end());
      return Value::void_();
    });
  }
};

class GuiFrame : public ::testing::Test {
 protected:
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
    sys::now = 0.0;
  }

  static const Value& font16() {
    static const Value f = make_font(*app_font("ascii16.fnt"));
    return f;
  }
  static const Value& font24() {
    static const Value f = make_font(*app_font("ascii24.fnt"));
    return f;
  }

  static void ev(const Value& g, int type, const Value& x, const Value& y) { glgui_event(g, type, x, y); }
  void redraw(const Value& guis) { glgui_event(guis, EVENT_REDRAW, Value(0), Value(0)); }

  Rgb rgb(int x, int y) {
    auto p = ws_read_pixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
  }
  // The frame's pixels in a rectangle, RGBA rows bottom first.
  std::vector<uint8_t> area(int x, int y, int w, int h) { return ws_read_pixels(x, y, w, h); }

  // The same without the alpha channel, which blending changes even where nothing shows.
  std::vector<uint8_t> colours(int x, int y, int w, int h) {
    auto p = area(x, y, w, h);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < p.size(); i += 4) out.insert(out.end(), {p[i], p[i + 1], p[i + 2]});
    return out;
  }

  // Columns (relative to x) of the rectangle that hold a pixel brighter than `level` in any channel.
  std::vector<int> ink_columns(int x, int y, int w, int h, int level = 60) {
    auto p = area(x, y, w, h);
    std::vector<int> cols;
    for (int c = 0; c < w; ++c)
      for (int r = 0; r < h; ++r) {
        const uint8_t* px = &p[(static_cast<size_t>(r) * w + c) * 4];
        if (std::max({px[0], px[1], px[2]}) > level) {
          cols.push_back(c);
          break;
        }
      }
    return cols;
  }
  // Rows (relative to y) likewise.
  std::vector<int> ink_rows(int x, int y, int w, int h, int level = 60) {
    auto p = area(x, y, w, h);
    std::vector<int> rows;
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        const uint8_t* px = &p[(static_cast<size_t>(r) * w + c) * 4];
        if (std::max({px[0], px[1], px[2]}) > level) {
          rows.push_back(r);
          break;
        }
      }
    return rows;
  }
};

inline ::testing::AssertionResult near_rgb(const Rgb& got, const Rgb& want, int tol = 2) {
  for (int i = 0; i < 3; i++)
    if (std::abs(got[i] - want[i]) > tol)
      return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ") want ("
                                           << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

inline Rgb channels(const Value& colour) { return {color_red(colour), color_green(colour), color_blue(colour)}; }
inline int brightness(const Rgb& c) { return std::max({c[0], c[1], c[2]}); }

}  // namespace tavimo::testing
