// The client's images and fonts as the screens see them: records, shared textures, image lists and
// the advances that the text layout depends on.
#include <gtest/gtest.h>

#include <string>

#include "app/resources/app_resources.h"
#include "core/number.h"
#include "gui/frame/text.h"
#include "platform/gl_texture.h"

using namespace tavimo;

namespace {

// Tests share one load of the resources, so every test sees the same records and texture ids.
class Resources : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; app_resource is only asked after this load.
  static void SetUpTestSuite() { app_resources_load(); }
  // Measures text as the layout does, through glgui::stringwidth with the font record that
  // app_resource returns, and narrows the fixnum result to int.
  static int width(const char* font, const std::string& text) {
    return static_cast<int>(glgui::stringwidth(Value(text), app_resource(font)).as_fixnum());
  }
};

TEST_F(Resources, PictureRecordsPointIntoTheirOwnTextures) {
  // A picture record is width, height, texture id and four texture coordinates; here 248/256 gives
  // 0.96875 and 1 - 69/128 gives 0.4609375, so the record covers only the picture's corner of its
  // larger texture.
  EXPECT_EQ(write(app_resource("Tavimo-logo.img")),
            "(248 69 " + write(app_resource("Tavimo-logo.raw")) + " 0.0 1.0 0.96875 0.4609375)");
  EXPECT_EQ(write(app_resource("edit.img")), "(40 40 " + write(app_resource("edit.raw")) + " 0.0 1.0 0.625 0.375)");
  // The texture holds the whole bitmap, the record only the picture's corner.
  Value t = app_resource("Tavimo-logo.raw");
  EXPECT_EQ(glCoreTextureWidth(t).as_fixnum(), 256);
  EXPECT_EQ(glCoreTextureHeight(t).as_fixnum(), 128);
  // Textures rise in the order of the bitmaps: the logo first, num40 last.
  EXPECT_LT(app_resource("Tavimo-logo.raw").as_fixnum(), app_resource("copyright.raw").as_fixnum());
  // Both bitmaps load in a fixed order, so the last texture id lies 42 above the first.
  EXPECT_EQ(app_resource("num40.raw").as_fixnum() - app_resource("Tavimo-logo.raw").as_fixnum(), 42);
}

TEST_F(Resources, SmallIconsShareTheTextureOfTheirPicture) {
  // substr(6) drops the six characters "(40 40", keeping the texture id and coordinates; a small
  // icon differs from its picture only in its 24 by 24 size.
  EXPECT_EQ(write(app_resource("delete-small.img")), "(24 24" + write(app_resource("delete.img")).substr(6));
  EXPECT_EQ(write(app_resource("edit-small.img")), "(24 24" + write(app_resource("edit.img")).substr(6));
  // Element 2 of the record is the texture id itself, not a copy of the bitmap.
  EXPECT_TRUE(num_eq(list_ref(app_resource("delete-small.img"), 2), app_resource("delete.raw")));
}

TEST_F(Resources, ImageListsInTheirOrder) {
  Value phases = app_resource("phase-labels");
  const char* phase_names[] = {"empty.img", "induction.img", "maintenance.img", "emergence.img"};
  ASSERT_EQ(list_length(phases), 4);
  // Each position is compared, so a reordering of the list fails here with its index.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(equal(list_ref(phases, i), app_resource(phase_names[i]))) << i;
  Value icons = app_resource("icon-list");
  const char* icon_names[] = {"messaging-icon.img", "phonebook-icon.img", "home-icon.img", "rooms-icon.img",
                              "reminder-icon.img"};
  ASSERT_EQ(list_length(icons), 5);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(equal(list_ref(icons, i), app_resource(icon_names[i]))) << i;
}

TEST_F(Resources, GlyphsUseTheStripRule) {
  Value font = app_resource("ascii24.fnt");
  // The font record is a list of 83 glyph entries, the first for character code 48.
  EXPECT_EQ(list_length(font), 83);
  EXPECT_EQ(write(list_ref(font, 0)), "(48 (10 28 " + write(app_resource("ascii24.raw")) + " 0.0 1.0 10/2047 3/31))");
  // num18's glyphs fill their 16-row strip: v1 lies just outside the texture.
  EXPECT_EQ(write(list_ref(list_ref(list_ref(app_resource("num18.fnt"), 0), 1), 6)), "-1/15");
  EXPECT_EQ(glgui::fontheight(app_resource("ascii16.fnt")).as_fixnum(), 23);
  EXPECT_EQ(glgui::fontheight(app_resource("num40.fnt")).as_fixnum(), 43);
}

// A text's width is the sum of its characters' advances; from "ab e" at 42, "ab" at 22 and a space
// at 9 leave 11 for "e".
TEST_F(Resources, FixedAdvances) {
  struct Case {
    const char* font;
    const char* text;
    int width;
  } cases[] = {
      {"ascii24.fnt", "ab e", 42},
      {"ascii12.fnt", "ab e", 29},
      {"ascii24.fnt", " ", 9},
      {"ascii20.fnt", " ", 9},
      {"ascii16.fnt", " ", 9},
      {"ascii12.fnt", " ", 9},
      {"num40.fnt", " ", 14},
      {"num24.fnt", " ", 0},
      {"num18.fnt", " ", 0},
      {"ascii24.fnt", "W", 23},
      {"ascii12.fnt", "W", 13},
      {"num40.fnt", "3:4", 19 + 7 + 19},
      {"ascii24.fnt", "0123456789", 10 + 11 + 11 + 11 + 13 + 12 + 11 + 11 + 11 + 12},
      {"ascii16.fnt", "0123456789", 7 + 8 * 9},
      {"num18.fnt", "0123456789", 8 + 8 + 9 + 9 + 10 + 9 + 9 + 10 + 9 + 9},
      // Characters a font lacks take no room.
      {"ascii24.fnt", "a<b", 22},
      {"num24.fnt", "12-ab", 22},
  };
  // A failure names the font and the text, since many cases share one font.
  for (const Case& c : cases) EXPECT_EQ(width(c.font, c.text), c.width) << c.font << " \"" << c.text << "\"";
}

// An unknown name throws rather than giving a false or empty record.
TEST_F(Resources, UnknownNameIsAnError) { EXPECT_THROW(app_resource("nothing.img"), Error); }

}  // namespace
