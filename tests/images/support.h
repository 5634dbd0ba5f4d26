// Helpers for reading the built-in bitmaps in the tests.
#pragma once

#include <cstdint>
#include <string>

#include "gui/frame/builtin_images.h"

namespace images_test {

// A texel of the bitmap by column and by row of the data (row 0 at v = 0).
inline int texel(const tavimo::Bitmap& b, int x, int row) { return b.data[static_cast<size_t>(row) * b.tw + x]; }

// The data row that holds row y of the picture counted from its top.
inline int picture_row(const tavimo::Bitmap& b, int y) { return b.last_rows ? b.th - b.h + y : b.h - 1 - y; }

// A texel of the picture as seen on screen: column x, row y from its top.
inline int pix(const tavimo::Bitmap& b, int x, int y) { return texel(b, x, picture_row(b, y)); }

inline bool in_picture(const tavimo::Bitmap& b, int x, int row) {
  int first = b.last_rows ? b.th - b.h : 0;
  return x < b.w && row >= first && row < first + b.h;
}

// Number of non-zero texels outside the picture, and inside it.
inline int ink_outside(const tavimo::Bitmap& b) {
  int n = 0;
  for (int row = 0; row < b.th; ++row)
    for (int x = 0; x < b.tw; ++x)
      if (!in_picture(b, x, row) && texel(b, x, row) != 0) ++n;
  return n;
}

inline int ink_inside(const tavimo::Bitmap& b) {
  int n = 0;
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x)
      if (pix(b, x, y) != 0) ++n;
  return n;
}

// The sum of a row's (a column's) texels, seen on screen with the picture's top row at the top.
inline int row_ink(const tavimo::Bitmap& b, int y) {
  int n = 0;
  for (int x = 0; x < b.w; ++x) n += pix(b, x, y);
  return n;
}

inline int column_ink(const tavimo::Bitmap& b, int x) {
  int n = 0;
  for (int y = 0; y < b.h; ++y) n += pix(b, x, y);
  return n;
}

inline bool is_power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace images_test
