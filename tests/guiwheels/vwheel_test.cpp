// The vertical value wheel's constructor and input: defaults, bands, press, drag with a settable
// clock, the movement that each frame makes of the drag speed, the snap and the tap steps.
#include "gui/wheels/vwheel.h"

#include "wheels_fixture.h"

namespace tavimo::testing {
namespace {

// Builds a list of n text values, "0" through n-1 in order, which a wheel takes as its value list.
Value texts(int n) {
  ListBuilder lb;
  for (int i = 0; i < n; ++i) lb.push(Value(std::to_string(i)));
  return lb.finish();
}

class VWheel : public Wheels {
 protected:
  // A wheel at x 100..160; y and h chosen by the test (default: y 142, h 135, so cy = 209.5).
  Value make(const Value& valmin = Value(0), const Value& valmax = Value(23), int y = 142, int h = 135) {
    // The trailing 1 is the sole optional argument and so becomes the unit. The widget number is
    // kept in id for input() and the tests.
    id = glgui_vwheel(g, 100, y, 60, h, valmin, valmax, false, White, Red, false, font12(), font12(), false, 1);
    return id;
  }
  // Sends one event to this fixture's current wheel and returns the handler's result, which is
  // false when the event is not taken.
  Value input(int type, const Value& x, const Value& y) { return glgui::vwheel_input(g, id, Value(type), x, y); }
  Value g = make_glgui();
  Value id;
};

// With a value list, the range is 0 to its length minus one and the unit is 1, whatever valmin and
// valmax say. A single number sets the unit. Two or more optionals are ignored. With no list and
// no usable unit, the unit comes from the range, and these cases pin each result.
TEST_F(VWheel, ConstructorSetsRangeUnitAndValue) {
  Value list24 = texts(24);
  struct Case {
    const char* name;
    Value valmin, valmax;
    std::vector<Value> optional;
    Value value, lo, hi, unit;
    bool with_list;
  } cases[] = {
      {"24 texts", Value(false), Value(false), {list24}, Value(0), Value(0), Value(23), Value(1), true},
      {"texts, range ignored", Value(5), Value(9), {list24}, Value(0), Value(0), Value(23), Value(1), true},
      {"one text", Value(0), Value(0), {texts(1)}, Value(0), Value(0), Value(0), Value(1), true},
      {"sole unit", Value(2), Value(8), {Value(5)}, Value(2), Value(2), Value(8), Value(5), false},
      {"two ignored", Value(0), Value(100), {list24, Value(5)}, Value(0), Value(0), Value(100), Value(1.0), false},
      {"0..100", Value(0), Value(100), {}, Value(0), Value(0), Value(100), Value(1.0), false},
      {"0..10", Value(0), Value(10), {}, Value(0), Value(0), Value(10), Value(0.5), false},
      {"0..10.5", Value(0), Value(10.5), {}, Value(0), Value(0), Value(10.5), Value(1.0), false},
      {"0..1", Value(0), Value(1), {}, Value(0), Value(0), Value(1), Value(0.1), false},
      {"0..1.5", Value(0), Value(1.5), {}, Value(0), Value(0), Value(1.5), Value(0.5), false},
      {"reversed", Value(5), Value(2), {}, Value(5), Value(5), Value(2), Value(0.1), false},
  };
  // A fresh glgui for each case, so every case starts from the same empty state.
  for (auto& c : cases) {
    Value gg = make_glgui();
    Value w = glgui::vwheel_add(gg, 1, 2, 3, 4, c.valmin, c.valmax, false, White, Red, false, font12(), font12(), false,
                                c.optional);
    // The value starts at the lower end: valmin, or 0 for a list.
    EXPECT_TRUE(equal(get(gg, w, "value"), c.value)) << c.name << ": " << write(get(gg, w, "value"));
    EXPECT_TRUE(equal(get(gg, w, "valmin"), c.lo)) << c.name;
    EXPECT_TRUE(equal(get(gg, w, "valmax"), c.hi)) << c.name;
    // equal tells exact 1 from 1.0.
    EXPECT_TRUE(equal(get(gg, w, "unit"), c.unit)) << c.name << ": " << write(get(gg, w, "unit"));
    // vallist is set only when a list was given.
    EXPECT_EQ(get(gg, w, "vallist").truthy(), c.with_list) << c.name;
    if (c.with_list) {
      // The wheel holds the list object passed in, so identical rather than equal is checked.
      EXPECT_TRUE(get(gg, w, "vallist").identical(c.optional[0])) << c.name;
    }
  }
}

TEST_F(VWheel, NewWheelHasItsThirtyPropertiesAndIsIdle) {
  Value sprite = block_image(8, 8);
  Value w = glgui_vwheel(g, 1, 2, 3, 4, 0, 9, sprite, Blue, Red, Green, font12(), font24(), false);
  // Widget numbers count up from 1 in each glgui.
  EXPECT_EQ(w.to_int(), 1);
  EXPECT_EQ(glgui_vwheel(g, 1, 2, 3, 4, 0, 9, false, Blue, Red, Green, font12(), font24(), false).to_int(), 2);
  // The wheel's property table has exactly thirty entries.
  EXPECT_EQ(table_length(table_ref(g, w)), 30);
  for (const char* k : {"callback", "armcb", "hidden", "vallist", "down", "drag", "cycle", "armcenter", "armtop",
                        "armbottom", "topdown", "sprite2", "update-handle"})
    EXPECT_TRUE(get(g, w, k).is_false()) << k;
  EXPECT_TRUE(equal(get(g, w, "dragy"), Value(0)));
  EXPECT_TRUE(equal(get(g, w, "dragv"), Value(0)));
  EXPECT_TRUE(get(g, w, "sprite").identical(sprite));
  EXPECT_TRUE(equal(get(g, w, "coloricon"), Blue));
  EXPECT_TRUE(equal(get(g, w, "colorvalue"), Red));
  EXPECT_TRUE(equal(get(g, w, "colorshade"), Green));
  EXPECT_TRUE(get(g, w, "bigfnt").identical(font12()));
  EXPECT_TRUE(get(g, w, "smlfnt").identical(font24()));
  // Every wheel shares the same draw and input procedures.
  EXPECT_TRUE(get(g, w, "draw-handle").identical(glgui::vwheel_draw_handle()));
  EXPECT_TRUE(get(g, w, "input-handle").identical(glgui::vwheel_input_handle()));
}

TEST_F(VWheel, TextureWidthShare) {
  struct Case {
    Value n;
    double share;
  } cases[] = {{Value(1), 1.0},   {Value(2), 1.0},          {Value(3), 0.75},         {Value(5), 0.625},
               {Value(64), 1.0},  {Value(65), 0.5078125},   {Value(0), 0.0},          {Value(100), 0.78125},
               {Value(128), 1.0}, {Value(129), 0.50390625}, {Value(76.0), 76.0 / 128}};
  for (auto& c : cases) {
    // The share is n divided by the smallest power of two not below n. For example, 100 gives
    // 100/128 = 0.78125, 65 gives 65/128, and 0 gives 0.
    Value r = glgui::vwheel_calc_texture_width(c.n);
    // The result is a flonum even for an exact integer n.
    EXPECT_TRUE(r.is_flonum()) << write(c.n);
    // A tolerance of 0 means the share must match exactly.
    EXPECT_TRUE(num_is(r, c.share, 0)) << write(c.n);
  }
  // A width with no power of two above it comes back as it is, rather than doubling forever.
  EXPECT_TRUE(std::isinf(glgui::vwheel_calc_texture_width(Value(HUGE_VAL)).as_flonum()));
}

TEST_F(VWheel, PressFindsItsBand) {
  // cy = 209.5: centre band 183..236, below 143..182, above 237..276; edges outside.
  make();
  struct Case {
    int x;
    Value my;
    bool inside, centre, below, above;
  } cases[] = {
      {130, Value(142), false, false, false, false},   {130, Value(143), true, false, true, false},
      {130, Value(182), true, false, true, false},     {130, Value(183), true, true, false, false},
      {130, Value(209.5), true, true, false, false},   {130, Value(236), true, true, false, false},
      {130, Value(237), true, false, false, true},     {130, Value(276), true, false, false, true},
      {130, Value(277), false, false, false, false},   {130, Value(182.5), true, false, true, false},
      {130, Value(236.5), true, false, false, true},   {100, Value(200), false, false, false, false},
      {160, Value(200), false, false, false, false},   {101, Value(200), true, true, false, false},
      {159, Value(142.9), false, false, false, false},
  };
  // Each case starts from value 7, and the release clears any press left by the case before.
  for (auto& c : cases) {
    set(g, id, "value", Value(7));
    input(EVENT_BUTTON1UP, Value(0), Value(0));  // idle again
    // The box is open at its edges. x must lie strictly between 100 and 160, and y 142.9 still
    // counts as outside. The centre band keeps |y - 209.5| at or below 26.5, so 182.5 (27 away)
    // falls in the band below.
    Value r = input(EVENT_BUTTON1DOWN, Value(c.x), c.my);
    std::string where = std::to_string(c.x) + "," + write(c.my);
    EXPECT_EQ(r.truthy(), c.inside) << where;
    EXPECT_EQ(get(g, id, "down").truthy(), c.inside) << where;
    EXPECT_EQ(get(g, id, "armcenter").truthy(), c.centre) << where;
    EXPECT_EQ(get(g, id, "armtop").truthy(), c.below) << where;
    EXPECT_EQ(get(g, id, "armbottom").truthy(), c.above) << where;
  }
  // Far from the centre (70 pixels or more) a press is inside but in no band.
  Value tall = make(Value(0), Value(9), 0, 300);  // cy = 150
  // 80 and 220 are exactly 70 from cy 150, so these presses arm no band.
  for (int my : {80, 220, 10}) {
    EXPECT_TRUE(input(EVENT_BUTTON1DOWN, Value(130), Value(my)).truthy()) << my;
    EXPECT_FALSE(get(g, tall, "armtop").truthy() || get(g, tall, "armbottom").truthy() ||
                 get(g, tall, "armcenter").truthy())
        << my;
  }
  // At 69 pixels from the centre the press arms a band again.
  EXPECT_TRUE(input(EVENT_BUTTON1DOWN, Value(130), Value(81)).truthy());
  EXPECT_TRUE(get(g, tall, "armtop").truthy());
}

TEST_F(VWheel, DragRecordsSpeedAndEachFrameMovesTheValueByIt) {
  Calls cb;
  make(Value(0), Value(23));
  set(g, id, "value", Value(5));
  set(g, id, "callback", cb.proc(5));
  // A press inside stores the current value in down and leaves drag false.
  press(g, 130, 209);
  EXPECT_TRUE(equal(get(g, id, "down"), Value(5)));
  EXPECT_TRUE(get(g, id, "drag").is_false());
  // The first motion only starts the drag.
  set(g, id, "armcb", Value(true));
  // The motion's time becomes drag. There is no earlier point to measure from, so dragv stays 0.
  motion(g, 130, 212, 100.0);
  EXPECT_TRUE(equal(get(g, id, "dragv"), Value(0)));
  EXPECT_TRUE(equal(get(g, id, "dragy"), Value(212)));
  EXPECT_TRUE(num_is(get(g, id, "drag"), 100.0));
  EXPECT_TRUE(get(g, id, "armcb").is_false());
  redraw(g);
  EXPECT_TRUE(equal(get(g, id, "value"), Value(5)));  // no speed yet
  // 20 pixels up in 0.25 s: 80 pixels per second; the value moves only at the next frame.
  motion(g, 130, 232, 100.25);
  EXPECT_TRUE(num_is(get(g, id, "dragv"), 80.0));
  EXPECT_TRUE(equal(get(g, id, "value"), Value(5)));
  redraw(g);
  // A frame moves the value by -dragv / 100 units, so 5 - 80/100 × 1 = 4.2. It then resets dragv
  // to 0.0.
  EXPECT_TRUE(num_is(get(g, id, "value"), 4.2));
  EXPECT_TRUE(equal(get(g, id, "dragv"), Value(0.0)));
  redraw(g);  // the speed is used up
  EXPECT_TRUE(num_is(get(g, id, "value"), 4.2));
  // Down 50 pixels in 0.5 s: -100 pixels per second raises the value by one unit.
  motion(g, 130, 182, 100.75);
  redraw(g);
  // 4.2 + 100/100 = 5.2.
  EXPECT_TRUE(num_is(get(g, id, "value"), 5.2));
  // Moving the value during a drag does not call the callback.
  EXPECT_EQ(cb.size(), 0u);
  release(g, 130, 182);
  // The release snaps 5.2 to the unit, giving 5. It clears the press state and calls the callback
  // once.
  EXPECT_TRUE(num_is(get(g, id, "value"), 5.0));
  for (const char* k : {"down", "drag", "armcenter", "armtop", "armbottom"}) EXPECT_TRUE(get(g, id, k).is_false()) << k;
  ASSERT_EQ(cb.size(), 1u);
  EXPECT_TRUE(cb.args[0][0].identical(g));
  // The callback gets g, the wheel id and three zeros.
  EXPECT_TRUE(equal(list({cb.args[0][1], cb.args[0][2], cb.args[0][3], cb.args[0][4]}), list({id, 0, 0, 0})));
  // Nothing moves after the release.
  set(g, id, "dragv", Value(500.0));
  // drag is false after the release, so the frame leaves the value even with a large dragv.
  redraw(g);
  EXPECT_TRUE(num_is(get(g, id, "value"), 5.0));
}

TEST_F(VWheel, FrameMovement) {
  struct Case {
    const char* name;
    double valmin, valmax;
    Value unit;
    bool cycle, topdown;
    Value drag, dragv;
    double value, want;
    bool moved;
  } cases[] = {
      {"no drag", 0, 10, Value(1), false, false, Value(false), Value(50.0), 3.0, 3.0, false},
      {"slow", 0, 10, Value(1), false, false, Value(1.0), Value(1.0), 3.0, 3.0, false},
      {"slow down", 0, 10, Value(1), false, false, Value(1.0), Value(-1.0), 3.0, 3.0, false},
      {"exact 0", 0, 10, Value(1), false, false, Value(1.0), Value(0), 3.0, 3.0, false},
      {"half a unit", 0, 10, Value(1), false, false, Value(1.0), Value(50), 3.0, 2.5, true},
      {"topdown", 0, 10, Value(1), false, true, Value(1.0), Value(50), 3.0, 3.5, true},
      {"unit 0.5", 0, 10, Value(0.5), false, false, Value(1.0), Value(-100), 3.0, 3.5, true},
      {"clamped low", 0, 11, Value(1), false, false, Value(1.0), Value(80), 0.2, 0.0, true},
      {"clamped high", 0, 11, Value(1), false, false, Value(1.0), Value(-80), 10.9, 11.0, true},
      {"wraps low", 0, 11, Value(1), true, false, Value(1.0), Value(80), 0.2, 11.4, true},
      {"wraps high", 0, 11, Value(1), true, false, Value(1.0), Value(-30), 11.4, -0.3, true},
      {"fast over the top", 0, 11, Value(1), true, false, Value(1.0), Value(-200), 11.0, 1.0, true},
      {"fast under the bottom", 0, 11, Value(1), true, false, Value(1.0), Value(200), 0.0, 10.0, true},
      {"margin kept", 0, 11, Value(1), true, false, Value(1.0), Value(-10), 11.4, 11.5, true},
      {"inside margin", 0, 11, Value(1), true, false, Value(1.0), Value(60), 0.2, -0.4, true},
  };
  for (auto& c : cases) {
    Calls updates;
    Value w = glgui_vwheel(g, 100, 100, 60, 200, c.valmin, c.valmax, false, White, Red, false, font12(), font12(),
                           false, c.unit);
    set(g, w, "cycle", Value(c.cycle));
    set(g, w, "topdown", Value(c.topdown));
    set(g, w, "value", Value(c.value));
    set(g, w, "drag", c.drag);
    set(g, w, "dragv", c.dragv);
    set(g, w, "update-handle", updates.proc(4));
    // Clears the update calls made by the set calls above, so that only the frame's writes are
    // counted.
    updates.args.clear();
    glgui::vwheel_draw(g, w);
    EXPECT_TRUE(num_is(get(g, w, "value"), c.want)) << c.name;
    if (c.moved) {
      EXPECT_TRUE(equal(get(g, w, "dragv"), Value(0.0))) << c.name;
      // A frame that moves the value writes value first and then dragv, each through
      // update-handle.
      ASSERT_EQ(updates.size(), 2u) << c.name;
      EXPECT_TRUE(equal(updates.args[0][2], sym("value"))) << c.name;
      EXPECT_TRUE(equal(updates.args[1][2], sym("dragv"))) << c.name;
    } else {
      EXPECT_TRUE(equal(get(g, w, "dragv"), c.dragv)) << c.name;
      EXPECT_EQ(updates.size(), 0u) << c.name;
    }
  }
}

TEST_F(VWheel, TapsBesideTheCentreStep) {
  // Below the centre: y 150 (band below); above: y 260.
  struct Case {
    const char* name;
    int value;
    bool cycle, topdown;
    int y;
    int want;
  } cases[] = {
      {"below", 5, false, false, 150, 4},
      {"above", 5, false, false, 260, 6},
      {"below at min", 0, false, false, 150, 0},
      {"below at min, wrapping", 0, true, false, 150, 23},
      {"above at max", 23, false, false, 260, 23},
      {"above at max, wrapping", 23, true, false, 260, 0},
      {"topdown below", 5, false, true, 150, 6},
      {"topdown above at 0, wrapping", 0, true, true, 260, 23},
      {"topdown below at max, wrapping", 23, true, true, 150, 0},
      {"centre", 5, false, false, 209, 5},
  };
  for (auto& c : cases) {
    Calls cb;
    make();
    set(g, id, "cycle", Value(c.cycle));
    set(g, id, "topdown", Value(c.topdown));
    set(g, id, "value", Value(c.value));
    set(g, id, "callback", cb.proc(5));
    // A tap is a press and a release at the same point, so this runs the step path.
    tap(g, 130, c.y);
    EXPECT_TRUE(num_is(get(g, id, "value"), c.want)) << c.name;
    EXPECT_EQ(cb.size(), 1u) << c.name;
  }
}

TEST_F(VWheel, ReleaseSnapsToTheUnitHalvesToEven) {
  struct Case {
    Value unit, value;
    double want;
  } cases[] = {{Value(1), Value(2.5), 2.0},   {Value(1), Value(3.5), 4.0},   {Value(0.5), Value(1.25), 1.0},
               {Value(0.5), Value(1.3), 1.5}, {Value(1), Value(-2.5), -2.0}, {Value(2), Value(5), 4.0},
               {Value(1), Value(30), 30.0}};  // no clamping on the snap
  for (auto& c : cases) {
    make();
    set(g, id, "unit", c.unit);
    set(g, id, "value", c.value);
    press(g, 130, 209);
    release(g, 130, 209);
    // A press and release at the centre make no step, so only the snap shows.
    EXPECT_TRUE(num_is(get(g, id, "value"), c.want)) << write(c.unit) << " " << write(c.value);
  }
}

TEST_F(VWheel, StepNeedsBothEndsInOneBandAndAnUnmovedValue) {
  make();
  // Press below, release above: snap only.
  set(g, id, "value", Value(5));
  // Release in the other band: 5 is already on a unit, so the value is unchanged.
  press(g, 130, 150);
  release(g, 130, 260);
  EXPECT_TRUE(num_is(get(g, id, "value"), 5));
  // Slow motions that the frames ignore, back in the band: a step.
  press(g, 130, 150);
  motion(g, 130, 151, 10.0);
  motion(g, 130, 152, 11.0);  // 1 pixel per second
  redraw(g);
  // A gap of about a second of clock value per pixel keeps dragv near zero. The frames leave the
  // value alone and down still matches it.
  motion(g, 130, 250, 11.0 + 1e9);  // out of the band and back, slowly
  motion(g, 130, 150, 12.0 + 2e9);
  redraw(g);
  // Both ends are in the band below and the value is untouched, so the release steps 5 down to 4.
  release(g, 130, 150);
  EXPECT_TRUE(num_is(get(g, id, "value"), 4));
  // A drag that a frame turned into a change of the value: snap only.
  press(g, 130, 150);
  motion(g, 130, 150, 20.0);
  // From y 150 at 20.0 to y 160 at 20.5: 10 / 0.5 = 20 pixels per second, so the frame gives 4 -
  // 0.2 = 3.8.
  motion(g, 130, 160, 20.5);  // 20 pixels per second: -0.2
  redraw(g);
  EXPECT_TRUE(num_is(get(g, id, "value"), 3.8));
  release(g, 130, 150);
  // The value differs from down, so the release only snaps 3.8 back to 4.
  EXPECT_TRUE(num_is(get(g, id, "value"), 4));
  // Any write of the value between press and release prevents the step too.
  press(g, 130, 260);
  set(g, id, "value", Value(9));
  release(g, 130, 260);
  EXPECT_TRUE(num_is(get(g, id, "value"), 9));
}

TEST_F(VWheel, PressAtValueZeroIsAPress) {
  Calls cb;
  make();
  set(g, id, "callback", cb.proc(5));
  // down holds the value 0 and must still count as a press, as the step below shows.
  press(g, 130, 260);
  EXPECT_TRUE(equal(get(g, id, "down"), Value(0)));
  motion(g, 130, 261, 5.0);
  // The first motion only starts the drag, without speed, so the value stays 0.
  EXPECT_TRUE(num_is(get(g, id, "drag"), 5.0));
  release(g, 130, 261);
  // Press and release are both in the band above with the value unmoved, so 0 steps to 1.
  EXPECT_TRUE(num_is(get(g, id, "value"), 1));
  EXPECT_EQ(cb.size(), 1u);
}

TEST_F(VWheel, ReleaseOutsideSnapsAndReportsTheDrag) {
  Calls cb;
  make();
  set(g, id, "callback", cb.proc(5));
  set(g, id, "value", Value(5.4));
  EXPECT_TRUE(input(EVENT_BUTTON1DOWN, Value(130), Value(209)).truthy());
  // A release outside the box still snaps 5.4 to 5 and calls the callback.
  EXPECT_TRUE(input(EVENT_BUTTON1UP, Value(300), Value(400)).is_false());  // no drag motion: false
  EXPECT_TRUE(num_is(get(g, id, "value"), 5));
  EXPECT_EQ(cb.size(), 1u);
  input(EVENT_BUTTON1DOWN, Value(130), Value(209));
  // The input handler reads the time for motions from sys::now, so the test sets the clock before
  // each event.
  sys::now = 42.5;
  EXPECT_TRUE(input(EVENT_MOTION, Value(300), Value(400)).is_false());  // outside, no drag before it
  sys::now = 43.0;
  EXPECT_TRUE(num_is(input(EVENT_MOTION, Value(300), Value(400)), 42.5));  // outside, but dragging
  // Outside the box the result is the drag value held before the event, here the time of the last
  // motion.
  Value r = input(EVENT_BUTTON1UP, Value(300), Value(400));
  EXPECT_TRUE(num_is(r, 43.0));
  EXPECT_EQ(cb.size(), 2u);
  // The release clears drag even when it happens outside the box.
  EXPECT_TRUE(get(g, id, "drag").is_false());
}

TEST_F(VWheel, OtherEventsResetThePress) {
  Calls cb;
  make();
  set(g, id, "callback", cb.proc(5));
  set(g, id, "value", Value(5.4));
  struct Case {
    int type;
    int x, y;
  } cases[] = {
      {EVENT_KEYPRESS, 65, 0}, {EVENT_KEYRELEASE, 65, 0}, {EVENT_BUTTON1DOWN, 300, 300}, {EVENT_BUTTON2DOWN, 130, 209}};
  for (auto& c : cases) {
    // Each case presses in the band below before sending the other event.
    press(g, 130, 150);
    input(c.type, Value(c.x), Value(c.y));
    for (const char* k : {"down", "drag", "armcenter", "armtop", "armbottom"})
      EXPECT_TRUE(get(g, id, k).is_false()) << c.type << " " << k;
    // The release that follows is no longer the release of a press.
    release(g, 130, 150);
    // With the press state cleared, the release neither snaps 5.4 nor calls the callback.
    EXPECT_TRUE(num_is(get(g, id, "value"), 5.4)) << c.type;
    EXPECT_EQ(cb.size(), 0u) << c.type;
  }
  // Motions and releases without a press reset too, and take the event only inside the box.
  EXPECT_TRUE(input(EVENT_MOTION, Value(130), Value(150)).truthy());
  EXPECT_TRUE(input(EVENT_MOTION, Value(10), Value(10)).is_false());
  EXPECT_EQ(cb.size(), 0u);
}

TEST_F(VWheel, HandlerWritesCallTheUpdateHandleInOrder) {
  Calls updates;
  make();
  set(g, id, "update-handle", updates.proc(4));
  // Clears the call made by setting update-handle itself.
  updates.args.clear();
  press(g, 130, 150);
  motion(g, 130, 155, 1.0);
  release(g, 130, 155);
  std::vector<std::string> keys;
  for (auto& a : updates.args) keys.push_back(a[2].symbol_name());
  // The press writes seven properties. The first motion writes drag and armcb. The release writes
  // value twice, then clears the five press properties. Each write goes through update-handle in
  // this order.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"down", "drag", "armcenter", "armtop", "armbottom", "dragv", "dragy", "drag",
                                      "armcb", "value", "value", "down", "drag", "armcenter", "armtop", "armbottom"}));
}

