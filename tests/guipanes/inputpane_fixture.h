// An input pane of 320 x 480 at the origin in the solid block font (8-pixel characters), its
// values in a fresh data store, driven through glgui_event. The clock reads local time as UTC.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

#include "gui/panes/inputentry.h"
#include "gui/panes/inputpane.h"
#include "panes_fixture.h"
#include "store/store.h"

namespace tavimo::testing {

class InputPane : public Panes {
 protected:
  Value g, store;

  void SetUp() override {
    Panes::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    static int serial = 0;
    store = Value("inputpane-test-" + std::to_string(++serial));
    make_store(store);
    inputpane::prevkey = Value(false);
    inputpane::prevvalue = Value(false);
  }

  void build(const Value& entries, int w = 320, int h = 480) {
    g = make_glgui_inputpane(Value(0), Value(0), Value(w), Value(h), blocks(), store, entries);
  }

  Value pane(const char* key) { return glgui_get(g, Value(key)); }
  Value widget(const char* key) { return pane(key); }
  std::string wprop(const char* key, const char* p) { return prop(g, widget(key), p); }
  Value list_prop(const char* p) { return wget(g, widget("InputPanelistw"), p); }
  int64_t rows() { return list_length(list_prop("list")); }
  Value stored(const char* key) { return store_ref(store, Value(key), Value(false)); }
  void put(const char* key, const Value& v) { store_set(store, Value(key), v); }

  // The vertical centre of the k-th visible row (0 = top) of the entry list as it stands.
  double row_y(int k) {
    double ly = list_prop("y").to_double(), lh = list_prop("h").to_double();
    int n = static_cast<int>(lh / 32);
    double rem = lh - 32.0 * n;
    return ly + rem / 2 + (n - 1 - k) * 32 + 16;
  }
  void tap_row(int k) { tap(g, 100, row_y(k)); }
  void ok() { tap(g, 297, 22); }
  void cancel() { tap(g, 22, 22); }
  // A key of a keypad of rows of three keys 106.7 wide and 40 high at (0, 16): row 0 is the top.
  void pad(int row, int col) { tap_key(g, 53 + 106.7 * col, 156 - 40 * row); }
};

// An entry (label id type [cond [hook]]).
inline Value entry(const char* label, const char* id, const Value& type) { return list({label, id, type}); }
inline Value entry(const char* label, const char* id, const Value& type, const Value& cond,
                   const Value& hook = Value(false)) {
  return list({label, id, type, cond, hook});
}

}  // namespace tavimo::testing
