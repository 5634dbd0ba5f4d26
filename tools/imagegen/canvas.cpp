// Drawing surfaces, text setting and placement of pictures in textures.
#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/imagegen/imagegen.h"

namespace imagegen {

// Every error in the generator ends here: the message goes to stderr with the tool's prefix and
// the process exits with status 1, so no caller continues past a call to it.
void fail(const std::string& message) {
  std::fprintf(stderr, "imagegen: %s\n", message.c_str());
  std::exit(1);
}

// Copies the picture into a zero-filled tw by th texture, always from column 0. With last_rows the
// rows keep their order and fill the bottom of the texture; otherwise they are flipped into the
// top rows. For example, with th 32 and h 28, picture row 0 lands in row 4 with last_rows and in
// row 27 without it.
Texture place(const std::string& name, int tw, int th, bool last_rows, const Picture& pic) {
  if (pic.w > tw || pic.h > th) fail(name + ": picture larger than its texture");
  Texture t;
  t.name = name;
  t.tw = tw;
  t.th = th;
  t.w = pic.w;
  t.h = pic.h;
  t.last_rows = last_rows;
  t.data.assign(static_cast<size_t>(tw) * th, 0);
  for (int r = 0; r < pic.h; ++r) {
    int row = last_rows ? th - pic.h + r : pic.h - 1 - r;
    std::copy_n(&pic.px[static_cast<size_t>(r) * pic.w], pic.w, &t.data[static_cast<size_t>(row) * tw]);
  }
  return t;
}

// An A8 surface holds coverage only, and the opaque source makes drawing write that coverage. Hint
// metrics are off so that text advances stay fractional for measure and show.
Canvas::Canvas(int w, int h) : w_(w), h_(h) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cr_ = cairo_create(surface_);
  // A context created on a failed surface carries that surface's error, so this one check covers
  // both calls.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) fail("cannot create a drawing surface");
  cairo_set_source_rgba(cr_, 0, 0, 0, 1);
  cairo_font_options_t* opt = cairo_font_options_create();
  cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, opt);
  cairo_font_options_destroy(opt);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// The flush lands pending drawing before the bytes are read. Rows are copied one by one because
// the stride can exceed the width; a 10-pixel-wide surface, for example, has a padded stride.
Picture Canvas::picture() {
  cairo_surface_flush(surface_);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
    fail(std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr_)));
  Picture p;
  p.w = w_;
  p.h = h_;
  p.px.resize(static_cast<size_t>(w_) * h_);
  const unsigned char* src = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < h_; ++y)
    std::copy_n(src + static_cast<size_t>(y) * stride, w_, &p.px[static_cast<size_t>(y) * w_]);
  return p;
}

// The canvas lives only for this call, so paint must not keep the context it is given.
Picture draw(int w, int h, const std::function<void(cairo_t*)>& paint) {
  Canvas c(w, h);
  paint(c.cr());
  return c.picture();
}

// The radius is capped at half the shorter side so that the corner arcs never overlap; with w 10,
// h 6 and r 5 it becomes 3, and the short ends are half circles. The new sub-path keeps the first
// arc from joining the current point.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The cairo faces wrap the FreeType faces, which is why the destructor releases them first, then
// the faces, then the library.
Faces::Faces(const std::string& regular, const std::string& bold) {
  if (FT_Init_FreeType(&lib_)) fail("cannot start FreeType");
  if (FT_New_Face(lib_, regular.c_str(), 0, &regular_)) fail("cannot open font " + regular);
  if (FT_New_Face(lib_, bold.c_str(), 0, &bold_)) fail("cannot open font " + bold);
  cairo_regular_ = cairo_ft_font_face_create_for_ft_face(regular_, 0);
  cairo_bold_ = cairo_ft_font_face_create_for_ft_face(bold_, 0);
}

Faces::~Faces() {
  cairo_font_face_destroy(cairo_regular_);
  cairo_font_face_destroy(cairo_bold_);
  FT_Done_Face(regular_);
  FT_Done_Face(bold_);
  FT_Done_FreeType(lib_);
}

namespace {

constexpr double kSubScale = 0.68;  // size of a subscript relative to its text
constexpr double kSubDrop = 0.28;   // how far a subscript's baseline lies below the text's, in text sizes

// The font matrix narrows the glyphs by squeeze only; size 20 with squeeze 0.9 gives glyphs 18
// wide and 20 tall.
void select(cairo_t* cr, const Faces& faces, bool bold, double size, double squeeze) {
  cairo_set_font_face(cr, faces.cairo_face(bold));
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, size * squeeze, size);
  cairo_set_font_matrix(cr, &m);
}

}  // namespace

// Returns the ink box with the first baseline at the origin and y growing downward. The box starts
// inverted, and runs without ink, such as spaces, only move the pen. Subscript runs are set
// smaller and lowered by kSubDrop times the size.
Extent measure(cairo_t* cr, const Faces& faces, bool bold, double size, double squeeze, const Text& text) {
  Extent e{1e9, 1e9, -1e9, -1e9};
  double pen = 0;
  for (const Run& run : text) {
    double s = run.sub ? size * kSubScale : size;
    double dy = run.sub ? size * kSubDrop : 0;
    select(cr, faces, bold, s, squeeze);
    cairo_text_extents_t te;
    cairo_text_extents(cr, run.text.c_str(), &te);
    if (te.width > 0 && te.height > 0) {
      e.x0 = std::min(e.x0, pen + te.x_bearing);
      e.x1 = std::max(e.x1, pen + te.x_bearing + te.width);
      e.y0 = std::min(e.y0, dy + te.y_bearing);
      e.y1 = std::max(e.y1, dy + te.y_bearing + te.height);
    }
    pen += te.x_advance;
  }
  return e;
}

// Lays out runs exactly as measure does, so a measured box matches the drawn ink; x and y give the
// start of the baseline.
void show(cairo_t* cr, const Faces& faces, bool bold, double size, double squeeze, const Text& text, double x,
          double y) {
  double pen = x;
  for (const Run& run : text) {
    double s = run.sub ? size * kSubScale : size;
    double dy = run.sub ? size * kSubDrop : 0;
    select(cr, faces, bold, s, squeeze);
    cairo_move_to(cr, pen, y + dy);
    cairo_show_text(cr, run.text.c_str());
    cairo_text_extents_t te;
    cairo_text_extents(cr, run.text.c_str(), &te);
    pen += te.x_advance;
  }
}

// Tries sizes from max_size downward in steps of 0.25 and returns the first at which every box
// holds its text's width, its ink above the baseline and its ink below. Below size 4 the program
// stops.
double fit_size(const Faces& faces, bool bold, double squeeze, const std::vector<FitBox>& boxes, double max_size) {
  Canvas scratch(4, 4);
  for (double size = max_size; size >= 4; size -= 0.25) {
    bool ok = true;
    for (const FitBox& b : boxes) {
      Extent e = measure(scratch.cr(), faces, bold, size, squeeze, b.text);
      if (e.x1 - e.x0 > b.width || -e.y0 > b.above || e.y1 > b.below) {
        ok = false;
        break;
      }
    }
    if (ok) return size;
  }
  fail("text does not fit its picture");
}

}  // namespace imagegen
