// The input pane's constructor, its operations on a whole pane, and its editors driven by taps
// on rows, keys and buttons through glgui_event.
#include "core/log.h"
#include "core/timetext.h"
#include "gui/buttons/keypad.h"
#include "inputpane_fixture.h"

namespace tavimo::testing {
namespace {

// Every editor widget the pane builds. All of them must be hidden whenever no entry is being
// edited, which is checked after construction and again after OK.
const char* kEditors[] = {"InputPaneokw",   "InputPanecancelw", "InputPanekeypadw", "InputPanedatew",
                          "InputPanetimew", "InputPaneinputw",  "InputPanenotew",   "InputPanechoicew"};

// The pane is 300 wide and 400 high. With no editor open, the list alone fills the full height.
// The input field is 284 wide, 16 less than the width, and OK stands at x 260, 40 in from the
// right edge.
TEST_F(InputPane, ConstructorBuildsTheListAndHiddenEditors) {
  put("a", Value("1"));
  Value entries = list({entry("A", "a", sym("integer")), entry("B", "b", sym("date"))});
  build(entries, 300, 400);
  EXPECT_EQ(write(pane("InputPaneFullHeight")), "400");
  EXPECT_EQ(write(pane("InputPaneInput")), "#f");
  // The entry list must be the very object passed in (eq), while the store only has to match in
  // contents (equal).
  EXPECT_TRUE(equal(pane("InputPaneStore"), store));
  EXPECT_TRUE(eq(pane("InputPaneSrc"), entries));
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(wprop("InputPanelistw", "y") + " " + wprop("InputPanelistw", "h"), "0 400");
  EXPECT_TRUE(eq(list_prop("fnt"), blocks()));
  for (const char* k : kEditors) EXPECT_EQ(wprop(k, "hidden"), "#t") << k;
  // inputishidden answers #t while every editor is hidden.
  EXPECT_EQ(write(glgui::inputpane::inputishidden(g)), "#t");
  // Both text editors hold the focus even while hidden. A hardware key still reaches only the
  // visible one, as the note test shows.
  EXPECT_EQ(wprop("InputPaneinputw", "focus") + wprop("InputPanenotew", "focus"), "#t#t");
  EXPECT_EQ(wprop("InputPaneinputw", "align"), std::to_string(GUI_ALIGNCENTER));
  EXPECT_EQ(wprop("InputPaneinputw", "w"), "284");
  EXPECT_EQ(wprop("InputPaneokw", "x"), "260");
  EXPECT_EQ(wprop("InputPanekeypadw", "keypad"), write(inputpane::keypad::ascii));
  // The pickers report through the pane's own date and time callbacks. These write the picked
  // value into the input label.
  EXPECT_TRUE(eq(wget(g, widget("InputPanedatew"), "callback"), glgui::inputpane::datecallback_handle()));
  EXPECT_TRUE(eq(wget(g, widget("InputPanetimew"), "callback"), glgui::inputpane::timecallback_handle()));
  redraw(g);
  // empty row stripes below two rows, nothing of the editors
  EXPECT_FALSE(any_lit(0, 0, 280, 300, 70));
  EXPECT_TRUE(any_lit(0, 340, 300, 60, 70));
}

// An entry's fourth field names the id it belongs under. insert puts it after each entry with that
// id whose type is the bare submenu symbol, so C follows S1 and S2 but not S3. An entry without
// that field goes to the front.
TEST_F(InputPane, InsertPlacesEntriesByTheirCond) {
  Value s1 = entry("S1", "s", sym("submenu")), s2 = entry("S2", "s", sym("submenu")),
        s3 = entry("S3", "s", list({sym("submenu")})), x = entry("X", "x", sym("ascii"));
  build(list({s1, x, s2, s3}));
  Value front = entry("F", "f", sym("ascii"));
  glgui_inputpane_insert(g, front);
  EXPECT_TRUE(eq(pane("InputPaneSrc").car(), front));
  Value child = entry("C", "c", sym("ascii"), Value("s"));
  glgui_inputpane_insert(g, child);
  auto names = [&] {
    std::string s;
    for (auto& e : list_to_vector(pane("InputPaneSrc"))) s += inputentry::label(e).utf8() + " ";
    return s;
  };
  EXPECT_EQ(names(), "F S1 C X S2 C S3 ");
  // A cond that matches no entry inserts nothing at all, not even at the front.
  glgui_inputpane_insert(g, entry("N", "n", sym("ascii"), Value("nowhere")));
  EXPECT_EQ(names(), "F S1 C X S2 C S3 ");
  EXPECT_EQ(rows(), 5);  // F S1 X S2 S3; the children stay folded
}

// While grp is folded, the rows are only Alpha, Beta and Group. The search still looks through
// every entry, children included.
TEST_F(InputPane, SearchUnfoldsAndScrollsTheMatchToTheTop) {
  Value entries =
      list({entry("Alpha", "a", sym("ascii")), entry("Beta", "b", sym("ascii")), entry("Group", "grp", sym("submenu")),
            entry("Gamma", "c", sym("ascii"), Value("grp")), entry("Delta", "d", sym("ascii"), Value("grp")),
            entry("Hidden kiwi", "k", sym("ascii"), Value("grp"))});
  for (const char* k : {"a", "b", "c", "d", "k"}) put(k, Value("v"));
  build(entries);
  EXPECT_EQ(rows(), 3);
  glgui_widget_set(g, widget("InputPanelistw"), sym("current"), Value(1));
  // The search ignores case. Finding Delta, a child of grp, stores grp as #t to unfold it. It then
  // scrolls so that Delta, index 4 of Alpha Beta Group Gamma Delta, is the top row, and clears the
  // current row.
  EXPECT_TRUE(glgui_inputpane_search(g, Value("DELTA")));
  EXPECT_EQ(write(stored("grp")), "#t");
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "4");
  EXPECT_EQ(wprop("InputPanelistw", "current"), "-1");
  // Part of a label is enough: "KIW" finds "Hidden kiwi", the sixth row, so the offset is 5.
  EXPECT_TRUE(glgui_inputpane_search(g, Value("KIW")));
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "5");
  // With no match the search returns false, but still scrolls back to the top and clears the
  // current row.
  EXPECT_FALSE(glgui_inputpane_search(g, Value("zebra")));
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "0");
  EXPECT_EQ(wprop("InputPanelistw", "current"), "-1");
  // A pane built without entries finds nothing.
  build(Value::null());
  EXPECT_FALSE(glgui_inputpane_search(g, Value("a")));
}

