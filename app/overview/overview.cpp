/*
 * Builds the overview screen: a header row of column icons and a list of room rows. Tapping a row
 * left of x = 270 opens that room's waveforms. Further right, it opens the room's most urgent page
 * on the messaging screen through the alert_select slot. Page counts and top priorities per room
 * come from the alert records in "AlertMessages". room_pages caches a summary keyed on the
 * identity of the store entry and guards it with a mutex, so the rows' per-frame reads rescan only
 * after a write. highest_priority_message_row_get always rescans.
 */
#include "app/overview/overview.h"

#include <mutex>
#include <vector>

#include "app/overview/rows.h"
#include "app/resources/app_resources.h"
#include "app/shell/menu.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/buttons/list.h"
#include "gui/frame/glgui.h"
#include "gui/frame/pixmap.h"
#include "platform/gl_trace.h"
#include "store/store.h"

namespace tavimo {

namespace {

// This file's own copy of the "main" key, inside an anonymous namespace.
const Value& MAIN() {
  static const Value s("main");
  return s;
}

// The records of "AlertMessages" that can be pages (lists of four or more elements), with their
// index in the list; empty when the list is absent, false or empty.
struct Page {
  int64_t index;
  Value sender, priority;
};

// any reports a non-empty record list even when no record qualifies. index counts every record, so
// it matches list position.
std::vector<Page> pages(const Value& records, bool* any = nullptr) {
  std::vector<Page> out;
  if (any) *any = records.is_pair();
  int64_t i = 0;
  for (Value r = records; r.is_pair(); r = r.cdr(), ++i) {
    const Value& rec = r.car();
    // Element 1 is the sender (the room) and element 3 the priority.
    if (is_list(rec) && list_length(rec) >= 4) out.push_back({i, list_ref(rec, 1), list_ref(rec, 3)});
  }
  return out;
}

// A priority that is not a real number never wins.
bool higher(const Value& p, const Value& best) { return p.is_real() && num_gt(p, best); }

// Every row reads its room's pages at every frame. They are summed up for all rooms once per
// write of "AlertMessages": each write stores a fresh (value . time) entry, so the identity of
// the entry tells whether the summary still holds.
struct RoomPages {
  Value sender;
  int64_t count = 0;
  // -10 remains when none of the room's priorities is real and above -10.
  Value best = Value(-10);
};

struct PageSummary {
  Value entry = Value(false);  // the store entry the summary was made from
  bool any = false;
  std::vector<RoomPages> rooms;
};

PageSummary summarise(const Value& entry) {
  PageSummary s;
  s.entry = entry;
  // The entry is a (value . time) pair, and the records are its car.
  std::vector<Page> all = pages(entry.is_pair() ? entry.car() : Value(false), &s.any);
  // Walking from the end only changes the order of rooms; counts and maxima are the same either
  // way.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    RoomPages* r = nullptr;
    for (auto& known : s.rooms)
      if (equal(known.sender, it->sender)) r = &known;
    if (!r) r = &s.rooms.emplace_back(RoomPages{it->sender});
    ++r->count;
    if (higher(it->priority, r->best)) r->best = it->priority;
  }
  return s;
}

// The count and the highest priority of the room's pages: (0, 0) without any alert record,
// (0, -10) when the records hold pages of other rooms only.
std::pair<int64_t, Value> room_pages(const Value& room) {
  static std::mutex m;
  static PageSummary summary;
  // The lock makes the identity check and any rebuild a single step for concurrent callers.
  std::lock_guard<std::mutex> g(m);
  static const Value key("AlertMessages");
  Value entry = store_entry(MAIN(), key);
  // After a write the new entry is not identical, so the first read rebuilds the summary and later
  // reads reuse it.
  if (!entry.identical(summary.entry)) summary = summarise(entry);
  // No records at all give (0, 0), unlike the (0, -10) for records that hold only other rooms'
  // pages.
  if (!summary.any) return {0, Value(0)};
  for (const auto& r : summary.rooms)
    if (equal(r.sender, room)) return {r.count, r.best};
  return {0, Value(-10)};
}

void open_waveforms(int64_t index) {
  store_set(MAIN(), Value("waveform-room-idx"), Value(index));
  // Only traces that exist are cleared.
  for (const Value* t : {&client_state().widget.ecg_trace, &client_state().widget.pleth_trace,
                         &client_state().widget.co2_trace, &client_state().widget.art_trace})
    if (t->truthy()) gltrace::clear(*t);
  Value rooms = store_ref(MAIN(), Value("myRooms"));
  Value idx = store_ref(MAIN(), Value("waveform-room-idx"));
  if (is_list(rooms) && idx.is_fixnum() && idx.as_fixnum() >= 0 && idx.as_fixnum() < list_length(rooms)) {
    Value room = list_ref(rooms, idx.as_fixnum());
    // The chosen room's wave data is emptied, so the screen does not start from old samples.
    for (const char* key : {"ECG1", "PLETH", "CO2", "INVP1"}) store_clear(room, Value(key));
  }
  client_state().timing.last_wave_request = 0.0;
  client_state().timing.last_wave_update = 0.0;
  log_remote(Value("Screen: Waveforms"));
  client_state().ui.mode = MODE_WAVES;
}

void open_most_urgent_page(const Value& room, int type, const Value& x, const Value& y) {
  // A room without pages ignores the tap and keeps the current mode.
  if (page_number_get(room) == 0) return;
  if (client_state().screen.menu.truthy())
    glgui_widget_set(client_state().screen.menu, client_state().shell.navigation_bar, sym("value"), Value(0));
  log_remote(Value("Screen: Messaging"));
  client_state().ui.mode = MODE_MESSAGING;
  // The mode has already switched, even when the alert list is missing.
  if (!client_state().screen.messaging.truthy() || !client_state().widget.alert_list.truthy()) return;
  // Sets the list's current row to the most urgent page, then runs alert_select as if that row
  // were tapped. The slot is empty when messaging was not registered.
  glgui_widget_set(client_state().screen.messaging, client_state().widget.alert_list, sym("current"),
                   Value(highest_priority_message_row_get(room)));
  if (client_state().modules.alert_select)
    client_state().modules.alert_select(client_state().screen.messaging, client_state().widget.alert_list, type, x, y);
}

}  // namespace

