// The vertical value wheel drawn into real frames: which rows show which values where, the wraps
// of a wrapping wheel, the drum's tint, the icons and the clip.
#include "gui/frame/box.h"
#include "gui/wheels/vwheel.h"
#include "wheels_fixture.h"

namespace tavimo::testing::vwheel_render_test {
namespace {

// The wheel stands at x 100, y 100, 80 x 200: inner box X' = 102, W' = 76, drum Y' = 130 .. 270.
constexpr int kX = 100, kY = 100, kW = 80, kH = 200;
constexpr double kXi = kX + 2, kWi = kW - 4, kYd = kY + (kH - 140) / 2.0;
constexpr double kPitch = 140.0 / 3;
constexpr int kGlyphH = 30;

// Widths of the block font's glyphs: digit d is 3 + 2d wide, '.' 2.
int text_width(const std::string& s) {
  int w = 0;
  for (char c : s) w += c == '.' || c == '-' ? 2 : 3 + 2 * (c - '0');
  return w;
}

struct Row {
  bool centre;    // drawn in colorvalue (else DimGrey)
  double bottom;  // box bottom above the drum's bottom
  bool full;      // box as high as the drum (the centre row), else a third of it
  const char* text;
};

class VWheelRender : public Wheels {
 protected:
  Value font = block_font(3, 2, kGlyphH);
  Value g = make_glgui();

  Value wheel(double valmin, double valmax, const Value& unit) {
    return glgui_vwheel(g, kX, kY, kW, kH, valmin, valmax, false, Green, Red, Blue, font, font, false, unit);
  }

  // The bands that the rows should leave in the drum, bottom first.
  static std::vector<Band> expected(std::vector<Row> rows, bool centre) {
    std::vector<Band> out;
    for (auto& r : rows) {
      if (r.centre != centre) continue;
      double mid = kYd + r.bottom + (r.full ? 70.0 : kPitch / 2);
      out.push_back(covered(mid - kGlyphH / 2.0, mid + kGlyphH / 2.0, kYd, kYd + 140, text_width(r.text)));
    }
    std::sort(out.begin(), out.end(), [](const Band& a, const Band& b) { return a.first < b.first; });
    return out;
  }

