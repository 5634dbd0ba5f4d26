// The horizontal number wheel: constructor, zones, press, drag with a settable clock, the frames'
// movement, snap and taps; and its columns drawn into real frames.
#include "gui/wheels/numberwheel.h"

#include "wheels_fixture.h"

namespace tavimo::testing {
namespace {

// Fixture giving each test a fresh glgui state `g` and one number wheel; `id` holds the wheel that
// `input` addresses, so `make` must run before `input`.
class NumberWheel : public Wheels {
 protected:
  // A wheel at x 0 .. 179 (odd: cx = 89.5), y 100 .. 160.
  Value make(const Value& valmin = Value(0), const Value& valmax = Value(10)) {
    // A 179-pixel-wide wheel from y 100 with range 0 .. 10; the trailing 1 goes in the optional
    // slot, which ConstructorSetsRangeUnitAndValue shows is read as the unit.
    id = glgui_numberwheel(g, 0, 100, 179, 60, valmin, valmax, false, White, Red, false, font12(), font12(), false, 1);
    return id;
  }
  // Calls the wheel's input handler directly rather than through the event loop, so it reaches the
  // wheel even for coordinates outside its box, as the release at 500, 500 in SnapAndResets needs.
  Value input(int type, const Value& x, const Value& y) { return glgui::numberwheel_input(g, id, Value(type), x, y); }
  Value g = make_glgui();
  Value id;
};

TEST_F(NumberWheel, ConstructorSetsRangeUnitAndValue) {
  Value three = list({"a", "b", "c"});
  struct Case {
    const char* name;
    Value valmin, valmax;
    std::vector<Value> optional;
    Value value, lo, hi, unit;
    bool with_list;
  } cases[] = {
      {"three texts", Value(4), Value(9), {three}, Value(0), Value(0), Value(2), Value(1), true},
      {"sole unit", Value(1), Value(3), {Value(0.25)}, Value(1), Value(1), Value(3), Value(0.25), false},
      {"two ignored", Value(0), Value(5), {three, Value(0.25)}, Value(0), Value(0), Value(5), Value(0.5), false},
      {"10.5", Value(0), Value(10.5), {}, Value(0), Value(0), Value(10.5), Value(1.0), false},
      {"10", Value(0), Value(10), {}, Value(0), Value(0), Value(10), Value(0.5), false},
      {"1.5", Value(0), Value(1.5), {}, Value(0), Value(0), Value(1.5), Value(0.5), false},
      {"1", Value(0), Value(1), {}, Value(0), Value(0), Value(1), Value(0.1), false},
      {"-3", Value(3), Value(0), {}, Value(3), Value(3), Value(0), Value(0.1), false},
      {"empty list", Value(0), Value(0), {Value()}, Value(0), Value(0), Value(-1), Value(1), true},
  };
  // Each case uses its own glgui state so ids and tables do not carry over. The cases show that a
  // text list sets the range to 0 .. length-1 with unit 1, whatever valmin and valmax were given;
  // a lone number sets the unit; two optional values are ignored. Without one, the unit follows
  // from the range: 10.5 gives 1.0, 10 and 1.5 give 0.5, 1 gives 0.1. A reversed range 3 .. 0 is
  // kept as given. The value always starts at valmin, and an empty list gives valmax -1.
  for (auto& c : cases) {
    Value gg = make_glgui();
    Value w = glgui::numberwheel_add(gg, 1, 2, 3, 4, c.valmin, c.valmax, false, White, Red, false, font12(), font12(),
                                     false, c.optional);
    EXPECT_TRUE(equal(get(gg, w, "value"), c.value)) << c.name;
    EXPECT_TRUE(equal(get(gg, w, "valmin"), c.lo)) << c.name;
    EXPECT_TRUE(equal(get(gg, w, "valmax"), c.hi)) << c.name;
    EXPECT_TRUE(equal(get(gg, w, "unit"), c.unit)) << c.name << ": " << write(get(gg, w, "unit"));
    EXPECT_EQ(get(gg, w, "vallist").truthy(), c.with_list) << c.name;
    // The table holds exactly 28 keys, and none of the vertical wheel's keys.
    EXPECT_EQ(table_length(table_ref(gg, w)), 28) << c.name;
    for (const char* k : {"cycle", "topdown", "dragy", "armtop", "armbottom"})
      EXPECT_FALSE(table_has(table_ref(gg, w), sym(k))) << k;
  }
}

TEST_F(NumberWheel, PressFindsItsZone) {
  // cx = 89.5: centre 54.5 < mx < 124.5, left arm 0.5 < mx <= 54.5, right arm 124.5 <= mx < 178.5.
  make();
  struct Case {
    Value mx;
    int my;
    bool inside, centre, left, right;
  } cases[] = {
      {Value(0), 130, false, false, false, false},   {Value(1), 130, true, false, true, false},
      {Value(54.5), 130, true, false, true, false},  {Value(55), 130, true, true, false, false},
      {Value(89.5), 130, true, true, false, false},  {Value(124), 130, true, true, false, false},
      {Value(124.5), 130, true, false, false, true}, {Value(178), 130, true, false, false, true},
      {Value(179), 130, false, false, false, false}, {Value(50), 100, false, false, false, false},
      {Value(50), 160, false, false, false, false},  {Value(50), 159, true, false, true, false},
  };
  for (auto& c : cases) {
    // A key event clears the down and arm flags (see SnapAndResets), so each case sees only the
    // flags set by its own press.
    input(EVENT_KEYPRESS, Value(0), Value(0));
    // The result is truthy only for a press inside the box; x 0, x 179, y 100 and y 160 all count
    // as outside, and y 159 as inside.
    Value r = input(EVENT_BUTTON1DOWN, c.mx, Value(c.my));
    std::string where = write(c.mx) + "," + std::to_string(c.my);
    EXPECT_EQ(r.truthy(), c.inside) << where;
    EXPECT_EQ(get(g, id, "down").truthy(), c.inside) << where;
    EXPECT_EQ(get(g, id, "armcenter").truthy(), c.centre) << where;
    EXPECT_EQ(get(g, id, "armleft").truthy(), c.left) << where;
    EXPECT_EQ(get(g, id, "armright").truthy(), c.right) << where;
  }
  // 89 pixels or more from the centre lies in no zone.
  Value wide = glgui_numberwheel(g, 0, 300, 300, 60, 0, 10, false, White, Red, false, font12(), font12(), false);
  id = wide;  // cx = 150
  for (int mx : {61, 239, 10}) {
    // The wide wheel spans x 0 .. 300 with cx 150; x 61 and 239 are each 89 pixels from the centre
    // and x 10 is further, so each press lands in the box but arms no zone.
    EXPECT_TRUE(input(EVENT_BUTTON1DOWN, Value(mx), Value(330)).truthy());
    EXPECT_FALSE(get(g, wide, "armleft").truthy() || get(g, wide, "armright").truthy() ||
                 get(g, wide, "armcenter").truthy())
        << mx;
  }
}

TEST_F(NumberWheel, DragMovesTheValueFrameByFrameAndReleaseSnaps) {
  Calls cb;
  make();
  set(g, id, "value", Value(5));
  set(g, id, "callback", cb.proc(5));
  press(g, 89, 130);
  motion(g, 95, 130, 50.0);
  // The first motion only records the position and time; with no earlier sample the speed stays 0.
  EXPECT_TRUE(equal(get(g, id, "dragv"), Value(0)));
  EXPECT_TRUE(equal(get(g, id, "dragx"), Value(95)));
  motion(g, 125, 130, 50.5);  // 60 pixels per second to the right
  EXPECT_TRUE(num_is(get(g, id, "dragv"), 60.0));
  // Motion only updates the speed; the value moves on the next frame.
  EXPECT_TRUE(equal(get(g, id, "value"), Value(5)));
  redraw(g);
  // With unit 1, a frame moves the value by minus dragv/100: 60 pixels per second to the right
  // gives 5 - 0.6 = 4.4. The frame then zeroes dragv, so it does not apply the same step again.
  EXPECT_TRUE(num_is(get(g, id, "value"), 4.4));
  EXPECT_TRUE(equal(get(g, id, "dragv"), Value(0.0)));
  motion(g, 5, 130, 51.0);  // 240 pixels per second to the left, out of the zone
  redraw(g);
  // 120 pixels leftwards in 0.5 s is -240 per second, so the frame gives 4.4 + 2.4 = 6.8. The
  // pointer leaving the zone does not end the drag.
  EXPECT_TRUE(num_is(get(g, id, "value"), 6.8));
  // No callback fires until the release.
  EXPECT_EQ(cb.size(), 0u);
  release(g, 5, 130);
  // The release snaps 6.8 to the nearest unit and calls back once.
  EXPECT_TRUE(num_is(get(g, id, "value"), 7));
  ASSERT_EQ(cb.size(), 1u);
  // Arguments 1 to 4 of the callback are the wheel id followed by three zeros.
  EXPECT_TRUE(equal(list({cb.args[0][1], cb.args[0][2], cb.args[0][3], cb.args[0][4]}), list({id, 0, 0, 0})));
  for (const char* k : {"down", "drag", "armcenter", "armleft", "armright"}) EXPECT_TRUE(get(g, id, k).is_false()) << k;
}

TEST_F(NumberWheel, FrameMovement) {
  struct Case {
    const char* name;
    Value drag, dragv;
    double value, want;
    bool moved;
  } cases[] = {
      {"no drag", Value(false), Value(50.0), 3.0, 3.0, false},
      {"slow", Value(1.0), Value(-1.0), 3.0, 3.0, false},
      {"half a unit, with the pointer", Value(1.0), Value(50), 3.0, 2.5, true},
      {"clamped high", Value(1.0), Value(-40), 9.8, 10.0, true},
      {"clamped low", Value(1.0), Value(80), 0.2, 0.0, true},
  };
  for (auto& c : cases) {
    make();
    set(g, id, "value", Value(c.value));
    set(g, id, "drag", c.drag);
    set(g, id, "dragv", c.dragv);
    // A direct draw call runs exactly one frame of movement.
    glgui::numberwheel_draw(g, id);
    EXPECT_TRUE(num_is(get(g, id, "value"), c.want)) << c.name;
    // dragv is zeroed only when the frame moved the value: with drag false, or with a speed as
    // small as -1, both value and dragv stay as they were. The clamp cases show movement stops at
    // valmin and valmax: 9.8 + 0.4 gives 10, 0.2 - 0.8 gives 0.
    EXPECT_TRUE(equal(get(g, id, "dragv"), c.moved ? Value(0.0) : c.dragv)) << c.name;
    // Deleting the wheel lets the next `make` add a fresh one to the same `g`.
    glgui_widget_delete(g, id);
  }
}

TEST_F(NumberWheel, TapsStepWithinTheRange) {
  struct Case {
    const char* name;
    int value, press_x, release_x;
    double want;
  } cases[] = {
      {"left", 5, 20, 20, 4},
      {"right", 5, 160, 160, 6},
      {"left at valmin", 0, 20, 20, 0},
      {"right at valmax", 10, 160, 160, 10},
      {"left then right", 5, 20, 160, 5},
      {"centre", 5, 89, 89, 5},
  };
  for (auto& c : cases) {
    Calls cb;
    make();
    set(g, id, "value", Value(c.value));
    set(g, id, "callback", cb.proc(5));
    // Without motion, a press and release is a tap: the left arm lowers the value by one unit and
    // the right arm raises it, within valmin .. valmax. A press in one arm released over the other
    // leaves the value, as does a centre tap. The callback fires once either way.
    press(g, c.press_x, 130);
    release(g, c.release_x, 130);
    EXPECT_TRUE(num_is(get(g, id, "value"), c.want)) << c.name;
    EXPECT_EQ(cb.size(), 1u) << c.name;
    glgui_widget_delete(g, id);
  }
  // Motions that leave the value alone, even out of the box and back, keep the tap.
  make();
  set(g, id, "value", Value(5));
  press(g, 20, 130);
  motion(g, 300, 400, 1.0);
  // 0 pixels in 999 s is too slow for the frame to move the value, so the release still counts as
  // a left tap and steps 5 to 4.
  motion(g, 20, 130, 1000.0);  // slow
  redraw(g);
  release(g, 20, 130);
  EXPECT_TRUE(num_is(get(g, id, "value"), 4));
  // Once a frame has moved the value, the release only snaps.
  press(g, 20, 130);
  motion(g, 20, 130, 2000.0);
  // The first motion of this press records the start at time 2000.0.
  motion(g, 30, 130, 2000.5);  // 20 pixels per second: -0.2
  redraw(g);
  release(g, 20, 130);
  // The frame took 4 to 3.8; the release rounds that back to 4 and applies no step of its own.
  EXPECT_TRUE(num_is(get(g, id, "value"), 4));
}

TEST_F(NumberWheel, SnapAndResets) {
  struct Case {
    Value unit, value;
    double want;
  } cases[] = {{Value(1), Value(2.5), 2},
               {Value(1), Value(3.5), 4},
               {Value(0.5), Value(1.25), 1.0},
               {Value(1), Value(14.2), 14}};
  // A centre tap only snaps. 2.5 goes to 2 and 3.5 to 4, so halves round to the even step; with
  // unit 0.5, 1.25 is 2.5 units and goes to 1.0. 14.2 lies beyond valmax yet snaps to 14, without
  // clamping.
  for (auto& c : cases) {
    make();
    set(g, id, "unit", c.unit);
    set(g, id, "value", c.value);
    press(g, 89, 130);
    release(g, 89, 130);
    EXPECT_TRUE(num_is(get(g, id, "value"), c.want)) << write(c.value);
    glgui_widget_delete(g, id);
  }
  Calls cb;
  make();
  set(g, id, "callback", cb.proc(5));
  set(g, id, "value", Value(2.5));
  // A key event, or a motion without a press, clears the flags and calls nothing.
  press(g, 20, 130);
  // The key release clears the flags set by the press at x 20, which lies in the left arm.
  input(EVENT_KEYRELEASE, Value(65), Value(0));
  EXPECT_TRUE(get(g, id, "down").is_false());
  EXPECT_TRUE(get(g, id, "armleft").is_false());
  release(g, 20, 130);
  // With down cleared, the release neither steps nor snaps: 2.5 stays, and no callback fires.
  EXPECT_TRUE(num_is(get(g, id, "value"), 2.5));
  EXPECT_EQ(cb.size(), 0u);
  set(g, id, "armright", Value(true));
  // A motion with no press held clears an arm flag that was set by hand.
  input(EVENT_MOTION, Value(20), Value(130));
  EXPECT_TRUE(get(g, id, "armright").is_false());
  EXPECT_EQ(cb.size(), 0u);
  // A release outside after a press snaps, calls back and reports the drag it found.
  input(EVENT_BUTTON1DOWN, Value(89), Value(130));
  sys::now = 9.0;
  input(EVENT_MOTION, Value(89), Value(130));
  Value r = input(EVENT_BUTTON1UP, Value(500), Value(500));
  // The release is outside the box, yet it still ends the press. It returns 9.0, the time given to
  // the motion.
  EXPECT_TRUE(num_is(r, 9.0));
  // 2.5 snaps to the even step 2.
  EXPECT_TRUE(num_is(get(g, id, "value"), 2));
  EXPECT_EQ(cb.size(), 1u);
  input(EVENT_BUTTON1DOWN, Value(89), Value(130));
  // With no motion between press and release, the release returns false, but it still calls back.
  EXPECT_TRUE(input(EVENT_BUTTON1UP, Value(500), Value(500)).is_false());
  EXPECT_EQ(cb.size(), 2u);
}

TEST_F(NumberWheel, MotionsWithoutElapsedTimeKeepTheLastSpeed) {
  make();
  press(g, 89, 130);
  motion(g, 89, 130, 3.0);
  // 10 pixels in 0.5 s sets dragv to 20 pixels per second.
  motion(g, 99, 130, 3.5);
  // With no time elapsed since the last sample, this motion changes neither the speed nor dragx.
  motion(g, 150, 130, 3.5);
  EXPECT_TRUE(num_is(get(g, id, "dragv"), 20.0));
  EXPECT_TRUE(equal(get(g, id, "dragx"), Value(99)));
  set(g, id, "value", Value(5));
  redraw(g);
  // One frame at 20 pixels per second takes 5 to 4.8.
  EXPECT_TRUE(num_is(get(g, id, "value"), 4.8));
}

// ---- drawing ----

// The wheel at x 60, y 200, 200 x 60: the drum at X0 = 71, Y0 = 206.5, clipped to 74 .. 244.
constexpr int kX = 60, kY = 200;
// kPitch is a third of the 178-pixel drum, the width of one neighbour column.
constexpr double kX0 = 71, kY0 = 206.5, kPitch = 178.0 / 3;
constexpr int kGlyphH = 30;

// Widths of the block font made with 20, 4: digit d is 20 + 4d wide, and '.' or '-' is 11; so "5"
// is 40 wide and "10" is 24 + 20 = 44.
int text_width(const std::string& s) {
  int w = 0;
  for (char c : s) w += c == '.' || c == '-' ? 11 : 20 + 4 * (c - '0');
  return w;
}

// One expected column of text: whether it is drawn in the centre colour, and where its box starts.
struct Column {
  bool centre;
  double left;  // box left edge from X0
  bool full;    // as wide as the drum (the centre column), else a pitch
  const char* text;
};

class NumberWheelRender : public Wheels {
 protected:
  Value font = block_font(20, 4, kGlyphH);
  Value g = make_glgui();

