// The pictures and fonts that the toolkit draws from, as plain pixel data: a coverage bitmap that
// becomes a one-channel texture, and a bitmap font whose glyphs stand side by side in one such
// bitmap. The toolkit's own pictures (gui/frame/builtin_images.h) and the client's
// (app/resources/app_images.h) are data of these types; gui/frame/fontload.h turns them into
// textures, image records and fonts.
#pragma once

#include <cstdint>

namespace tavimo {

// A coverage bitmap: tw x th bytes, one coverage value (0 transparent .. 255 opaque) per texel, row
// after row. tw and th are powers of two.
struct Bitmap {
  const char* name;     // the texture global that receives the texture index
  int tw, th;           // texture size in texels
  int w, h;             // size of the picture inside the texture
  bool last_rows;       // picture in the last h rows (drawn with v0 = 1.0), else in the first h rows
  const uint8_t* data;  // tw * th bytes
};

// One glyph of a font strip: the character code, the glyph's first column in the strip and its width,
// which is also its advance.
struct GlyphSpec {
  int code;
  int x;
  int w;
};

// A bitmap font: all glyphs side by side in one strip, left to right in the order of `glyphs`, each the
// full line height. The band that holds them is strip->w x strip->h, with strip->h == line_height.
struct FontStrip {
  const char* name;     // the font global, e.g. "ascii24.fnt"
  const Bitmap* strip;  // the strip's bitmap ("ascii24.raw")
  int line_height;      // height of every glyph image
  const GlyphSpec* glyphs;
  int nglyphs;
};

}  // namespace tavimo
