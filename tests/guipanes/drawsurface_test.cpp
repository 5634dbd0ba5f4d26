// The drawing surface: sizes, pixels and lines in the channel buffers, channels, clearing and
// the RGB export.
#include "gui/panes/drawsurface.h"

#include <array>
#include <cmath>
#include <vector>

#include "gui/panes/drawarea.h"
#include "panes_fixture.h"
#include "platform/gl_draw.h"
#include "platform/gl_texture.h"

namespace tavimo::testing {
namespace {

// Each test builds its own surface with make_glarea and stores it in `area`. The helpers read a
// channel's byte buffer under key 100 + channel. Rows are laid out one after another with a stride
// of w0, the padded width, so pixel (x, y) is byte w0 * y + x.
class Surface : public Panes {
 protected:
  Value area;

  Value at(const char* key) { return table_ref(area, sym(key)); }
  // On a surface requested 100 wide, w0 is 128, so (5, 6) reads byte 128 * 6 + 5 = 773. The index
  // is not bounds-checked, so callers pass only in-range points.
  int pixel(int x, int y, int channel = 0) {
    int64_t w0 = at("w0").to_int();
    return table_ref(area, Value(100 + channel)).bytes()[static_cast<size_t>(w0 * y + x)];
  }
  // Counts only channel 0, which is where line and most addpixel calls write.
  int inked() {
    int n = 0;
    for (uint8_t b : table_ref(area, Value(100)).bytes()) n += b != 0;
    return n;
  }
  void line(int x0, int y0, int x1, int y1, int v = 255) {
    glarea::lineto(area, Value(0), Value(x0), Value(y0), Value(x1), Value(y1), Value(v));
  }
};

TEST_F(Surface, SizesArePowersOfTwo) {
  struct Case {
    Value w, h;
    // w0 and h0 are the next powers of two at or above the size, and wr is the requested width
    // over w0. For example, 300 gives 512 and 300 / 512 = 0.5859375. A width of 100.5 is stored as
    // 100, but wr still uses 100.5: 100.5 / 128 = 0.78515625. Zero and negative sizes fall back to
    // 1, giving 0 / 1 and -3 / 1.
    const char* want;  // w h w0 h0 wr hr
  } cases[] = {
      {Value(300), Value(200), "300 200 512 256 0.5859375 0.78125"},
      {Value(64), Value(64), "64 64 64 64 1.0 1.0"},
      {Value(1), Value(1), "1 1 1 1 1.0 1.0"},
      {Value(320), Value(480), "320 480 512 512 0.625 0.9375"},
      {Value(100.5), Value(65), "100 65 128 128 0.78515625 0.5078125"},
      {Value(0), Value(-3), "0 -3 1 1 0.0 -3.0"},
  };
  for (auto& c : cases) {
    area = make_glarea(c.w, c.h);
    std::string got;
    // Writes the six fields in the order of `want`. pop_back then drops the trailing space.
    for (const char* k : {"w", "h", "w0", "h0", "wr", "hr"}) got += write(at(k)) + " ";
    got.pop_back();
    EXPECT_EQ(got, c.want);
  }
}

TEST_F(Surface, ChannelZeroIsTheTexturesOwnBuffer) {
  area = make_glarea(Value(300), Value(200));
  // Key 0 holds channel 0's texture. eq shows that key 100 is that texture's own data vector, so
  // pixel writes land in the texture buffer directly.
  Value t = table_ref(area, Value(0));
  Value buffer = table_ref(area, Value(100));
  EXPECT_TRUE(eq(buffer, glCoreTextureData(t)));
  EXPECT_EQ(buffer.bytes().size(), 512u * 256u);
  EXPECT_EQ(inked(), 0);
  EXPECT_EQ(write(glCoreTextureWidth(t)) + " " + write(glCoreTextureHeight(t)), "512 256");
}

TEST_F(Surface, PixelsOutsideTheBufferAreSkipped) {
  area = make_glarea(Value(100), Value(50));  // 128 x 64
  struct Case {
    int x, y, value;
    // Cases with x at 128 or y at 64, or any negative coordinate, fall outside the 128 x 64 buffer
    // and write nothing.
    int wx, wy;  // the pixel written, wx < 0 for none
  } cases[] = {{128, 0, 10, -1, 0}, {-1, 1, 20, -1, 0},     {0, 64, 30, -1, 0}, {-1, 0, 40, -1, 0},
               {0, -1, 45, -1, 0},  {127, 63, 50, 127, 63}, {5, 6, 300, 5, 6},  {7, 8, -5, 7, 8}};
  for (auto& c : cases) {
    // A fresh surface per case keeps one case's ink out of the next count.
    area = make_glarea(Value(100), Value(50));
    glarea::addpixel(area, Value(0), Value(c.x), Value(c.y), Value(c.value));
    if (c.wx < 0) {
      EXPECT_EQ(inked(), 0) << c.x << "," << c.y;
    } else {
      // Values are clamped to 0..255: 300 is stored as 255, and -5 is stored as 0, which counts as
      // no ink.
      EXPECT_EQ(inked(), c.value < 0 ? 0 : 1) << c.x << "," << c.y;
      EXPECT_EQ(pixel(c.wx, c.wy), std::clamp(c.value, 0, 255)) << c.x << "," << c.y;
    }
  }
  // a channel that was never added takes nothing
  glarea::addpixel(area, Value(3), Value(1), Value(1), Value(255));
  // The loop's last case wrote -5, clamped to 0, so any ink here would have come from channel 3.
  EXPECT_EQ(inked(), 0);
}

TEST_F(Surface, StrokesAtAnEdgeNeverInkTheOppositeEdge) {
  // Lines leaning out over the right edge (x 63 -> 64) and the left edge (x 0 -> -1) of a 64-pixel
  // surface: what lies beyond is dropped, not carried to the other side of the next row.
  struct Case {
    const char* name;
    int x0, x1;
    int own, far;  // the edge column that is inked, the opposite one that must stay empty
  } cases[] = {{"right", 63, 64, 63, 0}, {"left", 0, -1, 0, 63}};
  for (auto& c : cases) {
    area = make_glarea(Value(64), Value(64));
    // Without clipping, x 64 on row y would be byte 64 * y + 64, which is column 0 of row y + 1.
    // The `far` column catches that wrap.
    line(c.x0, 10, c.x1, 20);
    int own = 0, far = 0;
    for (int y = 0; y < 64; y++) {
      own += pixel(c.own, y);
      far += pixel(c.far, y);
    }
    EXPECT_GT(own, 0) << c.name;
    EXPECT_EQ(far, 0) << c.name;
  }
  // A flat line along the top row drops its upper neighbours.
  area = make_glarea(Value(64), Value(64));
  line(0, 63, 40, 63);
  // 41 is columns 0 through 40 on row 63. Anything meant for row 64 is dropped.
  EXPECT_EQ(inked(), 41);
}

TEST_F(Surface, HorizontalLineDrawnLeftToRight) {
  area = make_glarea(Value(64), Value(64));
  // The end points are swapped before drawing, so right-to-left inks the same 11 pixels, columns 0
  // to 10, as left-to-right.
  line(10, 20, 0, 20);
  for (int x = 0; x <= 10; x++) {  // the end points and every column between them, on row 20 alone
    EXPECT_EQ(pixel(x, 20), 255) << x;
    EXPECT_EQ(pixel(x, 21), 0) << x;
    EXPECT_EQ(pixel(x, 19), 0) << x;
  }
  EXPECT_EQ(inked(), 11);
}

TEST_F(Surface, InkFollowsWhereTheLineCrossesEachColumn) {
  // (0, 0) -> (8, 2): a quarter row per column. Column 1 stands at 0.25: 191 on row 0, 63 on row
  // 1; column 2 at 0.5: 127 and 127; column 3 at 0.75: 63 and 191; column 4 on row 1 alone.
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
    // Ink splits 255 by the fractional position and rounds down: 255 * 0.75 = 191.25 gives 191,
    // 255 * 0.25 = 63.75 gives 63, and 255 * 0.5 = 127.5 gives 127.
    std::vector<std::array<int, 3>> pixels;  // x, y, ink
  } cases[] = {
      {"rising a quarter",
       0,
       0,
       8,
       2,
       {{0, 0, 255},
        {0, 1, 0},
        {1, 0, 191},
        {1, 1, 63},
        {2, 0, 127},
        {2, 1, 127},
        {3, 0, 63},
        {3, 1, 191},
        {4, 1, 255},
        {4, 2, 0},
        {4, 0, 0},
        {7, 1, 63},
        {7, 2, 191},
        {8, 2, 255},
        {8, 3, 0}}},
      {"falling a quarter",
       0,
       2,
       8,
       0,
       {{0, 2, 255}, {1, 1, 63}, {1, 2, 191}, {2, 1, 127}, {2, 2, 127}, {4, 1, 255}, {4, 2, 0}, {8, 0, 255}}},
      {"diagonal", 0, 0, 8, 8, {{3, 3, 255}, {3, 4, 0}, {4, 3, 0}, {8, 8, 255}}},
      {"steep, a quarter column per row",
       0,
       0,
       2,
       8,
       {{0, 1, 191}, {1, 1, 63}, {0, 2, 127}, {1, 2, 127}, {1, 4, 255}, {2, 4, 0}, {2, 8, 255}}},
  };
  for (auto& c : cases) {
    area = make_glarea(Value(64), Value(64));
    line(c.x0, c.y0, c.x1, c.y1);
    for (auto& p : c.pixels) EXPECT_EQ(pixel(p[0], p[1]), p[2]) << c.name << " at " << p[0] << "," << p[1];
  }
}

TEST_F(Surface, SteepLineAndCoincidentEnds) {
  area = make_glarea(Value(64), Value(64));
  // Coincident end points draw nothing at all, not even a single dot.
  line(5, 5, 5, 5);
  EXPECT_EQ(inked(), 0);
  line(3, 10, 3, 0);
  for (int y = 0; y <= 10; y++) {
    EXPECT_EQ(pixel(3, y), 255) << y;
    EXPECT_EQ(pixel(4, y), 0) << y;
    EXPECT_EQ(pixel(2, y), 0) << y;
  }
  EXPECT_EQ(inked(), 11);
  // a weaker line lowers the ink where it writes
  line(3, 0, 3, 10, 100);
  // The new value replaces the old one rather than taking the larger, so 100 overwrites 255.
  EXPECT_EQ(pixel(3, 5), 100);
  EXPECT_EQ(pixel(3, 0), 100);
}

TEST_F(Surface, SegmentsOfAStrokeJoinUp) {
  // Two segments (0, 0) -> (20, 5) -> (40, 10): every column from 0 to 40 holds ink.
  area = make_glarea(Value(64), Value(64));
  line(0, 0, 20, 5);
  // The second segment starts at the first one's end point, (20, 5), so no column between them is
  // left empty.
  line(20, 5, 40, 10);
  for (int x = 0; x <= 40; x++) {
    int ink = 0;
    for (int y = 0; y < 64; y++) ink += pixel(x, y);
    EXPECT_GT(ink, 0) << x;
  }
}

TEST_F(Surface, RgbConversionAndMerge) {
  struct Case {
    uint8_t p;
    Value colour;
    std::string want;
  } cases[] = {{255, White, "#u8(254 254 254)"},
               {128, White, "#u8(127 127 127)"},
               {1, White, "#u8(0 0 0)"},
               {255, Red, "#u8(254 0 0)"},
               {200, Orange, "#u8(199 128 0)"}};
  // Each byte is alpha times the colour component over 256, rounded down, as the White cases show:
  // 255 * 255 / 256 gives 254, 128 gives 127, and 1 gives 0.
  for (auto& c : cases) EXPECT_EQ(write(u8vector_alpha_to_u8vector_rgb(Value::u8vector({c.p}), c.colour)), c.want);
  // Merging takes the per-byte maximum: max(10, 50) = 50, max(200, 100) = 200, max(30, 30) = 30.
  EXPECT_EQ(write(u8vector_rgb_add(Value::u8vector({10, 200, 30}), Value::u8vector({50, 100, 30}))), "#u8(50 200 30)");
  // A shorter second vector merges only its own bytes, and the rest of the first vector is kept.
  EXPECT_EQ(write(u8vector_rgb_add(Value::u8vector({10, 200, 30}), Value::u8vector({50}))), "#u8(50 200 30)");
}

// The widget sits at (50, 100) and is 200 x 100, so its surface is 256 x 128. A pointer at (px,
// py) inks pixel (px - 50, py - 100).
class Channels : public Panes {
 protected:
  Value g = make_glgui();
  Value id;
  void SetUp() override {
    Panes::SetUp();
    id = glgui_drawingarea(g, Value(50), Value(100), Value(200), Value(100), Value("first"));
  }
  Value area() { return wget(g, id, "data"); }
  // Takes the channel first, unlike Surface::pixel.
  int pixel(int channel, int x, int y) {
    return table_ref(area(), Value(100 + channel)).bytes()[static_cast<size_t>(256 * y + x)];
  }
};

TEST_F(Channels, AddingAChannelMakesItCurrent) {
  // The new channel gets index 1 and its own 256 x 128 texture under keys 1 and 101. The tap at
  // (60, 120) then inks (10, 20) in channel 1 only.
  EXPECT_TRUE(glgui_drawingarea_addchannel(g, id, Value("second"), Blue));
  EXPECT_EQ(write(wget(g, id, "color")), write(list({Red, Blue})));
  EXPECT_EQ(prop(g, id, "name"), "(\"first\" \"second\")");
  EXPECT_EQ(prop(g, id, "index"), "1");
  Value t = table_ref(area(), Value(1));
  EXPECT_TRUE(eq(table_ref(area(), Value(101)), glCoreTextureData(t)));
  EXPECT_EQ(table_ref(area(), Value(101)).bytes().size(), 256u * 128u);
  tap(g, 60, 120);
  EXPECT_EQ(pixel(1, 10, 20), 255);
  EXPECT_EQ(pixel(0, 10, 20), 0);
  // Resetting index sends the next stroke back to channel 0.
  glgui_widget_set(g, id, sym("index"), Value(0));
  tap(g, 61, 121);
  EXPECT_EQ(pixel(0, 11, 21), 255);
  EXPECT_EQ(pixel(1, 11, 21), 0);
}

TEST_F(Channels, AtMostAHundredChannels) {
  // Channel 0 plus 99 added ones reach the limit of 100. The 101st add returns false and changes
  // neither the colours, the index nor channel 0's buffer.
  for (int i = 1; i < 100; i++) ASSERT_TRUE(glgui_drawingarea_addchannel(g, id, Value(i), Blue)) << i;
  Value buffer0 = table_ref(area(), Value(100));
  EXPECT_FALSE(glgui_drawingarea_addchannel(g, id, Value("extra"), Green));
  EXPECT_EQ(list_length(wget(g, id, "color")), 100);
  EXPECT_EQ(prop(g, id, "index"), "99");
  EXPECT_TRUE(eq(table_ref(area(), Value(100)), buffer0));  // channel 0's buffer untouched
}

TEST_F(Channels, ExportShowsEveryChannelInItsColour) {
  glgui_drawingarea_addchannel(g, id, Value("blue"), Blue);
  glarea::addpixel(area(), Value(0), Value(3), Value(4), Value(255));
  glarea::addpixel(area(), Value(1), Value(3), Value(4), Value(255));
  glarea::addpixel(area(), Value(1), Value(5), Value(4), Value(128));
  Value img = glgui_drawingarea_export_image(g, id);
  // Fields 0 and 1 are the requested size. Fields 3 to 6 are texture coordinates: 200 / 256 = 100
  // / 128 = 0.78125.
  EXPECT_EQ(write(list_ref(img, 0)) + " " + write(list_ref(img, 1)), "200 100");
  EXPECT_EQ(
      write(list_ref(img, 3)) + write(list_ref(img, 4)) + " " + write(list_ref(img, 5)) + " " + write(list_ref(img, 6)),
      "0.00.0 0.78125 0.78125");
  Value pixels = glCoreTextureData(list_ref(img, 2));
  ASSERT_EQ(pixels.bytes().size(), 3u * 256u * 128u);
  auto at = [&](int x, int y) {
    // The export is RGB, three bytes per pixel, with the same 256-pixel row stride.
    size_t o = 3 * static_cast<size_t>(256 * y + x);
    return std::to_string(pixels.bytes()[o]) + " " + std::to_string(pixels.bytes()[o + 1]) + " " +
           std::to_string(pixels.bytes()[o + 2]);
  };
  // Red at 255 gives 254 0 0 and blue at 255 gives 0 0 254. The per-byte maximum merges them into
  // 254 0 254.
  EXPECT_EQ(at(3, 4), "254 0 254");  // red over blue: magenta
  // Only blue at 128 is here, so 128 * 255 / 256 rounds down to 127.
  EXPECT_EQ(at(5, 4), "0 0 127");
  EXPECT_EQ(at(0, 0), "0 0 0");
  Value again = glgui_drawingarea_export_image(g, id);
  EXPECT_FALSE(equal(list_ref(again, 2), list_ref(img, 2)));  // a new texture each time
  // drawn as an image, the export shows the same colours
  glCoreInit();
  glCoreColor(White);
  // The draw uses the export's own texture coordinates, so only the used 200 x 100 part of the 256
  // x 128 texture fills the box.
  glCoreTextureDraw(Value(0), Value(0), Value(200), Value(100), list_ref(img, 2), Value(0.0), Value(0.0),
                    list_ref(img, 5), list_ref(img, 6), Value(0.0));
  EXPECT_TRUE(near_rgb(rgb(3, 4), {254, 0, 254}));
}

TEST_F(Channels, ClearEmptiesAndUploadsEveryChannel) {
  glgui_drawingarea_addchannel(g, id, Value("blue"), Blue);
  tap(g, 60, 120);
  glgui_widget_set(g, id, sym("index"), Value(0));
  tap(g, 70, 130);
  redraw(g);
  EXPECT_TRUE(any_lit(50, 100, 200, 100));
  // oldx is set before clearing to check that clear resets only the buffers. The stroke position
  // stays 7.
  glgui_widget_set(g, id, sym("oldx"), Value(7));
  glgui_drawingarea_clear(g, id);
  for (int c : {0, 1})
    for (uint8_t b : table_ref(area(), Value(100 + c)).bytes()) ASSERT_EQ(b, 0);
  EXPECT_EQ(prop(g, id, "oldx"), "7");
  redraw(g);
  // Both buffers were zeroed and uploaded, so the next frame shows nothing where ink was.
  EXPECT_FALSE(any_lit(50, 100, 200, 100));
}

}  // namespace
}  // namespace tavimo::testing
