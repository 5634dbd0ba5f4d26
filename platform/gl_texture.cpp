#include "platform/gl_texture.h"

#include <deque>

#include "core/log.h"
#include "platform/gl_core.h"

namespace tavimo {

namespace glCore {

int64_t tidx = 0;

namespace {
// Indices are dense and never removed, so the table is a sequence; a deque keeps entries in place.
std::deque<Texture> textures;

size_t bytes_per_pixel(GLenum format) { return format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1; }

// Whether the pixel vector still holds exactly the registered image: GL reads that many bytes.
bool sound(Texture& e) {
  return e.format &&
         e.pixels.bytes().size() == static_cast<size_t>(e.w) * static_cast<size_t>(e.h) * bytes_per_pixel(e.format);
}

// Uploading binds the texture, so the batch is drawn first, with the texture it was made for.
void upload(Texture& e) {
  flush();
  e.name = 0;
  ::glGenTextures(1, &e.name);
  if (e.name == 0) {
    log_error("_glCoreTextureInit: failed to generate texture");
    return;
  }
  e.uploaded = true;
  ::glBindTexture(GL_TEXTURE_2D, e.name);
  curtexture = wanted = e.name;
  ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, e.filter);
  ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, e.filter);
  // Clamping samples the edge texels, never the border colour: a linearly filtered image would
  // otherwise fade into black at its edges (a filled box would get a dark rim).
  GLint wrap = e.wrap == GL_CLAMP ? GL_CLAMP_TO_EDGE : static_cast<GLint>(e.wrap);
  ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows follow each other with no padding
  ::glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(e.format), e.w, e.h, 0, e.format, GL_UNSIGNED_BYTE,
                 e.pixels.bytes().data());
}

void drop(Texture& e) {
  if (!e.uploaded) return;
  flush();
  ::glDeleteTextures(1, &e.name);
  if (static_cast<int64_t>(e.name) == curtexture) curtexture = -1;
  if (static_cast<int64_t>(e.name) == wanted) wanted = -1;
  e.uploaded = false;
}
}  // namespace

Texture* texture(const Value& t) {
  if (!t.is_fixnum()) return nullptr;
  int64_t i = t.as_fixnum();
  if (i < 0 || i >= static_cast<int64_t>(textures.size())) return nullptr;
  return &textures[static_cast<size_t>(i)];
}

bool bind(Texture& e) {
  if (!sound(e)) return false;
  if (!e.uploaded) upload(e);
  if (!e.uploaded) return false;
  wanted = e.name;
  return true;
}

namespace {
// Binds the entry in GL itself, for a GL call about it; what is batched is drawn first, with the
// pixels it was made with.
bool bind_in_gl(Texture& e) {
  if (!bind(e)) return false;
  flush();
  bind_now(e.name);
  return true;
}
}  // namespace

}  // namespace glCore

Value glCoreTextureCreate(const Value& w, const Value& h, const Value& pixels, const Value& filter, const Value& wrap) {
  using glCore::textures;
  Value index(static_cast<long long>(glCore::tidx));
  glCore::Texture e;
  e.width = w;
  e.height = h;
  e.w = static_cast<int>(w.to_int());
  e.h = static_cast<int>(h.to_int());
  if (!pixels.is_u8vector()) raise("glCoreTextureCreate: pixels must be a u8vector");
  const auto n = static_cast<int64_t>(pixels.bytes().size());
  const int64_t area = static_cast<int64_t>(e.w) * e.h;
  if (n == area)
    e.format = GL_ALPHA;
  else if (n == 3 * area)
    e.format = GL_RGB;
  else if (n == 4 * area)
    e.format = GL_RGBA;
  else
    log_error("glCoreTextureCreate: Invalid data range");
  e.pixels = Value::u8vector(pixels.bytes());
  if (!filter.is_absent()) e.filter = static_cast<int>(filter.to_int());
  if (!wrap.is_absent()) e.wrap = static_cast<int>(wrap.to_int());
  textures.push_back(std::move(e));
  glCore::tidx++;
  return index;
}

Value glCoreTextureWidth(const Value& t) {
  if (auto* e = glCore::texture(t)) return e->width;
  log_error("glCoreTextureWidth: unbound index ", t);
  return false;
}

Value glCoreTextureHeight(const Value& t) {
  if (auto* e = glCore::texture(t)) return e->height;
  log_error("glCoreTextureHeight: unbound index ", t);
  return false;
}

Value glCoreTextureData(const Value& t) {
  if (auto* e = glCore::texture(t)) return e->pixels;
  log_error("glCoreTextureData: unbound index ", t);
  return false;
}

void _glCoreTextureBind(const Value& t) {
  auto* e = glCore::texture(t);
  if (!e) {
    log_error("glCoreTextureBind: unbound index ", t);
    return;
  }
  glCore::bind_in_gl(*e);
}

void _glCoreTextureInit(const Value& t) {
  if (auto* e = glCore::texture(t); e && glCore::sound(*e)) glCore::upload(*e);
}

void _glCoreTextureReset(const Value& t) {
  if (auto* e = glCore::texture(t)) glCore::drop(*e);
}

void glCoreTextureUpdate(const Value& t) {
  auto* e = glCore::texture(t);
  if (!e) {
    log_error("glCoreTextureBind: unbound index ", t);
    return;
  }
  if (!glCore::bind_in_gl(*e)) return;
  ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  ::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, e->w, e->h, e->format, GL_UNSIGNED_BYTE, e->pixels.bytes().data());
}

void glCoreTextureReset() {
  for (auto& e : glCore::textures) glCore::drop(e);
}

}  // namespace tavimo
