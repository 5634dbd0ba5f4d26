// Input entries and the input pane's list rows: which entries are listed, how many rows each
// takes, `lut` and `ranges`, and what the rows draw.
#include <algorithm>

#include "gui/frame/draw.h"
#include "inputpane_fixture.h"

namespace tavimo::testing {
namespace {

TEST(InputEntry, FieldsOfShortAndFullEntries) {
  Value hook = Value::procedure("hook", 2, 2, [](std::span<const Value>) { return Value::void_(); });
  struct Case {
    Value e;
    std::string want;  // label id type cond hook?
  } cases[] = {
      {list({"Name", "name", sym("ascii")}), "\"Name\" \"name\" ascii #f #f"},
      {Value::null(), "#f #f #f #f #f"},
      {list({"A"}), "\"A\" #f #f #f #f"},
      {list({"A", "a", sym("integer"), "grp", hook}), "\"A\" \"a\" integer \"grp\" #t"},
  };
  for (auto& c : cases) {
    std::string got = write(inputentry::label(c.e)) + " " + write(inputentry::id(c.e)) + " " +
                      write(inputentry::type(c.e)) + " " + write(inputentry::cond(c.e)) + " " +
                      (inputentry::hook(c.e).truthy() ? "#t" : "#f");
    EXPECT_EQ(got, c.want);
  }
  Value choice = list({sym("choice"), "a", "b", "c"});
  EXPECT_EQ(write(inputentry::kind_of(choice)), "choice");
  EXPECT_EQ(list_length(choice.cdr()), 3);
  EXPECT_EQ(write(inputentry::kind_of(sym("choice"))), "choice");
  EXPECT_EQ(write(inputentry::kind(list({"x", "x"}))), "#f");
}

TEST_F(InputPane, EmptyPaneHasEmptyRowLists) {
  build(Value::null());
  EXPECT_EQ(write(list_prop("list")) + write(list_prop("lut")) + write(list_prop("ranges")), "()()()");
}

TEST_F(InputPane, UnlistedEntriesLeaveNoGap) {
  Value a = entry("A", "a", sym("ascii")), b = entry("B", "b", sym("ascii"), Value("showb")),
        c = entry("C", "c", sym("ascii"));
  put("a", Value("1"));
  put("b", Value("2"));
  put("c", Value("3"));
  build(list({a, b, c}));
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(write(list_prop("ranges")), "((0 . 0) (1 . 1))");
  EXPECT_TRUE(eq(list_ref(list_prop("lut"), 1), c));
  // any true value under the cond lists it
  put("showb", Value(0));
  inputpane::makelist(g);
  EXPECT_EQ(write(list_prop("ranges")), "((0 . 0) (1 . 1) (2 . 2))");
  EXPECT_TRUE(eq(list_ref(list_prop("lut"), 1), b));
}

TEST_F(InputPane, WrappedEntryTakesOneRowPerLine) {
  // 40 characters: two lines in 302 pixels; three words of 30 characters: three lines in 307.
  std::string label = std::string(30, 'a') + " " + std::string(9, 'b');
  std::string value = std::string(30, 'c') + " " + std::string(30, 'd') + " " + std::string(30, 'e');
  ListBuilder lb;
  for (const char* id : {"1", "2", "3", "4"}) {
    lb.push(entry(id, id, sym("ascii")));
    put(id, Value("x"));
  }
  Value e = entry(label.c_str(), "long", sym("ascii"));
  lb.push(e);
  put("long", Value(value));
  build(lb.finish());
  EXPECT_EQ(rows(), 9);
  Value lut = list_prop("lut"), ranges = list_prop("ranges");
  for (int i = 4; i < 9; i++) {
    EXPECT_TRUE(eq(list_ref(lut, i), e));
    EXPECT_EQ(write(list_ref(ranges, i)), "(4 . 8)");
  }
}

TEST_F(InputPane, WrappedLinesFitTheBoxTheyAreDrawnIn) {
  // Characters, the space included, are 8 pixels; only the space is drawn dark. With its scroll
  // bar a list draws rows 8 pixels narrower than itself, a label line in the row less 10 and a
  // value line in the row less 5: 307 and 312 in a 325-wide list, 305 and 310 in a 323-wide one.
  // A list that hides its bar while the rows fit draws them its full width.
  auto text = [](int a, int b, const char* last) {
    return std::string(a, 'a') + " " + std::string(b, 'a') + " " + last;
  };
  struct Case {
    const char* name;
    int w, h;
    bool autohide;
    std::string label, value;
    int64_t rows;
  } cases[] = {
      // "a*19 a*19 " is 320 wide: in one line its last "a" falls outside the label box
      {"label under the bar", 325, 480, false, text(19, 19, "b"), "v", 3},
      // "a*18 a*19 " is 312 wide: in one line the right-aligned value loses its first "a"
      {"value under the bar", 323, 480, false, "l", text(18, 19, "d"), 3},
      // "a*18 a*18 " is 304 wide: one line in the 310 of a row without bar, two under one
      {"hidden bar", 320, 480, true, std::string(18, 'a') + " " + std::string(18, 'a'), "v", 2},
      {"bar shown, rows do not fit", 320, 32, true, std::string(18, 'a') + " " + std::string(18, 'a'), "v", 3},
  };
  for (auto& c : cases) {
    put("v", Value(c.value));
    build(list({entry(c.label.c_str(), "v", sym("ascii"))}), c.w, c.h);
    if (c.autohide) {
      glgui_widget_set(g, widget("InputPanelistw"), sym("autohidebar"), Value(true));
      inputpane::makelist(g);
    }
    ASSERT_EQ(rows(), c.rows) << c.name;
    if (c.rows * 32 > c.h) continue;
    redraw(g);
    int lit = 0;
    for (int k = 0; k < c.rows; k++) lit += count_rgb(0, static_cast<int>(row_y(k)), W, 1, {255, 255, 255});
    auto ink = [](const std::string& s) {
      return 8 * static_cast<int>(s.size() - std::count(s.begin(), s.end(), ' '));
    };
    EXPECT_EQ(lit, ink(c.label) + ink(c.value)) << c.name;
  }
}

TEST_F(InputPane, WidthLimitsOfTheSingleRow) {
  // A label fits in w/2 - 8 pixels and a value in w/2 - 7; characters are 8 pixels.
  struct Case {
    int w, label_chars, value_chars;
    int64_t rows;
  } cases[] = {
      {176, 10, 10, 1},  // label 80 = 88 - 8, value 80 <= 81
      {176, 11, 1, 2},   // label one character too wide: one label line, one value line
      {174, 10, 1, 2},   // label 80 > 87 - 8
      {174, 9, 10, 1},   // value 80 = 87 - 7
      {158, 9, 10, 2},   // value 80 > 79 - 7
  };
  for (auto& c : cases) {
    put("v", Value(std::string(c.value_chars, 'v')));
    build(list({entry(std::string(c.label_chars, 'l').c_str(), "v", sym("ascii"))}), c.w);
    EXPECT_EQ(rows(), c.rows) << c.w << " " << c.label_chars << " " << c.value_chars;
  }
}

TEST_F(InputPane, EntriesWithoutTextsOrValues) {
  put("both", Value(""));
  build(list({entry("", "none", sym("ascii")), entry("Title", "unset", sym("display"))}));
  // the empty label with no value gives no rows; the label without value one full-width line
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(write(list_prop("ranges")), "((0 . 0))");
  redraw(g);
  double y = row_y(0);
  Rgb dark = channels(color_shade(White, Value(0.25)));
  EXPECT_TRUE(near_rgb(rgb(250, static_cast<int>(y) + 12), dark));                 // no right half of 0.2
  EXPECT_TRUE(near_rgb(rgb(156, static_cast<int>(y) + 12), dark));                 // no divider
  EXPECT_TRUE(near_rgb(rgb(250, static_cast<int>(y) - 14), channels(LightGrey)));  // separator
  EXPECT_TRUE(near_rgb(rgb(10, static_cast<int>(y)), {255, 255, 255}));            // "Title" from x + 5
}

TEST_F(InputPane, SingleRowHalvesDividerAndValue) {
  put("v", Value("abc"));
  build(list({entry("Name", "v", sym("ascii"))}));
  redraw(g);
  int y = static_cast<int>(row_y(0));
  // the row is 312 wide (scroll bar): halves of 156, divider at 155..157, value ends at 307
  EXPECT_TRUE(near_rgb(rgb(100, y + 12), channels(color_shade(White, Value(0.25)))));
  EXPECT_TRUE(near_rgb(rgb(200, y + 12), channels(color_shade(White, Value(0.2)))));
  EXPECT_TRUE(near_rgb(rgb(156, y + 12), {0, 0, 0}));
  EXPECT_EQ(count_rgb(150, y, 162, 1, {255, 255, 255}), 24);  // "abc" right-aligned
  EXPECT_TRUE(near_rgb(rgb(306, y), {255, 255, 255}));
  EXPECT_TRUE(near_rgb(rgb(308, y), channels(color_shade(White, Value(0.2)))));
  EXPECT_EQ(count_rgb(5, y, 60, 1, {255, 255, 255}), 32);  // "Name" from x + 5
}

TEST_F(InputPane, CurrentEntryIsHighlightedInAllItsRows) {
  std::string label = std::string(30, 'a') + " " + std::string(9, 'b');
  put("long", Value("v"));
  put("s", Value(true));
  put("sp", Value("w"));
  build(list({entry(label.c_str(), "long", sym("ascii")), entry("Group", "s", sym("submenu")),
              entry(" indented", "sp", sym("ascii"))}));
  ASSERT_EQ(rows(), 5);  // two label lines, one value line, the submenu, the indented entry
  Rgb focus = channels(inputpane::focuscolor), light = channels(color_shade(White, Value(0.4)));
  redraw(g);
  EXPECT_FALSE(near_rgb(rgb(250, static_cast<int>(row_y(0)) + 12), focus));
  EXPECT_TRUE(near_rgb(rgb(250, static_cast<int>(row_y(4)) + 12), light));  // leading space
  for (int current : {1, 3, 4}) {
    glgui_widget_set(g, widget("InputPanelistw"), sym("current"), Value(current));
    inputpane::makelist(g);
    redraw(g);
    for (int k = 0; k < 5; k++) {
      bool want = current == 1 ? k < 3 : current == 4 ? k == 4 : false;  // never the submenu
      EXPECT_EQ(static_cast<bool>(near_rgb(rgb(250, static_cast<int>(row_y(k)) + 12), focus)), want)
          << "current " << current << " row " << k;
    }
    // the taller boxes of later lines close the gap inside the entry, not before its values
    if (current == 1) {
      EXPECT_TRUE(near_rgb(rgb(250, static_cast<int>(row_y(1)) + 16), focus));
      EXPECT_FALSE(near_rgb(rgb(250, static_cast<int>(row_y(2)) + 16), focus));
    }
  }
}

TEST_F(InputPane, SubmenuShowsItsEntriesWhileExpanded) {
  Value entries = list({entry("Group", "grp", sym("submenu")), entry("In", "in", sym("ascii"), Value("grp")),
                        entry("After", "after", sym("ascii"))});
  put("in", Value("1"));
  put("after", Value("2"));
  build(entries);
  EXPECT_EQ(rows(), 2);  // folded at first
  redraw(g);
  int y = static_cast<int>(row_y(0));
  // the right arrow: narrower at its tip than the down arrow across its top
  auto arrow = [&] { return count_rgb(287, y - 8, 20, 16, {255, 255, 255}, 60); };
  int folded = arrow();
  EXPECT_GT(folded, 0);
  tap_row(0);
  EXPECT_EQ(write(stored("grp")), "#t");
  EXPECT_EQ(rows(), 3);
  EXPECT_TRUE(eq(list_ref(list_prop("lut"), 1), list_ref(entries, 1)));
  redraw(g);
  EXPECT_NE(write(Value(static_cast<long long>(arrow()))), write(Value(static_cast<long long>(folded))));
  auto top = ws_read_pixels(287, y + 5, 20, 1), bottom = ws_read_pixels(287, y - 5, 20, 1);
  EXPECT_NE(top, bottom);  // the down arrow is wide at the top, narrow at the bottom
  tap_row(0);
  EXPECT_EQ(write(stored("grp")), "#f");
  EXPECT_EQ(rows(), 2);
  EXPECT_TRUE(eq(list_ref(list_prop("lut"), 1), list_ref(entries, 2)));
}

TEST_F(InputPane, ProcedureUnderTheCondIsAskedOncePerBuild) {
  Calls asked;
  bool answer = false;
  put("cond", Value::procedure("cond", 0, 0, [&](std::span<const Value>) {
        asked.args.emplace_back();
        return Value(answer);
      }));
  put("v", Value("x"));
  build(list({entry("A", "v", sym("ascii"), Value("cond"))}));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(rows(), 0);
  answer = true;
  inputpane::makelist(g);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(rows(), 1);
}

TEST_F(InputPane, ShownValueOfChoicesAndOtherValues) {
  // The width of the value drawn at the right end of the row tells which text is shown.
  struct Case {
    Value type, value;
    int width;
  } cases[] = {
      {list({sym("choice"), "first", "second"}), Value(0), 40},
      {list({sym("choice"), "first", "second"}), Value(1), 48},
      {list({sym("choice"), "first", "second"}), Value("typed"), 40},
      {list({sym("choice"), "first", "second"}), Value(2), 0},
      {list({sym("choice"), "first", "second"}), Value(-1), 0},
      {list({sym("choice"), "first", "second"}), Value(0.5), 0},
      {sym("choice"), Value(0), 0},
      {sym("multichoice"), Value(0), 0},
      {sym("ascii"), Value("abc"), 24},
      {sym("ascii"), Value(12), 0},
      {sym("ascii"), Value(true), 0},
  };
  for (auto& c : cases) {
    put("v", c.value);
    // a label over half the width: the value sits on its own line when it is a text
    build(list({list({"Label", "v", c.type})}));
    redraw(g);
    int last = static_cast<int>(rows()) - 1;
    int y = static_cast<int>(row_y(last));
    EXPECT_EQ(count_rgb(160, y, 152, 1, {255, 255, 255}), c.width) << write(c.type) << " " << write(c.value);
  }
}

TEST_F(InputPane, ProcedureValueDrawsTheRightSide) {
  Calls drawn;
  Value marker = Value::procedure("marker", 7, 7, [&](std::span<const Value> a) {
    drawn.args.emplace_back(a.begin(), a.end());
    glgui::draw_box(Value(200), a[3], Value(10), a[5], Magenta);
    return Value::void_();
  });
  put("v", marker);
  build(list({entry("Label", "v", sym("display"))}));
  EXPECT_EQ(rows(), 1);
  redraw(g);
  ASSERT_EQ(drawn.size(), 1u);
  auto& a = drawn.args[0];
  EXPECT_TRUE(eq(a[0], g));
  EXPECT_EQ(write(a[1]), write(widget("InputPanelistw")));
  EXPECT_EQ(write(a[4]) + " " + write(a[5]) + " " + write(a[6]), "312.0 30.0 #f");
  int y = static_cast<int>(a[3].to_double());
  EXPECT_TRUE(near_rgb(rgb(205, y + 10), channels(Magenta)));
  EXPECT_TRUE(near_rgb(rgb(205, y), channels(LightGrey)));  // the separator comes after it
}

}  // namespace
}  // namespace tavimo::testing