int64_t page_number_get(const Value& room) { return room_pages(room).first; }

Value highest_priority_value_of_pages_get(const Value& room) { return room_pages(room).second; }

// Ties keep the later record, since only a strictly higher priority replaces the best so far. For
// priorities 5 at index 0 and 5 at index 2 the result is row 2. With no real priority above -10
// the result is 0, the first row.
int64_t highest_priority_message_row_get(const Value& room) {
  std::vector<Page> all = pages(store_ref(MAIN(), Value("AlertMessages")));
  Value best(-10);
  int64_t row = 0;
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (equal(it->sender, room) && higher(it->priority, best)) {
      best = it->priority;
      row = it->index;
    }
  return row;
}

void header_row(const Value& g, const Value& x, const Value& y) {
  auto icon = [&](const char* image, int dx, int dy) {
    return glgui_pixmap(g, num_add(x, Value(dx)), num_add(y, Value(dy)), app_resource(image));
  };
  auto colour = [&](const Value& id, const Value& c) { glgui_widget_set(g, id, sym("color"), c); };
  icon("location.img", 5, 0);
  icon("phase.img", 85, 0);
  client_state().overview.HRlabel = icon("hr.img", 150, 0);
  colour(client_state().overview.HRlabel, Green);
  client_state().overview.SPO2label = icon("spo2.img", 195, -3);
  colour(client_state().overview.SPO2label, White);
  client_state().overview.ETCO2label = icon("etco2.img", 235, -2);
  colour(client_state().overview.ETCO2label, Orange);
  client_state().overview.ALERTlabel = icon("alert.img", 280, 0);
  colour(client_state().overview.ALERTlabel, White);
}

void init_gui_overview() {
  client_state().screen.overview = make_glgui();
  int h = glgui_height_get();
  // Header baseline 51 pixels below the top (32 + 16 + 3).
  int yh = h - 32 - 16 - 3;
  header_row(client_state().screen.overview, Value(0), Value(yh));
  int w = glgui_width_get();
  // The list starts 3 pixels under the header: 320 high with 40-pixel rows, so eight rooms are
  // visible.
  client_state().overview.numeric_list =
      glgui_list(client_state().screen.overview, Value(0), Value(yh - 3 - 320), Value(w), Value(320), Value(40),
                 build_numeric_list(), Value::procedure("overview-callback", 5, 5, [](std::span<const Value> a) {
                   overview_callback(a[0], a[1], static_cast<int>(a[2].to_int()), a[3], a[4]);
                   return Value::void_();
                 }));
}

void overview_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y) {
  Value current = glgui_widget_get(g, wgt, sym("current"));
  if (!current.is_real()) return;
  // The current value is truncated to a whole index before the bounds check.
  int64_t index = fix(current).to_int();
  Value rooms = store_ref(MAIN(), Value("myRooms"));
  // The rows are rebuilt only with the room lists, so "myRooms" may have become shorter.
  if (!is_list(rooms) || index < 0 || index >= list_length(rooms)) return;
  // 270 splits the row just before the alert column, whose icon sits at x = 280.
  if (num_lt(x, Value(270)))
    open_waveforms(index);
  else
    open_most_urgent_page(list_ref(rooms, index), type, x, y);
}

}  // namespace tavimo