// An image label (width, height, image, texture coordinates) takes a row but is not searched as
// text. So "16" finds nothing, while "kiw" finds Kiwi in the second row.
TEST_F(InputPane, SearchPassesOverImageLabels) {
  Value image = list({Value(16), Value(16), glgui_builtin("glgui:box"), 0.1, 0.1, 0.9, 0.9});
  put("k", Value("v"));
  build(list({list({image, "i", sym("ascii")}), entry("Kiwi", "k", sym("ascii"))}));
  EXPECT_EQ(rows(), 2);
  EXPECT_TRUE(glgui_inputpane_search(g, Value("kiw")));
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "1");
  EXPECT_FALSE(glgui_inputpane_search(g, Value("16")));
}

// Expand and collapse touch only entries typed as the bare submenu symbol. L, typed as a list
// holding submenu, keeps its stored #t through both collapses.
TEST_F(InputPane, ExpandAndCollapseReachBareSubmenusOnly) {
  build(list({entry("S1", "s1", sym("submenu")), entry("S2", "s2", sym("submenu")),
              entry("L", "l", list({sym("submenu")})), entry("X", "x", sym("ascii"))}));
  put("l", Value(true));
  glgui_inputpane_expand(g);
  EXPECT_EQ(write(stored("s1")) + write(stored("s2")), "#t#t");
  glgui_inputpane_collapse(g);
  EXPECT_EQ(write(stored("s1")) + write(stored("s2")) + write(stored("l")), "#f#f#t");
  glgui_inputpane_collapse(g);
  EXPECT_EQ(write(stored("l")), "#t");
}