  void expect_rows(const std::string& name, const std::vector<Row>& rows) {
    for (bool centre : {true, false}) {
      auto got = bands(static_cast<int>(kXi), static_cast<int>(kYd), static_cast<int>(kWi), 140,
                       centre ? channels(Red) : channels(DimGrey), true);
      auto want = expected(rows, centre);
      ASSERT_EQ(got.size(), want.size()) << name << (centre ? " centre" : " neighbours");
      for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(near_band(got[i], want[i], 0)) << name << " row " << i;
    }
  }
};

TEST_F(VWheelRender, RowsShowTheValueAndItsNeighbours) {
  const double p = kPitch, p2 = 2 * kPitch;
  struct Case {
    const char* name;
    double valmin, valmax;
    Value unit;
    bool cycle, topdown;
    double value;
    std::vector<Row> rows;
  } cases[] = {
      {"on a step",
       0,
       10,
       Value(1),
       false,
       false,
       5.0,
       {{true, 0, true, "5"}, {false, 0, false, "4"}, {false, p2, false, "6"}}},
      {"5.3: 14 pixels lower, 7 enters at the top",
       0,
       10,
       Value(1),
       false,
       false,
       5.3,
       {{true, -14, true, "5"},
        {false, -14, false, "4"},
        {false, -14 + p2, false, "6"},
        {false, -14 + 140, false, "7"}}},
      {"4.7: 14 pixels higher, 3 enters at the bottom",
       0,
       10,
       Value(1),
       false,
       false,
       4.7,
       {{true, 14, true, "5"}, {false, 14, false, "4"}, {false, 14 - p, false, "3"}, {false, 14 + p2, false, "6"}}},
      {"5.5 rounds to 6",
       0,
       10,
       Value(1),
       false,
       false,
       5.5,
       {{true, p / 2, true, "6"},
        {false, p / 2, false, "5"},
        {false, p / 2 - p, false, "4"},
        {false, p / 2 + p2, false, "7"}}},
      {"4.5 rounds to 4",
       0,
       10,
       Value(1),
       false,
       false,
       4.5,
       {{true, -p / 2, true, "4"},
        {false, -p / 2, false, "3"},
        {false, -p / 2 + p2, false, "5"},
        {false, -p / 2 + 140, false, "6"}}},
      {"at valmin", 0, 10, Value(1), false, false, 0.0, {{true, 0, true, "0"}, {false, p2, false, "1"}}},
      {"at valmax", 0, 10, Value(1), false, false, 10.0, {{true, 0, true, "10"}, {false, 0, false, "9"}}},
      {"wrapping at valmin",
       0,
       9,
       Value(1),
       true,
       false,
       0.0,
       {{true, 0, true, "0"}, {false, 0, false, "9"}, {false, p2, false, "1"}}},
      {"wrapping at valmax",
       0,
       9,
       Value(1),
       true,
       false,
       9.0,
       {{true, 0, true, "9"}, {false, 0, false, "8"}, {false, p2, false, "0"}}},
      {"wrapping, second lower continues from the wrap",
       0,
       9,
       Value(1),
       true,
       false,
       0.3,
       {{true, -14, true, "0"},
        {false, -14, false, "9"},
        {false, -14 + p2, false, "1"},
        {false, -14 + 140, false, "2"}}},
      {"wrapping, second upper continues from the wrap",
       0,
       9,
       Value(1),
       true,
       false,
       9.3,
       {{true, -14, true, "9"},
        {false, -14, false, "8"},
        {false, -14 + p2, false, "0"},
        {false, -14 + 140, false, "1"}}},
      {"wrapping near valmax from below",
       0,
       9,
       Value(1),
       true,
       false,
       8.7,
       {{true, 14, true, "9"}, {false, 14, false, "8"}, {false, 14 - p, false, "7"}, {false, 14 + p2, false, "0"}}},
      {"wrapping, second lower wraps on its own",
       0,
       9,
       Value(1),
       true,
       false,
       0.7,
       {{true, 14, true, "1"}, {false, 14, false, "0"}, {false, 14 - p, false, "9"}, {false, 14 + p2, false, "2"}}},
      {"wrapping, second upper wraps on its own",
       0,
       9,
       Value(1),
       true,
       false,
       8.3,
       {{true, -14, true, "8"},
        {false, -14, false, "7"},
        {false, -14 + p2, false, "9"},
        {false, -14 + 140, false, "0"}}},
      {"wrapping, half a unit past valmax shows valmin turned towards it",
       0,
       9,
       Value(1),
       true,
       false,
       9.5,
       {{true, p / 2, true, "0"},
        {false, p / 2, false, "9"},
        {false, p / 2 - p, false, "8"},
        {false, p / 2 + p2, false, "1"}}},
      {"topdown",
       0,
       10,
       Value(1),
       false,
       true,
       5.0,
       {{true, 0, true, "5"}, {false, 0, false, "6"}, {false, p2, false, "4"}}},
      {"topdown wrapping at valmax",
       0,
       9,
       Value(1),
       true,
       true,
       9.0,
       {{true, 0, true, "9"}, {false, 0, false, "0"}, {false, p2, false, "8"}}},
      {"topdown wrapping at valmin",
       0,
       9,
       Value(1),
       true,
       true,
       0.0,
       {{true, 0, true, "0"}, {false, 0, false, "1"}, {false, p2, false, "9"}}},
      {"topdown 5.3 turns the other way",
       0,
       10,
       Value(1),
       false,
       true,
       5.3,
       {{true, 14, true, "5"}, {false, 14, false, "6"}, {false, 14 - p, false, "7"}, {false, 14 + p2, false, "4"}}},
      {"unit 0.5 shows 2.5 and 3",
       0,
       10,
       Value(0.5),
       false,
       false,
       2.5,
       {{true, 0, true, "2.5"}, {false, 0, false, "2"}, {false, p2, false, "3"}}},
  };
  for (auto& c : cases) {
    Value w = wheel(c.valmin, c.valmax, c.unit);
    set(g, w, "cycle", Value(c.cycle));
    set(g, w, "topdown", Value(c.topdown));
    set(g, w, "value", Value(c.value));
    redraw(g);
    expect_rows(c.name, c.rows);
    glgui_widget_delete(g, w);
  }
}

TEST_F(VWheelRender, WrappingListHalfAUnitPastItsEndShowsItsFirstEntry) {
  // Ten entries: a drag can leave the value at 9.5, which snaps to 10, one past the last entry.
  // The centre row shows entry 0 between the last entry below and entry 1 above, never a blank
  // row between two copies of the last entry.
  ListBuilder digits;
  for (int i = 0; i < 10; i++) digits.push(Value(std::to_string(i)));
  Value w = glgui_vwheel(g, kX, kY, kW, kH, 0, 0, false, Green, Red, Blue, font, font, false, digits.finish());
  set(g, w, "cycle", Value(true));
  const double p = kPitch;
  // -0.5 is the same place on the ring, reached from the other end.
  for (double v : {9.5, -0.5}) {
    set(g, w, "value", Value(v));
    redraw(g);
    expect_rows("list at " + std::to_string(v), {{true, p / 2, true, "0"},
                                                 {false, p / 2, false, "9"},
                                                 {false, p / 2 - p, false, "8"},
                                                 {false, p / 2 + 2 * p, false, "1"}});
  }
}

TEST_F(VWheelRender, CentreValueIsCentredInTheDrum) {
  Value w = wheel(0, 10, Value(1));
  set(g, w, "value", Value(5));
  redraw(g);
  auto cols = bands(0, static_cast<int>(kYd), W, 140, channels(Red), false);
  ASSERT_EQ(cols.size(), 1u);
  int tw = text_width("5");
  EXPECT_TRUE(near_band(cols[0], covered(kXi + (kWi - tw) / 2, kXi + (kWi + tw) / 2, 0, W, kGlyphH), 0));
  (void)w;
}

TEST_F(VWheelRender, ImageEntriesAreDrawnCentredAndTinted) {
  Value images = list({block_image(10, 30), block_image(20, 30), block_image(30, 30)});
  Value w = glgui_vwheel(g, kX, kY, kW, kH, 0, 0, false, Green, Red, Blue, font, font, false, images);
  set(g, w, "value", Value(1));
  redraw(g);
  auto centre = bands(static_cast<int>(kXi), static_cast<int>(kYd), static_cast<int>(kWi), 140, channels(Red), true);
  auto grey = bands(static_cast<int>(kXi), static_cast<int>(kYd), static_cast<int>(kWi), 140, channels(DimGrey), true);
  ASSERT_EQ(centre.size(), 1u);
  ASSERT_EQ(grey.size(), 2u);
  EXPECT_TRUE(near_band(centre[0], covered(kYd + 55, kYd + 85, 0, H, 20)));
  EXPECT_TRUE(near_band(grey[0], covered(kYd + kPitch / 2 - 15, kYd + kPitch / 2 + 15, 0, H, 10)));
  EXPECT_TRUE(near_band(grey[1], covered(kYd + 2.5 * kPitch - 15, kYd + 2.5 * kPitch + 15, 0, H, 30)));
}

TEST_F(VWheelRender, DrumIsBrighterWhilePressed) {
  Value w = glgui_vwheel(g, kX, kY, kW, kH, 0, 10, false, Green, Red, false, font, font, false);
  const int px = static_cast<int>(kXi) + 4;
  redraw(g);
  std::vector<Rgb> idle;
  for (int y = static_cast<int>(kYd) + 2; y < kYd + 140; y += 8) idle.push_back(rgb(px, y));
  set(g, w, "down", Value(0));
  redraw(g);
  size_t i = 0;
  int lit = 0;
  for (int y = static_cast<int>(kYd) + 2; y < kYd + 140; y += 8, ++i) {
    Rgb pressed = rgb(px, y);
    // White against LightGray (211) over the same drum pixel.
    EXPECT_NEAR(idle[i][0], pressed[0] * 211.0 / 255.0, 2.0) << y;
    EXPECT_EQ(pressed[0], pressed[2]) << y;  // grey
    lit += pressed[0] > 60;
  }
  EXPECT_EQ(lit, static_cast<int>(i));  // the drum covers the whole of its 140 rows
  // Nothing of the drum outside its rows (no background box here).
  EXPECT_EQ(rgb(px, static_cast<int>(kYd) - 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(rgb(px, static_cast<int>(kYd) + 140), (Rgb{0, 0, 0}));
  EXPECT_EQ(rgb(static_cast<int>(kXi) - 1, 200), (Rgb{0, 0, 0}));
}

TEST_F(VWheelRender, DrumSamplesThePartOfItsTextureItsWidthCallsFor) {
  // 76 pixels wide: the texture is read up to 76/128 of its width, so the drum's right edge shows
  // the bright inside of the picture and only its left edge the dark rim. 64 pixels wide: all of
  // it, dark rims on both sides.
  const int mid = static_cast<int>(kYd) + 70;
  glgui_vwheel(g, kX, kY, kW, kH, 0, 10, false, Green, Red, false, font, font, false);
  glgui_vwheel(g, 200, kY, 68, kH, 0, 10, false, Green, Red, false, font, font, false);
  redraw(g);
  int left76 = rgb(static_cast<int>(kXi), mid)[0], right76 = rgb(static_cast<int>(kXi + kWi) - 1, mid)[0];
  int left64 = rgb(202, mid)[0], right64 = rgb(202 + 63, mid)[0];
  EXPECT_GT(right76, left76 + 20) << left76 << " " << right76;
  EXPECT_NEAR(left64, right64, 6);
  EXPECT_GT(rgb(202 + 32, mid)[0], left64 + 20);
}

TEST_F(VWheelRender, IconsStandTenPixelsInsideTheBox) {
  Value lower = block_image(20, 20), upper = block_image(20, 20);
  glgui_vwheel(g, kX, kY, kW, kH, 0, 10, lower, Green, Red, false, font, font, upper);
  redraw(g);
  // The lower icon in coloricon, the upper one in White whatever coloricon is.
  auto green = bands(0, 0, W, H, channels(Green), true);
  ASSERT_EQ(green.size(), 1u);
  EXPECT_TRUE(near_band(green[0], Band{kY + 10, kY + 29, 20}, 0));
  auto white = bands(0, 0, W, H, channels(White), true);
  ASSERT_EQ(white.size(), 1u);
  EXPECT_TRUE(near_band(white[0], Band{kY + kH - 30, kY + kH - 11, 20}, 0));
  auto cols = bands(0, kY + 10, W, 20, channels(Green), false);
  ASSERT_EQ(cols.size(), 1u);
  EXPECT_TRUE(near_band(cols[0], Band{kX + 30, kX + 49, 20}, 0));
}

TEST_F(VWheelRender, ClipEndsWithTheWheel) {
  glgui_vwheel(g, kX, kY, kW, kH, 0, 10, false, Green, Red, Blue, font, font, false);
  glgui_box(g, 10, 10, 20, 20, Yellow);
  redraw(g);
  EXPECT_EQ(rgb(20, 20), channels(Yellow));
  // The background box covers the whole widget box.
  EXPECT_EQ(rgb(kX + 1, kY + 1), channels(Blue));
  EXPECT_EQ(rgb(kX + kW - 1, kY + kH - 1), channels(Blue));
}

TEST_F(VWheelRender, HiddenWheelIsNotDrawn) {
  Value w = glgui_vwheel(g, kX, kY, kW, kH, 0, 10, false, Green, Red, Blue, font, font, false);
  set(g, w, "hidden", Value(true));
  redraw(g);
  EXPECT_EQ(rgb(kX + 1, kY + 1), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace tavimo::testing::vwheel_render_test
