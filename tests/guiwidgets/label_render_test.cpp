// Labels drawn into real frames with the client's ascii24 font: alignment, cutting, the password
// form, the cursor, scrolling of a focused field, backgrounds and wrapped labels.
#include "gui/frame/label.h"
#include "widgets_fixture.h"

namespace tavimo::testing {
namespace {

class LabelRender : public Widgets {
 protected:
  // Draws one label (after `tune` sets its properties) in a fresh container and returns the pixels of
  // the band y - 5 .. y + 45 across the whole width.
  template <class Tune>
  std::vector<uint8_t> shot(const std::string& text, int x, int w, Tune tune) {
    Value g = make_glgui();
    Value id = glgui_label(g, x, kY, w, 30, Value(text), font24(), White);
    tune(g, id);
    redraw(g);
    return area(0, kY - 5, W, 50);
  }
  std::vector<uint8_t> shot(const std::string& text, int x, int w) {
    return shot(text, x, w, [](const Value&, const Value&) {});
  }
  static auto aligned(int align) {
    return [align](const Value& g, const Value& id) { glgui_widget_set(g, id, sym("align"), Value(align)); };
  }
  // First and last ink column of a band.
  static std::pair<int, int> extent(const std::vector<uint8_t>& band) {
    int first = W, last = -1;
    for (size_t i = 0; i < band.size(); i += 4)
      if (band[i] > 60) {
        int c = static_cast<int>((i / 4) % W);
        first = std::min(first, c);
        last = std::max(last, c);
      }
    return {first, last};
  }
  int width_of(const std::string& s) { return glgui::stringwidth(Value(s), font24()).to_int(); }
  static constexpr int kY = 200;
};

TEST_F(LabelRender, AlignmentPlacesTheTextInItsBox) {
  const std::string text = "Room 7";
  int sw = width_of(text);
  auto [l0, l1] = extent(shot(text, 40, 200));
  ASSERT_GE(l0, 40);
  ASSERT_LT(l1, 40 + sw);
  // The same ink, moved by the free room of the box: all of it to the right, half of it centred.
  auto [r0, r1] = extent(shot(text, 40, 200, aligned(GUI_ALIGNRIGHT)));
  EXPECT_EQ(r0 - l0, 200 - sw);
  EXPECT_EQ(r1 - l1, 200 - sw);
  auto [c0, c1] = extent(shot(text, 40, 200, aligned(GUI_ALIGNCENTER)));
  EXPECT_NEAR(c0 - l0, (200 - sw) / 2.0, 1.0);
  EXPECT_NEAR(c1 - l1, (200 - sw) / 2.0, 1.0);
  // Any other code is centred too.
  EXPECT_EQ(shot(text, 40, 200, aligned(GUI_ALIGNTOP)), shot(text, 40, 200, aligned(GUI_ALIGNCENTER)));
}

TEST_F(LabelRender, TextCentredVerticallyInItsBox) {
  Value g = make_glgui();
  glgui_label(g, 40, 100, 200, 60, "Hg", font24(), White);
  redraw(g);
  // A 28-pixel line centred in a 60-pixel box: baseline at 100 + 16.
  auto rows = ink_rows(40, 90, 200, 80);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front() + 90, 116);
  EXPECT_LT(rows.back() + 90, 116 + 28);
}

TEST_F(LabelRender, TooWideTextIsCutAtTheSideItsAlignmentGives) {
  const std::string text = "Operating room four";
  Value f = font24();
  int w = 120;
  std::string head = glgui::stringclipright(Value(w), Value(text), f).utf8();
  std::string tail = glgui::stringclipleft(Value(w), Value(text), f).utf8();
  ASSERT_NE(head, text);
  ASSERT_NE(tail, text);
  // Left keeps the start, right and centre keep the end; all three are drawn from x.
  EXPECT_EQ(shot(text, 30, w), shot(head, 30, w));
  EXPECT_EQ(shot(text, 30, w, aligned(GUI_ALIGNRIGHT)), shot(tail, 30, w));
  EXPECT_EQ(shot(text, 30, w, aligned(GUI_ALIGNCENTER)), shot(tail, 30, w));
  auto [e0, e1] = extent(shot(text, 30, w, aligned(GUI_ALIGNRIGHT)));
  EXPECT_GE(e0, 30);
  EXPECT_LT(e1, 30 + w);
  // showstart keeps the start of a centred text.
  EXPECT_EQ(shot(text, 30, w,
                 [](const Value& g, const Value& id) {
                   glgui_widget_set(g, id, sym("align"), Value(GUI_ALIGNCENTER));
                   glgui_widget_set(g, id, sym("showstart"), Value(true));
                 }),
            shot(head, 30, w));
}

TEST_F(LabelRender, PasswordFormShowsOneStarPerCharacter) {
  auto secret = shot("ab12", 30, 200,
                     [](const Value& g, const Value& id) { glgui_widget_set(g, id, sym("password"), Value(true)); });
  EXPECT_EQ(secret, shot("****", 30, 200));
  EXPECT_NE(secret, shot("ab12", 30, 200));
  // A number counts as password form too.
  EXPECT_EQ(shot("ab12", 30, 200,
                 [](const Value& g, const Value& id) { glgui_widget_set(g, id, sym("password"), Value(4)); }),
            secret);
}

TEST_F(LabelRender, CursorBlinksWithTheClock) {
  auto focused = [](const Value& g, const Value& id) { glgui_widget_set(g, id, sym("focus"), Value(true)); };
  sys::now = 1700000000.25;  // an even second: the cursor shows
  auto even = shot("ab", 30, 200, focused);
  sys::now = 1700000001.75;  // odd: hidden
  auto odd = shot("ab", 30, 200, focused);
  EXPECT_NE(even, odd);
  EXPECT_EQ(even, shot("ab|", 30, 200));
  EXPECT_EQ(odd, shot("ab", 30, 200));
  // A label without focus never shows it.
  sys::now = 1700000000.0;
  EXPECT_EQ(shot("ab", 30, 200), odd);
}

TEST_F(LabelRender, FocusedFieldTooWideScrollsToItsEnd) {
  const std::string text = "Operating room four";
  int w = 120;
  sys::now = 42.0;  // cursor shown
  auto scrolled =
      shot(text, 30, w, [](const Value& g, const Value& id) { glgui_widget_set(g, id, sym("focus"), Value(true)); });
  // Drawn like a right-aligned label of the text with its cursor: its end and the cursor visible.
  EXPECT_EQ(scrolled, shot(text + "|", 30, w, aligned(GUI_ALIGNRIGHT)));
  std::string tail = glgui::stringclipleft(Value(w), Value(text + "|"), font24()).utf8();
  EXPECT_EQ(tail.back(), '|');
  // With showstart the start stays and the cursor is cut off.
  auto start = shot(text, 30, w, [](const Value& g, const Value& id) {
    glgui_widget_set(g, id, sym("focus"), Value(true));
    glgui_widget_set(g, id, sym("showstart"), Value(true));
  });
  EXPECT_EQ(start, shot(glgui::stringclipright(Value(w), Value(text), font24()).utf8(), 30, w));
  // A text that fits only without its cursor stays left-aligned; the cut then drops the cursor.
  std::string fits = "Operating";
  int fw = width_of(fits);
  auto snug =
      shot(fits, 30, fw, [](const Value& g, const Value& id) { glgui_widget_set(g, id, sym("focus"), Value(true)); });
  EXPECT_EQ(snug, shot(fits, 30, fw));
}

TEST_F(LabelRender, ZeroHeightTakesOneFontHeight) {
  Value g = make_glgui();
  Value id = glgui_label(g, 40, 100, 100, 0, "Ab", font24(), White, Navy);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(135, 101), channels(Navy), 4));
  EXPECT_TRUE(near_rgb(rgb(135, 126), channels(Navy), 4));  // 28 rows: 100 .. 127
  EXPECT_TRUE(near_rgb(rgb(135, 129), {0, 0, 0}));
  EXPECT_EQ(write(wget(g, id, "h")), "0");
  auto rows = ink_rows(40, 95, 60, 40, 200);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front() + 95, 100);
  EXPECT_LT(rows.back() + 95, 128);
}

