// Batching of quads: the batched frame is the frame drawn strip by strip, pixel for pixel; quads of
// one texture take one draw call unless a quad of another texture lies between them in order and
// in place; whatever changes GL state or reads the frame draws the batch first.
#include <gmock/gmock.h>

#include <functional>

#include "gl_frame.h"

namespace tavimo::testing {
namespace {

// An opaque RGBA texture of 4 x 4 texels of one colour, sampled texel for texel.
Value solid(int r, int g, int b) {
  std::vector<uint8_t> px;
  for (int i = 0; i < 16; ++i) px.insert(px.end(), {uint8_t(r), uint8_t(g), uint8_t(b), 255});
  return glCoreTextureCreate(4, 4, Value::u8vector(px), GL_NEAREST);
}

// A 16 x 16 RGBA texture with varying colour and alpha, linearly filtered.
Value pattern() {
  std::vector<uint8_t> px;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      px.insert(px.end(), {uint8_t(16 * x), uint8_t(16 * y), uint8_t(255 - 8 * x), uint8_t(64 + 12 * y)});
  return glCoreTextureCreate(16, 16, Value::u8vector(px));
}

class Batching : public GlFrame {
 protected:
  std::vector<uint8_t> frame() { return ws_read_pixels(0, 0, W, H); }

  // A frame of many blended, tinted quads at fractional places, with texture changes, corner
  // colours and quads cut by a clip rectangle. "scattered" piles them up at random; "rows" lays
  // them out as a list does (an icon, a label and a badge a row, the rows apart) with a
  // highlight drawn over two of the rows. After each quad `after` runs.
  void scene(const std::string& layout, const std::function<void()>& after) {
    Value textures[] = {white_, pattern_, alpha_};
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    uint64_t drawn = glCore::draws;
    auto quad = [&](int i, double x, double y, double w, double h, const Value& t) {
      const Value colour = rgba(next(256), next(256), next(256), 40 + next(216));
      glCoreColor(colour);
      if (i % 5 == 0)
        glCoreTextureGradientDraw(x, y, w, h, t, 0.1, 0.2, 0.9, 0.7, 0.0,
                                  list({rgba(255, 0, 0, 200), colour, rgba(0, 0, 255, 90), rgba(0, 255, 0)}));
      else
        glCoreTextureDraw(x, y, w, h, t, 0.0, 0.0, 1.0, 1.0, 0.0);
      if (glCore::draws != drawn) after();  // a quad clipped away draws nothing
      drawn = glCore::draws;
    };
    if (layout == "scattered") {
      for (int i = 0; i < 120; ++i) {
        if (i == 80) glCoreClipPush(10.5, 12.25, 100.75, 90.5);
        const double x = next(1100) / 10.0 - 10, y = next(1100) / 10.0 - 10;
        const double w = 3 + next(400) / 10.0, h = 3 + next(400) / 10.0;
        quad(i, x, y, w, h, textures[(i / 7 + (i % 13 == 0)) % 3]);
      }
    } else {
      for (int row = 0; row < 12; ++row) {
        if (row == 9) glCoreClipPush(0, 0, 100.5, 128);
        const double y = 2.5 + 10.5 * row;
        quad(3 * row, 2.25, y, 8, 8, alpha_);
        for (int k = 0; k < 4; ++k) quad(3 * row + 1, 12.5 + 14 * k, y + 0.5, 12.75, 7, pattern_);
        quad(3 * row + 2, 70 + row, y, 40, 9, white_);
        if (row == 4 || row == 7) quad(1, 0, y - 1.5, 128, 12, white_);
      }
    }
    glCoreClipPop();
  }

