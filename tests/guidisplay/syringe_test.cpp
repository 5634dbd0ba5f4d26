// The syringe gauge: properties, frames of the outline, the liquid and the label at several fill
// levels, and the release callback driven through glgui_event.
#include "gui/display/syringe.h"

#include "display_fixture.h"

namespace tavimo::testing {
namespace {

class Syringe : public GuiFrame {
 protected:
  void SetUp() override {
    GuiFrame::SetUp();
    g = make_glgui();
  }
  Value get(const Value& id, const char* k) { return wget(g, id, k); }
  void set(const Value& id, const char* k, const Value& v) { glgui_widget_set(g, id, sym(k), v); }

  // A gauge at the pictures' own size (336 x 71), the outline hidden, so that only the liquid shows.
  Value liquid_only(double fill) {
    Value id = glgui_syringe(g, kX, kY, 336, 71, Value(fill), font16(), Value(""));
    set(id, "color", Black);
    set(id, "fullcolor", White);
    set(id, "emptycolor", White);
    return id;
  }
  static constexpr int kX = -20, kY = 200;

  Value g;
};

TEST_F(Syringe, PropertiesAfterConstruction) {
  Value id = glgui_syringe(g, 1, 2, 3, 4, Value(0.5), font16(), Value("Propofol"));
  EXPECT_EQ(write(list({get(id, "x"), get(id, "y"), get(id, "w"), get(id, "h"), get(id, "fillfactor"), get(id, "label"),
                        get(id, "emptyfactor"), get(id, "callback"), get(id, "hidden")})),
            "(1 2 3 4 0.5 \"Propofol\" 0.2 #f #f)");
  EXPECT_TRUE(get(id, "font").identical(font16()));
  EXPECT_TRUE(eqv(get(id, "color"), White));
  EXPECT_EQ(channels(get(id, "fullcolor")), (Rgb{159, 180, 204}));
  EXPECT_EQ(color_alpha(get(id, "fullcolor")), 255);
  EXPECT_EQ(channels(get(id, "emptycolor")), (Rgb{219, 65, 5}));
  EXPECT_EQ(color_alpha(get(id, "emptycolor")), 255);
  EXPECT_TRUE(get(id, "draw-handle").identical(glgui::syringe_draw_handle()));
  EXPECT_TRUE(get(id, "input-handle").identical(glgui::syringe_input_handle()));
}

TEST_F(Syringe, LiquidReachesFromTheNozzleByTheFillLevel) {
  // Left end of the liquid at x + 336 * (1 - 0.89 * s), s = f + 0.22 * (1 - f): 36.96 when full,
  // 153.5856 half full, 270.2112 (the nozzle only) when empty; the first pixel whose centre lies
  // right of it carries ink. The right end stays at the nozzle's tip, picture column 331.
  struct Case {
    double fill;
    int first;
  } cases[] = {{1.0, kX + 37}, {1.5, kX + 37}, {0.5, kX + 154}, {0.0, kX + 270}, {-0.3, kX + 270}};
  for (auto& c : cases) {
    g = make_glgui();
    liquid_only(c.fill);
    redraw(g);
    auto cols = ink_columns(0, kY, W, 71, 100);
    ASSERT_FALSE(cols.empty()) << c.fill;
    EXPECT_EQ(cols.front(), c.first) << c.fill;
    EXPECT_EQ(cols.back(), kX + 331) << c.fill;
  }
  // The barrel holds 63 rows of liquid, 4 in from the outline's top and bottom.
  g = make_glgui();
  liquid_only(1.0);
  redraw(g);
  auto rows = ink_rows(kX + 100, kY - 5, 1, 81, 100);
  ASSERT_EQ(rows.size(), 63u);
  EXPECT_EQ(rows.front(), 5 + 4);
}

TEST_F(Syringe, WarningColourBelowTheEmptyFactor) {
  struct Case {
    double fill;
    bool empty;
  } cases[] = {{0.19, true}, {0.2, false}, {0.9, false}, {-1.0, true}, {0.0, true}};
  for (auto& c : cases) {
    g = make_glgui();
    Value id = glgui_syringe(g, kX, kY, 336, 71, Value(c.fill), font24(), Value("XX"));
    set(id, "color", Black);
    redraw(g);
    Value want = c.empty ? get(id, "emptycolor") : get(id, "fullcolor");
    // The liquid in the nozzle, picture column 300.
    EXPECT_TRUE(near_rgb(rgb(kX + 300, kY + 35), channels(want), 3)) << c.fill;
    // The label over the empty middle of the barrel.
    auto p = area(kX + 140, kY, 56, 71);
    Rgb ink{};
    for (size_t i = 0; i < p.size(); i += 4)
      if (p[i] + p[i + 1] + p[i + 2] > ink[0] + ink[1] + ink[2]) ink = {p[i], p[i + 1], p[i + 2]};
    EXPECT_TRUE(near_rgb(ink, c.empty ? channels(want) : Rgb{255, 255, 255}, 8)) << c.fill;
  }
  // The threshold is a property like any other.
  g = make_glgui();
  Value id = glgui_syringe(g, kX, kY, 336, 71, Value(0.5), font24(), Value(""));
  set(id, "emptyfactor", Value(0.6));
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(kX + 300, kY + 35), {219, 65, 5}, 3));
}