  // Scans 47 rows from kY0 once for the red centre text and once for the DimGrey neighbours. Each
  // expected column's text is centred on its box: X0 + left + 89 for the full-width centre column,
  // or half a pitch for a neighbour, clipped to X0+3 .. X0+173. For example, "5" on a step has mid
  // 71 + 89 = 160 and covers 140 .. 180. The expected bands are sorted by left edge to match the
  // scan, with no tolerance.
  void expect_columns(const std::string& name, const std::vector<Column>& cols) {
    for (bool centre : {true, false}) {
      auto got = bands(0, static_cast<int>(kY0), W, 47, centre ? channels(Red) : channels(DimGrey), false);
      std::vector<Band> want;
      for (auto& c : cols) {
        if (c.centre != centre) continue;
        double mid = kX0 + c.left + (c.full ? 89.0 : kPitch / 2);
        double tw = text_width(c.text);
        want.push_back(covered(mid - tw / 2, mid + tw / 2, kX0 + 3, kX0 + 173, kGlyphH));
      }
      std::sort(want.begin(), want.end(), [](const Band& a, const Band& b) { return a.first < b.first; });
      ASSERT_EQ(got.size(), want.size()) << name << (centre ? " centre" : " neighbours");
      for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(near_band(got[i], want[i], 0)) << name << " column " << i;
    }
  }
};

TEST_F(NumberWheelRender, ColumnsShowTheValueAndItsNeighbours) {
  // s is the shift for a value 0.3 above a step: the columns move 0.3 pitch to the left.
  const double p = kPitch, p2 = 2 * kPitch, s = -0.3 * kPitch;
  struct Case {
    const char* name;
    Value unit;
    double value;
    std::vector<Column> cols;
  } cases[] = {
      {"on a step", Value(1), 5.0, {{true, 0, true, "5"}, {false, 0, false, "4"}, {false, p2, false, "6"}}},
      {"5.3: further left, 7 enters at the right",
       Value(1),
       5.3,
       {{true, s, true, "5"}, {false, s, false, "4"}, {false, p2 + s, false, "6"}, {false, 178 + s, false, "7"}}},
      {"4.7: further right, 3 enters at the left",
       Value(1),
       4.7,
       {{true, -s, true, "5"}, {false, -s, false, "4"}, {false, -p - s, false, "3"}, {false, p2 - s, false, "6"}}},
      {"5.5 rounds to 6",
       Value(1),
       5.5,
       {{true, p / 2, true, "6"},
        {false, p / 2, false, "5"},
        {false, -p / 2, false, "4"},
        {false, p2 + p / 2, false, "7"}}},
      {"near valmin: no second left column",
       Value(1),
       0.7,
       {{true, -s, true, "1"}, {false, -s, false, "0"}, {false, p2 - s, false, "2"}}},
      {"near valmax: no second right column",
       Value(1),
       9.3,
       {{true, s, true, "9"}, {false, s, false, "8"}, {false, p2 + s, false, "10"}}},
      {"at valmin", Value(1), 0.0, {{true, 0, true, "0"}, {false, p2, false, "1"}}},
      {"at valmax", Value(1), 10.0, {{true, 0, true, "10"}, {false, 0, false, "9"}}},
      {"beyond valmax", Value(1), 12.0, {{true, 0, true, "12"}, {false, 0, false, "11"}, {false, p2, false, "10"}}},
      {"unit 0.5", Value(0.5), 2.5, {{true, 0, true, "2.5"}, {false, 0, false, "2"}, {false, p2, false, "3"}}},
  };
  for (auto& c : cases) {
    // Each case builds a 200 x 60 wheel at kX, kY over a Blue background, with the unit passed as
    // the optional value.
    Value w = glgui_numberwheel(g, kX, kY, 200, 60, 0, 10, false, Green, Red, Blue, font, font, false, c.unit);
    set(g, w, "value", Value(c.value));
    redraw(g);
    expect_columns(c.name, c.cols);
    // Every column is vertically centred on the drum.
    auto rows = bands(0, 0, W, H, channels(Red), true);
    ASSERT_EQ(rows.size(), 1u) << c.name;
    EXPECT_TRUE(near_band(rows[0], Band{215, 244, text_width(c.cols[0].text)}, 1)) << c.name;
    glgui_widget_delete(g, w);
  }
}

TEST_F(NumberWheelRender, ImageEntriesAndTint) {
  Value images = list({block_image(10, 20), block_image(20, 20), block_image(30, 20)});
  // With a list of images, valmin and valmax of 0 are replaced by the list's range. Value 1 shows
  // the 20-wide image in red at the drum's centre, and the 10- and 30-wide images in DimGrey at
  // half a pitch and 2.5 pitches.
  Value w = glgui_numberwheel(g, kX, kY, 200, 60, 0, 0, false, Green, Red, Blue, font, font, false, images);
  set(g, w, "value", Value(1));
  redraw(g);
  auto centre = bands(0, static_cast<int>(kY0), W, 47, channels(Red), false);
  auto grey = bands(0, static_cast<int>(kY0), W, 47, channels(DimGrey), false);
  ASSERT_EQ(centre.size(), 1u);
  ASSERT_EQ(grey.size(), 2u);
  EXPECT_TRUE(near_band(centre[0], covered(kX0 + 79, kX0 + 99, 0, W, 20)));
  EXPECT_TRUE(near_band(grey[0], covered(kX0 + kPitch / 2 - 5, kX0 + kPitch / 2 + 5, 0, W, 20)));
  EXPECT_TRUE(near_band(grey[1], covered(kX0 + 2.5 * kPitch - 15, kX0 + 2.5 * kPitch + 15, 0, W, 20)));

  // The drum in LightGray, White while pressed, over the background box.
  Value plain = glgui_numberwheel(g, kX, 20, 200, 60, 0, 10, false, Green, Red, false, font, font, false);
  // This wheel has no background box, so the sampled pixel shows only the tinted drum.
  const int px = static_cast<int>(kX0) + 60, py = 20 + 30;  // inside the drum, clear of the columns' text
  redraw(g);
  Rgb idle = rgb(px, py);
  set(g, plain, "down", Value(0));
  redraw(g);
  Rgb pressed = rgb(px, py);
  EXPECT_GT(pressed[0], 100);
  // The idle drum is tinted LightGray (211) and the pressed one White, over the same texel, so
  // their red values differ by that ratio within 2.
  EXPECT_NEAR(idle[0], pressed[0] * 211.0 / 255.0, 2.0);
}

TEST_F(NumberWheelRender, IconsAtTheEndsOfTheBox) {
  Value left = block_image(20, 20), right = block_image(20, 20);
  // Box from x 10, 300 wide, y 100 .. 160, with a 20 x 20 icon at each end.
  glgui_numberwheel(g, 10, 100, 300, 60, 0, 10, left, Green, Red, false, font, font, right);
  redraw(g);
  auto green = bands(0, 0, W, H, channels(Green), false);
  ASSERT_EQ(green.size(), 1u);
  // The left icon, in coloricon Green, stands 10 pixels inside the box's left edge.
  EXPECT_TRUE(near_band(green[0], Band{20, 39, 20}, 0));
  auto white = bands(0, 0, W, H, channels(White), false);
  ASSERT_EQ(white.size(), 1u);
  // The right icon is White even though coloricon is Green, and stands 10 pixels inside the right
  // edge at 310.
  EXPECT_TRUE(near_band(white[0], Band{280, 299, 20}, 0));
  auto rows = bands(0, 0, W, H, channels(Green), true);
  ASSERT_EQ(rows.size(), 1u);
  // Both icons sit on rows 120 .. 139, centred in the box's height.
  EXPECT_TRUE(near_band(rows[0], Band{120, 139, 20}, 0));
}

}  // namespace
}  // namespace tavimo::testing
