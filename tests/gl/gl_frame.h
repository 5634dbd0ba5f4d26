// A frame to draw into: the offscreen face's window with the GL layer's state set up, the clip
// list empty and the current colour white; pixels are read back as RGB.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/log.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"
#include "platform/gl_texture.h"
#include "platform/ws.h"

namespace tavimo::testing {

using Rgb = std::array<int, 3>;

// A colour value from its channels.
inline Value rgba(int r, int g, int b, int a = 255) {
  return Value(static_cast<long long>(r) | (static_cast<long long>(g) << 8) | (static_cast<long long>(b) << 16) |
               (static_cast<long long>(a) << 24));
}

class GlFrame : public ::testing::Test {
 protected:
  static constexpr int W = 128, H = 128;

  void SetUp() override {
    if (!ws_has_window() || ws_face() != WsFace::Offscreen || ws_window_width() != W || ws_window_height() != H) {
      ASSERT_TRUE(ws_open(WsFace::Offscreen)) << ws_last_error();
      ASSERT_TRUE(ws_register_class("DizozurClass", [](const WsMessage&) {}));
      ASSERT_TRUE(ws_create_window("Tavimo", W, H, false)) << ws_last_error();
      glCore::needsinit = true;  // a new context: textures are uploaded again
    }
    glCore::drawing_size = [] { return std::pair<double, double>(W, H); };
    glCoreInit();
    while (!glcore::cliplist.empty()) glCoreClipPop();
    glCoreColor(rgba(255, 255, 255));
    log_set_sink([this](const std::string& type, const std::string& msg) { logged.push_back(type + ": " + msg); });
  }
  void TearDown() override { log_set_sink(nullptr); }

  // The colour of pixel (x, y), y from the bottom.
  Rgb rgb(int x, int y) {
    auto p = ws_read_pixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
  }

  // An opaque white RGBA texture of 4 x 4 pixels, as the toolkit's boxes use.
  Value white() { return glCoreTextureCreate(4, 4, Value::u8vector(std::vector<uint8_t>(64, 255))); }

  std::vector<std::string> logged;
};

// Channels equal within tol (the rasteriser rounds blends and interpolations).
inline ::testing::AssertionResult near_rgb(const Rgb& got, const Rgb& want, int tol = 1) {
  for (int i = 0; i < 3; i++)
    if (std::abs(got[i] - want[i]) > tol)
      return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ") want ("
                                           << want[0] << ", " << want[1] << ", " << want[2] << ") within " << tol;
  return ::testing::AssertionSuccess();
}

}  // namespace tavimo::testing