// The hook takes two arguments and is called after OK with the pane and the store.
TEST_F(InputPane, IntegerEditorStoresTheTypedText) {
  Calls hook;
  Value e = entry("Count", "n", sym("integer"), Value(false), hook.proc(2));
  put("n", Value("7"));
  build(list({entry("Other", "o", sym("ascii")), e}));
  tap_row(1);
  EXPECT_EQ(write(pane("InputPaneInputID")), "\"n\"");
  EXPECT_EQ(write(pane("InputPaneInput")), "#t");
  EXPECT_EQ(write(glgui::inputpane::inputishidden(g)), "#f");
  // The list keeps only 224 .. 480, the upper part of the pane. The input field sits below it at
  // 184 and the keypad below that.
  EXPECT_EQ(wprop("InputPanelistw", "y") + " " + wprop("InputPanelistw", "h"), "224 256");
  EXPECT_EQ(
      wprop("InputPaneinputw", "hidden") + wprop("InputPanenotew", "hidden") + wprop("InputPanekeypadw", "hidden"),
      "#f#t#f");
  EXPECT_EQ(wprop("InputPaneinputw", "y"), "184");
  EXPECT_EQ(wprop("InputPaneinputw", "label"), "\"\"");  // opens empty, whatever is stored
  EXPECT_EQ(wprop("InputPanekeypadw", "keypad"), write(inputpane::keypad::integer));
  pad(1, 0);  // 4
  pad(0, 1);  // 2
  EXPECT_EQ(wprop("InputPaneinputw", "label"), "\"42\"");
  redraw(g);
  // The input field's background at (12, 186), just above its bottom edge at 184, is drawn in the
  // focus colour.
  EXPECT_TRUE(near_rgb(rgb(12, 186), channels(inputpane::focuscolor)));  // the input label
  ok();
  // The typed text is stored as a string, even for an integer entry.
  EXPECT_EQ(write(stored("n")), "\"42\"");
  // prevkey and prevvalue keep the id and the value it had before this OK, here "7".
  EXPECT_EQ(write(inputpane::prevkey) + " " + write(inputpane::prevvalue), "\"n\" \"7\"");
  ASSERT_EQ(hook.size(), 1u);
  EXPECT_TRUE(eq(hook.args[0][0], g));
  EXPECT_TRUE(equal(hook.args[0][1], store));
  EXPECT_EQ(wprop("InputPanelistw", "current"), "-1");
  for (const char* k : kEditors) EXPECT_EQ(wprop(k, "hidden"), "#t") << k;
  // Closing gives the list the whole height again, 0 .. 480.
  EXPECT_EQ(wprop("InputPanelistw", "y") + " " + wprop("InputPanelistw", "h"), "0 480");
  // OK with nothing typed keeps the value, and still reports the entry
  tap_row(1);
  ok();
  EXPECT_EQ(write(stored("n")), "\"42\"");
  // prevvalue is now "42", the value before this second OK.
  EXPECT_EQ(write(inputpane::prevkey) + " " + write(inputpane::prevvalue), "\"n\" \"42\"");
  EXPECT_EQ(hook.size(), 2u);
  // a key that leaves the text as it was (delete on an empty text) is no entry either
  tap_row(1);
  key(g, EVENT_KEYBACKSPACE);
  ok();
  EXPECT_EQ(write(stored("n")), "\"42\"");
}

// Editing a text down to empty removes the value: the store then reads #f for that id. An editor
// left untouched keeps the value instead.
TEST_F(InputPane, AnEmptiedTextRemovesTheValue) {
  put("a", Value("keep"));
  put("t", Value("note"));
  build(list({entry("A", "a", sym("ascii")), entry("T", "t", sym("note"))}));
  tap_row(0);
  key(g, 'x');
  key(g, EVENT_KEYBACKSPACE);
  // After typing x and deleting it, the label is as empty as an untouched editor's. What differs
  // is that a key changed the text.
  EXPECT_EQ(wprop("InputPaneinputw", "label"), "\"\"");
  ok();
  EXPECT_EQ(write(stored("a")), "#f");
  // the note editor opens with the stored text: deleting all of it empties the entry
  tap_row(1);
  for (int i = 0; i < 4; i++) key(g, EVENT_KEYBACKSPACE);
  ok();
  EXPECT_EQ(write(stored("t")), "#f");
  // an untouched editor after a cancelled edit: the mark of the cancelled typing is gone
  put("a", Value("again"));
  tap_row(0);
  key(g, 'y');
  cancel();
  tap_row(0);
  ok();
  EXPECT_EQ(write(stored("a")), "\"again\"");
}