TEST_F(Syringe, OutlineStretchedOverTheBox) {
  Value id = glgui_syringe(g, 50, 100, 168, 35, Value(1.0), font16(), Value(""));
  set(id, "color", Red);
  set(id, "fullcolor", Black);
  redraw(g);
  auto cols = ink_columns(0, 80, W, 80, 20);
  auto rows = ink_rows(0, 80, W, 80, 20);
  ASSERT_FALSE(cols.empty());
  EXPECT_EQ(cols.front(), 50);
  EXPECT_EQ(cols.back(), 217);
  EXPECT_EQ(rows.front() + 80, 100);
  EXPECT_EQ(rows.back() + 80, 134);
  // The outline is tinted, nothing else shows.
  auto p = area(50, 100, 168, 35);
  for (size_t i = 0; i < p.size(); i += 4) {
    ASSERT_EQ(p[i + 1], 0);
    ASSERT_EQ(p[i + 2], 0);
  }
}

TEST_F(Syringe, LabelCentredAndCutAtItsStart) {
  Value f = font16();
  // Full: the label is white and the liquid, made black, does not show.
  Value id = glgui_syringe(g, 60, 200, 200, 60, Value(1.0), f, Value("Rate"));
  set(id, "color", Black);
  set(id, "fullcolor", Black);
  redraw(g);
  int sw = static_cast<int>(glgui::stringwidth(Value("Rate"), f).to_int());
  auto cols = ink_columns(0, 200, 250, 60, 100);
  ASSERT_FALSE(cols.empty());
  EXPECT_GE(cols.front(), 60 + (200 - sw) / 2);
  EXPECT_LE(cols.back(), 60 + (200 + sw) / 2);
  // A label wider than the gauge starts at x and shows its end.
  const std::string text = "Remifentanil 50 microgram per millilitre";
  set(id, "label", Value(text));
  redraw(g);
  auto shown = colours(0, 150, W, 160);
  auto text_frame = [&](const Value& keep_start) {
    Value ref = make_glgui();
    glgui_widget_add(ref, {sym("draw-handle"), Value::procedure("reference", 2, 2, [&](std::span<const Value>) {
                             glgui::draw_text_center(Value(60), Value(200), Value(200), Value(60), Value(text), f,
                                                     White, keep_start);
                             return Value::void_();
                           })});
    redraw(ref);
    return colours(0, 150, W, 160);
  };
  EXPECT_EQ(shown, text_frame(Value::absent()));
  EXPECT_NE(shown, text_frame(Value(true)));
  auto cut = ink_columns(0, 150, W, 160, 100);
  EXPECT_GE(cut.front(), 60);
  EXPECT_LT(cut.back(), 260);
}

TEST_F(Syringe, ReleaseInsideCallsBack) {
  Calls cb;
  Value id = glgui_syringe(g, 50, 100, 200, 40, Value(0.5), font16(), Value(""));
  set(id, "callback", cb.proc(5));
  ev(g, EVENT_BUTTON1DOWN, Value(100), Value(120));
  EXPECT_EQ(cb.size(), 0u);
  ev(g, EVENT_BUTTON1UP, Value(100), Value(120));
  ASSERT_EQ(cb.size(), 1u);
  EXPECT_EQ(write(list({cb.args[0][1], cb.args[0][2], cb.args[0][3], cb.args[0][4]})),
            write(list({id, Value(EVENT_BUTTON1UP), Value(100), Value(120)})));
  EXPECT_TRUE(cb.args[0][0].identical(g));
  // Outside, or on the left or bottom edge: no call and not taken.
  for (auto [x, y] : {std::pair{300, 120}, {50, 120}, {100, 100}, {250, 120}, {100, 140}}) {
    ev(g, EVENT_BUTTON1UP, Value(x), Value(y));
    EXPECT_FALSE(glgui::syringe_input(g, id, EVENT_BUTTON1UP, Value(x), Value(y))) << x << "," << y;
  }
  EXPECT_EQ(cb.size(), 1u);
  // Anything inside is taken; only the release calls.
  for (int type : {EVENT_BUTTON1DOWN, EVENT_MOTION, EVENT_BUTTON3DOWN})
    EXPECT_TRUE(glgui::syringe_input(g, id, type, Value(51), Value(101))) << type;
  EXPECT_EQ(cb.size(), 1u);
  // A callback that is not a procedure is ignored.
  set(id, "callback", Value(true));
  EXPECT_TRUE(glgui::syringe_input(g, id, EVENT_BUTTON1UP, Value(100), Value(120)));
}

TEST_F(Syringe, FillMayBeAProcedure) {
  Value id = liquid_only(0.0);
  double level = 1.0;
  set(id, "fillfactor", Value::procedure("level", 4, 4, [&level](std::span<const Value>) { return Value(level); }));
  redraw(g);
  EXPECT_EQ(ink_columns(0, kY, W, 71, 100).front(), kX + 37);
  level = 0.5;
  redraw(g);
  EXPECT_EQ(ink_columns(0, kY, W, 71, 100).front(), kX + 154);
}

TEST_F(Syringe, BoxNarrowerThanAPixelShowsNoPicture) {
  // The GL layer would otherwise draw the whole texture at its own size.
  for (double w : {0.0, 0.5}) {
    g = make_glgui();
    glgui_syringe(g, 50, 100, Value(w), 40, Value(1.0), font16(), Value(""));
    redraw(g);
    EXPECT_TRUE(ink_rows(0, 0, W, H, 0).empty()) << w;
  }
}

}  // namespace
}  // namespace tavimo::testing