TEST_F(VWheel, GeometryMayBeComputed) {
  make();
  // A box that a procedure places: 100 pixels higher than the default one.
  set(g, id, "y", Value::procedure("y", 4, 4, [](std::span<const Value> a) {
        EXPECT_EQ(a[2].to_int(), W);
        EXPECT_EQ(a[3].to_int(), H);
        return Value(242);
      }));
  // The box is now 242..377 with centre 309.5, so y 200 is outside.
  EXPECT_FALSE(input(EVENT_BUTTON1DOWN, Value(130), Value(200)).truthy());
  EXPECT_TRUE(input(EVENT_BUTTON1DOWN, Value(130), Value(300)).truthy());
  // y 300 is 9.5 from 309.5, inside the centre band.
  EXPECT_TRUE(get(g, id, "armcenter").truthy());
}

// Faults of the plain rules that the wheel mends.

TEST_F(VWheel, MotionsWithoutElapsedTimeKeepTheLastSpeed) {
  make();
  set(g, id, "value", Value(10));
  press(g, 130, 209);
  motion(g, 130, 200, 7.0);
  motion(g, 130, 220, 7.5);  // 40 pixels per second
  motion(g, 130, 240, 7.5);  // same time stamp: no speed to measure
  EXPECT_TRUE(num_is(get(g, id, "dragv"), 40.0));
  EXPECT_TRUE(equal(get(g, id, "dragy"), Value(220)));
  redraw(g);
  // The frame uses the kept 40 pixels per second: 10 - 0.4 = 9.6.
  EXPECT_TRUE(num_is(get(g, id, "value"), 9.6));
  // From y 220 at 7.5 to y 250 at 8.0: 30 / 0.5 = 60 pixels per second.
  motion(g, 130, 250, 8.0);  // measured from the last timed motion: 30 pixels in 0.5 s
  EXPECT_TRUE(num_is(get(g, id, "dragv"), 60.0));
  motion(g, 130, 260, 7.0);  // a clock that went back gives no speed either
  EXPECT_TRUE(num_is(get(g, id, "dragv"), 60.0));
}

