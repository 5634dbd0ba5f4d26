// Reading and writing 8-bit RGB PNG files with libpng, and comparing a rendered frame with a
// reference picture, for the screenshot tests. Pixels are RGB bytes, rows top first.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tavimo::testing {

struct RgbImage {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // w * h * 3 bytes, rows top first
};

inline bool write_png(const std::string& path, const RgbImage& img) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, img.w, img.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < img.h; ++y)
    png_write_row(png, const_cast<png_bytep>(&img.rgb[static_cast<size_t>(y) * img.w * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Any 8-bit PNG made opaque RGB; false when the file is missing or not a PNG.
inline bool read_png(const std::string& path, RgbImage& img) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f.get());
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  img.w = static_cast<int>(png_get_image_width(png, info));
  img.h = static_cast<int>(png_get_image_height(png, info));
  img.rgb.assign(static_cast<size_t>(img.w) * img.h * 3, 0);
  for (int y = 0; y < img.h; ++y) png_read_row(png, &img.rgb[static_cast<size_t>(y) * img.w * 3], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// A frame read back from GL (RGBA, rows bottom first) as an RGB image with rows top first.
inline RgbImage image_from_frame(const std::vector<uint8_t>& rgba, int w, int h) {
  RgbImage img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        img.rgb[(static_cast<size_t>(h - 1 - y) * w + x) * 3 + c] = rgba[(static_cast<size_t>(y) * w + x) * 4 + c];
  return img;
}

// Whether `got` matches the reference picture at `path`: a pixel matches when no channel differs
// by more than 16; at most 20 pixels may not, and the mean difference stays under 0.5. With
// TAVIMO_UPDATE_REFERENCES set the reference is first written from `got`. On a mismatch the frame
// is written to `actual_path`, to be looked at.
inline ::testing::AssertionResult matches_reference(const RgbImage& got, const std::string& path,
                                                    const std::string& actual_path) {
  const char* update = std::getenv("TAVIMO_UPDATE_REFERENCES");
  if (update && *update && !write_png(path, got)) return ::testing::AssertionFailure() << "cannot write " << path;
  RgbImage want;
  if (!read_png(path, want))
    return ::testing::AssertionFailure() << "no reference picture " << path
                                         << " (run with TAVIMO_UPDATE_REFERENCES=1 to make it)";
  if (want.w != got.w || want.h != got.h)
    return ::testing::AssertionFailure() << path << " is " << want.w << "x" << want.h << ", the frame " << got.w << "x"
                                         << got.h;
  int outliers = 0, worst = 0;
  double total = 0;
  for (size_t i = 0; i < got.rgb.size(); i += 3) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(got.rgb[i + c] - want.rgb[i + c]));
    total += d;
    worst = std::max(worst, d);
    if (d > 16) ++outliers;
  }
  const double mean = total / (static_cast<double>(got.w) * got.h);
  if (outliers <= 20 && mean < 0.5) return ::testing::AssertionSuccess();
  write_png(actual_path, got);
  return ::testing::AssertionFailure() << path << ": " << outliers << " pixels differ by more than 16 (worst " << worst
                                       << "), mean difference " << mean << "; this run's frame is in " << actual_path;
}

}  // namespace tavimo::testing
