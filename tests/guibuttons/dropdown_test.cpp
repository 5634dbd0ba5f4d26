// The drop-down box: where its pop-up opens, choosing a row, closing without a choice, and the
// closed box as drawn.
#include "gui/buttons/dropdown.h"

#include "buttons_fixture.h"
#include "gui/buttons/button.h"
#include "gui/buttons/list.h"
#include "gui/frame/draw.h"

namespace tavimo::testing {
namespace {

using DropdownTest = Buttons;

// Only the count of rows matters for layout, so the rows are just the integers 0..n-1.
Value plain_rows(int n) {
  ListBuilder lb;
  for (int i = 0; i < n; i++) lb.push(Value(i));
  return lb.finish();
}

// Rows that fill their box in their own colour (row i: red 20 + 10 i, blue 200).
Value coloured_rows(int n) {
  ListBuilder lb;
  for (int i = 0; i < n; i++)
    lb.push(Value::procedure("row", 7, 7, [i](std::span<const Value> a) {
      glgui::draw_box(a[2], a[3], a[4], a[5], color_rgb(Value(20 + 10 * i), Value(0), Value(200)));
      return Value::void_();
    }));
  return lb.finish();
}

// Opening the pop-up appends a catcher and the pop-up to this list, and closing removes them.
std::vector<Value> widgets(const Value& g) { return list_to_vector(glgui_get(g, sym("widget-list"))); }

TEST_F(DropdownTest, ConstructorDefaults) {
  Value g = make_glgui();
  Value rows = plain_rows(3);
  // The last three arguments become arrowcolor, bgcolor and bordercolor, in that order.
  Value id = glgui_dropdown_box(g, Value(1), Value(2), Value(3), Value(4), rows, Red, Blue, Green);
  struct {
    const char* key;
    Value want;
  } cases[] = {
      {"x", Value(1)},
      {"h", Value(4)},
      {"rounded", Value(false)},
      {"callback", Value(false)},
      {"armed", Value(false)},
      {"hidden", Value(false)},
      {"offset", Value(0)},
      {"maxitems", Value(5)},
      {"current", Value(-1)},
      {"focus", Value(false)},
      {"arrowcolor", Red},
      {"bgcolor", Blue},
      {"bordercolor", Green},
      {"modal", Value(false)},  // not set
      {"draw-handle", glgui::dropdown_box_draw_handle()},
      {"input-handle", glgui::dropdown_box_input_handle()},
  };
  for (auto& c : cases) EXPECT_TRUE(equal(wget(g, id, c.key), c.want)) << c.key << " " << prop(g, id, c.key);
  // eq: the box keeps the very list it was given.
  EXPECT_TRUE(eq(wget(g, id, "list"), rows));
}

// A box 200 x 40 at x = 20 on the 320 x 480 screen.
TEST_F(DropdownTest, PopupOpensWhereItFits) {
  // Rows are dh = 40 high, and y grows upward, so "below" means a smaller y. The pop-up goes below
  // if its rows fit there, above if they fit there, and otherwise to the side with more room, cut
  // to whole rows. For example, with 340 free above, 340 / 40 = 8 rows gives h = 320; in
  // landscape, 180 free above allows 4 rows, h = 160.
  struct {
    const char* what;
    int y, rows;
    Value maxitems;
    int rotate;
    int popup_y, popup_h;
  } cases[] = {
      {"below the box", 300, 10, Value(5), 0, 100, 200},
      {"no room below: above", 100, 10, Value(5), 0, 140, 200},
      {"fits nowhere, more room above", 100, 20, Value(false), 0, 140, 320},
      {"fits nowhere, more room below", 300, 20, Value(false), 0, 20, 280},
      {"fewer rows than maxitems", 300, 3, Value(5), 0, 180, 120},
      {"landscape: the screen is 320 high", 100, 10, Value(5), 1, 140, 160},
      {"no rows", 300, 0, Value(5), 0, 300, 0},
  };
  for (auto& c : cases) {
    // Set before building the container. Rotation 1 makes the logical screen 480 wide and 320
    // high.
    glgui::rotate = c.rotate;
    Value g = make_glgui();
    Value rows = plain_rows(c.rows);
    Value box = glgui_dropdown_box(g, Value(20), Value(c.y), Value(200), Value(40), rows, White, Blue, Green);
    glgui_widget_set(g, box, sym("maxitems"), c.maxitems);
    // The pop-up starts with the box's current row.
    glgui_widget_set(g, box, sym("current"), Value(1));
    // In logical coordinates, whatever the rotation.
    glgui::dropdown_box_input(g, box, Value(EVENT_BUTTON1DOWN), Value(100), Value(c.y + 20));
    glgui::dropdown_box_input(g, box, Value(EVENT_BUTTON1UP), Value(100), Value(c.y + 20));
    auto ids = widgets(g);
    // In order: the box, the full-screen catcher, the pop-up.
    ASSERT_EQ(ids.size(), 3u) << c.what;
    Value catcher = ids[1], popup = ids[2];
    int sw = c.rotate == 1 ? 480 : 320, sh = c.rotate == 1 ? 320 : 480;
    // The catcher covers the whole logical screen, so its size follows the rotation.
    EXPECT_EQ(write(list({wget(g, catcher, "x"), wget(g, catcher, "y"), wget(g, catcher, "w"), wget(g, catcher, "h")})),
              write(list({Value(0), Value(0), Value(sw), Value(sh)})))
        << c.what;
    // Alpha 0: the catcher is never seen.
    EXPECT_EQ(color_alpha(wget(g, catcher, "color")), 0) << c.what;
    EXPECT_EQ(write(list({wget(g, popup, "x"), wget(g, popup, "y"), wget(g, popup, "w"), wget(g, popup, "h"),
                          wget(g, popup, "dh")})),
              write(list({Value(20), Value(c.popup_y), Value(200), Value(c.popup_h), Value(40)})))
        << c.what;
    EXPECT_TRUE(eq(wget(g, popup, "list"), rows));
    EXPECT_EQ(prop(g, popup, "autohidebar"), "#t");
    EXPECT_EQ(prop(g, popup, "current"), "1");
    EXPECT_EQ(prop(g, popup, "offset"), "0.0");
    EXPECT_TRUE(equal(wget(g, popup, "bgcol1"), Blue));
    EXPECT_TRUE(equal(wget(g, popup, "bgcol2"), Blue));
    EXPECT_TRUE(equal(wget(g, popup, "bordercolor"), Green));
    // The release that opens the pop-up also disarms the box.
    EXPECT_EQ(prop(g, box, "armed"), "#f");
  }
}

TEST_F(DropdownTest, ChoosingARowClosesThePopup) {
  Value g = make_glgui();
  Calls calls;
  Value box = glgui_dropdown_box(g, Value(20), Value(300), Value(200), Value(40), plain_rows(10), White, Blue, Green);
  std::string during;
  glgui_widget_set(g, box, sym("callback"),
                   calls.proc(5, [&] { during = prop(g, box, "current") + " " + std::to_string(widgets(g).size()); }));
  tap(g, 100, 320);
  ASSERT_EQ(widgets(g).size(), 3u);
  tap(g, 100, 200);          // pop-up 100 .. 300: the third row
  EXPECT_EQ(during, "2 3");  // chosen before the callback, pop-up still there
  ASSERT_EQ(calls.size(), 1u);
  // The callback receives the box's id with the release event, though the tap landed on the
  // pop-up.
  EXPECT_EQ(write(list_from(calls.args[0])), write(list({g, box, Value(EVENT_BUTTON1UP), Value(100.0), Value(200.0)})));
  EXPECT_EQ(prop(g, box, "current"), "2");
  // After the callback the catcher and pop-up are gone, leaving only the box.
  EXPECT_EQ(widgets(g).size(), 1u);
}

TEST_F(DropdownTest, ReleaseElsewhereClosesWithoutAChoice) {
  Value g = make_glgui();
  Calls under;
  // Created before the box, so with the pop-up open the list holds the button, box, catcher and
  // pop-up.
  Value button = glgui_button(g, Value(250), Value(400), Value(60), Value(60), Value(), under.proc(5));
  Calls chosen;
  Value box = glgui_dropdown_box(g, Value(20), Value(300), Value(200), Value(40), plain_rows(10), White, Blue, Green);
  glgui_widget_set(g, box, sym("callback"), chosen.proc(5));
  tap(g, 100, 320);
  ASSERT_EQ(widgets(g).size(), 4u);
  // (280, 430) is outside the pop-up's x 20..220 and inside the button's 250..310 by 400..460.
  tap(g, 280, 430);  // on the button beneath the catcher
  EXPECT_EQ(widgets(g).size(), 2u);
  EXPECT_EQ(chosen.size(), 0u);
  EXPECT_EQ(prop(g, box, "current"), "-1");
  EXPECT_EQ(under.size(), 1u);  // the catcher takes no event
  (void)button;
}

TEST_F(DropdownTest, OnlyATapStartedOnTheBoxOpensIt) {
  Value g = make_glgui();
  Value box = glgui_dropdown_box(g, Value(20), Value(300), Value(200), Value(40), plain_rows(10), White, Blue, Green);
  press(g, 100, 100);
  release(g, 100, 320);
  EXPECT_EQ(widgets(g).size(), 1u);
  // x = 20 is the box's left edge, and the inside test is strict.
  press(g, 20, 320);  // on the edge
  release(g, 100, 320);
  EXPECT_EQ(widgets(g).size(), 1u);
  // Motion follows the same strict test: 20 is outside and 21 inside.
  EXPECT_FALSE(glgui::dropdown_box_input(g, box, Value(EVENT_MOTION), Value(20), Value(320)).truthy());
  EXPECT_TRUE(glgui::dropdown_box_input(g, box, Value(EVENT_MOTION), Value(21), Value(320)).truthy());
  // A tap on the box while it is open closes the pop-up and opens a new one.
  tap(g, 100, 320);
  auto first = widgets(g);
  ASSERT_EQ(first.size(), 3u);
  // The second tap lands on the box even though the catcher covers it. It still leaves three
  // widgets, but the pop-up is a new one, and no row is chosen.
  tap(g, 100, 320);
  auto second = widgets(g);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_FALSE(equal(first[2], second[2]));
  EXPECT_EQ(prop(g, box, "current"), "-1");
}

TEST_F(DropdownTest, ModalIsPassedToThePopup) {
  Value g = make_glgui();
  Value box = glgui_dropdown_box(g, Value(20), Value(300), Value(200), Value(40), plain_rows(10), White, Blue, Green);
  glgui_widget_set(g, box, sym("modal"), Value(true));
  // Puts the container in its modal state. The pop-up still takes the row tap while it lasts.
  glgui_modal_set(Value(true));
  tap(g, 100, 320);
  auto ids = widgets(g);
  ASSERT_EQ(ids.size(), 3u);
  // The box's modal flag is copied to both the catcher and the pop-up.
  EXPECT_EQ(prop(g, ids[1], "modal"), "#t");
  EXPECT_EQ(prop(g, ids[2], "modal"), "#t");
  tap(g, 100, 200);
  EXPECT_EQ(prop(g, box, "current"), "2");
  // Leaves the modal state off for the rest of the run.
  glgui_modal_set(Value(false));
}

// ---- drawing ----

TEST_F(DropdownTest, ClosedBoxShowsTheChosenEntryAndTheArrow) {
  Value g = make_glgui();
  Value rows = coloured_rows(4);
  Value box = glgui_dropdown_box(g, Value(20), Value(300), Value(200), Value(40), rows, Yellow, Blue, Green);
  redraw(g);
  // Current is -1, so no row is drawn and the box shows only its background.
  EXPECT_TRUE(near_rgb(rgb(100, 320), channels(Blue)));
  // The arrow: 16 x 16 at (200, 312), tinted, 20 pixels in from the right edge.
  bool arrow = false;
  // Box right edge 220 minus 20 gives x 200, and (40 - 16) / 2 gives y 312. Column 208 crosses the
  // arrow, and a yellow tint lifts green where the blue background has none.
  for (int y = 312; y < 328; y++) arrow = arrow || rgb(208, y)[1] > 150;
  EXPECT_TRUE(arrow);
  for (int y = 300; y < 340; y++) {
    // Columns 199 and 216 lie just outside the arrow's 200..215 and show the background at every
    // row.
    EXPECT_TRUE(near_rgb(rgb(199, y), channels(Blue))) << y;
    EXPECT_TRUE(near_rgb(rgb(216, y), channels(Blue))) << y;
  }
  glgui_widget_set(g, box, sym("current"), Value(2));
  redraw(g);
  // Row 2's colour is red 20 + 10 × 2 = 40 over blue 200.
  EXPECT_TRUE(near_rgb(rgb(100, 320), {40, 0, 200}));  // row 2 over the whole box
  // The row fills the box right up to its corner.
  EXPECT_TRUE(near_rgb(rgb(21, 301), {40, 0, 200}));
  glgui_widget_set(g, box, sym("current"), Value(9));  // past the rows: nothing drawn
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(100, 320), channels(Blue)));
}

