#include "app/resources/app_images.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/images/support.h"

using namespace tavimo;
using namespace images_test;

namespace {

struct AppSize {
  const char* name;
  int tw, th, w, h;
};

// The client's 43 bitmaps in creation order: bitmap size and visible size.
const AppSize kApp[] = {
    {"Tavimo-logo.raw", 256, 128, 248, 69},
    {"copyright.raw", 512, 32, 278, 26},
    {"induction.raw", 64, 32, 50, 21},
    {"maintenance.raw", 64, 32, 50, 21},
    {"emergence.raw", 64, 32, 50, 21},
    {"empty.raw", 64, 32, 50, 21},
    {"location.raw", 64, 16, 55, 14},
    {"phase.raw", 64, 16, 38, 14},
    {"hr.raw", 32, 16, 21, 14},
    {"spo2.raw", 64, 32, 33, 17},
    {"etco2.raw", 64, 16, 39, 16},
    {"alert.raw", 64, 16, 33, 14},
    {"popup.raw", 32, 32, 30, 26},
    {"label_hr.raw", 32, 32, 28, 28},
    {"label_spo2.raw", 64, 32, 33, 28},
    {"label_etco2.raw", 64, 32, 44, 29},
    {"label_nibp.raw", 64, 32, 43, 29},
    {"label_art.raw", 64, 32, 44, 29},
    {"label_temp.raw", 64, 32, 37, 26},
    {"label_agent.raw", 64, 32, 40, 28},
    {"edit.raw", 64, 64, 40, 40},
    {"delete.raw", 64, 64, 40, 43},
    {"repeat.raw", 64, 64, 50, 50},
    {"repeat-small.raw", 16, 16, 16, 16},
    {"down-arrow.raw", 32, 32, 30, 26},
    {"up-arrow.raw", 32, 32, 30, 27},
    {"rooms-transfer.raw", 64, 64, 47, 40},
    {"rooms-subscribed.raw", 64, 64, 40, 40},
    {"source.raw", 64, 16, 33, 14},
    {"message.raw", 64, 32, 55, 17},
    {"ascii24.raw", 2048, 32, 1208, 28},
    {"ascii20.raw", 2048, 32, 1036, 24},
    {"ascii16.raw", 1024, 32, 868, 23},
    {"ascii12.raw", 1024, 32, 700, 22},
    {"reply-arrow.raw", 32, 16, 20, 14},
    {"home-icon.raw", 64, 64, 56, 56},
    {"messaging-icon.raw", 64, 64, 56, 56},
    {"reminder-icon.raw", 64, 64, 56, 56},
    {"rooms-icon.raw", 64, 64, 56, 56},
    {"phonebook-icon.raw", 64, 64, 56, 56},
    {"num24.raw", 512, 32, 279, 26},
    {"num18.raw", 256, 16, 163, 16},
    {"num40.raw", 1024, 64, 527, 43},
};

TEST(AppImages, FortyThreeBitmapsOfTheirSizesInCreationOrder) {
  auto all = app_bitmaps();
  ASSERT_EQ(all.size(), 43u);
  ASSERT_EQ(std::size(kApp), 43u);
  long bytes = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const AppSize& want = kApp[i];
    const Bitmap& b = all[i];
    SCOPED_TRACE(want.name);
    EXPECT_STREQ(b.name, want.name);
    EXPECT_EQ(b.tw, want.tw);
    EXPECT_EQ(b.th, want.th);
    EXPECT_EQ(b.w, want.w);
    EXPECT_EQ(b.h, want.h);
    EXPECT_TRUE(b.last_rows);
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(app_bitmap(want.name), &b);
    bytes += static_cast<long>(b.tw) * b.th;
  }
  EXPECT_EQ(bytes, 407808);
}

