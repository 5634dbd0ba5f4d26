#include "platform/gl_core.h"

#include <algorithm>

#include "colour/colour.h"
#include "core/log.h"
#include "core/number.h"
#include "platform/gl_texture.h"

namespace tavimo {

namespace glCore {
bool needsinit = true;
bool cleared = false;
uint64_t draws = 0;
uint64_t calls = 0;
std::function<std::pair<double, double>()> drawing_size;
int type = -1;
float varray[2 * MAX];
float tarray[2 * MAX];
uint8_t carray[4 * MAX];
int vindex = 0, tindex = 0, cindex = 0;
int red = 255, green = 255, blue = 255, alpha = 255;
int64_t curtexture = -1;
int64_t wanted = -1;
float batch_varray[2 * BATCH];
float batch_tarray[2 * BATCH];
uint8_t batch_carray[4 * BATCH];
int batched = 0;

namespace {
bool overflow_logged = false;

// A strip in the batch: its triangles' vertices, the texture it samples and the rectangle that
// holds its corners.
struct Piece {
  int64_t texture;
  int first, count;
  float x0, y0, x1, y1;
  int next;  // the next piece of its group, -1 for the last
};
constexpr int PIECES = BATCH / 3;
Piece pieces[PIECES];
int npieces = 0;

// Pieces of one texture that are drawn together, in their order.
struct Group {
  int64_t texture;
  int head, tail;
  float x0, y0, x1, y1;  // holds all of its pieces
};
Group groups[PIECES];

// The vertices of a flush, group after group.
float out_varray[2 * BATCH];
float out_tarray[2 * BATCH];
uint8_t out_carray[4 * BATCH];

// How many groups back a piece may move past others to join its texture's group.
constexpr int LOOKBACK = 24;

// Whether the insides of two rectangles meet. Strips whose rectangles only touch cover no pixel in
// common: GL gives a pixel whose centre lies on a shared edge to one side only.
bool meet(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1) {
  return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}

bool meets_group(const Group& g, const Piece& p) {
  if (!meet(g.x0, g.y0, g.x1, g.y1, p.x0, p.y0, p.x1, p.y1)) return false;
  for (int k = g.head; k >= 0; k = pieces[k].next)
    if (meet(pieces[k].x0, pieces[k].y0, pieces[k].x1, pieces[k].y1, p.x0, p.y0, p.x1, p.y1)) return true;
  return false;
}

// Appends vertex i of the primitive to the batch; with an image in the atlas, its texture point
// moves to the image's place there.
void batch_vertex(int i, const Texture* image) {
  const int b = batched++;
  batch_varray[2 * b] = varray[2 * i];
  batch_varray[2 * b + 1] = varray[2 * i + 1];
  if (image) {
    batch_tarray[2 * b] = static_cast<float>((image->ax + static_cast<double>(tarray[2 * i]) * image->w) / ATLAS_W);
    batch_tarray[2 * b + 1] =
        static_cast<float>((image->ay + static_cast<double>(tarray[2 * i + 1]) * image->h) / ATLAS_H);
  } else {
    batch_tarray[2 * b] = tarray[2 * i];
    batch_tarray[2 * b + 1] = tarray[2 * i + 1];
  }
  for (int k = 0; k < 4; ++k) batch_carray[4 * b + k] = carray[4 * i + k];
}

// Appends the primitive, a strip of n >= 3 vertices drawn with the wanted texture, as its n - 2
// triangles. GL turns a strip's odd triangles round, (i + 1, i, i + 2), to keep one winding; so
// does this.
void batch_strip(int n) {
  if (batched + 3 * (n - 2) > BATCH || npieces == PIECES) flush();
  Piece& p = pieces[npieces++];
  p.texture = wanted;
  p.first = batched;
  p.count = 3 * (n - 2);
  p.next = -1;
  p.x0 = p.x1 = varray[0];
  p.y0 = p.y1 = varray[1];
  for (int i = 1; i < n; ++i) {
    p.x0 = std::min(p.x0, varray[2 * i]);
    p.x1 = std::max(p.x1, varray[2 * i]);
    p.y0 = std::min(p.y0, varray[2 * i + 1]);
    p.y1 = std::max(p.y1, varray[2 * i + 1]);
  }
  for (int i = 0; i + 2 < n; ++i) {
    batch_vertex(i % 2 ? i + 1 : i, wanted_in_atlas);
    batch_vertex(i % 2 ? i : i + 1, wanted_in_atlas);
    batch_vertex(i + 2, wanted_in_atlas);
  }
}

// Whether every texture point of the n vertices lies on the image, edges included.
bool on_image(int n) {
  for (int i = 0; i < 2 * n; ++i)
    if (!(tarray[i] >= 0.0f && tarray[i] <= 1.0f)) return false;
  return true;
}

void draw_arrays(GLenum mode, const float* v, const uint8_t* c, const float* t, int count) {
  ::glVertexPointer(2, GL_FLOAT, 0, v);
  ::glColorPointer(4, GL_UNSIGNED_BYTE, 0, c);
  ::glTexCoordPointer(2, GL_FLOAT, 0, t);
  ::glDrawArrays(mode, 0, count);
  ++calls;
}
}  // namespace

void discard() { npieces = batched = 0; }

void bind_now(int64_t texture) {
  if (texture >= 0 && texture != curtexture) {
    ::glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    curtexture = texture;
  }
}

// Sorts the pieces into groups: each joins the latest group of its texture unless a piece of a
// later group meets it (it must stay drawn over that one), or that group lies too far back; else
// it starts a group of its own. Pieces that meet keep their order, so every pixel is blended in
// the order the strips were given.
void flush() {
  if (npieces == 0) return;
  int ngroups = 0;
  for (int j = 0; j < npieces; ++j) {
    Piece& p = pieces[j];
    int target = -1;
    for (int g = ngroups - 1; g >= 0 && g >= ngroups - LOOKBACK; --g) {
      if (groups[g].texture == p.texture) {
        target = g;
        break;
      }
      if (meets_group(groups[g], p)) break;
    }
    if (target < 0) {
      groups[ngroups++] = {p.texture, j, j, p.x0, p.y0, p.x1, p.y1};
      continue;
    }
    Group& g = groups[target];
    pieces[g.tail].next = j;
    g.tail = j;
    g.x0 = std::min(g.x0, p.x0);
    g.y0 = std::min(g.y0, p.y0);
    g.x1 = std::max(g.x1, p.x1);
    g.y1 = std::max(g.y1, p.y1);
  }
  npieces = 0;
  batched = 0;
  for (int g = 0; g < ngroups; ++g) {
    int n = 0;
    for (int k = groups[g].head; k >= 0; k = pieces[k].next) {
      const Piece& p = pieces[k];
      std::copy_n(batch_varray + 2 * p.first, 2 * p.count, out_varray + 2 * n);
      std::copy_n(batch_tarray + 2 * p.first, 2 * p.count, out_tarray + 2 * n);
      std::copy_n(batch_carray + 4 * p.first, 4 * p.count, out_carray + 4 * n);
      n += p.count;
    }
    bind_now(groups[g].texture);
    draw_arrays(GL_TRIANGLES, out_varray, out_carray, out_tarray, n);
  }
}

void vertex(float x, float y, float u, float v) {
  if (vindex >= 2 * MAX) {
    if (!overflow_logged) log_error("glCoreVertex2f: more than 200 vertices, vertex dropped");
    overflow_logged = true;
    return;
  }
  varray[vindex] = x;
  varray[vindex + 1] = y;
  vindex += 2;
  tarray[tindex] = u;
  tarray[tindex + 1] = v;
  tindex += 2;
  carray[cindex] = static_cast<uint8_t>(red);
  carray[cindex + 1] = static_cast<uint8_t>(green);
  carray[cindex + 2] = static_cast<uint8_t>(blue);
  carray[cindex + 3] = static_cast<uint8_t>(alpha);
  cindex += 4;
}
}  // namespace glCore

void glOrtho(const Value& l, const Value& r, const Value& b, const Value& t, const Value& n, const Value& f) {
  const double fl = l.to_double(), fr = r.to_double(), fb = b.to_double(), ft = t.to_double();
  const double fn = n.to_double(), ff = f.to_double();
  glCore::flush();
  ::glOrtho(fl, fr, fb, ft, fn, ff);
}
// The numbers are converted before the flush, so that a non-number leaves the batch as it is.
void glColor4f(const Value& r, const Value& g, const Value& b, const Value& a) {
  const double fr = as_double(r), fg = as_double(g), fb = as_double(b), fa = as_double(a);
  glCore::flush();
  ::glColor4f(fr, fg, fb, fa);
}
void glTranslatef(const Value& x, const Value& y, const Value& z) {
  const double fx = as_double(x), fy = as_double(y), fz = as_double(z);
  glCore::flush();
  ::glTranslatef(fx, fy, fz);
}
void glScalef(const Value& x, const Value& y, const Value& z) {
  const double fx = as_double(x), fy = as_double(y), fz = as_double(z);
  glCore::flush();
  ::glScalef(fx, fy, fz);
}
void glRotatef(const Value& a, const Value& x, const Value& y, const Value& z) {
  const double fa = as_double(a), fx = as_double(x), fy = as_double(y), fz = as_double(z);
  glCore::flush();
  ::glRotatef(fa, fx, fy, fz);
}

void glCoreInit() {
  glCore::flush();
  if (glCore::needsinit) {
    glCoreTextureReset();
    ::glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    double w, h;
    if (glCore::drawing_size) {
      std::tie(w, h) = glCore::drawing_size();
    } else {
      GLint vp[4] = {0, 0, 0, 0};
      ::glGetIntegerv(GL_VIEWPORT, vp);
      w = vp[2];
      h = vp[3];
    }
    ::glMatrixMode(GL_PROJECTION);
    ::glLoadIdentity();
    ::glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    ::glMatrixMode(GL_MODELVIEW);
    ::glLoadIdentity();
    ::glEnable(GL_TEXTURE_2D);
    ::glEnableClientState(GL_COLOR_ARRAY);
    ::glEnableClientState(GL_VERTEX_ARRAY);
    ::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    ::glEnable(GL_BLEND);
    ::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCore::needsinit = false;
  }
  if (!glCore::cleared) ::glClear(GL_COLOR_BUFFER_BIT);
  glCore::cleared = false;
  glCore::curtexture = -1;
  glCore::wanted = -1;
  glCore::wanted_in_atlas = nullptr;
}

void glCoreColor(const Value& c) {
  glCore::red = color_red(c);
  glCore::green = color_green(c);
  glCore::blue = color_blue(c);
  glCore::alpha = color_alpha(c);
}

void glCoreBegin(int type) {
  glCore::type = type;
  glCore::vindex = glCore::tindex = glCore::cindex = 0;
  glCore::overflow_logged = false;
}

void glCoreVertex2f(const Value& x, const Value& y) { glCore::vertex(as_double(x), as_double(y), 0.5f, 0.5f); }

void glCoreVertex2f(const Value& x, const Value& y, const Value& u, const Value& v) {
  glCore::vertex(as_double(x), as_double(y), as_double(u), as_double(v));
}

void glCoreEnd() {
  if (glCore::type < 0) raise("glCoreEnd: no primitive begun");
  const int n = glCore::vindex / 2;
  const bool strip = glCore::type == GL_TRIANGLE_STRIP && n >= 3;
  // Only strips that stay on their image are drawn from the atlas; the rest sample the image's own
  // texture, which clamps or repeats at its edges.
  if (glCore::wanted_in_atlas && !(strip && glCore::on_image(n)) && !glCore::bind_own(*glCore::wanted_in_atlas)) {
    glCore::wanted = -1;  // the image has no texture of its own: the primitive cannot be drawn
    return;
  }
  // A primitive that samples whatever GL has bound is not moved: it is drawn where it stands.
  if (strip && glCore::wanted >= 0) {
    glCore::batch_strip(n);
  } else {
    glCore::flush();
    glCore::bind_now(glCore::wanted);
    glCore::draw_arrays(static_cast<GLenum>(glCore::type), glCore::varray, glCore::carray, glCore::tarray, n);
  }
  glCore::cleared = false;
  ++glCore::draws;
}

}  // namespace tavimo