// Real entries get the real keypad. Notes get their own multi-line field over the ascii keypad.
TEST_F(InputPane, RealAndNoteEditors) {
  put("t", Value("old text"));
  build(list({entry("R", "r", sym("real")), entry("T", "t", sym("note"))}));
  tap_row(0);
  EXPECT_EQ(wprop("InputPanekeypadw", "keypad"), write(inputpane::keypad::real));
  tap_key(g, 107, 36);  // ".", the left one of the two keys centred in the bottom row
  pad(0, 0);            // 1
  ok();
  // The typed ".1" is stored exactly as it reads, with no leading zero added.
  EXPECT_EQ(write(stored("r")), "\".1\"");
  tap_row(1);
  // The note editor leaves the list less room than the input field does: 246 .. 480 instead of 224
  // .. 480.
  EXPECT_EQ(wprop("InputPanelistw", "y") + " " + wprop("InputPanelistw", "h"), "246 234");
  EXPECT_EQ(wprop("InputPanenotew", "hidden") + wprop("InputPaneinputw", "hidden"), "#f#t");
  // Unlike the input field, the note field opens showing the stored text.
  EXPECT_EQ(wprop("InputPanenotew", "y") + " " + wprop("InputPanenotew", "label"), "184 \"old text\"");
  EXPECT_EQ(wprop("InputPanekeypadw", "keypad"), write(inputpane::keypad::ascii));
  key(g, 'X');  // a hardware key reaches the visible note label only
  EXPECT_EQ(wprop("InputPanenotew", "label"), "\"old textX\"");
  EXPECT_EQ(wprop("InputPaneinputw", "label"), "\"\"");
  ok();
  EXPECT_EQ(write(stored("t")), "\"old textX\"");
}

TEST_F(InputPane, CancelKeepsTheStoreAndDropsTheHighlight) {
  put("a", Value("keep"));
  build(list({entry("A", "a", sym("ascii"))}));
  Rgb focus = channels(inputpane::focuscolor);
  tap_row(0);
  redraw(g);
  // While its row is being edited, the row's right side at x 250, 12 above the row's y, shows the
  // focus colour.
  EXPECT_TRUE(near_rgb(rgb(250, static_cast<int>(row_y(0)) + 12), focus));
  key(g, 'z');
  cancel();
  EXPECT_EQ(write(stored("a")), "\"keep\"");
  EXPECT_EQ(wprop("InputPaneinputw", "label"), "\"\"");
  // Cancel clears the current row, and that is what removes the highlight on the next frame.
  EXPECT_EQ(wprop("InputPanelistw", "current"), "-1");
  EXPECT_EQ(write(glgui::inputpane::inputishidden(g)), "#t");
  // the rows are built again without a current entry: none is drawn in the focus colour
  redraw(g);
  EXPECT_FALSE(near_rgb(rgb(250, static_cast<int>(row_y(0)) + 12), focus));
  EXPECT_FALSE(near_rgb(rgb(30, static_cast<int>(row_y(0)) + 12), focus));
}

// A date entry opens the date picker alone, at x 30.
TEST_F(InputPane, DateEditorReadsAndWritesDateTexts) {
  put("d", Value("05-03-2024"));
  build(list({entry("Day", "d", sym("date"))}));
  tap_row(0);
  Value datew = widget("InputPanedatew");
  EXPECT_EQ(wprop("InputPanedatew", "hidden") + wprop("InputPanetimew", "hidden"), "#f#t");
  EXPECT_EQ(wprop("InputPanedatew", "x"), "30");
  // The stored text is read with the day-month-year pattern into the picker's value in seconds.
  EXPECT_TRUE(equal(wget(g, datew, "value"), string_to_seconds("05-03-2024", "%d-%m-%Y")));
  EXPECT_EQ(wprop("InputPaneinputw", "label"), "\"\"");
  // the picker reports a new day
  glgui_widget_set(g, datew, sym("value"), string_to_seconds("06-03-2024", "%d-%m-%Y"));
  // The picker's callback is called as the picker would call it, with the pane and the picker.
  wget(g, datew, "callback")(g, datew);
  EXPECT_EQ(wprop("InputPaneinputw", "label"), "\"06-03-2024\"");
  ok();
  // OK stores the text the callback wrote, not the picker's seconds.
  EXPECT_EQ(write(stored("d")), "\"06-03-2024\"");
}

