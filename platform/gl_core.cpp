#include "platform/gl_core.h"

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
float batch_varray[2 * BATCH];
float batch_tarray[2 * BATCH];
uint8_t batch_carray[4 * BATCH];
int batched = 0;

namespace {
bool overflow_logged = false;

// Appends vertex i of the primitive to the batch.
void batch_vertex(int i) {
  const int b = batched++;
  batch_varray[2 * b] = varray[2 * i];
  batch_varray[2 * b + 1] = varray[2 * i + 1];
  batch_tarray[2 * b] = tarray[2 * i];
  batch_tarray[2 * b + 1] = tarray[2 * i + 1];
  for (int k = 0; k < 4; ++k) batch_carray[4 * b + k] = carray[4 * i + k];
}

// Appends the primitive, a strip of n >= 3 vertices, as its n - 2 triangles. GL turns a strip's
// odd triangles round, (i + 1, i, i + 2), to keep one winding; so does this.
void batch_strip(int n) {
  if (batched + 3 * (n - 2) > BATCH) flush();
  for (int i = 0; i + 2 < n; ++i) {
    batch_vertex(i % 2 ? i + 1 : i);
    batch_vertex(i % 2 ? i : i + 1);
    batch_vertex(i + 2);
  }
}

void draw_arrays(GLenum mode, const float* v, const uint8_t* c, const float* t, int count) {
  ::glVertexPointer(2, GL_FLOAT, 0, v);
  ::glColorPointer(4, GL_UNSIGNED_BYTE, 0, c);
  ::glTexCoordPointer(2, GL_FLOAT, 0, t);
  ::glDrawArrays(mode, 0, count);
  ++calls;
}
}  // namespace

void flush() {
  if (batched == 0) return;
  const int n = batched;
  batched = 0;
  draw_arrays(GL_TRIANGLES, batch_varray, batch_carray, batch_tarray, n);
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
  if (glCore::type == GL_TRIANGLE_STRIP && n >= 3) {
    glCore::batch_strip(n);
  } else {
    glCore::flush();
    glCore::draw_arrays(static_cast<GLenum>(glCore::type), glCore::varray, glCore::carray, glCore::tarray, n);
  }
  glCore::cleared = false;
  ++glCore::draws;
}

}  // namespace tavimo
