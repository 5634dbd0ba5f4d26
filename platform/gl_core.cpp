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
std::function<std::pair<double, double>()> drawing_size;
int type = -1;
float varray[2 * MAX];
float tarray[2 * MAX];
uint8_t carray[4 * MAX];
int vindex = 0, tindex = 0, cindex = 0;
int red = 255, green = 255, blue = 255, alpha = 255;
int64_t curtexture = -1;

namespace {
bool overflow_logged = false;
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
  ::glOrtho(l.to_double(), r.to_double(), b.to_double(), t.to_double(), n.to_double(), f.to_double());
}
void glColor4f(const Value& r, const Value& g, const Value& b, const Value& a) {
  ::glColor4f(as_double(r), as_double(g), as_double(b), as_double(a));
}
void glTranslatef(const Value& x, const Value& y, const Value& z) {
  ::glTranslatef(as_double(x), as_double(y), as_double(z));
}
void glScalef(const Value& x, const Value& y, const Value& z) { ::glScalef(as_double(x), as_double(y), as_double(z)); }
void glRotatef(const Value& a, const Value& x, const Value& y, const Value& z) {
  ::glRotatef(as_double(a), as_double(x), as_double(y), as_double(z));
}

void glCoreInit() {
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
  ::glVertexPointer(2, GL_FLOAT, 0, glCore::varray);
  ::glColorPointer(4, GL_UNSIGNED_BYTE, 0, glCore::carray);
  ::glTexCoordPointer(2, GL_FLOAT, 0, glCore::tarray);
  ::glDrawArrays(static_cast<GLenum>(glCore::type), 0, glCore::vindex / 2);
  glCore::cleared = false;
  ++glCore::draws;
}

}  // namespace tavimo
