/*
 * Turns bitmaps into a registered texture plus image records, and turns a glyph strip into a list
 * of (code image) pairs that all share one texture.
 */
#include "gui/frame/fontload.h"

#include "core/exact.h"
#include "platform/gl_texture.h"

namespace tavimo {

namespace {
mpq_class ratio(long a, long b) {
  mpq_class q(a, b);
  q.canonicalize();
  return q;
}
}  // namespace

Value make_texture(const Bitmap& bitmap) {
  size_t n = static_cast<size_t>(bitmap.tw) * static_cast<size_t>(bitmap.th);
  return glCoreTextureCreate(Value(bitmap.tw), Value(bitmap.th), Value::u8vector(bitmap.data, n));
}

Value make_image(const Bitmap& bitmap, const Value& texture) {
  // For w 30 in tw 64 and h 20 in th 32, u1 = 0.46875 and v1 = 0.375.
  double u1 = static_cast<double>(bitmap.w) / bitmap.tw;
  double v1 = 1.0 - static_cast<double>(bitmap.h) / bitmap.th;
  return list({Value(bitmap.w), Value(bitmap.h), texture, Value(0.0), Value(1.0), Value(u1), Value(v1)});
}

Value make_image(const Bitmap& bitmap) { return make_image(bitmap, make_texture(bitmap)); }

Value make_font(const FontStrip& font, const Value& texture) {
  const Bitmap& strip = *font.strip;
  const int tw1 = strip.tw - 1;
  // For line_height 12 and th 65, v1 = 1 - 12/64 = 13/16, kept as an exact ratio.
  Value v1 = exact_ratio(mpq_class(1) - ratio(font.line_height, strip.th - 1));
  ListBuilder glyphs;
  for (int i = 0; i < font.nglyphs; ++i) {
    const GlyphSpec& g = font.glyphs[i];
    Value u0(static_cast<double>(g.x) / tw1);
    // With tw 257, x 16 and w 8, u0 = 0.0625 and u1 = 24/256 = 3/32.
    Value u1 = exact_ratio(ratio(g.x + g.w, tw1));
    Value image = list({Value(g.w), Value(font.line_height), texture, u0, Value(1.0), u1, v1});
    glyphs.push(list({Value(g.code), image}));
  }
  return glyphs.finish();
}

Value make_font(const FontStrip& font) { return make_font(font, make_texture(*font.strip)); }

}  // namespace tavimo
