// An offscreen 320 x 480 surface with the toolkit loaded: widgets are drawn through glgui_event
// and the pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "colour/colour.h"
#include "gui/frame/glgui.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/ws.h"

namespace tavimo::testing {

using Rgb = std::array<int, 3>;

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
  }

  void redraw(const Value& guis) { glgui_event(guis, EVENT_REDRAW, Value(0), Value(0)); }

  Rgb rgb(int x, int y) {
    auto p = ws_read_pixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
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

}  // namespace tavimo::testing