  Value white_ = white();
  Value pattern_ = pattern();
  Value alpha_ = glCoreTextureCreate(4, 2, Value::u8vector({0, 90, 180, 255, 255, 180, 90, 0}));
};

struct Layout {
  const char* layout;
  uint64_t quads;  // more than this many are drawn
  uint64_t calls;  // in at most this many draw calls
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.layout; }

class BatchedFrame : public Batching, public ::testing::WithParamInterface<Layout> {};

TEST_P(BatchedFrame, EqualsTheFrameDrawnStripByStrip) {
  const uint64_t calls = glCore::calls, draws = glCore::draws;
  uint64_t quads = 0;
  scene(GetParam().layout, [&quads] { ++quads; });
  const std::vector<uint8_t> batched = frame();
  const uint64_t batched_calls = glCore::calls - calls;
  EXPECT_GT(quads, GetParam().quads);       // a few are clipped away
  EXPECT_EQ(glCore::draws - draws, quads);  // every quad counts, batched or not
  EXPECT_LE(batched_calls, GetParam().calls);

  glCoreInit();
  // Each quad drawn at once as the strip that glCoreEnd was given, from its image's own texture,
  // the batch thrown away.
  scene(GetParam().layout, [] {
    glCore::discard();
    if (glCore::wanted_in_atlas) {
      ASSERT_TRUE(glCore::bind_own(*glCore::wanted_in_atlas));
    }
    glCore::bind_now(glCore::wanted);
    ::glVertexPointer(2, GL_FLOAT, 0, glCore::varray);
    ::glColorPointer(4, GL_UNSIGNED_BYTE, 0, glCore::carray);
    ::glTexCoordPointer(2, GL_FLOAT, 0, glCore::tarray);
    ::glDrawArrays(GL_TRIANGLE_STRIP, 0, glCore::vindex / 2);
  });
  const std::vector<uint8_t> strips = frame();

  ASSERT_EQ(batched.size(), strips.size());
  size_t lit = 0, differing = 0;
  for (size_t i = 0; i < batched.size(); i += 4) {
    lit += batched[i] || batched[i + 1] || batched[i + 2];
    differing += batched[i] != strips[i] || batched[i + 1] != strips[i + 1] || batched[i + 2] != strips[i + 2];
  }
  EXPECT_GT(lit, static_cast<size_t>(W * H / 2));
  EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BatchedFrame,
                         // Scattered: 120 quads in about 25 runs of one texture, most of them
                         // overlapping. Rows: 84 quads in 36 runs, all but the highlights apart.
                         ::testing::Values(Layout{"scattered", 100, 40}, Layout{"rows", 70, 8}),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.layout); });

TEST_F(Batching, OneDrawCallPerTextureUnlessAQuadOfAnotherLiesBetween) {
  Value a = solid(255, 0, 0), b = solid(0, 0, 255);
  _glCoreTextureInit(a);  // an upload binds, so it draws what waits
  _glCoreTextureInit(b);
  struct Case {
    const char* name;
    std::string textures;  // one quad per letter, each `step` pixels right of the one before
    int step;              // the quads are 8 pixels wide: a step under 8 overlaps
    uint64_t calls;
  } cases[] = {{"one quad", "a", 8, 1},
               {"a run", "aaaaaa", 8, 1},
               {"two runs", "aaabbb", 8, 2},
               {"alternating, apart", "abab", 10, 2},
               {"alternating, touching", "abab", 8, 2},
               {"alternating, overlapping", "abab", 4, 4},
               {"back over the other", "aba", 4, 3},
               {"one apart, one over", "abba", 6, 3}};
  for (const auto& c : cases) {
    glCoreInit();
    glCore::flush();
    const uint64_t before = glCore::calls;
    int x = 0;
    for (char t : c.textures) glCoreTextureDraw(x++ * c.step, 0, 8, 8, t == 'a' ? a : b, 0, 0, 1, 1, 0);
    EXPECT_EQ(glCore::calls - before, 0u) << c.name;  // nothing is drawn before the flush
    glCore::flush();
    EXPECT_EQ(glCore::calls - before, c.calls) << c.name;
    EXPECT_EQ(glCore::batched, 0) << c.name;
    // Each quad shows its own colour where no later one lies over it.
    for (size_t i = 0; i < c.textures.size(); ++i) {
      const int right = static_cast<int>(i) * c.step + 7;  // the quad's last column
      const Rgb want = c.textures[i] == 'a' ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
      if (i + 1 == c.textures.size() || c.step >= 8) {
        EXPECT_EQ(rgb(right, 4), want) << c.name << " quad " << i;
      }
    }
    // Where quads overlap, the later one is on top.
    if (c.step < 8) {
      for (size_t i = 1; i < c.textures.size(); ++i) {
        const Rgb want = c.textures[i] == 'a' ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
        EXPECT_EQ(rgb(static_cast<int>(i) * c.step, 4), want) << c.name << " quad " << i;
      }
    }
  }
}

TEST_F(Batching, ImagesInTheAtlasShareOneDrawCallAndKeepTheirOrder) {
  Value a = glCoreTextureCreate(4, 4, Value::u8vector(std::vector<uint8_t>(16, 255)));
  Value b = glCoreTextureCreate(2, 2, Value::u8vector(std::vector<uint8_t>(4, 255)));
  const Rgb red{255, 0, 0}, blue{0, 0, 255};
  const uint64_t before = glCore::calls;
  for (int i = 0; i < 6; ++i) {  // overlapping, so that each lies over the one before
    glCoreColor(i % 2 ? rgba(0, 0, 255) : rgba(255, 0, 0));
    glCoreTextureDraw(i * 4, 0, 8, 8, i % 2 ? b : a, 0, 0, 1, 1, 0);
  }
  glCore::flush();
  EXPECT_EQ(glCore::calls - before, 1u);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(rgb(i * 4, 4), i % 2 ? blue : red) << "quad " << i;
  EXPECT_EQ(rgb(23, 4), blue);
}