// A datetime entry shows both pickers: date at x 0, time at x 229 and y 40. A time entry shows the
// time picker alone, at x 115 and y 20.
TEST_F(InputPane, DatetimeAndTimeEditors) {
  put("dt", Value("24-12-2023 18:45"));
  put("t", Value("07:30"));
  build(list({entry("When", "dt", sym("datetime")), entry("At", "t", sym("time"))}));
  tap_row(0);
  Value datew = widget("InputPanedatew"), timew = widget("InputPanetimew");
  EXPECT_EQ(wprop("InputPanedatew", "hidden") + wprop("InputPanetimew", "hidden"), "#f#f");
  EXPECT_EQ(wprop("InputPanedatew", "x") + " " + wprop("InputPanetimew", "x") + " " + wprop("InputPanetimew", "y"),
            "0 229 40");
  Value both = string_to_seconds("24-12-2023 18:45", "%d-%m-%Y %H:%M");
  // The time picker takes the whole datetime in seconds, date included.
  EXPECT_TRUE(equal(wget(g, timew, "value"), both));
  // 6 * 3600 + 5 * 60 = 21900 seconds, which is 06:05. The callback replaces only the time part of
  // the label and keeps 24-12-2023.
  glgui_widget_set(g, timew, sym("value"), Value(6 * 3600 + 5 * 60));
  wget(g, timew, "callback")(g, timew);
  EXPECT_EQ(wprop("InputPaneinputw", "label"), "\"24-12-2023 06:05\"");
  // The date callback in turn replaces only the day and keeps the 06:05 just picked.
  glgui_widget_set(g, datew, sym("value"), string_to_seconds("01-02-2025", "%d-%m-%Y"));
  wget(g, datew, "callback")(g, datew);
  EXPECT_EQ(wprop("InputPaneinputw", "label"), "\"01-02-2025 06:05\"");
  ok();
  EXPECT_EQ(write(stored("dt")), "\"01-02-2025 06:05\"");

  tap_row(1);
  EXPECT_EQ(wprop("InputPanedatew", "hidden") + wprop("InputPanetimew", "hidden"), "#t#f");
  EXPECT_EQ(wprop("InputPanetimew", "x") + " " + wprop("InputPanetimew", "y"), "115 20");
  EXPECT_EQ(write(wget(g, timew, "value")), "27000");  // 07:30 on 1 January 1970
  // For a time entry the callback writes the time alone, as HH:MM.
  wget(g, timew, "callback")(g, timew);
  EXPECT_EQ(wprop("InputPaneinputw", "label"), "\"07:30\"");
}

// d has no stored value and n holds a number. Opening either one leaves the date picker on the
// 10-10-2020 set beforehand.
TEST_F(InputPane, PickerEditorWithoutValueAndWithForeignValues) {
  put("n", Value(12));  // not a text: the pickers stay as they are
  build(list({entry("D", "d", sym("date")), entry("N", "n", sym("date"))}));
  Value datew = widget("InputPanedatew");
  glgui_widget_set(g, datew, sym("value"), string_to_seconds("10-10-2020", "%d-%m-%Y"));
  Value before = wget(g, datew, "value");
  tap_row(0);
  EXPECT_TRUE(equal(wget(g, datew, "value"), before));
  tap_row(1);
  EXPECT_TRUE(equal(wget(g, datew, "value"), before));
  ok();
  EXPECT_EQ(write(stored("n")), "12");  // nothing picked: OK keeps the value
}

// Each unreadable text logs one warning naming the id, the type and the text, and leaves both
// pickers where they were.
TEST_F(InputPane, UnreadableDateOrTimeTextsLeaveThePickersAlone) {
  std::vector<std::string> logged;
  // The warnings are caught by a sink that records type and message. The sink is removed once all
  // three rows are done.
  log_set_sink([&](const std::string& type, const std::string& msg) { logged.push_back(type + " " + msg); });
  put("d", Value("31-31-2024"));
  put("t", Value("soon"));
  put("dt", Value("24-12-2023"));  // a date without its time
  build(list({entry("D", "d", sym("date")), entry("T", "t", sym("time")), entry("DT", "dt", sym("datetime"))}));
  Value datew = widget("InputPanedatew"), timew = widget("InputPanetimew");
  glgui_widget_set(g, datew, sym("value"), string_to_seconds("10-10-2020", "%d-%m-%Y"));
  glgui_widget_set(g, timew, sym("value"), Value(3600));
  Value date_before = wget(g, datew, "value");
  // cancel closes each editor before the next row is tapped.
  for (int row = 0; row < 3; row++) {
    tap_row(row);
    EXPECT_TRUE(equal(wget(g, datew, "value"), date_before)) << row;
    EXPECT_EQ(write(wget(g, timew, "value")), "3600") << row;
    cancel();
  }
  log_set_sink(nullptr);
  EXPECT_EQ(logged, (std::vector<std::string>{
                        "WARNING inputpane: stored value of d does not read as date: 31-31-2024",
                        "WARNING inputpane: stored value of t does not read as time: soon",
                        "WARNING inputpane: stored value of dt does not read as datetime: 24-12-2023",
                    }));
  // the wheels still show the date they had, not one in 2106
  EXPECT_EQ(write(wget(g, wget(g, datew, "yearwheel"), "value")), "2020");
}

