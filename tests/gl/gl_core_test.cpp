// Immediate drawing: what each vertex stores, what a primitive draws, the frame start.
#include <gmock/gmock.h>

#include "core/exact.h"
#include "gl_frame.h"

namespace tavimo::testing {
namespace {

using ImmediateDrawing = GlFrame;

TEST_F(ImmediateDrawing, VertexStoresPositionTextureCoordinateAndCurrentColour) {
  glCoreBegin(GL_POINTS);
  glCoreVertex2f(10, 20);
  glCoreVertex2f(10, 20, 0.25);           // one extra: ignored
  glCoreVertex2f(10, 20, 0, 1);           // two extras: the texture point
  glCoreVertex2f(10, 20, 0.1, 0.2, 0.3);  // three extras: ignored
  glCoreVertex2f(3, 4);
  glCoreVertex2f(3.0, 4.0);
  glCoreVertex2f(exact_ratio(mpq_class(1, 2)), exact_ratio(mpq_class(-7, 4)));
  ASSERT_EQ(glCore::vindex, 14);
  EXPECT_EQ(glCore::tindex, 14);
  EXPECT_EQ(glCore::cindex, 28);
  const float want_t[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 1.0f, 0.5f, 0.5f};
  for (int i = 0; i < 8; i++) EXPECT_EQ(glCore::tarray[i], want_t[i]) << i;
  EXPECT_EQ(glCore::varray[8], 3.0f);
  EXPECT_EQ(glCore::varray[9], 4.0f);
  EXPECT_EQ(glCore::varray[10], glCore::varray[8]);
  EXPECT_EQ(glCore::varray[11], glCore::varray[9]);
  EXPECT_EQ(glCore::varray[12], 0.5f);
  EXPECT_EQ(glCore::varray[13], -1.75f);
  for (int i = 0; i < 28; i++) EXPECT_EQ(glCore::carray[i], 255) << i;  // white, set by the frame

  glCoreColor(rgba(255, 0, 0, 128));
  glCoreBegin(GL_POINTS);  // the colour outlives the primitive
  glCoreVertex2f(1, 1);
  glCoreVertex2f(2, 2);
  EXPECT_THAT(std::vector<int>(glCore::carray, glCore::carray + 8),
              ::testing::ElementsAre(255, 0, 0, 128, 255, 0, 0, 128));
}

TEST_F(ImmediateDrawing, WrongKindOfNumberRaises) {
  glCoreBegin(GL_POINTS);
  EXPECT_THROW(glCoreVertex2f(false, 1), Error);
  EXPECT_THROW(glCoreVertex2f(1, 2, "u", 0), Error);
  EXPECT_THROW(glRotatef(false, 0, 0, 1), Error);
  glCore::type = -1;  // as before any glCoreBegin
  EXPECT_THROW(glCoreEnd(), Error);
}

TEST_F(ImmediateDrawing, TrianglesAndLinesDrawInTheirVertexColours) {
  _glCoreTextureBind(white());
  glCoreColor(rgba(255, 0, 0));
  glCoreBegin(GL_TRIANGLES);
  glCoreVertex2f(0, 0);
  glCoreVertex2f(64, 0);
  glCoreVertex2f(0, 64);
  glCoreEnd();
  glCoreColor(rgba(0, 255, 0));
  glCoreBegin(GL_LINES);  // three vertices: one line, the third is ignored
  glCoreVertex2f(0.0, 100.5);
  glCoreVertex2f(128.0, 100.5);
  glCoreVertex2f(64.0, 0.0);
  glCoreEnd();
  EXPECT_TRUE(near_rgb(rgb(10, 10), {255, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(60, 60), {0, 0, 0}, 0));  // beyond the hypotenuse
  EXPECT_TRUE(near_rgb(rgb(70, 100), {0, 255, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(70, 99), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(rgb(64, 50), {0, 0, 0}, 0));  // no second line towards (64, 0)
}

TEST_F(ImmediateDrawing, EmptyPrimitiveDrawsNothingAndSecondEndDrawsAgain) {
  _glCoreTextureBind(white());
  glCoreBegin(GL_TRIANGLE_STRIP);
  glCoreEnd();
  EXPECT_TRUE(near_rgb(rgb(5, 5), {0, 0, 0}, 0));
  glCoreColor(rgba(255, 0, 0, 128));
  glCoreBegin(GL_TRIANGLE_STRIP);
  glCoreVertex2f(0, 20);
  glCoreVertex2f(20, 20);
  glCoreVertex2f(0, 0);
  glCoreVertex2f(20, 0);
  glCoreEnd();
  EXPECT_TRUE(near_rgb(rgb(5, 5), {128, 0, 0}));
  glCoreEnd();  // the same vertices, blended once more
  EXPECT_TRUE(near_rgb(rgb(5, 5), {192, 0, 0}));
}

TEST_F(ImmediateDrawing, VerticesPastTheBuffersAreDroppedAndLoggedOnce) {
  _glCoreTextureBind(white());
  glCoreBegin(GL_POINTS);
  for (int i = 0; i < 250; i++) glCoreVertex2f(i % 100 + 0.5, i / 100 + 0.5);
  EXPECT_EQ(glCore::vindex, 2 * glCore::MAX);
  EXPECT_EQ(glCore::cindex, 4 * glCore::MAX);
  EXPECT_THAT(logged, ::testing::ElementsAre("ERROR: glCoreVertex2f: more than 200 vertices, vertex dropped"));
  glCoreEnd();
  EXPECT_TRUE(near_rgb(rgb(99, 1), {255, 255, 255}, 0));  // vertex 199
  EXPECT_TRUE(near_rgb(rgb(0, 2), {0, 0, 0}, 0));         // vertex 200 was dropped
  glCoreBegin(GL_POINTS);                                 // a new primitive starts empty and may log again
  EXPECT_EQ(glCore::vindex, 0);
}

TEST_F(ImmediateDrawing, FrameStartRebuildsOnlyWhenAskedAndAlwaysClears) {
  auto projection = [] {
    std::array<float, 16> m{};
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
    return m;
  };
  glCore::needsinit = true;
  glCoreInit();
  EXPECT_FALSE(glCore::needsinit);
  auto m = projection();
  EXPECT_FLOAT_EQ(m[0], 2.0f / W);
  EXPECT_FLOAT_EQ(m[5], 2.0f / H);
  EXPECT_FLOAT_EQ(m[12], -1.0f);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 0, 0);
  glCore::curtexture = 42;
  glCoreInit();  // not asked to rebuild: the projection stays as it was, the frame is cleared
  EXPECT_FLOAT_EQ(projection()[0], 1.0f);
  EXPECT_TRUE(near_rgb(rgb(3, 3), {0, 0, 0}, 0));
  EXPECT_EQ(glCore::curtexture, -1);

  glCore::drawing_size = nullptr;  // without a drawing size the projection spans the viewport
  glViewport(0, 0, 64, 32);
  glCore::needsinit = true;
  glCoreInit();
  EXPECT_FLOAT_EQ(projection()[0], 2.0f / 64);
  EXPECT_FLOAT_EQ(projection()[5], 2.0f / 32);
  glViewport(0, 0, W, H);
  glCore::needsinit = true;
}

// The window host clears every frame before the GUI starts drawing it: the frame start then clears
// only when something has been drawn through glCoreEnd since. The white frame below stands for a
// cleared one, so a second clear shows.
TEST_F(ImmediateDrawing, FrameStartClearsOnceAfterTheHostsClear) {
  auto whiten = [] {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
  };
  whiten();
  glCore::cleared = true;
  glCoreInit();
  EXPECT_TRUE(near_rgb(rgb(3, 3), {255, 255, 255}, 0)) << "cleared twice";
  EXPECT_FALSE(glCore::cleared);
  glCoreInit();
  EXPECT_TRUE(near_rgb(rgb(3, 3), {0, 0, 0}, 0)) << "a second frame start clears";

  whiten();
  glCore::cleared = true;
  glCoreBegin(GL_LINES);
  glCoreVertex2f(Value(50), Value(50));
  glCoreVertex2f(Value(60), Value(50));
  glCoreEnd();
  EXPECT_FALSE(glCore::cleared);
  glCoreInit();
  EXPECT_TRUE(near_rgb(rgb(3, 3), {0, 0, 0}, 0)) << "drawn on, yet not cleared";
}

TEST_F(ImmediateDrawing, MatrixCallsTakeExactNumbers) {
  auto modelview = [] {
    std::array<float, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
  };
  glLoadIdentity();
  glTranslatef(exact_ratio(mpq_class(1, 2)), 3, 0);
  glRotatef(90, 0, 0, 1);
  glScalef(2, 2, 1);
  auto exact = modelview();
  glLoadIdentity();
  ::glTranslatef(0.5f, 3.0f, 0.0f);
  ::glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
  ::glScalef(2.0f, 2.0f, 1.0f);
  EXPECT_EQ(exact, modelview());
  glLoadIdentity();
}

}  // namespace
}  // namespace tavimo::testing