TEST_F(LabelRender, BackgroundsPlainAndRounded) {
  Value g = make_glgui();
  glgui_label(g, 20, 100, 120, 40, "", font24(), White, DarkSlateGray);
  Value r = glgui_label(g, 180, 100, 120, 40, "Wx", font24(), White, DarkSlateGray);
  glgui_widget_set(g, r, sym("rounded"), Value(true));
  Value none = glgui_label(g, 20, 300, 120, 40, Value(false), font24(), White, Orange);
  redraw(g);
  EXPECT_TRUE(near_rgb(rgb(20, 100), channels(DarkSlateGray), 4));  // square corner
  EXPECT_TRUE(near_rgb(rgb(180, 100), {0, 0, 0}, 20));              // rounded corner stays open
  EXPECT_TRUE(near_rgb(rgb(240, 102), channels(DarkSlateGray), 4));
  // A label of false still draws its background, and no text.
  EXPECT_TRUE(near_rgb(rgb(80, 320), channels(Orange), 4));
  // The rounded label's text is inset by 5 pixels.
  auto cols = ink_columns(180, 100, 120, 40, 120);
  ASSERT_FALSE(cols.empty());
  EXPECT_GE(cols.front(), 5);
  (void)none;
}

TEST_F(LabelRender, WrappedLabelDrawsLinesDownFromTheTopOfItsBox) {
  Value g = make_glgui();
  // Four lines of the 28-pixel font in a 60-pixel box at y 300: boxes at 332, 304, 276, 248.
  glgui_label_wrapped(g, 10, 300, 300, 60, "aa\nbb\ncc\ndd", font24(), White);
  redraw(g);
  auto rows = ink_rows(10, 200, 300, 200);
  ASSERT_FALSE(rows.empty());
  for (int band : {332, 304, 276, 248}) {
    bool any = false;
    for (int r : rows) any = any || (r + 200 >= band && r + 200 < band + 28);
    EXPECT_TRUE(any) << band;
  }
  EXPECT_GE(rows.front() + 200, 248);
  EXPECT_LT(rows.back() + 200, 360);
}