TEST_F(DropdownTest, OpenPopupDrawsRowsOnTheBoxColour) {
  Value g = make_glgui();
  Value box = glgui_dropdown_box(g, Value(20), Value(300), Value(200), Value(40), plain_rows(10), Yellow, Blue, Green);
  tap(g, 100, 320);
  redraw(g);
  // The pop-up opens below the box, at y 100..300. Row 0 spans 260..300 and the fifth row
  // 100..140, each on the box's bgcolor.
  EXPECT_TRUE(near_rgb(rgb(100, 280), channels(Blue)));     // first row of the pop-up
  EXPECT_TRUE(near_rgb(rgb(100, 120), channels(Blue)));     // fifth row
  // Row 260 is the boundary between rows 0 and 1, drawn in bordercolor.
  EXPECT_TRUE(near_rgb(rgb(100, 260), channels(Green)));    // border between rows
  // Ten rows and only five shown, so the scroll bar appears near the pop-up's right edge.
  EXPECT_TRUE(near_rgb(rgb(216, 280), channels(DimGray)));  // more rows than fit: the bar
  // Row 60 lies below the pop-up but inside the catcher, which draws nothing visible.
  EXPECT_TRUE(near_rgb(rgb(100, 60), {0, 0, 0}));           // the catcher is transparent
  (void)box;
}

}  // namespace
}  // namespace tavimo::testing
