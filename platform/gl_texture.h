// The texture registry: every image the system shows is registered once as alpha, RGB or RGBA
// pixels and named by its index (0, 1, 2, ... in order of registration, never reused). The
// registry keeps its own copy of the pixels for the whole run and makes the GL texture object
// lazily, at the first bind, so images may be registered before any GL context exists and are
// uploaded again after a context loss (glCoreTextureReset).
//
// Alpha images that are filtered linearly and clamped (glyph strips, icons, boxes) are drawn from
// one shared atlas texture, so that quads of different images can go to GL in one draw call: each
// lies there with a border of one texel that repeats its edge, so filtering samples what the
// image's own clamped texture would. A quad whose texture coordinates leave the image, any other
// primitive, and an image that is ever updated are drawn from the image's own texture.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "core/value.h"

namespace tavimo {

// Registers w x h pixels (a byte vector of w*h, 3*w*h or 4*w*h bytes: alpha, RGB or RGBA, rows
// from v = 0 up) and returns the new index. Filter (GL_LINEAR) and wrap (GL_CLAMP) apply to both
// directions. Any other length logs "glCoreTextureCreate: Invalid data range"; the entry is still
// registered, but it is never uploaded and drawing it draws nothing. Makes no GL call.
Value glCoreTextureCreate(const Value& w, const Value& h, const Value& pixels, const Value& filter = Value::absent(),
                          const Value& wrap = Value::absent());

// The width, height and the registry's own pixel vector (not a copy: change it, then
// glCoreTextureUpdate) of a texture; false, and logged, for an index that was never returned.
Value glCoreTextureWidth(const Value& t);
Value glCoreTextureHeight(const Value& t);
Value glCoreTextureData(const Value& t);

// Binds the texture and uploads its whole pixel vector again.
void glCoreTextureUpdate(const Value& t);
// Drops the GL objects of all uploaded textures; each is uploaded again at its next bind.
void glCoreTextureReset();

// Makes the texture the bound 2D texture, uploading it first when needed.
void _glCoreTextureBind(const Value& t);
// Makes the GL object of a registered texture and uploads its pixels.
void _glCoreTextureInit(const Value& t);
// Drops the GL object of one texture.
void _glCoreTextureReset(const Value& t);

namespace glCore {

// The next index to hand out.
extern int64_t tidx;

// A registry entry, for the drawing operations of this layer.
struct Texture {
  bool uploaded = false;
  GLuint name = 0;
  Value width, height;  // as given
  int w = 0, h = 0;
  Value pixels;       // the registry's own byte vector
  GLenum format = 0;  // GL_ALPHA, GL_RGB, GL_RGBA, or 0 when the length fitted none
  int filter = GL_LINEAR;
  int wrap = GL_CLAMP;
  int ax = -1, ay = -1;  // the image's first texel in the atlas, -1 when it is not there
  bool updated = false;  // updated since registration: drawn from its own texture from then on
};

// The entry of an index, or null when it was never returned.
Texture* texture(const Value& t);
// Makes the entry the texture the next primitive samples, placing it in the atlas or uploading it
// first when needed (GL binds it when the primitive is drawn); false when it cannot be drawn (no
// pixel format, or its pixel vector no longer has the registered length, or GL gave no texture
// name).
bool bind(Texture& e);

// The entry that the next primitive samples from the atlas, or null when it samples `wanted`.
extern Texture* wanted_in_atlas;
// The atlas's size in texels and its GL name (0 before it is made).
inline constexpr int ATLAS_W = 4096, ATLAS_H = 512;
extern GLuint atlas_name;
// Points the next primitive at the entry's own texture, uploading it first when needed; false
// when it cannot be drawn.
bool bind_own(Texture& e);

}  // namespace glCore

}  // namespace tavimo
