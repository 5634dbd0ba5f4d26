/*
 * Checks the toolkit's built-in textures and image records against fixed tables. kToolkit gives
 * each texture's size, its picture size and where the picture lies, and is compared index by index
 * with builtin_bitmaps. kRecords gives each record's texture, size and texture coordinates, and is
 * compared with builtin_image_records. Further tests tie each record's v range to the picture rows
 * of its texture, then probe single texels to pin down shapes: corner ramp, seamless button
 * middle, uniform stretch strips, wheel shading, battery, syringe, indicators and arrows. texel
 * reads raw data rows, while pix reads the picture with its top row at the top.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gui/frame/builtin_images.h"
#include "tests/images/support.h"

using namespace tavimo;
using namespace images_test;

namespace {

struct ToolkitSize {
  const char* name;
  int tw, th, w, h;
  // True puts the picture in the last h data rows with its top at row th - h; false puts it in the
  // first h rows with its top at data row h - 1.
  bool last_rows;
};

// Texture sizes, picture sizes and placements of the toolkit's image table, in registration order.
const ToolkitSize kToolkit[] = {
    {"glgui_rounded_corner.raw", 8, 8, 8, 8, false},
    {"glgui_rounded_box.raw", 32, 32, 32, 32, true},
    {"glgui_button.raw", 256, 64, 198, 40, true},
    {"glgui_button_arrow.raw", 64, 32, 64, 32, false},
    {"glgui_menubar.raw", 4, 64, 3, 45, true},
    {"glgui_numberwheel.png", 256, 64, 178, 47, false},
    {"glgui_vwheel.png", 64, 256, 64, 140, true},
    {"glgui_sperm.raw", 16, 16, 16, 16, false},
    {"glgui_modal.raw", 256, 128, 217, 128, true},
    {"glgui_battery.raw", 64, 32, 39, 18, true},
    {"glgui_syringe.raw", 512, 128, 336, 71, true},
    {"glgui_syringe-filling.raw", 512, 128, 336, 71, true},
    {"glgui_keypad_return.raw", 32, 32, 30, 21, true},
    {"glgui_keypad_delete.raw", 32, 32, 31, 23, true},
    {"glgui_keypad_shift.raw", 32, 32, 21, 27, true},
    {"glgui_keypad_toggle.raw", 32, 32, 31, 21, true},
    {"glgui_screenindicator_selected.raw", 16, 16, 15, 15, true},
    {"glgui_screenindicator_empty.raw", 16, 16, 15, 15, true},
    {"glgui_inputpane_rightarrow.raw", 16, 16, 16, 16, true},
    {"glgui_inputpane_downarrow.raw", 16, 16, 16, 16, true},
    {"glgui_inputpane_ok.raw", 16, 16, 16, 16, true},
    {"glgui_inputpane_cancel.raw", 16, 16, 16, 16, true},
    {"glgui_lockpane_message.raw", 128, 16, 115, 15, true},
};

struct Record {
  const char* name;
  const char* texture;
  int w, h;
  double u0, v0, u1, v1;
  // Compared as stored; the records where it is true all have v1 equal to 0.0.
  bool v1_exact_zero;
};

// Several records share a texture: four button slices and two menubar slices. Coordinates follow
// from the sizes, e.g. glgui_button has u1 = 198 / 256 = 0.7734375 and v1 = 1 - 40 / 64 = 0.375.
const Record kRecords[] = {
    {"glgui_rounded_corner.img", "glgui_rounded_corner.raw", 8, 8, 0.0, 0.0, 1.0, 1.0, false},
    {"glgui_rounded_box.img", "glgui_rounded_box.raw", 32, 32, 0.0, 1.0, 1.0, 0.0, true},
    {"glgui_button.img", "glgui_button.raw", 198, 40, 0.0, 1.0, 0.7734375, 0.375, false},
    {"glgui_button_l.img", "glgui_button.raw", 198, 40, 0.0, 1.0, 0.3734375, 0.375, false},
    {"glgui_button_r.img", "glgui_button.raw", 198, 40, 0.3, 1.0, 0.7734375, 0.375, false},
    {"glgui_button_m.img", "glgui_button.raw", 198, 40, 0.2, 1.0, 0.5734375, 0.375, false},
    {"glgui_button_arrow.img", "glgui_button_arrow.raw", 64, 32, 0.0, 0.0, 1.0, 1.0, false},
    {"glgui_menubar.img", "glgui_menubar.raw", 3, 45, 0.0, 1.0, 0.75, 0.296875, false},
    {"glgui_menubar_trim.img", "glgui_menubar.raw", 3, 45, 0.2, 1.0, 0.55, 0.296875, false},
    {"glgui_numberwheel", "glgui_numberwheel.png", 178, 47, 0.0, 0.0, 178.0 / 255.0, 0.734375, false},
    {"glgui_modal.img", "glgui_modal.raw", 217, 128, 0.0, 1.0, 0.84765625, 0.0, true},
    {"glgui_battery.img", "glgui_battery.raw", 39, 18, 0.0, 1.0, 0.609375, 0.4375, false},
    {"glgui_syringe.img", "glgui_syringe.raw", 336, 71, 0.0, 1.0, 0.65625, 0.4453125, false},
    {"glgui_syringe-filling.img", "glgui_syringe-filling.raw", 336, 71, 0.0, 1.0, 0.65625, 0.4453125, false},
    {"glgui_keypad_return.img", "glgui_keypad_return.raw", 30, 21, 0.0, 1.0, 0.9375, 0.34375, false},
    {"glgui_keypad_delete.img", "glgui_keypad_delete.raw", 31, 23, 0.0, 1.0, 0.96875, 0.28125, false},
    {"glgui_keypad_shift.img", "glgui_keypad_shift.raw", 21, 27, 0.0, 1.0, 0.65625, 0.15625, false},
    {"glgui_keypad_toggle.img", "glgui_keypad_toggle.raw", 31, 21, 0.0, 1.0, 0.96875, 0.34375, false},
    {"glgui_screenindicator_selected.img", "glgui_screenindicator_selected.raw", 15, 15, 0.0, 1.0, 0.9375, 0.0625,
     false},
    {"glgui_screenindicator_empty.img", "glgui_screenindicator_empty.raw", 15, 15, 0.0, 1.0, 0.9375, 0.0625, false},
    {"glgui_inputpane_rightarrow.img", "glgui_inputpane_rightarrow.raw", 16, 16, 0.0, 1.0, 1.0, 0.0, true},
    {"glgui_inputpane_downarrow.img", "glgui_inputpane_downarrow.raw", 16, 16, 0.0, 1.0, 1.0, 0.0, true},
    {"glgui_inputpane_ok.img", "glgui_inputpane_ok.raw", 16, 16, 0.0, 1.0, 1.0, 0.0, true},
    {"glgui_inputpane_cancel.img", "glgui_inputpane_cancel.raw", 16, 16, 0.0, 1.0, 1.0, 0.0, true},
    {"glgui_lockpane_message.img", "glgui_lockpane_message.raw", 115, 15, 0.0, 1.0, 0.8984375, 0.0625, false},
};

const Bitmap& bitmap(const char* name) {
  const Bitmap* b = builtin_bitmap(name);
  // Throwing makes a missing texture fail the test with its name instead of dereferencing a null
  // pointer.
  if (!b) throw std::runtime_error(std::string("no bitmap ") + name);
  return *b;
}

// Lookup by name must return the element at the same position, not a copy.
TEST(ToolkitImages, EveryTextureHasItsSizeAndPlaceInRegistrationOrder) {
  auto all = builtin_bitmaps();
  ASSERT_EQ(all.size(), std::size(kToolkit));
  for (size_t i = 0; i < all.size(); ++i) {
    const ToolkitSize& want = kToolkit[i];
    const Bitmap& b = all[i];
    SCOPED_TRACE(want.name);
    EXPECT_STREQ(b.name, want.name);
    EXPECT_EQ(b.tw, want.tw);
    EXPECT_EQ(b.th, want.th);
    EXPECT_EQ(b.w, want.w);
    EXPECT_EQ(b.h, want.h);
    EXPECT_EQ(b.last_rows, want.last_rows);
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(builtin_bitmap(want.name), &b);
  }
}

TEST(ToolkitImages, LookupOfUnknownNamesGivesNothing) {
  EXPECT_EQ(builtin_bitmap("glgui:box"), nullptr);  // made at load time, not stored
  // Record names and texture names are looked up in separate tables, so neither finds the other.
  EXPECT_EQ(builtin_bitmap("glgui_button.img"), nullptr);
  EXPECT_EQ(builtin_bitmap(""), nullptr);
  EXPECT_EQ(builtin_image_record("glgui_button.raw"), nullptr);
}

TEST(ToolkitImages, PicturesLieInsideTheirAreaAndAreNotEmpty) {
  for (const Bitmap& b : builtin_bitmaps()) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(ink_outside(b), 0);
    EXPECT_GT(ink_inside(b), 0);
  }
}

TEST(ToolkitImages, NoTwoTexturesHoldTheSamePicture) {
  std::set<std::vector<uint8_t>> seen;
  // The whole texture is compared, empty area included.
  for (const Bitmap& b : builtin_bitmaps())
    EXPECT_TRUE(seen.insert(std::vector<uint8_t>(b.data, b.data + b.tw * b.th)).second) << b.name;
}

// Doubles are compared exactly, so each value must be built the same way as in the table.
TEST(ToolkitImages, RecordsCarryTheTableValues) {
  auto all = builtin_image_records();
  ASSERT_EQ(all.size(), std::size(kRecords));
  for (size_t i = 0; i < all.size(); ++i) {
    const Record& want = kRecords[i];
    const ImageRecordSpec& r = all[i];
    SCOPED_TRACE(want.name);
    EXPECT_STREQ(r.name, want.name);
    EXPECT_STREQ(r.texture, want.texture);
    EXPECT_EQ(r.w, want.w);
    EXPECT_EQ(r.h, want.h);
    EXPECT_EQ(r.u0, want.u0);
    EXPECT_EQ(r.v0, want.v0);
    EXPECT_EQ(r.u1, want.u1);
    EXPECT_EQ(r.v1, want.v1);
    EXPECT_EQ(r.v1_exact_zero, want.v1_exact_zero);
    EXPECT_EQ(builtin_image_record(want.name), &r);
  }
  // The number wheel's right edge is 178/255 as written, not 178/256.
  EXPECT_EQ(builtin_image_record("glgui_numberwheel")->u1, 0.6980392156862745);
}

TEST(ToolkitImages, EveryRecordSamplesExactlyTheRowsOfItsPicture) {
  for (const ImageRecordSpec& r : builtin_image_records()) {
    SCOPED_TRACE(r.name);
    const Bitmap& b = bitmap(r.texture);
    // Scaled by the texture height, the v range must land exactly on the picture rows. For
    // glgui_button, 0.375 and 1.0 times 64 give 24 and 64, and the first row is 64 - 40 = 24. For
    // the number wheel, 0 to 0.734375 times 64 gives 0 to 47.
    double lo = std::min(r.v0, r.v1) * b.th, hi = std::max(r.v0, r.v1) * b.th;
    int first = b.last_rows ? b.th - b.h : 0;
    EXPECT_EQ(lo, first);
    EXPECT_EQ(hi, first + b.h);
    EXPECT_EQ(r.v0 == 1.0, b.last_rows);
    // Columns: within the picture (the number wheel reaches 0.7 of a texel past it, which is empty).
    EXPECT_GE(r.u0 * b.tw, 0.0);
    // For the number wheel, 178 / 255 × 256 is about 178.7, which is within w + 1 = 179.
    EXPECT_LE(r.u1 * b.tw, b.w + 1.0);
    EXPECT_EQ(r.h, b.h);
  }
}

TEST(ToolkitImages, RoundedCornerGrowsFromAnEmptyFirstRowAndColumn) {
  const Bitmap& b = bitmap("glgui_rounded_corner.raw");
  // Raw data rows, not flipped: row 0 and column 0 are empty, and coverage never falls along the
  // diagonal toward the full corner at (7, 7).
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(texel(b, i, 0), 0) << "first row, column " << i;
    EXPECT_EQ(texel(b, 0, i), 0) << "first column, row " << i;
  }
  EXPECT_EQ(texel(b, 7, 7), 255);
  for (int i = 1; i < 7; ++i) EXPECT_LE(texel(b, i, i), texel(b, i + 1, i + 1)) << i;
  // The last row and column meet the strip and the centre: solid but for the arc's end.
  for (int i = 2; i < 8; ++i) {
    EXPECT_EQ(texel(b, 7, i), 255) << i;
    EXPECT_EQ(texel(b, i, 7), 255) << i;
  }
  // The arc ends at (7, 1) and (1, 7), already above 200.
  EXPECT_GT(texel(b, 7, 1), 200);
  EXPECT_GT(texel(b, 1, 7), 200);
}

TEST(ToolkitImages, ButtonMiddleStretchesWithoutASeamAndEndsAreRounded) {
  // Because columns 51 to 147 are identical in each row, stretching that slice to any width shows
  // no seam.
  const Bitmap& b = bitmap("glgui_button.raw");
  // The middle slice (columns 51 to 147) is the same in every column.
  for (int y = 0; y < b.h; ++y)
    for (int x = 51; x <= 147; ++x) ASSERT_EQ(pix(b, x, y), pix(b, 51, y)) << x << "," << y;
  // Corners below half and mid-height ends above half mean rounded ends.
  EXPECT_LT(pix(b, 0, 0), 128);
  EXPECT_LT(pix(b, 197, 39), 128);
  EXPECT_GT(pix(b, 0, 20), 128);
  EXPECT_GT(pix(b, 197, 20), 128);
}

TEST(ToolkitImages, StretchedStripsAreUniformAcross) {
  // All three menubar columns are equal and inked on every row, so the strip stretches sideways
  // unchanged.
  const Bitmap& menubar = bitmap("glgui_menubar.raw");
  for (int y = 0; y < menubar.h; ++y) {
    EXPECT_GT(pix(menubar, 0, y), 0);
    EXPECT_EQ(pix(menubar, 1, y), pix(menubar, 0, y));
    EXPECT_EQ(pix(menubar, 2, y), pix(menubar, 0, y));
  }
  const Bitmap& vwheel = bitmap("glgui_vwheel.png");
  for (int y = 0; y < vwheel.h; ++y)
    for (int x = 4; x < 60; ++x) ASSERT_EQ(pix(vwheel, x, y), pix(vwheel, 3, y)) << x << "," << y;
}

TEST(ToolkitImages, NumberWheelDrumShading) {
  // A frame 3 columns wide and 2 rows high stays at most 1. Along row 23 the shading rises from
  // about 30 at the ends to about 250 at column 44, with dips near 140 at columns 57 and 123.
  const Bitmap& b = bitmap("glgui_numberwheel.png");
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x)
      if (x < 3 || x > 176 || y < 2 || y > 45) {
        ASSERT_LE(pix(b, x, y), 1) << x << "," << y;
      }
  const int mid = 23;
  EXPECT_NEAR(pix(b, 3, mid), 30, 10);
  EXPECT_NEAR(pix(b, 176, mid), 30, 10);
  EXPECT_NEAR(pix(b, 44, mid), 250, 10);
  EXPECT_NEAR(pix(b, 70, mid), 205, 10);
  EXPECT_NEAR(pix(b, 110, mid), 227, 10);
  EXPECT_NEAR(pix(b, 57, mid), 140, 10);
  EXPECT_NEAR(pix(b, 123, mid), 140, 10);
  EXPECT_NEAR(pix(b, 100, 2), 55, 10);
  EXPECT_NEAR(pix(b, 100, 45), 55, 10);
}

TEST(ToolkitImages, VerticalWheelDrum) {
  const Bitmap& b = bitmap("glgui_vwheel.png");
  // The picture fills the last 140 of 256 rows, so its first row is 256 - 140 = 116 and data rows
  // 0 to 115 must be empty.
  for (int row = 0; row < 116; ++row)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(texel(b, x, row), 0) << "row " << row;
  int lo = 255, hi = 0;
  for (int y = 0; y < 140; ++y) {
    lo = std::min(lo, pix(b, 30, y));
    hi = std::max(hi, pix(b, 30, y));
  }
  EXPECT_NEAR(lo, 85, 3);
  EXPECT_NEAR(hi, 209, 3);
  EXPECT_EQ(pix(b, 30, 0), lo);
  EXPECT_EQ(pix(b, 30, 139), lo);
  EXPECT_EQ(pix(b, 30, 42), hi);  // about a third of the way in
  EXPECT_EQ(pix(b, 30, 97), hi);
  EXPECT_LT(pix(b, 30, 70), hi);  // a little lower round the middle
  EXPECT_GT(pix(b, 30, 70), 180);
  EXPECT_LT(pix(b, 0, 46), pix(b, 3, 46));  // darker outer columns
  EXPECT_LT(pix(b, 63, 46), pix(b, 60, 46));
}

TEST(ToolkitImages, TraceHeadIsASoftDotAboutTenPixelsAcross) {
  const Bitmap& b = bitmap("glgui_sperm.raw");
  // Raw texels: full at the centre (8, 8), with 9 to 12 inked texels across row 8.
  EXPECT_EQ(texel(b, 8, 8), 255);
  EXPECT_EQ(texel(b, 0, 0), 0);
  int across = 0;
  for (int x = 0; x < 16; ++x) across += texel(b, x, 8) > 0;
  EXPECT_GE(across, 9);
  EXPECT_LE(across, 12);
  EXPECT_GT(texel(b, 12, 8), 0);  // fading, not cut off
  EXPECT_LT(texel(b, 12, 8), 255);
}

TEST(ToolkitImages, BatteryOutlineLeavesTheBarAreaClear) {
  // Picture rows are h - 1 - from_bottom: with h = 18, from_bottom 3 to 14 cover rows 14 down to
  // 3.
  const Bitmap& b = bitmap("glgui_battery.raw");
  // The bar covers columns 8.5 to 36.5 and rows 3 to 15 counted from the bottom.
  for (int from_bottom = 3; from_bottom < 15; ++from_bottom)
    for (int x = 8; x < 37; ++x) ASSERT_EQ(pix(b, x, b.h - 1 - from_bottom), 0) << x << "," << from_bottom;
  EXPECT_GT(pix(b, 38, 9), 128);   // right wall
  EXPECT_GT(pix(b, 20, 0), 128);   // top wall
  EXPECT_GT(pix(b, 20, 17), 128);  // bottom wall
  EXPECT_GT(pix(b, 2, 9), 128);    // terminal at the left
}

// Counts all rows of column x over half covered, whether contiguous or not.
int run_length(const Bitmap& b, int x) {
  int n = 0;
  for (int y = 0; y < b.h; ++y) n += pix(b, x, y) > 128;
  return n;
}

TEST(ToolkitImages, SyringeFillingFitsTheOutline) {
  const Bitmap& fill = bitmap("glgui_syringe-filling.raw");
  const Bitmap& outline = bitmap("glgui_syringe.raw");
  // The liquid fills the barrel from column 37 to 233 over 63 rows (4 to 66), narrows after it,
  // and fills the nozzle from 267 to 331 over 9 rows (31 to 39).
  EXPECT_EQ(run_length(fill, 36), 0);
  EXPECT_EQ(run_length(fill, 37), 63);
  EXPECT_EQ(run_length(fill, 233), 63);
  EXPECT_EQ(pix(fill, 100, 3), 0);
  EXPECT_EQ(pix(fill, 100, 4), 255);
  EXPECT_EQ(pix(fill, 100, 66), 255);
  EXPECT_EQ(pix(fill, 100, 67), 0);
  EXPECT_LT(run_length(fill, 250), 63);
  EXPECT_GT(run_length(fill, 250), 9);
  EXPECT_EQ(run_length(fill, 267), 9);
  EXPECT_EQ(run_length(fill, 331), 9);
  EXPECT_EQ(run_length(fill, 332), 0);
  // Along the barrel and the nozzle the liquid lies right inside the outline's walls.
  for (int x = 37; x < 230; ++x) {
    ASSERT_GT(pix(outline, x, 3), 128) << x;
    ASSERT_GT(pix(outline, x, 67), 128) << x;
    ASSERT_EQ(pix(fill, x, 3), 0) << x;
    ASSERT_EQ(pix(fill, x, 67), 0) << x;
  }
  for (int x = 273; x < 332; ++x) {
    ASSERT_GT(pix(outline, x, 30), 128) << x;
    ASSERT_GT(pix(outline, x, 40), 128) << x;
    ASSERT_EQ(pix(fill, x, 30), 0) << x;
    ASSERT_EQ(pix(fill, x, 40), 0) << x;
    ASSERT_EQ(pix(fill, x, 31), 255) << x;
    ASSERT_EQ(pix(fill, x, 39), 255) << x;
  }
  // The nozzle is 17 high at its end.
  EXPECT_EQ(run_length(outline, 335), 17);
  EXPECT_GT(pix(outline, 335, 27), 128);
  EXPECT_GT(pix(outline, 335, 43), 128);
  EXPECT_EQ(pix(outline, 335, 26), 0);
  EXPECT_EQ(pix(outline, 335, 44), 0);
  EXPECT_GT(pix(outline, 10, 0), 128);  // finger grip at full height
  EXPECT_GT(pix(outline, 10, 70), 128);
  EXPECT_GT(pix(outline, 233, 1), 128);  // barrel ends at column 233
}

TEST(ToolkitImages, ScreenIndicatorDots) {
  // The selected dot is solid at its centre; the empty one is a ring, inked near its edge but
  // clear at the centre.
  const Bitmap& full = bitmap("glgui_screenindicator_selected.raw");
  const Bitmap& empty = bitmap("glgui_screenindicator_empty.raw");
  EXPECT_EQ(pix(full, 7, 7), 255);
  EXPECT_EQ(pix(empty, 7, 7), 0);
  EXPECT_GT(pix(empty, 7, 1), 128);
  EXPECT_GT(pix(empty, 1, 7), 128);
  EXPECT_EQ(pix(full, 0, 0), 0);
}

}  // namespace

namespace {

TEST(ToolkitImages, ArrowsPointTheWayTheirNamesSay) {
  // Seen on screen, with the picture's top row at the top.
  const Bitmap& down = bitmap("glgui_inputpane_downarrow.raw");
  // A factor of two makes the broad end clearly outweigh the tip.
  EXPECT_GT(row_ink(down, 4), 2 * row_ink(down, 11));
  const Bitmap& right = bitmap("glgui_inputpane_rightarrow.raw");
  EXPECT_GT(column_ink(right, 4), 2 * column_ink(right, 11));
  const Bitmap& shift = bitmap("glgui_keypad_shift.raw");
  EXPECT_LT(row_ink(shift, 3), row_ink(shift, 12));  // the point at the top
  const Bitmap& ret = bitmap("glgui_keypad_return.raw");
  EXPECT_GT(column_ink(ret, 3), column_ink(ret, 15));  // the head at the left
  EXPECT_GT(pix(ret, 26, 3), 128);                     // the stem at the top right
  const Bitmap& del = bitmap("glgui_keypad_delete.raw");
  EXPECT_LT(column_ink(del, 2), column_ink(del, 29));  // pointed at the left, square at the right
}

}  // namespace
