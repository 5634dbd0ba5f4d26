// Textured quads, gradients, rotation, polygons and clipping, rendered and read back.
#include <gmock/gmock.h>

#include "gl_frame.h"

namespace tavimo::testing {
namespace {

using ::testing::ElementsAre;

class TexturedDrawing : public GlFrame {
 protected:
  // A texture of the given RGBA pixels in one row, drawn texel for texel.
  Value row_texture(std::vector<Rgb> texels) {
    std::vector<uint8_t> b;
    for (auto& t : texels) b.insert(b.end(), {uint8_t(t[0]), uint8_t(t[1]), uint8_t(t[2]), 255});
    return glCoreTextureCreate(static_cast<int>(texels.size()), 1, Value::u8vector(b), GL_NEAREST);
  }
  void box(double x, double y, double w, double h, const Value& colour) {
    glCoreColor(colour);
    glCoreTextureDraw(x, y, w, h, white_, 0.1, 0.1, 0.9, 0.9, 0.0);
  }
  Value white_ = white();
};

TEST_F(TexturedDrawing, AlphaQuadIsTintedByTheColourAndBlended) {
  box(0, 0, 32, 32, rgba(0, 0, 255));
  Value coverage = glCoreTextureCreate(4, 1, Value::u8vector({255, 128, 64, 0}));
  glCoreColor(rgba(255, 255, 0, 128));
  glCoreTextureDraw(4, 4, 0, 0, coverage, 0, 0, 1, 1, 0);
  // source alpha a = 128/255 * coverage/255; result = yellow * a + blue * (1 - a)
  EXPECT_TRUE(near_rgb(rgb(4, 4), {128, 128, 127}, 2));
  EXPECT_TRUE(near_rgb(rgb(5, 4), {64, 64, 191}, 2));
  EXPECT_TRUE(near_rgb(rgb(6, 4), {32, 32, 223}, 2));
  EXPECT_TRUE(near_rgb(rgb(7, 4), {0, 0, 255}, 0));
  EXPECT_TRUE(near_rgb(rgb(8, 4), {0, 0, 255}, 0));  // beyond the texture's width of 4
  EXPECT_TRUE(near_rgb(rgb(4, 5), {0, 0, 255}, 0));  // and its height of 1
}

TEST_F(TexturedDrawing, GradientCornersGoTopLeftTopRightBottomLeftBottomRight) {
  const Value red = rgba(255, 0, 0), green = rgba(0, 255, 0), blue = rgba(0, 0, 255), yellow = rgba(255, 255, 0);
  // Texture points well inside the texture: with GL_CLAMP, linear filtering within half a texel
  // of the edge mixes in the border colour.
  glCoreTextureGradientDraw(0, 0, 64, 64, white_, 0.25, 0.25, 0.75, 0.75, 0.0, list({red, green, blue, yellow}));
  EXPECT_THAT(std::vector<int>(glCore::carray, glCore::carray + 16),
              ElementsAre(255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255));
  EXPECT_THAT(std::vector<float>(glCore::varray, glCore::varray + 8), ElementsAre(0, 64, 64, 64, 0, 0, 64, 0));
  EXPECT_TRUE(near_rgb(rgb(0, 63), {255, 0, 0}, 12));
  EXPECT_TRUE(near_rgb(rgb(63, 63), {0, 255, 0}, 12));
  EXPECT_TRUE(near_rgb(rgb(0, 0), {0, 0, 255}, 12));
  EXPECT_TRUE(near_rgb(rgb(63, 0), {255, 255, 0}, 12));
  EXPECT_EQ(std::vector<int>({glCore::red, glCore::green, glCore::blue, glCore::alpha}),
            std::vector<int>({255, 255, 0, 255}));  // the last corner's colour stays current
}

TEST_F(TexturedDrawing, OwnSizeAndRotationAboutTheCentre) {
  std::vector<uint8_t> halves(64 * 32 * 4);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) {
      uint8_t* p = &halves[(y * 64 + x) * 4];
      p[x < 32 ? 0 : 1] = 255;  // left half red, right half green
      p[3] = 255;
    }
  Value t = glCoreTextureCreate(64, 32, Value::u8vector(halves), GL_NEAREST);
  glCoreTextureDraw(10, 20, 0.5, 0, t, 0, 0, 1, 1, 0);  // 0.5 truncates to 0: own size 64 x 32
  EXPECT_TRUE(near_rgb(rgb(10, 20), {255, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(73, 51), {0, 255, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(74, 36), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(42, 52), {0, 0, 0}, 0));

  glCoreInit();
  glCoreTextureDraw(10, 20, 0, 0, t, 0, 0, 1, 1, 90);  // counter-clockwise about (42, 36)
  EXPECT_TRUE(near_rgb(rgb(42, 6), {255, 0, 0}, 0));   // the left half turns to the bottom
  EXPECT_TRUE(near_rgb(rgb(42, 66), {0, 255, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(12, 36), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(42, 2), {0, 0, 0}, 0));
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);  // the matrix stack is left as found
}

TEST_F(TexturedDrawing, ClippedQuadIsCutWithItsTextureCoordinates) {
  glCoreClipPush(100, 50, 0, 0);
  EXPECT_THAT(glcore::cliplist, ElementsAre(std::array<double, 4>{0, 0, 100, 50}));
  glCoreClipPop();
  glCoreClipPush(0, 0, 100, 100);
  Value t = row_texture({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
  glCoreTextureDraw(-50, 10, 100, 10, t, 0, 0, 1, 1, 0);
  EXPECT_THAT(std::vector<float>(glCore::varray, glCore::varray + 8), ElementsAre(0, 20, 50, 20, 0, 10, 50, 10));
  EXPECT_THAT(std::vector<float>(glCore::tarray, glCore::tarray + 8), ElementsAre(0.5, 1, 1, 1, 0.5, 0, 1, 0));
  EXPECT_TRUE(near_rgb(rgb(0, 12), {0, 0, 255}, 0));  // u 0.5..0.75: the third texel
  EXPECT_TRUE(near_rgb(rgb(24, 12), {0, 0, 255}, 0));
  EXPECT_TRUE(near_rgb(rgb(25, 12), {255, 255, 255}, 0));
  EXPECT_TRUE(near_rgb(rgb(49, 12), {255, 255, 255}, 0));
  EXPECT_TRUE(near_rgb(rgb(50, 12), {0, 0, 0}, 0));

  glCoreBegin(GL_POINTS);
  glCoreTextureDraw(100, 10, 10, 10, t, 0, 0, 1, 1, 0);  // only touches the edge: no draw at all
  EXPECT_EQ(glCore::vindex, 0);
  glCoreTextureDraw(60, 60, 20, 10, t, 0, 0, 1, 1, 0);  // wholly inside: unchanged
  EXPECT_THAT(std::vector<float>(glCore::varray, glCore::varray + 8), ElementsAre(60, 70, 80, 70, 60, 60, 80, 60));
  EXPECT_THAT(std::vector<float>(glCore::tarray, glCore::tarray + 8), ElementsAre(0, 1, 1, 1, 0, 0, 1, 0));
}

TEST_F(TexturedDrawing, NestedClipsPopTheRectanglePushedLast) {
  glCoreClipPush(0, 0, 100, 100);
  glCoreClipPush(50, 50, 200, 200);
  EXPECT_EQ(std::vector<double>({glcore::clipx1, glcore::clipy1, glcore::clipx2, glcore::clipy2}),
            std::vector<double>({50, 50, 100, 100}));
  box(0, 0, W, H, rgba(255, 255, 255));
  EXPECT_TRUE(near_rgb(rgb(49, 60), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(50, 50), {255, 255, 255}, 0));
  EXPECT_TRUE(near_rgb(rgb(99, 99), {255, 255, 255}, 0));
  EXPECT_TRUE(near_rgb(rgb(100, 99), {0, 0, 0}, 0));

  glCoreClipPop();  // the inner rectangle goes; the outer one clips again
  EXPECT_THAT(glcore::cliplist, ElementsAre(std::array<double, 4>{0, 0, 100, 100}));
  glCoreInit();
  box(0, 0, W, H, rgba(255, 255, 255));
  EXPECT_TRUE(near_rgb(rgb(10, 10), {255, 255, 255}, 0));
  EXPECT_TRUE(near_rgb(rgb(110, 50), {0, 0, 0}, 0));

  glCoreClipPop();
  glCoreClipPop();  // on an empty list: nothing happens
  EXPECT_TRUE(glcore::cliplist.empty());
  glCoreInit();
  box(0, 0, W, H, rgba(255, 255, 255));
  EXPECT_TRUE(near_rgb(rgb(120, 120), {255, 255, 255}, 0));
}

TEST_F(TexturedDrawing, ClipsWithNoCommonAreaDrawNothing) {
  glCoreClipPush(0, 0, 10, 10);
  glCoreClipPush(20, 20, 30, 30);
  box(0, 0, W, H, rgba(255, 255, 255));
  EXPECT_TRUE(near_rgb(rgb(5, 5), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(25, 25), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(15, 15), {0, 0, 0}, 0));
}

TEST_F(TexturedDrawing, PolygonStripTurnsAboutItsPoint) {
  glCoreColor(rgba(0, 255, 0));
  Value tri = list({list({50.0, 50.0, 0, 0}), list({60.0, 50.0, 1, 0}), list({50.0, 60.0, 0, 1})});
  glCoreTexturePolygonDraw(50, 50, tri, white_, 0);
  EXPECT_THAT(std::vector<float>(glCore::varray, glCore::varray + 6), ElementsAre(0, 0, 10, 0, 0, 10));
  EXPECT_THAT(std::vector<float>(glCore::tarray, glCore::tarray + 6), ElementsAre(0, 0, 1, 0, 0, 1));
  EXPECT_TRUE(near_rgb(rgb(52, 52), {0, 255, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(58, 58), {0, 0, 0}, 0));
  glCoreInit();
  glCoreClipPush(0, 0, 1, 1);  // polygons are never clipped
  glCoreTexturePolygonDraw(50, 50, tri, white_, 90);
  EXPECT_TRUE(near_rgb(rgb(47, 52), {0, 255, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(52, 52), {0, 0, 0}, 0));
}

TEST_F(TexturedDrawing, UnknownIndexIsLoggedAndDrawsNothing) {
  const Value never(static_cast<long long>(glCore::tidx + 7));
  glCoreClipPush(0, 0, 50, 50);
  glCoreTextureDraw(0, 0, 10, 10, never, 0, 0, 1, 1, 0);
  glCoreTexturePolygonDraw(0, 0, list({list({0.0, 0.0, 0, 0})}), never, 0);
  const std::string n = std::to_string(never.as_fixnum());
  EXPECT_THAT(logged, ElementsAre("ERROR: glCoreTextureDraw: unbound index " + n,
                                  "ERROR: glCoreTexturePolygonDraw: unbound index " + n));
  EXPECT_EQ(glcore::cliplist.size(), 1u);
  EXPECT_TRUE(near_rgb(rgb(5, 5), {0, 0, 0}, 0));
}

}  // namespace
// A filled box is a linearly filtered 4 x 4 white texture drawn from 0.1 to 0.9: its edge pixels
// keep the full colour instead of fading into the texture's border.
TEST_F(TexturedDrawing, LinearBoxKeepsItsColourToTheEdge) {
  glCoreColor(rgba(200, 40, 10));
  glCoreTextureDraw(10, 10, 40, 40, white(), 0.1, 0.1, 0.9, 0.9, 0.0);
  for (auto [x, y] : {std::pair{10, 10}, std::pair{49, 49}, std::pair{10, 49}, std::pair{30, 30}})
    EXPECT_TRUE(near_rgb(rgb(x, y), {200, 40, 10})) << x << "," << y;
}

}  // namespace tavimo::testing
