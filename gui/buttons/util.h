// Shared pieces of the button, list, keypad, drop-down and arrow widgets: numeric reads, the
// strict inside test, event type checks, image records and the procedure values installed as
// draw and input handles. Internal to gui/buttons.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

#include "core/number.h"
#include "core/value.h"
#include "gui/frame/widget.h"
#include "platform/gl_draw.h"

namespace tavimo::glgui::buttons_detail {

// A real number as a double; raises for anything else.
inline double dbl(const Value& v) { return v.to_double(); }

// `fix` of a double: the exact integer truncated toward zero.
inline Value fixv(double d) { return Value(static_cast<long long>(std::trunc(d))); }
inline int64_t fixi(double d) { return static_cast<int64_t>(std::trunc(d)); }

// True when the event type is numerically equal to the code.
inline bool is_type(const Value& type, int code) { return type.is_real() && num_eq(type, Value(code)); }

// The box's inside test for a pointer that may carry no position (a key event): such a point is
// outside.
inline bool inside_box(const Value& px, const Value& py, const Value& bx, const Value& by, const Value& bw,
                       const Value& bh) {
  if (!px.is_real() || !py.is_real()) return false;
  return Rect{bx, by, bw, bh}.contains(px, py);
}

// An image record (w h texture u0 v0 u1 v1) with its size as doubles.
struct Image {
  double w = 0, h = 0;
  Value tex, u0, v0, u1, v1;
};

// The record when `img` is a list of at least seven elements whose size is numeric.
inline bool image_of(const Value& img, Image& out) {
  if (!is_list(img) || list_length(img) < 7) return false;
  const Value& w = list_ref(img, 0);
  const Value& h = list_ref(img, 1);
  if (!w.is_real() || !h.is_real()) return false;
  out.w = dbl(w);
  out.h = dbl(h);
  out.tex = list_ref(img, 2);
  out.u0 = list_ref(img, 3);
  out.v0 = list_ref(img, 4);
  out.u1 = list_ref(img, 5);
  out.v1 = list_ref(img, 6);
  return true;
}

// Draws the image at its own size with its lower-left corner at (x, y), angle 0.0, in the
// current colour.
inline void draw_image_at(const Value& x, const Value& y, const Image& im) {
  glCoreTextureDraw(x, y, Value(im.w), Value(im.h), im.tex, im.u0, im.v0, im.u1, im.v1, Value(0.0));
}

// Draws the image stretched to the box (x, y, w, h), angle 0.0, in the current colour.
inline void draw_image_in(const Value& x, const Value& y, const Value& w, const Value& h, const Image& im) {
  glCoreTextureDraw(x, y, w, h, im.tex, im.u0, im.v0, im.u1, im.v1, Value(0.0));
}

// A draw handle (g id) and an input handle (g id type x y) as procedure values; calling one with
// another number of arguments raises the wrong-number-of-arguments error.
template <class F>
Value draw_handle(const char* name, F f) {
  return Value::procedure(name, 2, 2, [f](std::span<const Value> a) -> Value {
    f(a[0], a[1]);
    return Value::void_();
  });
}
template <class F>
Value input_handle(const char* name, F f) {
  return Value::procedure(name, 5, 5,
                          [f](std::span<const Value> a) -> Value { return f(a[0], a[1], a[2], a[3], a[4]); });
}

}  // namespace tavimo::glgui::buttons_detail