TEST(AppImages, RecordCoordinatesOfTheExamples) {
  // The start-up builds (w h index 0.0 1.0 w/W 1 - h/H) from these numbers.
  const Bitmap* logo = app_bitmap("Tavimo-logo.raw");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(static_cast<double>(logo->w) / logo->tw, 0.96875);
  EXPECT_EQ(1.0 - static_cast<double>(logo->h) / logo->th, 0.4609375);
  const Bitmap* edit = app_bitmap("edit.raw");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(static_cast<double>(edit->w) / edit->tw, 0.625);
  EXPECT_EQ(1.0 - static_cast<double>(edit->h) / edit->th, 0.375);
}

TEST(AppImages, LookupOfNamesWithoutABitmap) {
  EXPECT_EQ(app_bitmap("delete-small.raw"), nullptr);  // shares delete.raw
  EXPECT_EQ(app_bitmap("edit-small.raw"), nullptr);
  EXPECT_EQ(app_bitmap("edit.img"), nullptr);
  EXPECT_EQ(app_bitmap("glgui_button.raw"), nullptr);  // a toolkit texture
  EXPECT_EQ(builtin_bitmap("edit.raw"), nullptr);
}

TEST(AppImages, PicturesLieInTheFirstColumnsOfTheLastRows) {
  for (const Bitmap& b : app_bitmaps()) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(ink_outside(b), 0);
    EXPECT_GT(ink_inside(b), 0);
  }
}

TEST(AppImages, NoTwoBitmapsHoldTheSamePicture) {
  std::set<std::vector<uint8_t>> seen;
  for (const Bitmap& b : app_bitmaps())
    EXPECT_TRUE(seen.insert(std::vector<uint8_t>(b.data, b.data + b.tw * b.th)).second) << b.name;
}

// Share of the picture's area that is covered more than half.
double cover(const Bitmap& b) {
  int n = 0;
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x) n += pix(b, x, y) > 128;
  return static_cast<double>(n) / (b.w * b.h);
}

// Extent of the ink: first and last column and row holding a texel over half covered.
struct Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
Box ink_box(const Bitmap& b) {
  Box box;
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x)
      if (pix(b, x, y) > 128) {
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x);
        box.y0 = std::min(box.y0, y);
        box.y1 = std::max(box.y1, y);
      }
  return box;
}

TEST(AppImages, IconsUseTheirWholeSize) {
  // Icons are drawn to the size the screens lay them out for: their ink spans most of the width and the
  // height, and they are neither bare nor solid blocks.
  const char* icons[] = {"home-icon.raw",        "messaging-icon.raw", "reminder-icon.raw", "rooms-icon.raw",
                         "phonebook-icon.raw",   "edit.raw",           "delete.raw",        "repeat.raw",
                         "repeat-small.raw",     "down-arrow.raw",     "up-arrow.raw",      "rooms-transfer.raw",
                         "rooms-subscribed.raw", "popup.raw",          "reply-arrow.raw",   "induction.raw",
                         "maintenance.raw",      "emergence.raw",      "empty.raw"};
  for (const char* name : icons) {
    SCOPED_TRACE(name);
    const Bitmap& b = *app_bitmap(name);
    Box box = ink_box(b);
    EXPECT_GE(box.x1 - box.x0 + 1, 0.75 * b.w);
    EXPECT_GE(box.y1 - box.y0 + 1, 0.75 * b.h);
    EXPECT_GT(cover(b), 0.1);
    EXPECT_LT(cover(b), 0.9);
  }
}

TEST(AppImages, PhaseBadgesDifferOnlyInsideTheBadge) {
  // The three phases share the badge and differ in the name cut out of it; no phase is the bare frame.
  const Bitmap& ind = *app_bitmap("induction.raw");
  const Bitmap& mnt = *app_bitmap("maintenance.raw");
  const Bitmap& emg = *app_bitmap("emergence.raw");
  const Bitmap& none = *app_bitmap("empty.raw");
  for (int x = 0; x < 50; ++x) {
    EXPECT_EQ(pix(ind, x, 0), pix(mnt, x, 0));
    EXPECT_EQ(pix(ind, x, 20), pix(emg, x, 20));
  }
  EXPECT_EQ(pix(ind, 3, 10), 255);
  EXPECT_EQ(pix(none, 25, 10), 0);
  EXPECT_GT(pix(none, 25, 0), 128);
  EXPECT_GT(pix(none, 0, 10), 128);
}