TEST_F(VWheel, WrappingWheelSnapsBackIntoItsRange) {
  // Dragged to exactly half a unit past either end, the snap would leave the range (11.5 rounds to
  // 12, and 0.5 to 0 below a minimum of 1); the step past an end is the other end.
  struct Case {
    double valmin, valmax, start, dragv, want;
  } cases[] = {{0, 11, 11.0, -50, 0}, {1, 12, 1.0, 50, 12}, {0, 23, 23.0, -50, 0}, {0, 11, 11.0, -20, 11}};
  for (auto& c : cases) {
    Value w =
        glgui_vwheel(g, 100, 142, 60, 135, c.valmin, c.valmax, false, White, Red, false, font12(), font12(), false, 1);
    // The fixture's id follows this wheel so that the press and release helpers reach it.
    id = w;
    set(g, w, "cycle", Value(true));
    set(g, w, "value", Value(c.start));
    press(g, 130, 209);
    set(g, w, "drag", Value(1.0));
    set(g, w, "dragv", Value(c.dragv));
    glgui::vwheel_draw(g, w);
    release(g, 130, 209);
    EXPECT_TRUE(num_is(get(g, w, "value"), c.want)) << c.valmin << ".." << c.valmax << " from " << c.start;
    // Each case deletes its wheel before the next one is made at the same box.
    glgui_widget_delete(g, w);
  }
}

