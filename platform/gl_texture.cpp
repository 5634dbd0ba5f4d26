#include "platform/gl_texture.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "core/log.h"
#include "platform/gl_core.h"

namespace tavimo {

namespace glCore {

int64_t tidx = 0;
Texture* wanted_in_atlas = nullptr;
GLuint atlas_name = 0;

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
  wanted_in_atlas = nullptr;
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

// The atlas is filled shelf by shelf, left to right; a shelf is as high as its highest image. An
// image that no longer fits is drawn from its own texture.
constexpr int TALLEST = 128;  // higher images keep their own texture
struct Packer {
  int x = 0, y = 0, shelf = 0;
  bool off = false;  // GL's textures cannot be as large as the atlas, or GL gave it no name
};
Packer packer;

bool fits_atlas(const Texture& e) {
  return e.format == GL_ALPHA && e.filter == GL_LINEAR && (e.wrap == GL_CLAMP || e.wrap == GL_CLAMP_TO_EDGE) &&
         !e.updated && e.w > 0 && e.h > 0 && e.w + 2 <= ATLAS_W && e.h <= TALLEST;
}

bool make_atlas() {
  GLint largest = 0;
  ::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (largest < ATLAS_W || largest < ATLAS_H) {
    packer.off = true;
    return false;
  }
  ::glGenTextures(1, &atlas_name);
  if (atlas_name == 0) {
    packer.off = true;  // not asked again at every bind
    return false;
  }
  ::glBindTexture(GL_TEXTURE_2D, atlas_name);
  curtexture = atlas_name;
  ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Texels outside the images and their borders are never sampled, so they are left undefined.
  ::glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, ATLAS_W, ATLAS_H, 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
  return true;
}

// Copies the image into the atlas with its border. Strips in the batch sample other places of the
// atlas, which this leaves as they are, so the batch need not be drawn first.
bool place(Texture& e) {
  if (packer.off || !fits_atlas(e)) return false;
  const int w = e.w + 2, h = e.h + 2;
  int x = packer.x, y = packer.y, shelf = packer.shelf;
  if (x + w > ATLAS_W) {
    x = 0;
    y += shelf;
    shelf = 0;
  }
  if (y + h > ATLAS_H) return false;
  if (atlas_name == 0 && !make_atlas()) return false;
  std::vector<uint8_t> framed(static_cast<size_t>(w) * static_cast<size_t>(h));
  const uint8_t* image = e.pixels.bytes().data();
  for (int j = 0; j < h; ++j) {
    const uint8_t* row = image + static_cast<size_t>(std::clamp(j - 1, 0, e.h - 1)) * static_cast<size_t>(e.w);
    for (int i = 0; i < w; ++i)
      framed[static_cast<size_t>(j) * static_cast<size_t>(w) + i] = row[std::clamp(i - 1, 0, e.w - 1)];
  }
  ::glBindTexture(GL_TEXTURE_2D, atlas_name);
  curtexture = atlas_name;
  ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  ::glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_ALPHA, GL_UNSIGNED_BYTE, framed.data());
  e.ax = x + 1;
  e.ay = y + 1;
  packer.x = x + w;
  packer.y = y;
  packer.shelf = std::max(shelf, h);
  return true;
}

// Drops the atlas: every image is placed again at its next bind.
void drop_atlas() {
  if (atlas_name != 0) {
    flush();
    ::glDeleteTextures(1, &atlas_name);
    if (static_cast<int64_t>(atlas_name) == curtexture) curtexture = -1;
    if (static_cast<int64_t>(atlas_name) == wanted) wanted = -1;
  }
  atlas_name = 0;
  wanted_in_atlas = nullptr;
  packer = Packer{};
  for (auto& e : textures) e.ax = e.ay = -1;
}

// Takes the entry out of the atlas for good: its pixels change.
void leave_atlas(Texture& e) {
  e.updated = true;
  if (e.ax < 0) return;
  e.ax = e.ay = -1;
  if (wanted_in_atlas == &e) {
    wanted_in_atlas = nullptr;
    wanted = -1;
  }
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
  if (e.ax >= 0 || place(e)) {
    wanted_in_atlas = &e;
    wanted = atlas_name;
    return true;
  }
  return bind_own(e);
}

bool bind_own(Texture& e) {
  if (!sound(e)) return false;
  wanted_in_atlas = nullptr;
  if (!e.uploaded) upload(e);
  if (!e.uploaded) return false;
  wanted = e.name;
  return true;
}

namespace {
// Binds the entry in GL itself, for a GL call about it; what is batched is drawn first, with the
// pixels it was made with.
bool bind_in_gl(Texture& e) {
  if (!bind_own(e)) return false;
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
  glCore::leave_atlas(*e);
  if (!glCore::bind_in_gl(*e)) return;
  ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  ::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, e->w, e->h, e->format, GL_UNSIGNED_BYTE, e->pixels.bytes().data());
}

void glCoreTextureReset() {
  glCore::drop_atlas();
  for (auto& e : glCore::textures) glCore::drop(e);
}

}  // namespace tavimo
