// A whole screen rendered offscreen at 320 x 480 and compared with a reference picture kept in the
// repository (tests/guiwidgets/reference). Mesa's rasteriser and texture filtering may round a few
// units differently between versions, so each channel may differ by 16 and a handful of pixels more;
// a shape moved by one pixel still fails.
//
// To regenerate the reference on purpose, run the test with TAVIMO_UPDATE_REFERENCES=1; look at the
// new picture before committing it. A failing run writes what it drew beside the test's working
// directory as screen_actual.png.
#include <cstdlib>

#include "gui/frame/box.h"
#include "gui/frame/label.h"
#include "gui/frame/menubar.h"
#include "gui/frame/screenindicator.h"
#include "png_io.h"
#include "widgets_fixture.h"

namespace tavimo::testing {
namespace {

using Screenshot = Widgets;

// The screen: a backdrop, a gradient header, square and rounded boxes, labels in two fonts, a page
// indicator and a menu bar.
Value build_screen(const Value& f24, const Value& f12) {
  Value g = make_glgui();
  glgui_box(g, 0, 0, 320, 480, DarkSlateGray);
  glgui_box(g, 0, 430, 320, 50, list({SteelBlue, SteelBlue, Navy, Navy}));
  Value title = glgui_label(g, 10, 440, 300, 30, "Operating rooms", f24, White);
  glgui_widget_set(g, title, sym("align"), Value(GUI_ALIGNCENTER));
  Value card = glgui_box(g, 20, 250, 280, 150, DimGray);
  glgui_widget_set(g, card, sym("rounded"), Value(true));
  glgui_box(g, 40, 330, 60, 50, Red);
  Value round = glgui_box(g, 130, 330, 40, 40, Orange);
  glgui_widget_set(g, round, sym("rounded"), Value(true));
  glgui_box(g, 200, 300, 80, 80, list({Red, LimeGreen, Blue, White}));
  Value info = glgui_label(g, 40, 265, 240, 24, "OR 3  HR 72  SpO2 98", f12, Yellow, Black);
  glgui_widget_set(g, info, sym("rounded"), Value(true));
  glgui_label(g, 20, 150, 280, 40, "A label cut to the width of its box", f24, White, Maroon);
  Value right = glgui_label(g, 20, 100, 280, 30, "Right", f24, LimeGreen);
  glgui_widget_set(g, right, sym("align"), Value(GUI_ALIGNRIGHT));
  Value dots = glgui_screenindicator(g, 0, 50, 320, 20, White);
  glgui_widget_set(g, dots, sym("screens"), Value(4));
  glgui_widget_set(g, dots, sym("idx"), Value(2));
  glgui_menubar(g, 0, 0, 320, 32);
  return g;
}

TEST_F(Screenshot, ScreenMatchesItsReferencePicture) {
  Value g = build_screen(font24(), font12());
  redraw(g);
  RgbImage got = image_from_frame(area(0, 0, W, H), W, H);
  EXPECT_TRUE(matches_reference(got, std::string(TAVIMO_REFERENCE_DIR) + "/screen.png", "screen_actual.png"));
}

TEST_F(Screenshot, PngFilesRoundTrip) {
  RgbImage img{3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 250, 251, 252}};
  const std::string path = ::testing::TempDir() + "/guiwidgets_roundtrip.png";
  ASSERT_TRUE(write_png(path, img));
  RgbImage back;
  ASSERT_TRUE(read_png(path, back));
  EXPECT_EQ(back.w, 3);
  EXPECT_EQ(back.h, 2);
  EXPECT_EQ(back.rgb, img.rgb);
  std::remove(path.c_str());
  EXPECT_FALSE(read_png(path, back));
}

}  // namespace
}  // namespace tavimo::testing
