/*
 * Turns textured-quad and polygon requests into triangle strips for the GL core layer, cutting
 * quads to the current clip rectangle first. draw looks up the texture and fills in zero sizes,
 * then hands off to draw_clipped or draw_unclipped; the two share the four corner vertices of
 * draw_unclipped. Turned quads and polygons flush the batch before and after pushing their own
 * matrix, so strips batched earlier and this one each meet the matrix they were made under. The
 * clip stack is cliplist; recompute_clip folds it into clipx1..clipy2 after each push or pop, and
 * drawing reads only those four values.
 */
#include "platform/gl_draw.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "platform/gl_core.h"
#include "platform/gl_texture.h"

namespace tavimo {

namespace glcore {
std::vector<std::array<double, 4>> cliplist;
double clipx1 = 0, clipy1 = 0, clipx2 = 0, clipy2 = 0;
}  // namespace glcore

namespace {

// Corner colours in drawing order (top left, top right, bottom left, bottom right), or none.
struct Corners {
  const Value* c[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Takes the first four elements of the list with no check of its length or of the elements.
Corners corners_of(const Value& list) {
  Corners k;
  const Value* p = &list;
  for (auto& c : k.c) {
    c = &p->car();
    p = &p->cdr();
  }
  return k;
}

void draw_unclipped(double x, double y, double w, double h, glCore::Texture& t, double u1, double v1, double u2,
                    double v2, double angle, const Corners* colours) {
  // Corners are placed around the centre (cx, cy): the origin under a turned quad's own matrix,
  // the rectangle's centre otherwise.
  const float hw = static_cast<float>(0.5 * w), hh = static_cast<float>(0.5 * h);
  // An unturned quad needs no matrix of its own: its corners are placed directly.
  const bool turned = angle != 0.0;
  float cx = 0.0f, cy = 0.0f;
  if (turned) {
    // Strips batched earlier must be drawn under the current matrix, before it is changed.
    glCore::flush();
    ::glPushMatrix();
    ::glTranslatef(static_cast<float>(x + hw), static_cast<float>(y + hh), 0.0f);
    ::glRotatef(static_cast<float>(angle), 0.0f, 0.0f, 1.0f);
  } else {
    cx = static_cast<float>(x + hw);
    cy = static_cast<float>(y + hh);
  }
  // A texture that cannot be bound draws nothing, but a pushed matrix is still popped below.
  if (glCore::bind(t)) {
    const float fu1 = static_cast<float>(u1), fv1 = static_cast<float>(v1);
    const float fu2 = static_cast<float>(u2), fv2 = static_cast<float>(v2);
    glCoreBegin(GL_TRIANGLE_STRIP);
    if (colours) glCoreColor(*colours->c[0]);
    // Strip order top left, top right, bottom left, bottom right: (u1, v2) and (u2, v2) on top,
    // (u1, v1) and (u2, v1) below. Each corner colour becomes the current colour before its
    // vertex, so the last one stays current.
    glCore::vertex(cx - hw, cy + hh, fu1, fv2);
    if (colours) glCoreColor(*colours->c[1]);
    glCore::vertex(cx + hw, cy + hh, fu2, fv2);
    if (colours) glCoreColor(*colours->c[2]);
    glCore::vertex(cx - hw, cy - hh, fu1, fv1);
    if (colours) glCoreColor(*colours->c[3]);
    glCore::vertex(cx + hw, cy - hh, fu2, fv1);
    glCoreEnd();
  }
  if (turned) {
    glCore::flush();  // the quad under its own matrix
    ::glPopMatrix();
  }
}

void draw_clipped(double x, double y, double w, double h, glCore::Texture& t, double u1, double v1, double u2,
                  double v2, double angle, const Corners* colours) {
  using namespace glcore;
  // Rectangles with no common area leave nothing to draw.
  if (clipx1 > clipx2 || clipy1 > clipy2) return;
  // Strict comparisons: a quad that only touches the clip edge draws nothing.
  if (!(x < clipx2 && x + w > clipx1 && y < clipy2 && y + h > clipy1)) return;
  const double nx1 = std::max(x, clipx1), nx2 = std::min(x + w, clipx2);
  const double ny1 = std::max(y, clipy1), ny2 = std::min(y + h, clipy2);
  // Texture coordinates are cut in proportion to the area kept: x = 0, w = 100, u1 = 0, u2 = 1
  // clipped to x from 25 gives nu1 = 0.25 and nu2 = 1.
  const double nu1 = u1 + (nx1 - x) / w * (u2 - u1);
  const double nu2 = u1 + (nx2 - x) / w * (u2 - u1);
  const double nv1 = v1 + (ny1 - y) / h * (v2 - v1);
  const double nv2 = v1 + (ny2 - y) / h * (v2 - v1);
  draw_unclipped(nx1, ny1, nx2 - nx1, ny2 - ny1, t, nu1, nv1, nu2, nv2, angle, colours);
}

void recompute_clip() {
  using namespace glcore;
  // With nothing pushed the old intersection is kept; draw then ignores it.
  if (cliplist.empty()) return;
  // Disjoint rectangles leave clipx1 > clipx2 or clipy1 > clipy2, which draw_clipped treats as
  // nothing to draw.
  clipx1 = clipy1 = -INFINITY;
  clipx2 = clipy2 = INFINITY;
  for (const auto& r : cliplist) {
    clipx1 = std::max(clipx1, r[0]);
    clipy1 = std::max(clipy1, r[1]);
    clipx2 = std::min(clipx2, r[2]);
    clipy2 = std::min(clipy2, r[3]);
  }
}

void draw(double x, double y, double w, double h, const Value& t, double u1, double v1, double u2, double v2,
          double angle, const Corners* colours) {
  glCore::Texture* e = glCore::texture(t);
  if (!e) {
    log_error("glCoreTextureDraw: unbound index ", t);
    return;
  }
  // A w of 0.6 truncates to 0, so the texture's own width is used.
  if (std::trunc(w) == 0) w = e->width.to_double();
  if (std::trunc(h) == 0) h = e->height.to_double();
  if (glcore::cliplist.empty())
    draw_unclipped(x, y, w, h, *e, u1, v1, u2, v2, angle, colours);
  else
    draw_clipped(x, y, w, h, *e, u1, v1, u2, v2, angle, colours);
}

}  // namespace

void glCore::texture_draw(double x, double y, double w, double h, const Value& t, double u1, double v1, double u2,
                          double v2, double angle) {
  draw(x, y, w, h, t, u1, v1, u2, v2, angle, nullptr);
}

void glCoreTextureDraw(const Value& x, const Value& y, const Value& w, const Value& h, const Value& t, const Value& u1,
                       const Value& v1, const Value& u2, const Value& v2, const Value& angle, const Value& colours) {
  // Checked here as well so that the colour list is not walked for an unknown index.
  if (!glCore::texture(t)) {
    log_error("glCoreTextureDraw: unbound index ", t);
    return;
  }
  Corners k;
  const Corners* c = nullptr;
  if (!colours.is_absent()) {
    k = corners_of(colours);
    c = &k;
  }
  draw(x.to_double(), y.to_double(), w.to_double(), h.to_double(), t, u1.to_double(), v1.to_double(), u2.to_double(),
       v2.to_double(), angle.to_double(), c);
}

void glCoreTextureGradientDraw(const Value& x, const Value& y, const Value& w, const Value& h, const Value& t,
                               const Value& u1, const Value& v1, const Value& u2, const Value& v2, const Value& angle,
                               const Value& colours) {
  glCoreTextureDraw(x, y, w, h, t, u1, v1, u2, v2, angle, colours);
}

void glCoreTexturePolygonDraw(const Value& x, const Value& y, const Value& points, const Value& t, const Value& angle) {
  glCore::Texture* e = glCore::texture(t);
  if (!e) {
    log_error("glCoreTexturePolygonDraw: unbound index ", t);
    return;
  }
  const double fx = x.to_double(), fy = y.to_double();
  // Batched strips are drawn before the matrix changes; the flush after the strip draws it before
  // the matrix is popped.
  glCore::flush();
  ::glPushMatrix();
  ::glTranslatef(static_cast<float>(fx), static_cast<float>(fy), 0.0f);
  ::glRotatef(static_cast<float>(angle.to_double()), 0.0f, 0.0f, 1.0f);
  if (glCore::bind(*e)) {
    glCoreBegin(GL_TRIANGLE_STRIP);
    // Each point is (px py u v), moved by (-x, -y) so that the rotation turns it about (x, y); the
    // walk ends at the first non-pair.
    for (const Value* p = &points; p->is_pair(); p = &p->cdr()) {
      const Value& pt = p->car();
      const Value& rest = pt.cdr().cdr();
      glCore::vertex(static_cast<float>(pt.car().to_double() - fx), static_cast<float>(pt.cdr().car().to_double() - fy),
                     static_cast<float>(rest.car().to_double()), static_cast<float>(rest.cdr().car().to_double()));
    }
    glCoreEnd();
  }
  glCore::flush();
  ::glPopMatrix();
}

void glCoreClipPush(const Value& a, const Value& b, const Value& c, const Value& d) {
  const double fa = a.to_double(), fb = b.to_double(), fc = c.to_double(), fd = d.to_double();
  // Corners are stored sorted: (10, 50, 0, 20) becomes (0, 20, 10, 50).
  glcore::cliplist.push_back({std::min(fa, fc), std::min(fb, fd), std::max(fa, fc), std::max(fb, fd)});
  recompute_clip();
}

void glCoreClipPop() {
  if (glcore::cliplist.empty()) return;
  glcore::cliplist.pop_back();
  recompute_clip();
}

}  // namespace tavimo