TEST_F(LabelRender, WrappedLabelWithoutHeightStandsOnItsY) {
  Value g = make_glgui();
  Value id = glgui_label_wrapped(g, 10, 100, 140, 0, "one two three four five", font24(), White, Navy);
  Value lines = string_split_width(Value("one two three four five"), Value(140), font24());
  int n = static_cast<int>(list_length(lines));
  ASSERT_GE(n, 2);
  redraw(g);
  // The background is exactly as tall as the lines, from y up; y itself does not enter the height.
  EXPECT_TRUE(near_rgb(rgb(145, 101), channels(Navy), 4));
  EXPECT_TRUE(near_rgb(rgb(145, 100 + 28 * n - 2), channels(Navy), 4));
  EXPECT_TRUE(near_rgb(rgb(145, 100 + 28 * n + 1), {0, 0, 0}));
  EXPECT_TRUE(near_rgb(rgb(145, 98), {0, 0, 0}));
  auto rows = ink_rows(10, 90, 140, 28 * n + 20, 200);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front() + 90, 100);
  EXPECT_LT(rows.back() + 90, 100 + 28 * n);
  EXPECT_EQ(write(wget(g, id, "h")), "0");
  // Moved up, the label keeps its size: only the position changes.
  auto before = area(0, 100, W, 28 * n);
  glgui_widget_set(g, id, sym("y"), Value(250));
  redraw(g);
  EXPECT_EQ(area(0, 250, W, 28 * n), before);
}

TEST_F(LabelRender, WrappedPasswordShowsStars) {
  Value g = make_glgui();
  Value id = glgui_label_wrapped(g, 10, 300, 300, 30, "abc", font24(), White);
  glgui_widget_set(g, id, sym("password"), Value(true));
  redraw(g);
  auto secret = area(0, 295, W, 40);
  Value g2 = make_glgui();
  glgui_label_wrapped(g2, 10, 300, 300, 30, "***", font24(), White);
  redraw(g2);
  EXPECT_EQ(area(0, 295, W, 40), secret);
}

}  // namespace
}  // namespace tavimo::testing
