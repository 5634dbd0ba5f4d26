// The texture registry: formats from the pixel length, indices, the registry's own pixels, lazy
// upload and upload again after a reset, and which images are drawn from the shared atlas.
#include <gmock/gmock.h>

#include "gl_frame.h"

namespace tavimo::testing {
namespace {

using TextureRegistry = GlFrame;
using ::testing::ElementsAre;

// Wraps the bytes as a u8vector value; the registry keeps its own copy of them, so the test below
// can change this vector without touching the texture.
Value bytes(std::vector<uint8_t> b) { return Value::u8vector(std::move(b)); }

// Draws the texture at its own size with its bottom-left corner at (x, y).
void draw_at(int x, int y, const Value& t) { glCoreTextureDraw(x, y, 0, 0, t, 0, 0, 1, 1, 0); }

// Run in a child process so that textures registered by other tests in this binary cannot shift
// the counter; the child exits with 0 only if its first two registrations get indices 0 and 1.
TEST(TextureIndices, CountFromZeroInAFreshProcess) {
  // The threadsafe style starts the child by running the test binary again for just this test,
  // instead of forking a copy of the parent's state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child runs this test in a new process
  EXPECT_EXIT(
      {
        Value a = glCoreTextureCreate(1, 1, bytes({0}));
        Value b = glCoreTextureCreate(1, 1, bytes({0}));
        std::exit(a.as_fixnum() == 0 && b.as_fixnum() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The format comes from the byte count per pixel: 1 is GL_ALPHA, 3 is GL_RGB and 4 is GL_RGBA. For
// example, 12 bytes over 2 x 2 pixels is 3 per pixel, so GL_RGB. Any other ratio leaves format 0
// and logs an error, yet still registers the texture.
TEST_F(TextureRegistry, FormatFollowsThePixelLength) {
  struct Case {
    int w, h;
    size_t n;
    GLenum format;
  } cases[] = {{2, 2, 4, GL_ALPHA}, {2, 2, 12, GL_RGB}, {2, 2, 16, GL_RGBA}, {0, 0, 0, GL_ALPHA},
               {3, 1, 3, GL_ALPHA}, {3, 1, 9, GL_RGB},  {2, 2, 5, 0}};
  for (const auto& c : cases) {
    logged.clear();
    // The index counter is shared by every test, so the expected index is read first. Each create,
    // the invalid one included, returns that value and raises the counter by one.
    const int64_t before = glCore::tidx;
    Value t = glCoreTextureCreate(c.w, c.h, bytes(std::vector<uint8_t>(c.n, 7)));
    ASSERT_EQ(t.as_fixnum(), before) << c.n;
    EXPECT_EQ(glCore::tidx, before + 1);
    ASSERT_NE(glCore::texture(t), nullptr);
    EXPECT_EQ(glCore::texture(t)->format, c.format) << c.w << "x" << c.h << " with " << c.n;
    // Format 0 marks the only rejected case here (5 bytes over 4 pixels), and it is the only case
    // that logs.
    if (c.format) {
      EXPECT_TRUE(logged.empty());
    } else {
      EXPECT_THAT(logged, ElementsAre("ERROR: glCoreTextureCreate: Invalid data range"));
    }
    EXPECT_TRUE(equal(glCoreTextureWidth(t), Value(c.w)));
    EXPECT_TRUE(equal(glCoreTextureHeight(t), Value(c.h)));
    EXPECT_EQ(glCoreTextureData(t).bytes().size(), c.n);
  }
  // Given only a filter, the wrap defaults to GL_CLAMP; the fourth argument overrides it.
  Value filtered = glCoreTextureCreate(1, 1, bytes({1}), GL_NEAREST);
  EXPECT_EQ(glCore::texture(filtered)->filter, GL_NEAREST);
  EXPECT_EQ(glCore::texture(filtered)->wrap, GL_CLAMP);
  Value wrapped = glCoreTextureCreate(1, 1, bytes({1}), GL_LINEAR, GL_REPEAT);
  EXPECT_EQ(glCore::texture(wrapped)->wrap, GL_REPEAT);
}

// Each accessor logs the unknown index under its own name and gives false; -1 is treated the same
// way. Update logs under glCoreTextureBind, so both of the last two calls end in the bind path.
TEST_F(TextureRegistry, UnknownIndicesAreLoggedAndGiveFalse) {
  const Value never(static_cast<long long>(glCore::tidx + 1000));
  const std::string n = std::to_string(never.as_fixnum());
  EXPECT_TRUE(glCoreTextureWidth(never).is_false());
  EXPECT_TRUE(glCoreTextureHeight(never).is_false());
  EXPECT_TRUE(glCoreTextureData(never).is_false());
  EXPECT_TRUE(glCoreTextureWidth(-1).is_false());
  _glCoreTextureBind(never);
  glCoreTextureUpdate(never);
  EXPECT_THAT(
      logged,
      ElementsAre("ERROR: glCoreTextureWidth: unbound index " + n, "ERROR: glCoreTextureHeight: unbound index " + n,
                  "ERROR: glCoreTextureData: unbound index " + n, "ERROR: glCoreTextureWidth: unbound index -1",
                  "ERROR: glCoreTextureBind: unbound index " + n, "ERROR: glCoreTextureBind: unbound index " + n));
}

TEST_F(TextureRegistry, RegistryKeepsItsOwnPixelsAndUploadsThemLazily) {
  Value given = bytes({10, 20, 30, 40});
  Value t = glCoreTextureCreate(2, 2, given);
  // Writing to the caller's vector after the create leaves the registry's copy at 10.
  given.bytes()[0] = 250;  // the caller's vector is not the texture's
  EXPECT_EQ(glCoreTextureData(t).bytes()[0], 10);
  EXPECT_FALSE(glCore::texture(t)->uploaded);  // registration makes no GL object

  // Until the first draw, in-place edits to the registry's own vector are what gets drawn.
  glCoreTextureData(t).bytes()[1] = 200;  // never bound yet: the first draw takes it
  draw_at(0, 0, t);
  // Four bytes over 2 x 2 pixels make a small linearly filtered, clamped alpha image. It is placed
  // in the atlas (ax >= 0) and gets no texture of its own, so uploaded stays false.
  EXPECT_GE(glCore::texture(t)->ax, 0);  // a small alpha image: placed in the atlas
  EXPECT_FALSE(glCore::texture(t)->uploaded);
  // The colour is white and the background is black, so a texel of alpha 10 blends to (10, 10,
  // 10).
  EXPECT_TRUE(near_rgb(rgb(0, 0), {10, 10, 10}));
  EXPECT_TRUE(near_rgb(rgb(1, 0), {200, 200, 200}));
  EXPECT_TRUE(near_rgb(rgb(0, 1), {30, 30, 30}));  // the second row is at v = 0.5..1, above

  glCoreTextureData(t).bytes()[3] = 90;  // changed in place: visible after the update
  glCoreInit();
  draw_at(0, 0, t);
  // Without an update, the atlas still holds the old value of 40.
  EXPECT_TRUE(near_rgb(rgb(1, 1), {40, 40, 40}));
  // The update moves the image to its own GL texture, and the changed value of 90 appears from
  // then on.
  glCoreTextureUpdate(t);
  glCoreInit();
  draw_at(0, 0, t);
  EXPECT_TRUE(near_rgb(rgb(1, 1), {90, 90, 90}));
  EXPECT_TRUE(near_rgb(rgb(0, 0), {10, 10, 10}));
  EXPECT_EQ(glCore::texture(t)->ax, -1);  // updated: drawn from its own texture from now on
  EXPECT_TRUE(glCore::texture(t)->uploaded);
}

// A case is placed in the atlas only when it has one channel, linear filtering, a clamping wrap
// and a size that fits. With 129 rows it is too tall, and at ATLAS_W - 1 wide it no longer fits
// once its border is added.
TEST_F(TextureRegistry, SmallLinearClampedAlphaImagesAreDrawnFromTheAtlas) {
  struct Case {
    const char* name;
    int w, h, channels, filter, wrap;
    bool in_atlas;
  } cases[] = {{"a glyph strip", 64, 16, 1, GL_LINEAR, GL_CLAMP, true},
               {"clamped to the edge", 8, 8, 1, GL_LINEAR, GL_CLAMP_TO_EDGE, true},
               {"RGBA", 4, 4, 4, GL_LINEAR, GL_CLAMP, false},
               {"RGB", 4, 4, 3, GL_LINEAR, GL_CLAMP, false},
               {"nearest texels", 4, 4, 1, GL_NEAREST, GL_CLAMP, false},
               {"repeating", 4, 4, 1, GL_LINEAR, GL_REPEAT, false},
               {"taller than a shelf", 4, 129, 1, GL_LINEAR, GL_CLAMP, false},
               {"wider than the atlas with its border", glCore::ATLAS_W - 1, 1, 1, GL_LINEAR, GL_CLAMP, false}};
  for (const auto& c : cases) {
    // The byte count is w * h * channels, so the format that the registry derives matches the
    // channels in each case.
    const size_t n = static_cast<size_t>(c.w) * static_cast<size_t>(c.h) * static_cast<size_t>(c.channels);
    Value t = glCoreTextureCreate(c.w, c.h, bytes(std::vector<uint8_t>(n, 255)), c.filter, c.wrap);
    draw_at(0, 0, t);
    EXPECT_EQ(glCore::texture(t)->ax >= 0, c.in_atlas) << c.name;
    // After a draw, exactly one of these holds: the image sits in the atlas, or it has been
    // uploaded as its own texture.
    EXPECT_EQ(glCore::texture(t)->uploaded, !c.in_atlas) << c.name;
    EXPECT_TRUE(near_rgb(rgb(0, 0), {255, 255, 255})) << c.name;
  }
}

TEST_F(TextureRegistry, AnImageLooksTheSameFromTheAtlasAndFromItsOwnTexture) {
  // A ramp of four texels, stretched so that filtering blends across every texel and both edges.
  const std::vector<uint8_t> ramp = {0, 255, 60, 200, 30, 90, 250, 10};
  // Eight bytes over 4 x 2 pixels is an alpha image, so this one is drawn from the atlas.
  Value shared = glCoreTextureCreate(4, 2, bytes(ramp));
  Value own = glCoreTextureCreate(4, 2, bytes(ramp));
  // The update gives the second copy its own texture, so the two paths can be compared pixel for
  // pixel.
  glCoreTextureUpdate(own);  // an updated image keeps its own texture
  struct Case {
    const char* name;
    double u1, v1, u2, v2;
  } cases[] = {
      {"the whole image", 0, 0, 1, 1}, {"a part", 0.3, 0.25, 0.8, 0.5}, {"beyond its edges", -1, -0.5, 2, 1.5}};
  for (const auto& c : cases) {
    glCoreInit();
    // The strip at y 0 comes from the atlas and the strip at y 32 from the image's own texture.
    // The case "beyond its edges" checks that the atlas border reproduces clamping.
    glCoreTextureDraw(0, 0, 64, 16, shared, c.u1, c.v1, c.u2, c.v2, 0);
    glCoreTextureDraw(0, 32, 64, 16, own, c.u1, c.v1, c.u2, c.v2, 0);
    const std::vector<uint8_t> a = ws_read_pixels(0, 0, 64, 16), b = ws_read_pixels(0, 32, 64, 16);
    EXPECT_EQ(a, b) << c.name;
    // This guards against both strips being equal only because both are black.
    EXPECT_NE(a, std::vector<uint8_t>(a.size(), 0)) << c.name;
  }
  EXPECT_GE(glCore::texture(shared)->ax, 0);
  EXPECT_EQ(glCore::texture(own)->ax, -1);
}

// Eighteen bytes over 3 x 2 pixels is RGB. With GL's default unpack alignment of 4, the second row
// would be read from byte 12 instead of byte 9.
TEST_F(TextureRegistry, RgbRowsWithNoPaddingUploadAsGiven) {
  // 3 x 2 RGB rows are 9 bytes long: no row padding may be assumed.
  Value t = glCoreTextureCreate(3, 2,
                                bytes({255, 0, 0, 0, 255, 0, 0, 0, 255,  //
                                       9, 9, 9, 50, 60, 70, 255, 255, 0}));
  draw_at(10, 10, t);
  EXPECT_TRUE(near_rgb(rgb(10, 10), {255, 0, 0}));
  // The third texel of the bottom row is blue, at x 10 + 2.
  EXPECT_TRUE(near_rgb(rgb(12, 10), {0, 0, 255}));
  // The top row starts at byte 9, so its second texel is (50, 60, 70).
  EXPECT_TRUE(near_rgb(rgb(11, 11), {50, 60, 70}));
  EXPECT_TRUE(near_rgb(rgb(12, 11), {255, 255, 0}));
}

// GL_NEAREST keeps this alpha image out of the atlas, so the bind creates and configures its own
// GL object.
TEST_F(TextureRegistry, FilterAndWrapReachTheGlObject) {
  Value t = glCoreTextureCreate(2, 2, bytes({1, 2, 3, 4}), GL_NEAREST);
  _glCoreTextureBind(t);
  GLint minf = 0, magf = 0, ws = 0, wt = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minf);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magf);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &ws);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wt);
  EXPECT_EQ(minf, GL_NEAREST);
  EXPECT_EQ(magf, GL_NEAREST);
  // The registry stores GL_CLAMP, but the GL object receives GL_CLAMP_TO_EDGE.
  EXPECT_EQ(ws, GL_CLAMP_TO_EDGE);  // the default clamp samples the edge texels
  EXPECT_EQ(wt, GL_CLAMP_TO_EDGE);
  // curtexture records the GL name of the texture that was bound last.
  EXPECT_EQ(glCore::curtexture, static_cast<int64_t>(glCore::texture(t)->name));
}

TEST_F(TextureRegistry, ResetDropsGlObjectsAndTheNextDrawUploadsAgain) {
  // Three bytes for one pixel is RGB, so drawing it gives the image its own GL object.
  Value drawn = glCoreTextureCreate(1, 1, bytes({255, 0, 255}));
  Value idle = glCoreTextureCreate(1, 1, bytes({1}));
  draw_at(5, 5, drawn);
  const GLuint old_name = glCore::texture(drawn)->name;
  ASSERT_TRUE(glIsTexture(old_name));
  // The reset deletes the GL objects and marks every texture as not uploaded; the pixels stay in
  // the registry.
  glCoreTextureReset();
  EXPECT_FALSE(glIsTexture(old_name));
  EXPECT_FALSE(glCore::texture(drawn)->uploaded);
  EXPECT_FALSE(glCore::texture(idle)->uploaded);
  EXPECT_EQ(glCore::texture(idle)->name, 0u);  // never drawn: never given a GL object
  glCoreInit();
  draw_at(5, 5, drawn);
  EXPECT_TRUE(glCore::texture(drawn)->uploaded);
  EXPECT_TRUE(glIsTexture(glCore::texture(drawn)->name));
  EXPECT_TRUE(near_rgb(rgb(5, 5), {255, 0, 255}));

  // When needsinit is set, glCoreInit calls the reset as well as rebuilding the frame.
  glCore::needsinit = true;  // a resume: the frame start resets every texture
  glCoreInit();
  EXPECT_FALSE(glCore::texture(drawn)->uploaded);
}

TEST_F(TextureRegistry, TextureWithoutFormatOrWithResizedPixelsDrawsNothing) {
  logged.clear();
  Value bad = glCoreTextureCreate(2, 2, bytes({255, 255, 255, 255, 255}));
  Value shrunk = glCoreTextureCreate(2, 2, bytes({255, 255, 255, 255}));
  // The format was derived from four bytes, so a 1-byte buffer no longer covers 2 x 2 alpha
  // pixels.
  glCoreTextureData(shrunk).bytes().resize(1);
  draw_at(0, 0, bad);
  glCoreTextureUpdate(bad);
  draw_at(4, 4, shrunk);
  glCoreTextureUpdate(shrunk);
  EXPECT_FALSE(glCore::texture(bad)->uploaded);
  EXPECT_FALSE(glCore::texture(shrunk)->uploaded);
  EXPECT_TRUE(near_rgb(rgb(0, 0), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(4, 4), {0, 0, 0}, 0));
  // Only the create of the invalid texture logs; the draws and updates skip both textures without
  // any message.
  EXPECT_THAT(logged, ElementsAre("ERROR: glCoreTextureCreate: Invalid data range"));
  // No GL call failed, which shows that neither texture reached an upload with a short buffer.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace tavimo::testing