TEST_F(Batching, AFullBatchIsDrawnAndANewOneStarted) {
  const uint64_t before = glCore::calls;
  const int quads = glCore::BATCH / 6 + 1;  // one pixel each, row by row from the bottom left
  for (int i = 0; i < quads; ++i) glCoreTextureDraw(i % W, i / W, 1, 1, white_, 0, 0, 1, 1, 0);
  EXPECT_EQ(glCore::calls - before, 1u);
  EXPECT_EQ(glCore::batched, 6);
  const int last = quads - 1;
  EXPECT_EQ(rgb(W - 1, last / W - 1), (Rgb{255, 255, 255}));  // the last quad of the full batch
  EXPECT_EQ(rgb(last % W, last / W), (Rgb{255, 255, 255}));   // the quad that did not fit
  EXPECT_EQ(rgb(last % W + 1, last / W), (Rgb{0, 0, 0}));
}

// What comes between a cyan quad (a cyan texture in white) and the drawing after it: the quad
// must be drawn first, under the state it was given.
struct Between {
  const char* name;
  std::function<void(const Value& cyan)> step;
  Rgb at_0_0;    // where the cyan quad lies, (0, 0) to (16, 16)
  Rgb at_40_40;  // where nothing but the step draws
};

void PrintTo(const Between& b, std::ostream* os) { *os << b.name; }

// Makes the cyan texture magenta, uploads it and draws it at (32, 32) to (48, 48).
void turn_magenta_and_draw(const Value& cyan) {
  auto& px = glCoreTextureData(cyan).bytes();
  for (size_t i = 0; i < px.size(); i += 4) px[i] = 255, px[i + 1] = 0;
  glCoreTextureUpdate(cyan);
  glCoreTextureDraw(32, 32, 16, 16, cyan, 0, 0, 1, 1, 0);
}

class BatchIsDrawnBefore : public Batching, public ::testing::WithParamInterface<Between> {};

TEST_P(BatchIsDrawnBefore, TheStep) {
  Value cyan = solid(0, 255, 255);
  glCoreTextureDraw(0, 0, 16, 16, cyan, 0, 0, 1, 1, 0);
  GetParam().step(cyan);
  EXPECT_EQ(rgb(8, 8), GetParam().at_0_0);
  EXPECT_EQ(rgb(40, 40), GetParam().at_40_40);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BatchIsDrawnBefore,
    ::testing::Values(
        Between{"TextureUpdate", [](const Value& cyan) { turn_magenta_and_draw(cyan); }, {0, 255, 255}, {255, 0, 255}},
        Between{"TextureUpdateWhileAnotherIsBound",
                [](const Value& cyan) {
                  glCoreTextureDraw(100, 100, 8, 8, solid(255, 255, 255), 0, 0, 1, 1, 0);
                  glCore::flush();  // GL has the white texture bound now
                  turn_magenta_and_draw(cyan);
                },
                {0, 255, 255},
                {255, 0, 255}},
        Between{"Translation",
                [](const Value& cyan) {
                  glTranslatef(32, 32, 0);
                  glCoreTextureDraw(0, 0, 16, 16, cyan, 0, 0, 1, 1, 0);
                  glTranslatef(-32, -32, 0);
                },
                {0, 255, 255},
                {0, 255, 255}},
        Between{"TurnedQuad",
                [](const Value&) {
                  const Value white = solid(255, 255, 255);
                  glCoreColor(rgba(0, 0, 255));
                  glCoreTextureDraw(0, 0, 16, 16, white, 0, 0, 1, 1, 90.0);
                  glCoreColor(rgba(0, 255, 0));
                  glCoreTextureDraw(36, 36, 8, 8, white, 0, 0, 1, 1, 0);
                },
                {0, 0, 255},
                {0, 255, 0}},
        Between{"Line",
                [](const Value&) {
                  glCoreColor(rgba(0, 0, 255));  // on the cyan texture still bound: blue
                  glCoreBegin(GL_LINES);
                  glCoreVertex2f(0, 8.5);
                  glCoreVertex2f(64, 8.5);
                  glCoreEnd();
                },
                {0, 0, 255},
                {0, 0, 0}},
        Between{"FrameStart", [](const Value&) { glCoreInit(); }, {0, 0, 0}, {0, 0, 0}},
        Between{"TextureReset", [](const Value&) { glCoreTextureReset(); }, {0, 255, 255}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<Between>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavimo::testing
