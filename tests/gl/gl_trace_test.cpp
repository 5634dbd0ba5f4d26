// Trace images, checked on the trace's own pixel bytes; one trace is also uploaded and drawn.
#include "platform/gl_trace.h"

#include <gmock/gmock.h>

#include <cmath>

#include "gl_frame.h"

namespace tavimo::testing {
namespace {

using ::testing::ElementsAre;

Value get(const Value& t, const char* k) { return table_ref(t, sym(k)); }
int64_t geti(const Value& t, const char* k) { return get(t, k).to_int(); }

// Byte of column cx, row r (row 0 at the bottom).
int px(const Value& t, int64_t cx, int64_t r) {
  return get(t, "data").bytes()[static_cast<size_t>(r * geti(t, "w0") + cx)];
}
// Rows r0, r0 + step, ... (n of them) of column cx.
std::vector<int> column(const Value& t, int64_t cx, int64_t r0, int n, int step = 1) {
  std::vector<int> out;
  for (int i = 0; i < n; i++) out.push_back(px(t, cx, r0 + i * step));
  return out;
}
float value_at(const Value& t, size_t i) { return get(t, "values").href(i).to_double(); }
int lit(const Value& t) {
  int n = 0;
  for (uint8_t b : get(t, "data").bytes()) n += b != 0;
  return n;
}

TEST(Trace, MadeWithPowerOfTwoTextureAndEmptyImage) {
  struct Case {
    Value w, h;
    int mode;
    int64_t iw, w0, h0, x;
  } cases[] = {
      {601, 30, GLTRACE_OVERWRITE, 601, 1024, 32, 0},
      {180, 100, GLTRACE_SHIFT, 180, 256, 128, 179},
      {201, 64, GLTRACE_RESET, 201, 256, 64, 0},
      {30.7, 1, GLTRACE_RESET, 30, 32, 1, 0},
  };
  for (const auto& c : cases) {
    Value t = make_gltrace(c.w, c.h, c.mode, -0.5, 2, 0, 1);
    EXPECT_EQ(geti(t, "w"), c.iw);
    EXPECT_EQ(geti(t, "w0"), c.w0);
    EXPECT_EQ(geti(t, "h0"), c.h0);
    EXPECT_EQ(get(t, "wr").as_flonum(), static_cast<double>(c.iw) / c.w0);
    EXPECT_EQ(get(t, "hr").as_flonum(), static_cast<double>(geti(t, "h")) / c.h0);
    EXPECT_EQ(geti(t, "x"), c.x);
    EXPECT_TRUE(get(t, "y").is_false());
    Value tex = get(t, "texture");
    EXPECT_TRUE(equal(glCoreTextureWidth(tex), Value(static_cast<long long>(c.w0))));
    EXPECT_TRUE(equal(glCoreTextureHeight(tex), Value(static_cast<long long>(c.h0))));
    EXPECT_TRUE(get(t, "data").identical(glCoreTextureData(tex)));  // written in place
    EXPECT_EQ(lit(t), 0);
    ASSERT_EQ(get(t, "values").hlength(), static_cast<size_t>(c.iw));
    EXPECT_TRUE(std::isnan(value_at(t, 0)) && std::isnan(value_at(t, c.iw - 1)));
    EXPECT_TRUE(equal(get(t, "image"), list({c.w, c.h, tex, 0.0, 0.0, get(t, "wr"), get(t, "hr")})));
  }
}

// Rows run from vmin at row 0 to vmax at the top visible row, h - 1; halves go to the even row.
// Two equal samples put a single pixel on their row in the second sample's column.
TEST(Trace, SamplesLandOnRowsUpToTheTopVisibleRow) {
  struct Case {
    int h;
    double vmin, vmax, v;
    int64_t row;
  } cases[] = {
      {30, 0, 10, 5, 14},                        // 29 * 0.5 = 14.5: the even 14
      {30, 0, 10, 10, 29},                       // the top of the range: the top visible row
      {30, 0, 10, 1000, 29},                     // clamped
      {30, 0, 10, -3, 0},    {26, 0, 2, 1, 12},  // 12.5
      {28, 0, 2, 1, 14},                         // 13.5
      {32, -1, 1, 1, 31},                        // h = h0: the top row is still inside the texture
      {11, 0, 10, 4, 4},
  };
  for (const auto& c : cases) {
    Value t = make_gltrace(16, c.h, GLTRACE_OVERWRITE, c.vmin, c.vmax, 0, 0);
    gltrace_add(t, c.v);
    gltrace_add(t, c.v);
    EXPECT_EQ(geti(t, "y"), c.row) << c.v << " on h " << c.h;
    EXPECT_EQ(px(t, 1, c.row), 255) << c.v << " on h " << c.h;
    EXPECT_EQ(lit(t), 1);
  }
}

TEST(Trace, StepsAreAntiAliasedOverTwoColumns) {
  Value t = make_gltrace(16, 11, GLTRACE_OVERWRITE, 0, 10, 0, 0);  // sample k lands on row k
  gltrace_add(t, 2);
  EXPECT_EQ(lit(t), 0);  // the sample at column 0 draws nothing
  gltrace_add(t, 5);     // three rows up, from column 1
  EXPECT_THAT(column(t, 1, 2, 3), ElementsAre(255, 170, 85));
  EXPECT_THAT(column(t, 2, 2, 3), ElementsAre(0, 85, 170));
  EXPECT_EQ(px(t, 1, 5), 0);  // the new sample's own row is left to the next step
  EXPECT_EQ(lit(t), 5);

  std::vector<uint8_t> data(8 * 16, 0);
  gltrace::wuline(data, 8, 3, 7, 2);  // five rows down
  std::vector<int> left, right;
  for (int r = 7; r >= 3; r--) {
    left.push_back(data[r * 8 + 3]);
    right.push_back(data[r * 8 + 4]);
  }
  EXPECT_THAT(left, ElementsAre(255, 204, 153, 101, 50));
  EXPECT_THAT(right, ElementsAre(0, 51, 102, 153, 204));
  EXPECT_EQ(data[2 * 8 + 3], 0);
  gltrace::wuline(data, 8, 7, 15, 17);  // past the end of the pixels: only what fits is written
  EXPECT_EQ(data[15 * 8 + 7], 255);
}

TEST(Trace, OverwriteSweepsAndWrapsAtTheRightEdge) {
  Value t = make_gltrace(4, 11, GLTRACE_OVERWRITE, 0, 10, 0, 0);
  auto& bytes = get(t, "data").bytes();
  std::fill(bytes.begin(), bytes.end(), uint8_t{9});  // an old curve
  gltrace_add(t, 3);                                  // column 0; column 1 is cleared ahead of the sweep
  EXPECT_THAT(column(t, 1, 0, 16), ::testing::Each(0));
  EXPECT_EQ(px(t, 2, 0), 9);
  gltrace_add(t, 3);
  gltrace_add(t, 3);
  EXPECT_EQ(geti(t, "x"), 3);
  gltrace_add(t, 7);  // column 3 = w - 1: wraps, clears column 0, draws nothing
  EXPECT_EQ(geti(t, "x"), 0);
  EXPECT_THAT(column(t, 0, 0, 16), ::testing::Each(0));
  EXPECT_EQ(px(t, 3, 3), 0);
  EXPECT_EQ(px(t, 3, 7), 0);
  EXPECT_EQ(value_at(t, 3), 7.0f);
  EXPECT_EQ(geti(t, "y"), 7);
}

TEST(Trace, ResetClearsWhenTheRightEdgeIsReached) {
  Value t = make_gltrace(4, 11, GLTRACE_RESET, 0, 10, 0, 0);
  for (int v : {1, 2, 3}) gltrace_add(t, v);
  EXPECT_GT(lit(t), 0);
  gltrace_add(t, 8);  // column 3
  EXPECT_EQ(geti(t, "x"), 0);
  EXPECT_EQ(lit(t), 0);
  EXPECT_TRUE(std::isnan(value_at(t, 0)) && std::isnan(value_at(t, 2)));
  EXPECT_EQ(value_at(t, 3), 8.0f);
}

TEST(Trace, ShiftScrollsAndDrawsIntoTheLastTwoColumns) {
  Value t = make_gltrace(8, 11, GLTRACE_SHIFT, 0, 10, 0, 0);
  gltrace_add(t, 4);
  gltrace_add(t, 4);
  EXPECT_EQ(geti(t, "x"), 7);
  EXPECT_EQ(px(t, 6, 4), 255);  // the newest pixel, left of the write column
  EXPECT_EQ(px(t, 5, 4), 255);  // the one before it, scrolled left by one
  EXPECT_EQ(lit(t), 2);
  EXPECT_EQ(value_at(t, 7), 4.0f);
  EXPECT_EQ(value_at(t, 6), 4.0f);
  gltrace_add(t, 6);  // two rows up: the step fills columns 6 and 7
  EXPECT_THAT(column(t, 6, 4, 2), ElementsAre(255, 127));
  EXPECT_THAT(column(t, 7, 4, 2), ElementsAre(0, 127));
  EXPECT_EQ(px(t, 4, 4), 255);
  EXPECT_EQ(value_at(t, 5), 4.0f);
  EXPECT_EQ(value_at(t, 7), 6.0f);

  gltrace::clear(t);
  EXPECT_EQ(geti(t, "x"), 7);
  EXPECT_TRUE(get(t, "y").is_false());
  EXPECT_EQ(lit(t), 0);
  EXPECT_TRUE(std::isnan(value_at(t, 7)));
}

TEST(Trace, GapsAreNotJoined) {
  Value t = make_gltrace(16, 11, GLTRACE_OVERWRITE, 0, 10, 0, 0);
  gltrace_add(t, 3);
  gltrace_add(t, false);
  gltrace_add(t, 5);
  EXPECT_TRUE(std::isnan(value_at(t, 1)));
  EXPECT_EQ(value_at(t, 2), 5.0f);
  EXPECT_EQ(px(t, 2, 5), 255);  // a single pixel, not a step from row 3
  EXPECT_EQ(lit(t), 1);
}

TEST(Trace, NanSamplesAndAnEmptyRangeNeverFail) {
  Value t = make_gltrace(16, 11, GLTRACE_OVERWRITE, 0, 10, 0, 0);
  gltrace_add(t, 3);
  gltrace_add(t, NAN);  // taken as a gap
  EXPECT_EQ(geti(t, "x"), 2);
  EXPECT_TRUE(get(t, "y").is_false());
  EXPECT_TRUE(std::isnan(value_at(t, 1)));

  Value flat = make_gltrace(16, 11, GLTRACE_OVERWRITE, 5, 5, 0, 0);
  gltrace_add(flat, 5);
  EXPECT_EQ(geti(flat, "y"), 0);
  gltrace_add(flat, 6);
  EXPECT_EQ(geti(flat, "y"), 10);
  gltrace_add(flat, 4);
  EXPECT_EQ(geti(flat, "y"), 0);
  gltrace_add(flat, INFINITY);
  EXPECT_EQ(geti(flat, "y"), 10);
  EXPECT_GT(lit(flat), 0);
}

using TraceDrawing = GlFrame;

TEST_F(TraceDrawing, UploadedTraceShowsItsCurveTintedByTheColour) {
  Value t = make_gltrace(60, 16, GLTRACE_OVERWRITE, 0, 15, 0, 0);  // texture 64 x 16
  for (int v : {3, 3, 3, 3}) gltrace_add(t, v);
  gltrace_update(t);
  glCoreColor(rgba(0, 255, 0));
  gltrace_draw(t, 10, 20, 60, 16);  // the visible part, one texel per pixel
  EXPECT_TRUE(near_rgb(rgb(11, 23), {0, 255, 0}, 1));
  EXPECT_TRUE(near_rgb(rgb(13, 23), {0, 255, 0}, 1));
  EXPECT_TRUE(near_rgb(rgb(14, 23), {0, 0, 0}, 1));
  EXPECT_TRUE(near_rgb(rgb(12, 24), {0, 0, 0}, 1));
  gltrace_add(t, 3);  // not shown before the next update
  glCoreInit();
  gltrace_draw(t, 10, 20, 60, 16);
  EXPECT_TRUE(near_rgb(rgb(14, 23), {0, 0, 0}, 1));
  gltrace_update(t);
  glCoreInit();
  gltrace_draw(t, 10, 20, 60, 16);
  EXPECT_TRUE(near_rgb(rgb(14, 23), {0, 255, 0}, 1));
}

}  // namespace
}  // namespace tavimo::testing