// The choice editor lists the options in order, with none current. A tap on an option writes it
// into the input label.
TEST_F(InputPane, ChoiceEditors) {
  put("c", Value(1));
  build(list({entry("Pick", "c", list({sym("choice"), "a", "b", "c"})),
              entry("Many", "m", list({sym("multichoice"), "a", "b", "c"}))}));
  tap_row(0);
  Value choicew = widget("InputPanechoicew");
  // No option is preselected, even though c holds 1.
  EXPECT_EQ(wprop("InputPanechoicew", "hidden") + wprop("InputPanechoicew", "current"), "#f-1");
  EXPECT_EQ(list_length(wget(g, choicew, "list")), 3);
  // The choice list keeps the entry's whole type list, kind symbol included.
  EXPECT_EQ(wprop("InputPanechoicew", "choicetype"), "(choice \"a\" \"b\" \"c\")");
  redraw(g);
  // options in order, none highlighted: "a" in the top row of the choice list (48 .. 176)
  EXPECT_EQ(count_rgb(0, 160, 30, 1, {255, 255, 255}), 8);
  EXPECT_FALSE(near_rgb(rgb(100, 160), channels(color_shade(White, Value(0.4)))));
  // Options stand in rows of 32 below the list's top at 176. Option k is tapped at its middle, 176
  // - 16 - 32k: 160 for "a", 128 for "b".
  auto option = [&](int k) { tap(g, 100, 176 - 16 - 32 * k); };
  option(1);
  option(0);
  // A single choice keeps only the last option tapped.
  EXPECT_EQ(wprop("InputPaneinputw", "label"), "\"a\"");
  redraw(g);
  // The tapped option's row is drawn in White shaded 0.4.
  EXPECT_TRUE(near_rgb(rgb(100, 168), channels(color_shade(White, Value(0.4)))));
  ok();
  EXPECT_EQ(write(stored("c")), "\"a\"");
  tap_row(1);
  option(1);
  option(0);
  option(1);
  // A multichoice joins every tap with commas, in order, repeats included.
  EXPECT_EQ(wprop("InputPaneinputw", "label"), "\"b,a,b\"");
  ok();
  EXPECT_EQ(write(stored("m")), "\"b,a,b\"");
  // no option tapped: both kinds keep their value
  tap_row(0);
  ok();
  tap_row(1);
  ok();
  EXPECT_EQ(write(stored("c")) + " " + write(stored("m")), "\"a\" \"b,a,b\"");
}

// Twenty entries in 32-pixel rows, with the list scrolled by 3 before an editor opens.
TEST_F(InputPane, OpeningScrollsTheEntryIntoViewAndClosingRestores) {
  ListBuilder lb;
  for (int i = 0; i < 20; i++) {
    std::string id = "e" + std::to_string(i);
    lb.push(entry(id.c_str(), id.c_str(), sym("ascii")));
    put(id.c_str(), Value("v"));
  }
  build(lb.finish());
  glgui_widget_set(g, widget("InputPanelistw"), sym("offset"), Value(3));
  tap_row(12);  // entry 15: below the 8 rows of the shortened list
  EXPECT_EQ(wprop("InputPanelistw", "current"), "15");
  // The offset at opening is saved in InputPaneOffset so that closing can restore it.
  EXPECT_EQ(write(pane("InputPaneOffset")), "3");
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "8");  // 15 - (256 / 32 - 1)
  cancel();
  // Cancel restores the saved offset, 3.
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "3");
  tap_row(2);  // entry 5 stays in view: no scrolling
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "3");
  // To top while an editor is open also replaces the offset that closing restores, so OK then
  // leaves the list at 0.
  glgui_inputpane_to_top(g);
  ok();
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "0");
}

