/*
 * Stands between the client and the GL and GLX libraries: each entry point here calls the
 * library's own function, found through dlsym, then, while recording, appends a record of the call
 * to one shared byte stream. A record is a 4-byte op code, a 4-byte count of the bytes that
 * follow, then the arguments in call order. Texture uploads and draws also carry the client memory
 * GL read, sized from the array pointers and unpack alignment mirrored here. record_start empties
 * the stream and begins, record_mark adds a mark after which buffer swaps are counted, record_stop
 * ends, and record_save writes the stream as it stands.
 */
#include "figures/gl_record.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace tavimo::figures {

namespace {

// Every note is dropped while this is false; the mirrored array and alignment state is still kept
// up to date.
bool recording = false;
bool marked = false;
int frames_after_mark = 0;
// Records are appended back to back; a Record keeps an offset into it rather than a pointer, since
// insert may move the storage.
std::vector<uint8_t> stream;

// The client arrays as the last pointer calls and client-state switches left them.
struct ClientArray {
  // A pointer call keeps this flag and replaces the other four fields, so the order of enable and
  // pointer calls does not matter.
  bool enabled = false;
  GLint size = 0;
  GLenum type = 0;
  GLsizei stride = 0;
  const void* data = nullptr;
};
ClientArray arrays[3];  // vertex, colour, texture coordinates
// GL's initial unpack alignment, used until the client sets another.
GLint unpack_alignment = 4;

// Other caps give -1 and leave the mirrored arrays untouched.
int array_of(GLenum cap) {
  switch (cap) {
    case GL_VERTEX_ARRAY:
      return 0;
    case GL_COLOR_ARRAY:
      return 1;
    case GL_TEXTURE_COORD_ARRAY:
      return 2;
    default:
      return -1;
  }
}

// The fallback of 4 covers GL_FLOAT, GL_INT and GL_UNSIGNED_INT, and any type not listed.
size_t type_size(GLenum type) {
  switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
      return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
      return 2;
    case GL_DOUBLE:
      return 8;
    default:
      return 4;
  }
}

// Formats not listed, such as GL_ALPHA or GL_LUMINANCE, count as one component.
size_t components(GLenum format) {
  switch (format) {
    case GL_RGBA:
      return 4;
    case GL_RGB:
      return 3;
    case GL_LUMINANCE_ALPHA:
      return 2;
    default:
      return 1;
  }
}

// The bytes an image upload reads under the current unpack alignment.
size_t image_bytes(GLsizei w, GLsizei h, GLenum format, GLenum type) {
  // Empty or negative sizes copy no pixel bytes.
  if (w <= 0 || h <= 0) return 0;
  size_t row = static_cast<size_t>(w) * components(format) * type_size(type);
  size_t a = static_cast<size_t>(unpack_alignment > 0 ? unpack_alignment : 1);
  // Each row is rounded up to the alignment: a 3-pixel GL_RGB GL_UNSIGNED_BYTE row is 9 bytes, 12
  // under alignment 4, so a height of 2 reads 24.
  row = (row + a - 1) / a * a;
  return row * static_cast<size_t>(h);
}

// One record under construction: arguments are appended, then the byte count is filled in.
class Record {
 public:
  // Writes the op code and a zero placeholder for the count.
  explicit Record(GlOp op) : at_(stream.size()) {
    put(static_cast<uint32_t>(op));
    put(uint32_t{0});
  }
  // The count is the bytes after the 8-byte header, so one record must be finished before the next
  // starts; copying is deleted so the count is written once.
  ~Record() {
    auto n = static_cast<uint32_t>(stream.size() - at_ - 8);
    std::memcpy(stream.data() + at_ + 4, &n, 4);
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  template <class T>
  Record& put(T v) {
    // Appends the raw host-order bytes of the value at the size of its own type, so a GLdouble
    // takes 8 bytes and a GLenum 4.
    bytes(&v, sizeof v);
    return *this;
  }
  Record& bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    stream.insert(stream.end(), b, b + n);
    return *this;
  }

 private:
  size_t at_;
};

// The fold appends each argument in order, after the header.
template <class... A>
void note(GlOp op, A... args) {
  if (!recording) return;
  Record r(op);
  (r.put(args), ...);
}

// The GL library's own entry point of the name.
template <class F>
F real(const char* name) {
  // RTLD_NEXT skips this object, so the lookup finds the GL library's function rather than the
  // wrapper of the same name.
  void* p = dlsym(RTLD_NEXT, name);
  if (!p) {
    std::fprintf(stderr, "client_figures: the GL library has no %s\n", name);
    std::abort();
  }
  return reinterpret_cast<F>(p);
}

