// An offscreen 320 x 480 surface with the toolkit loaded, a settable clock and time zone, and
// helpers to drive wheels through glgui_event and read their frames back.
//
// Rendered rows are found with "block fonts": every glyph is a solid rectangle of the box texture,
// each digit of its own width, so a drawn text shows as one solid block of its colour whose place
// and width tell which text was drawn where.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "colour/names.h"
#include "core/number.h"
#include "core/timetext.h"
#include "gui/frame/text.h"
#include "tests/support/offscreen_gui.h"

namespace tavimo::testing {

// A run of pixel lines (rows or columns) that hold a colour: first and last line, and the largest
// count of such pixels on one line.
struct Band {
  int first, last, extent;
};

// The pixel lines that a span lo..hi covers (pixel centres inside it), cut to a clip span.
inline Band covered(double lo, double hi, double clip_lo, double clip_hi, int extent) {
  lo = std::max(lo, clip_lo);
  hi = std::min(hi, clip_hi);
  return {static_cast<int>(std::ceil(lo - 0.5)), static_cast<int>(std::ceil(hi - 0.5)) - 1, extent};
}

inline ::testing::AssertionResult near_band(const Band& got, const Band& want, int tol = 1) {
  if (std::abs(got.first - want.first) > tol || std::abs(got.last - want.last) > tol ||
      std::abs(got.extent - want.extent) > tol)
    return ::testing::AssertionFailure() << "got [" << got.first << ", " << got.last << "] x " << got.extent
                                         << ", want [" << want.first << ", " << want.last << "] x " << want.extent;
  return ::testing::AssertionSuccess();
}

class Wheels : public OffscreenGui {
 protected:
  // The toolkit's data is there before a test's members (fonts, images) are made from it.
  Wheels() {
    colour_init();
    glgui_load();
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OffscreenGui::SetUp());
    zone("UTC0");
  }

  void TearDown() override { zone("UTC0"); }

  // Sets the local time zone (a POSIX TZ text such as "UTC0", "<+02>-2", "<-05>5").
  static void zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
    // The instant formatter keeps its last text; a different format makes it forget it.
    (void)seconds_to_string(Value(0), "%j zone change");
  }

  // A block font: digit d is a solid block base + step * d wide, '.' and '-' are base / 2 + 1 wide; all
  // glyphs are `height` high and stand on the baseline.
  static Value block_font(int base, int step, int height) {
    Value tex = glgui_builtin("glgui:box");
    ListBuilder lb;
    auto glyph = [&](int code, int w) {
      lb.push(
          list({Value(code), list({Value(w), Value(height), tex, Value(0.0), Value(0.0), Value(1.0), Value(1.0)})}));
    };
    for (int d = 0; d <= 9; ++d) glyph('0' + d, base + step * d);
    glyph('.', base / 2 + 1);
    glyph('-', base / 2 + 1);
    return lb.finish();
  }
  // A solid image record of the box texture.
  static Value block_image(int w, int h) {
    return list({Value(w), Value(h), glgui_builtin("glgui:box"), Value(0.0), Value(0.0), Value(1.0), Value(1.0)});
  }

  // A pointer motion at the clock time t.
  static void motion(const Value& g, const Value& x, const Value& y, double t) {
    sys::now = t;
    ev(g, EVENT_MOTION, x, y);
  }

  static Value get(const Value& g, const Value& id, const char* key) { return glgui_widget_get(g, id, sym(key)); }
  static void set(const Value& g, const Value& id, const char* key, const Value& v) {
    glgui_widget_set(g, id, sym(key), v);
  }

  // The bands of pixels of one colour inside a rectangle, along rows (rows = true: each band is a
  // run of rows, its extent the widest count on one row) or along columns. Absolute coordinates.
  std::vector<Band> bands(int x, int y, int w, int h, const Rgb& colour, bool rows, int tol = 3) {
    auto p = ws_read_pixels(x, y, w, h);
    auto match = [&](int c, int r) {
      const uint8_t* px = &p[(static_cast<size_t>(r) * w + c) * 4];
      for (int i = 0; i < 3; ++i)
        if (std::abs(px[i] - colour[i]) > tol) return false;
      return true;
    };
    std::vector<Band> out;
    int lines = rows ? h : w, across = rows ? w : h, origin = rows ? y : x;
    bool open = false;
    for (int l = 0; l < lines; ++l) {
      int n = 0;
      for (int a = 0; a < across; ++a) n += rows ? match(a, l) : match(l, a);
      if (n > 0) {
        if (!open) out.push_back({origin + l, origin + l, 0});
        open = true;
        out.back().last = origin + l;
        out.back().extent = std::max(out.back().extent, n);
      } else {
        open = false;
      }
    }
    return out;
  }
};

// Numeric equality of two values, with the values shown on failure.
inline ::testing::AssertionResult num_is(const Value& got, double want, double tol = 1e-9) {
  if (got.is_real() && std::abs(got.to_double() - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << write(got) << ", want " << want;
}

}  // namespace tavimo::testing
