/*
 * Draws the toolkit's shapes with the GL layer's textured quads and line primitives. Every filled
 * shape is a quad over a built-in texture. A colour that is a list goes to the gradient call; any
 * other colour is set as the current colour first. Rounded boxes larger than 50 in either side are
 * assembled from four mirrored corner pieces, two side strips and a centre strip. Pixmaps are
 * drawn at the image record's own size and positioned inside the given box.
 */
#include "gui/frame/draw.h"

#include <algorithm>

#include "core/number.h"
#include "gui/frame/theme.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo::glgui {

namespace {

Value F(double d) { return Value(d); }
// A pair or the empty list is taken as a gradient list; any other value is taken as one colour.
bool is_gradient(const Value& c) { return c.is_null() || c.is_pair(); }

// A size that truncates to 0 would make the GL layer fall back to the texture's own size.
bool empty_size(const Value& w, const Value& h) { return num_is_zero(num_truncate(w)) || num_is_zero(num_truncate(h)); }

void quad(const Value& x, const Value& y, const Value& w, const Value& h, const Value& tex, double u0, double v0,
          double u1, double v1, const Value& gradient = Value::absent()) {
  if (gradient.is_absent())
    glCoreTextureDraw(x, y, w, h, tex, F(u0), F(v0), F(u1), F(v1), F(0.0));
  else
    glCoreTextureGradientDraw(x, y, w, h, tex, F(u0), F(v0), F(u1), F(v1), F(0.0), gradient);
}

void pixmap_at(const Value& left, const Value& bottom, const Value& image, const Value& colour) {
  auto r = list_to_vector(image);
  glCoreColor(colour);
  // The quad takes the image record's own w and h, not the box size, together with its texture and
  // four texture coordinates.
  glCoreTextureDraw(left, bottom, r[0], r[1], r[2], r[3], r[4], r[5], r[6], F(0.0));
}

// For a box of height 40 and an image 20 high this gives 10, which centres the image.
Value half_gap(const Value& outer, const Value& inner) { return (outer - inner) / 2; }

}  // namespace

void draw_box(const Value& x, const Value& y, const Value& w, const Value& h, const Value& colour) {
  if (empty_size(w, h)) return;
  Value box = glgui_builtin("glgui:box");
  if (is_gradient(colour)) {
    quad(x, y, w, h, box, 0.1, 0.1, 0.9, 0.9, colour);
  } else {
    glCoreColor(colour);
    quad(x, y, w, h, box, 0.1, 0.1, 0.9, 0.9);
  }
}

void draw_rounded_box(const Value& x, const Value& y, const Value& w, const Value& h, const Value& colour) {
  if (empty_size(w, h)) return;
  bool grad = is_gradient(colour);
  if (!grad) glCoreColor(colour);
  // Boxes at most 50 by 50 stretch one rounded-box texture over the whole area.
  if (!(w > 50 || h > 50)) {
    Value tex = glgui_builtin("glgui_rounded_box.raw");
    if (grad)
      quad(x, y, w, h, tex, 0.01, 0.01, 0.99, 0.99, colour);
    else
      quad(x, y, w, h, tex, 0.01, 0.01, 0.99, 0.99);
    return;
  }
  int64_t X = num_truncate(x).to_int(), Y = num_truncate(y).to_int();
  int64_t W = num_truncate(w).to_int(), H = num_truncate(h).to_int();
  // A box narrower or lower than its corners keeps its pieces at zero size instead of negative.
  int64_t strip = std::max<int64_t>(H - 12, 0), centre_w = std::max<int64_t>(W - 11, 0);
  int64_t right = std::max<int64_t>(W - 6, 0), top = std::max<int64_t>(H - 7, 0);
  Value corner = glgui_builtin("glgui_rounded_corner.raw");
  Value box = glgui_builtin("glgui:box");
  Value tl, tr, bl, br;
  if (grad) {
    tl = list_ref(colour, 0);
    tr = list_ref(colour, 1);
    bl = list_ref(colour, 2);
    br = list_ref(colour, 3);
  }
  // With a gradient, each corner takes its own corner's colour as a flat colour.
  auto corner_piece = [&](int64_t px, int64_t py, double u0, double v0, double u1, double v1, const Value& c) {
    if (grad) glCoreColor(c);
    quad(Value(px), Value(py), Value(6), Value(7), corner, u0, v0, u1, v1);
  };
  auto strip_piece = [&](const Value& px, const Value& py, const Value& pw, const Value& ph, const Value& g) {
    if (empty_size(pw, ph)) return;
    if (grad)
      quad(px, py, pw, ph, box, 0.1, 0.1, 0.9, 0.9, g);
    else
      quad(px, py, pw, ph, box, 0.1, 0.1, 0.9, 0.9);
  };
  // One corner texture is mirrored by swapping the u or v bounds: bottom-left as is, top-left
  // flipped in v, bottom-right flipped in u, top-right flipped in both.
  corner_piece(X, Y, 0.1, 0.1, 0.9, 0.9, bl);
  // Side strips span between the corners from Y+6. The left strip shades from top-left to
  // bottom-left, and the right strip from top-right to bottom-right.
  strip_piece(Value(X), Value(Y + 6), Value(6), Value(strip), grad ? list({tl, tl, bl, bl}) : Value());
  corner_piece(X, Y + top, 0.1, 0.9, 0.9, 0.1, tl);
  // The centre strip starts 5.5 in and is W-11 wide. It covers the height less 0.3 at the top and
  // bottom, and takes the whole four-corner gradient.
  strip_piece(Value(static_cast<double>(X) + 5.5), Value(static_cast<double>(Y) + 0.3), Value(centre_w),
              Value(static_cast<double>(H) - 0.6), colour);
  corner_piece(X + right, Y, 0.9, 0.1, 0.1, 0.9, br);
  strip_piece(Value(X + right), Value(Y + 6), Value(6), Value(strip), grad ? list({tr, tr, br, br}) : Value());
  corner_piece(X + right, Y + top, 0.9, 0.9, 0.1, 0.1, tr);
}

void draw_line(const Value& x1, const Value& y1, const Value& x2, const Value& y2, const Value& colour) {
  glCoreColor(colour);
  glCoreBegin(GL_LINES);
  glCoreVertex2f(Value(x1.to_double()), Value(y1.to_double()));
  glCoreVertex2f(Value(x2.to_double()), Value(y2.to_double()));
  glCoreEnd();
}

void draw_linestrip(const Value& points, const Value& colour) {
  glCoreColor(colour);
  glCoreBegin(GL_LINE_STRIP);
  // Each element of points is a list whose first two items are x and y.
  for (const Value* p = &points; p->is_pair(); p = &p->cdr())
    glCoreVertex2f(Value(list_ref(p->car(), 0).to_double()), Value(list_ref(p->car(), 1).to_double()));
  glCoreEnd();
}

void draw_pixmap_left(const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                      const Value& colour) {
  pixmap_at(x, y + half_gap(h, list_ref(image, 1)), image, colour);
}

void draw_pixmap_center(const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                        const Value& colour) {
  pixmap_at(x + half_gap(w, list_ref(image, 0)), y + half_gap(h, list_ref(image, 1)), image, colour);
}

void draw_pixmap_right(const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                       const Value& colour) {
  // The image's right edge meets the box's right edge at x + w - image width.
  pixmap_at(x + w - list_ref(image, 0), y + half_gap(h, list_ref(image, 1)), image, colour);
}

}  // namespace tavimo::glgui