// A function-local static, so each entry point is looked up once, on its first call.
#define REAL(name) static const auto real_##name = real<decltype(&::name)>(#name)

}  // namespace

// Resets the mark and frame count as well, so each recording starts from nothing.
void record_start() {
  recording = true;
  marked = false;
  frames_after_mark = 0;
  stream.clear();
}

// The Mark record is written only while recording, but the flag is set either way.
void record_mark() {
  note(GlOp::Mark);
  marked = true;
}

void record_stop() { recording = false; }

int recorded_frames() { return frames_after_mark; }

// True only when every byte was written and the file closed without error.
bool record_save(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace tavimo::figures

using namespace tavimo::figures;

// The entry points the client's libraries call. Each passes the call on first, so that the
// names GL gives and the values it answers are those recorded.
extern "C" {

void glEnable(GLenum cap) {
  REAL(glEnable);
  real_glEnable(cap);
  note(GlOp::Enable, cap);
}
void glDisable(GLenum cap) {
  REAL(glDisable);
  real_glDisable(cap);
  note(GlOp::Disable, cap);
}
void glEnableClientState(GLenum cap) {
  REAL(glEnableClientState);
  real_glEnableClientState(cap);
  // Mirrored outside recording too, so a draw recorded later knows which arrays are on.
  if (int i = array_of(cap); i >= 0) arrays[i].enabled = true;
  note(GlOp::EnableClientState, cap);
}
void glDisableClientState(GLenum cap) {
  REAL(glDisableClientState);
  real_glDisableClientState(cap);
  if (int i = array_of(cap); i >= 0) arrays[i].enabled = false;
  note(GlOp::DisableClientState, cap);
}
void glMatrixMode(GLenum mode) {
  REAL(glMatrixMode);
  real_glMatrixMode(mode);
  note(GlOp::MatrixMode, mode);
}
void glLoadIdentity() {
  REAL(glLoadIdentity);
  real_glLoadIdentity();
  note(GlOp::LoadIdentity);
}
void glPushMatrix() {
  REAL(glPushMatrix);
  real_glPushMatrix();
  note(GlOp::PushMatrix);
}
void glPopMatrix() {
  REAL(glPopMatrix);
  real_glPopMatrix();
  note(GlOp::PopMatrix);
}
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  REAL(glOrtho);
  real_glOrtho(l, r, b, t, n, f);
  note(GlOp::Ortho, l, r, b, t, n, f);
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  REAL(glTranslatef);
  real_glTranslatef(x, y, z);
  note(GlOp::Translatef, x, y, z);
}
void glRotatef(GLfloat a, GLfloat x, GLfloat y, GLfloat z) {
  REAL(glRotatef);
  real_glRotatef(a, x, y, z);
  note(GlOp::Rotatef, a, x, y, z);
}
void glScalef(GLfloat x, GLfloat y, GLfloat z) {
  REAL(glScalef);
  real_glScalef(x, y, z);
  note(GlOp::Scalef, x, y, z);
}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  REAL(glColor4f);
  real_glColor4f(r, g, b, a);
  note(GlOp::Color4f, r, g, b, a);
}
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
  REAL(glClearColor);
  real_glClearColor(r, g, b, a);
  note(GlOp::ClearColor, r, g, b, a);
}
void glClear(GLbitfield mask) {
  REAL(glClear);
  real_glClear(mask);
  note(GlOp::Clear, mask);
}
void glBlendFunc(GLenum s, GLenum d) {
  REAL(glBlendFunc);
  real_glBlendFunc(s, d);
  note(GlOp::BlendFunc, s, d);
}
void glPixelStorei(GLenum pname, GLint param) {
  REAL(glPixelStorei);
  real_glPixelStorei(pname, param);
  // Kept at every call, since image_bytes sizes uploads with it.
  if (pname == GL_UNPACK_ALIGNMENT) unpack_alignment = param;
  note(GlOp::PixelStorei, pname, param);
}
void glTexParameteri(GLenum target, GLenum pname, GLint param) {
  REAL(glTexParameteri);
  real_glTexParameteri(target, pname, param);
  note(GlOp::TexParameteri, target, pname, param);
}
void glGenTextures(GLsizei n, GLuint* names) {
  REAL(glGenTextures);
  real_glGenTextures(n, names);
  // Recorded after the call so the record holds the names GL filled in.
  if (!recording || n < 0) return;
  Record r(GlOp::GenTextures);
  r.put(n).bytes(names, sizeof(GLuint) * static_cast<size_t>(n));
}
void glDeleteTextures(GLsizei n, const GLuint* names) {
  // Recorded before the call is passed on, with the names as the client gave them.
  if (recording && n >= 0) {
    Record r(GlOp::DeleteTextures);
    r.put(n).bytes(names, sizeof(GLuint) * static_cast<size_t>(n));
  }
  REAL(glDeleteTextures);
  real_glDeleteTextures(n, names);
}
void glBindTexture(GLenum target, GLuint name) {
  REAL(glBindTexture);
  real_glBindTexture(target, name);
  note(GlOp::BindTexture, target, name);
}
void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
                  GLenum type, const GLvoid* pixels) {
  REAL(glTexImage2D);
  real_glTexImage2D(target, level, internal, w, h, border, format, type, pixels);
  if (!recording) return;
  Record r(GlOp::TexImage2D);
  r.put(target).put(level).put(internal).put(w).put(h).put(border).put(format).put(type);
  // With no pixel pointer the record holds only the arguments.
  if (pixels) r.bytes(pixels, image_bytes(w, h, format, type));
}
void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                     const GLvoid* pixels) {
  REAL(glTexSubImage2D);
  real_glTexSubImage2D(target, level, x, y, w, h, format, type, pixels);
  if (!recording) return;
  Record r(GlOp::TexSubImage2D);
  r.put(target).put(level).put(x).put(y).put(w).put(h).put(format).put(type);
  if (pixels) r.bytes(pixels, image_bytes(w, h, format, type));
}
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* p) {
  REAL(glVertexPointer);
  real_glVertexPointer(size, type, stride, p);
  // Only the layout is recorded here; the data behind the pointer is copied when a draw reads it.
  arrays[0] = {arrays[0].enabled, size, type, stride, p};
  note(GlOp::VertexPointer, size, type, stride);
}
void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* p) {
  REAL(glColorPointer);
  real_glColorPointer(size, type, stride, p);
  arrays[1] = {arrays[1].enabled, size, type, stride, p};
  note(GlOp::ColorPointer, size, type, stride);
}
void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* p) {
  REAL(glTexCoordPointer);
  real_glTexCoordPointer(size, type, stride, p);
  arrays[2] = {arrays[2].enabled, size, type, stride, p};
  note(GlOp::TexCoordPointer, size, type, stride);
}
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  REAL(glDrawArrays);
  real_glDrawArrays(mode, first, count);
  if (!recording) return;
  Record r(GlOp::DrawArrays);
  r.put(mode).put(first).put(count);
  for (const ClientArray& a : arrays) {
    size_t element = static_cast<size_t>(a.size) * type_size(a.type);
    size_t step = a.stride ? static_cast<size_t>(a.stride) : element;
    // Bytes from the array start through the last vertex drawn: two GL_FLOAT components with
    // stride 0 give 8 per vertex, so first 0 and count 6 copy 48; a disabled or null array copies
    // none.
    size_t n = a.enabled && a.data && first + count > 0 ? step * static_cast<size_t>(first + count) : 0;
    // Each of the three arrays, always in order vertex, colour, texture coordinates, adds its
    // flag, its byte count and those bytes.
    r.put(uint32_t{a.enabled}).put(static_cast<uint32_t>(n));
    if (n) r.bytes(a.data, n);
  }
}
void glGetIntegerv(GLenum pname, GLint* out) {
  REAL(glGetIntegerv);
  real_glGetIntegerv(pname, out);
  // Only the name asked for is recorded, not the value GL answered.
  note(GlOp::GetIntegerv, pname);
}
void glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* out) {
  REAL(glReadPixels);
  real_glReadPixels(x, y, w, h, format, type, out);
  note(GlOp::ReadPixels, x, y, w, h, format, type);
}
void glFlush() {
  REAL(glFlush);
  real_glFlush();
  note(GlOp::Flush);
}
void glFinish() {
  REAL(glFinish);
  real_glFinish();
  note(GlOp::Finish);
}
void glXWaitGL() {
  REAL(glXWaitGL);
  real_glXWaitGL();
  note(GlOp::WaitGL);
}
void glXSwapBuffers(Display* d, GLXDrawable w) {
  REAL(glXSwapBuffers);
  real_glXSwapBuffers(d, w);
  note(GlOp::SwapBuffers);
  // The swap is recorded first, and counted only while recording after a mark.
  if (recording && marked) ++frames_after_mark;
}

}  // extern "C"