TEST_F(InputPane, EachPaneKeepsItsOwnSavedOffset) {
  ListBuilder lb;
  for (int i = 0; i < 20; i++) lb.push(entry("E", ("e" + std::to_string(i)).c_str(), sym("ascii")));
  Value entries = lb.finish();
  build(entries);
  Value first = g;
  glgui_widget_set(g, widget("InputPanelistw"), sym("offset"), Value(5));
  tap_row(0);
  // Reset closes the open editor and puts back the offset saved when it opened, 5.
  glgui_inputpane_reset(g, entries);
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "5");
  EXPECT_EQ(write(glgui::inputpane::inputishidden(g)), "#t");
  // a second pane starts at the top, and its own editor and scrolling leave the first alone
  build(entries);
  Value second = g;
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "0");
  glgui_widget_set(g, widget("InputPanelistw"), sym("offset"), Value(2));
  tap_row(0);
  cancel();
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "2");
  // The second pane's to-top must not reach the first, as the next reset checks.
  glgui_inputpane_to_top(g);
  g = first;
  glgui_inputpane_reset(g, entries);
  // The first pane still restores its own 5.
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "5");
  // To top on a closed pane changes what a later reset restores, here 0.
  glgui_inputpane_to_top(g);
  glgui_inputpane_reset(g, entries);
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "0");
  g = second;
  // The second pane restores the 0 its own to-top left.
  glgui_inputpane_reset(g, entries);
  EXPECT_EQ(wprop("InputPanelistw", "offset"), "0");
}

// Rows that open no editor close an open one. The submenu toggles its stored flag, Run calls its
// procedure, Idle has none, and Show only displays. Each time the editor hides and the list
// returns to y 0.
TEST_F(InputPane, SubmenuActionAndDisplayRowsCloseTheEditor) {
  Calls action;
  build(list({entry("Edit", "a", sym("ascii")), entry("Group", "grp", sym("submenu")),
              entry("Run", "run", sym("action"), Value(false), action.proc(2)), entry("Idle", "idle", sym("action")),
              entry("Show", "show", sym("display"))}));
  struct Case {
    int row;
    const char* flag;
  } cases[] = {{1, "#t"}, {2, "#t"}, {3, "#t"}, {4, "#t"}};
  for (auto& c : cases) {
    tap_row(0);
    ASSERT_EQ(write(glgui::inputpane::inputishidden(g)), "#f");
    tap_row(c.row);
    EXPECT_EQ(write(glgui::inputpane::inputishidden(g)), c.flag) << c.row;
    EXPECT_EQ(wprop("InputPanelistw", "y"), "0") << c.row;
  }
  // Only Run has a procedure, so there is one call, with the store as its second argument.
  EXPECT_EQ(action.size(), 1u);
  EXPECT_TRUE(equal(action.args[0][1], store));
  // grp was tapped once in the loop, so it reads #t.
  EXPECT_EQ(write(stored("grp")), "#t");
  tap_row(1);
  EXPECT_EQ(write(stored("grp")), "#f");  // twice: as it was
  EXPECT_EQ(write(stored("a")), "#f");    // nothing was stored by closing
}

// An application can open an editor itself by setting InputPaneInputID and calling showinput with
// a type.
TEST_F(InputPane, OkAfterAnEditorOpenedByTheApplication) {
  build(list({entry("A", "a", sym("ascii"))}));
  glgui_set(g, Value("InputPaneInputID"), Value("a"));
  glgui::inputpane::showinput(g, sym("ascii"));
  key(g, 'q');
  ok();  // no row is current: stored all the same, without a hook
  EXPECT_EQ(write(stored("a")), "\"q\"");
  // For the action type, the list gives up only the lowest 64 pixels: it spans 64 .. 480.
  glgui::inputpane::showinput(g, sym("action"));
  EXPECT_EQ(wprop("InputPanelistw", "y") + " " + wprop("InputPanelistw", "h"), "64 416");
}

// With the integer editor open, the frame shows cancel at the bottom left, OK at the bottom right,
// the keypad above them, and the edited row in the focus colour.
TEST_F(InputPane, OpenEditorFrame) {
  build(list({entry("A", "a", sym("integer"))}));
  tap_row(0);
  redraw(g);
  EXPECT_TRUE(any_lit(5, 5, 35, 35, 100));    // cancel
  EXPECT_TRUE(any_lit(280, 5, 35, 35, 100));  // OK
  EXPECT_TRUE(any_lit(0, 60, 320, 110, 30));  // keypad
  EXPECT_TRUE(near_rgb(rgb(250, static_cast<int>(row_y(0)) + 12), channels(inputpane::focuscolor)));
}

}  // namespace
}  // namespace tavimo::testing