TEST(AppImages, CaptionsShareOneBaseline) {
  // Column captions stand side by side with their tops aligned; the lowest row of the letters (the
  // subscripts and the descender of "Message" reach lower) is the same in all of them.
  auto lowest_row_of_capitals = [](const Bitmap& b, int x_end) {
    int row = -1;
    for (int y = 0; y < b.h; ++y)
      for (int x = 0; x < x_end; ++x)
        if (pix(b, x, y) > 128) row = std::max(row, y);
    return row;
  };
  const Bitmap& location = *app_bitmap("location.raw");
  int base = lowest_row_of_capitals(location, 8);  // the "L"
  EXPECT_GE(base, 10);
  EXPECT_LE(base, 12);
  EXPECT_EQ(lowest_row_of_capitals(*app_bitmap("phase.raw"), 6), base);
  EXPECT_EQ(lowest_row_of_capitals(*app_bitmap("hr.raw"), 21), base);
  EXPECT_EQ(lowest_row_of_capitals(*app_bitmap("spo2.raw"), 8), base);   // the "S"
  EXPECT_EQ(lowest_row_of_capitals(*app_bitmap("etco2.raw"), 8), base);  // the "E"
  EXPECT_EQ(lowest_row_of_capitals(*app_bitmap("source.raw"), 6), base);
  EXPECT_EQ(lowest_row_of_capitals(*app_bitmap("message.raw"), 10), base);
  EXPECT_EQ(lowest_row_of_capitals(*app_bitmap("alert.raw"), 33), base);  // no letter of "Alert" descends
  // The subscripts reach below the baseline.
  EXPECT_GT(lowest_row_of_capitals(*app_bitmap("spo2.raw"), 33), base + 2);
  EXPECT_GT(lowest_row_of_capitals(*app_bitmap("etco2.raw"), 39), base + 1);
}

TEST(AppImages, AlertHeaderIsAWordOfFiveLetters) {
  // The overview's alert column is headed by the word "Alert": runs of inked columns with gaps
  // between them, one per letter or pair of touching letters, across most of the picture's width.
  const Bitmap& alert = *app_bitmap("alert.raw");
  int runs = 0;
  bool in_run = false;
  for (int x = 0; x < alert.w; ++x) {
    bool inked = false;
    for (int y = 0; y < alert.h; ++y) inked |= pix(alert, x, y) > 128;
    runs += inked && !in_run;
    in_run = inked;
  }
  EXPECT_GE(runs, 3);
  EXPECT_LE(runs, 5);
  Box box = ink_box(alert);
  EXPECT_GE(box.x1 - box.x0 + 1, 0.75 * alert.w);
}

TEST(AppImages, PicturesAreTheRightWayUp) {
  // Seen on screen, with the picture's top row at the top.
  const Bitmap& up = *app_bitmap("up-arrow.raw");
  EXPECT_LT(row_ink(up, 2), row_ink(up, up.h - 3));
  const Bitmap& down = *app_bitmap("down-arrow.raw");
  EXPECT_GT(row_ink(down, 2), row_ink(down, down.h - 3));
  const Bitmap& home = *app_bitmap("home-icon.raw");  // roof at the top
  EXPECT_LT(row_ink(home, 6), row_ink(home, 45));
  const Bitmap& bubble = *app_bitmap("popup.raw");  // tail at the bottom left
  EXPECT_LT(row_ink(bubble, 24), row_ink(bubble, 10));
  EXPECT_GT(pix(bubble, 4, 24), 0);
  EXPECT_EQ(pix(bubble, 25, 24), 0);
  const Bitmap& reply = *app_bitmap("reply-arrow.raw");  // head at the left
  EXPECT_GT(column_ink(reply, 2), column_ink(reply, 10));
  const Bitmap& logo = *app_bitmap("Tavimo-logo.raw");  // the name above the trace
  EXPECT_GT(row_ink(logo, 20), row_ink(logo, 64));
  EXPECT_GT(row_ink(logo, 60), 0);
}

}  // namespace