TEST_F(VWheel, WrappingWheelKeepsAnEndThatSnapsARoundingErrorPastIt) {
  // 0.3 / 0.1 rounds to 3 and 3 × 0.1 is 0.30000000000000004: a tap there stays on the top end.
  Value w = glgui_vwheel(g, 100, 142, 60, 135, 0, 0.3, false, White, Red, false, font12(), font12(), false, Value(0.1));
  id = w;
  set(g, w, "cycle", Value(true));
  set(g, w, "value", Value(0.3));
  // A centre tap makes no step, so only the snap acts on the top end.
  tap(g, 130, 209);
  // A tolerance is used because the kept end may be either spelling of 0.3.
  EXPECT_NEAR(get(g, w, "value").to_double(), 0.3, 1e-12);
}

TEST_F(VWheel, ZeroUnitLeavesTheValueAlone) {
  Calls cb;
  make();
  set(g, id, "unit", Value(0));
  set(g, id, "value", Value(3.3));
  set(g, id, "callback", cb.proc(5));
  // With unit 0, a tap in the band below neither steps nor snaps the value. It still calls the
  // callback once.
  tap(g, 130, 150);
  EXPECT_TRUE(num_is(get(g, id, "value"), 3.3));
  EXPECT_EQ(cb.size(), 1u);
  EXPECT_NO_THROW(redraw(g));
}

TEST_F(VWheel, EmptyValueListDrawsNothingAndDoesNotFail) {
  // An empty value list gives valmax -1, its length minus one.
  Value w = glgui_vwheel(g, 100, 142, 60, 135, 0, 0, false, White, Red, Blue, font12(), font12(), false, Value());
  EXPECT_TRUE(equal(get(g, w, "valmax"), Value(-1)));
  id = w;
  EXPECT_NO_THROW(redraw(g));
  EXPECT_NO_THROW(tap(g, 130, 150));
  EXPECT_NO_THROW(redraw(g));
  // A list value beyond the list shows no entry rather than failing.
  Value l = glgui_vwheel(g, 200, 142, 60, 135, 0, 0, false, White, Red, Blue, font12(), font12(), false, texts(3));
  set(g, l, "value", Value(7));
  EXPECT_NO_THROW(redraw(g));
}

}  // namespace
}  // namespace tavimo::testing
