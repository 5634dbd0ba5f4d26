// An offscreen 320 x 480 surface with the toolkit loaded and a fresh container `g` for each test:
// widgets are drawn through glgui_event and the pixels read back, and compared with reference frames
// drawn by hand. Real fonts come from the client's glyph strips; recording procedures stand in for
// callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/number.h"
#include "gui/frame/text.h"
#include "tests/support/offscreen_gui.h"

namespace tavimo::testing {

class GuiFrame : public OffscreenGui {
 protected:
  void SetUp() override {
    OffscreenGui::SetUp();
    g = make_glgui();
  }

  Value get(const Value& id, const char* k) { return wget(g, id, k); }
  void set(const Value& id, const char* k, const Value& v) { glgui_widget_set(g, id, sym(k), v); }

  // A container whose one widget runs `draw`: the reference that a widget's frame is compared with.
  static Value reference(std::function<void()> draw) {
    Value r = make_glgui();
    glgui_widget_add(r, {sym("draw-handle"), Value::procedure("reference", 2, 2, [draw](std::span<const Value>) {
                           draw();
                           return Value::void_();
                         })});
    return r;
  }

  // The frame's pixels in a rectangle without the alpha channel, which blending changes even where
  // nothing shows.
  static std::vector<uint8_t> colours(int x, int y, int w, int h) {
    auto p = area(x, y, w, h);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < p.size(); i += 4) out.insert(out.end(), {p[i], p[i + 1], p[i + 2]});
    return out;
  }

  Value g;  // the container of the widgets under test
};

}  // namespace tavimo::testing
