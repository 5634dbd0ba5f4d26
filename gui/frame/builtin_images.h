// The toolkit's built-in coverage bitmaps: the pixel data and the sizes the toolkit's load step needs to
// register each one as a texture and to build the image records that point into it.
//
// The data are drawn at build time by tools/imagegen and compiled into the library tavimo_gui_images; nothing
// here touches the GL layer. The load step does that work:
//
// - For every bitmap of builtin_bitmaps(), in the order given, it calls glCoreTextureCreate(tw, th, data)
//   with a byte vector of the tw * th bytes of `data`. That length makes a one-channel (alpha) texture with
//   the default filter and wrap. The returned index goes into the texture global named `name`
//   ("glgui_button.raw", "glgui_numberwheel.png", ...).
// - For every record of builtin_image_records() that names that texture, it builds the list
//   (w h index u0 v0 u1 v1) and stores it in the record global named `name` ("glgui_button_l.img", ...).
//   u0, v0, u1 are floating-point numbers; v1 is floating point too, except where `v1_exact_zero` is set:
//   an image that fills its whole texture height with v0 = 1.0 ends at the exact integer 0, not 0.0.
//   The button and menu-bar textures carry several records, each a column range of the same picture.
// - glgui:box is the one texture with no stored data: a fresh vector of 16 bytes, all 255, registered
//   as a 4 x 4 texture, so that a quad drawn with it shows the drawing colour unchanged. It is not listed
//   here.
//
// Row order: the first row of `data` is the one at texture coordinate v = 0. A picture drawn with v0 = 1.0
// at the bottom of its quad (`last_rows`) lies in the last h rows of its texture, its top row first; one
// drawn with v0 = 0.0 (the rounded corner, the arrow button, the number wheel, the trace head) lies in the
// first h rows, its bottom row first. Every picture starts at column 0; every texel outside it is 0.
#pragma once

#include <span>
#include <string_view>

#include "gui/frame/bitmap.h"

namespace tavimo {

// A record of the toolkit's image table: what the load step stores in the global `name` once the texture
// `texture` has an index.
struct ImageRecordSpec {
  const char* name;     // the record global, e.g. "glgui_button_m.img"
  const char* texture;  // the texture global it draws from
  int w, h;             // drawn size in pixels
  double u0, v0, u1, v1;
  bool v1_exact_zero;  // v1 is the exact integer 0 rather than 0.0
};

// All toolkit bitmaps in the order the load step registers them.
std::span<const Bitmap> builtin_bitmaps();

// The toolkit bitmap whose texture global is `name`, or nullptr.
const Bitmap* builtin_bitmap(std::string_view name);

// All records of the toolkit's images, in the order of their textures.
std::span<const ImageRecordSpec> builtin_image_records();

// The record stored in the global `name`, or nullptr.
const ImageRecordSpec* builtin_image_record(std::string_view name);

}  // namespace tavimo
