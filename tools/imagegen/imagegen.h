// Build-time generator of the built-in bitmaps: shared types and drawing helpers.
#pragma once

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace imagegen {

// A coverage picture as seen on screen: top row first, one byte per pixel.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  uint8_t& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
};

// One texture of generated data together with where its picture lies.
struct Texture {
  std::string name;  // texture global
  int tw = 0, th = 0;
  int w = 0, h = 0;
  bool last_rows = true;
  std::vector<uint8_t> data;  // tw * th bytes, row at v = 0 first
};

// Places `pic` into a fresh tw x th texture: in the last rows top row first, or in the first rows bottom
// row first. Fails when the picture does not fit.
Texture place(const std::string& name, int tw, int th, bool last_rows, const Picture& pic);

// A cairo drawing surface of one coverage picture (A8), origin at the top left, y downwards.
class Canvas {
 public:
  Canvas(int w, int h);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() const { return cr_; }
  Picture picture();

 private:
  int w_, h_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

Picture draw(int w, int h, const std::function<void(cairo_t*)>& paint);

// Path helpers.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r);

// Text set with the project's sans-serif faces through cairo.
class Faces {
 public:
  Faces(const std::string& regular, const std::string& bold);
  ~Faces();
  Faces(const Faces&) = delete;
  Faces& operator=(const Faces&) = delete;
  FT_Face regular() const { return regular_; }
  FT_Face bold() const { return bold_; }
  cairo_font_face_t* cairo_face(bool bold) const { return bold ? cairo_bold_ : cairo_regular_; }

 private:
  FT_Library lib_ = nullptr;
  FT_Face regular_ = nullptr, bold_ = nullptr;
  cairo_font_face_t* cairo_regular_ = nullptr;
  cairo_font_face_t* cairo_bold_ = nullptr;
};

// A piece of text: normal runs and subscript runs (the "2" of SpO2).
struct Run {
  std::string text;
  bool sub = false;
};
using Text = std::vector<Run>;

// Ink extents of text set at `size` pixels with a horizontal squeeze factor.
struct Extent {
  double x0, y0, x1, y1;  // relative to the pen at the baseline, y downwards
};
Extent measure(cairo_t* cr, const Faces& faces, bool bold, double size, double squeeze, const Text& text);

// Sets text with its pen at (x, y) on the baseline.
void show(cairo_t* cr, const Faces& faces, bool bold, double size, double squeeze, const Text& text, double x,
          double y);

// The largest size (in steps of 1/4 pixel, at most `max_size`) at which every text of `texts` fits its
// box: ink width at most the box width, ink above the baseline at most `above` and below it at most
// `below`.
struct FitBox {
  Text text;
  double width, above, below;
};
double fit_size(const Faces& faces, bool bold, double squeeze, const std::vector<FitBox>& boxes, double max_size);

// A generated font: its strip texture is one of app_textures().
struct Glyph {
  int code, x, w;
};
struct Font {
  std::string name;     // "ascii24.fnt"
  std::string texture;  // "ascii24.raw"
  int line_height;
  std::vector<Glyph> glyphs;
};

// Draws the strip of the font `name` ("ascii24"); `font` receives the glyph table.
Texture font_strip(const Faces& faces, const std::string& name, Font& font);

// The toolkit's textures in registration order.
std::vector<Texture> toolkit_textures(const Faces& faces);

// The client's textures in creation order; `fonts` receives the fonts whose strips are among them.
std::vector<Texture> app_textures(const Faces& faces, std::vector<Font>& fonts);

// Fails with a message on stderr and exit status 1.
[[noreturn]] void fail(const std::string& message);

}  // namespace imagegen
