/*
 * Builds the trends screen and fills it from a room's store. load_trends asks the server for the
 * room's trend vectors, and store_trend_vectors keeps each one it recognises under its "-trend"
 * key. draw_trend then feeds each vector's newest samples into that trend's trace and moves the
 * trend's label. Traces live in client_state().ui.trend_traces and labels in
 * client_state().rooms.trend_labels, both in trend_source_names order, so an index i ties together
 * a source name, a colour, a label text and a chart. load_trends does nothing until
 * init_gui_trends has set screen.trends.
 */
#include "app/rooms/trends.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/resources/app_resources.h"
#include "app/rooms/waves.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "comms/rpc_client.h"
#include "core/log.h"
#include "core/number.h"
#include "core/numtext.h"
#include "core/timetext.h"
#include "gui/buttons/button.h"
#include "gui/display/trace.h"
#include "gui/frame/box.h"
#include "gui/frame/glgui.h"
#include "gui/frame/label.h"
#include "platform/gl_trace.h"
#include "store/store.h"

namespace tavimo {

// trend_key(i) appends "-trend" to entry i, so "spo2" is stored and read as "spo2-trend".
const std::array<const char*, TREND_COUNT> trend_source_names = {
    "hr_ecg", "pr",  "spo2",  "co2_et", "nibp_sys", "nibp_dia", "nibp_mean", "p1_sys", "p1_dia", "p1_mean",
    "co2_rr", "bis", "temp1", "o2_et",  "o2_fi",    "n2o_et",   "n2o_fi",    "aa_et",  "aa_fi"};

namespace {

constexpr int kLarge = 13;  // the first 13 trends share the large chart

// An empty text still gets a label widget, which draw_trend moves and shows like the others but
// which displays nothing; nibp_sys and nibp_dia, for instance, carry no name beside their red
// traces.
const std::array<const char*, TREND_COUNT> kLabelTexts = {
    "HR", "PR", "SpO2", "etCO2", "", "", "NIBPm", "", "", "ARTm", "RR", "BIS", "Temp", "O2", "", "N2O", "", "AA", ""};

// Built anew on each call, one colour per index in trend_source_names order; six pressure trends
// (indices 4 to 9) share Red, and Yellow serves both bis and aa_fi.
std::array<Value, TREND_COUNT> trend_colours() {
  return {Green, LightGreen, White,   Orange,    Red,      Red,       Red,      Red,         Red,   Red,
          Blue,  Yellow,     DarkRed, LightGray, DarkGray, LightBlue, DarkBlue, LightYellow, Yellow};
}

// The store of the client's own keys, never written with trends nor read for them as a room.
const Value& MAIN() {
  static const Value s("main");
  return s;
}

std::string trend_key(int i) { return std::string(trend_source_names[i]) + "-trend"; }

bool trend_vector_p(const Value& v) { return v.is_hvector() && v.hkind() == HKind::F32; }

// The chart's base line in pixels from the bottom.
int base_of(int i) {
  // On a screen 480 high b is 248: the large chart spans 248 to 448, and the small one spans 138
  // to 238, 10 pixels lower.
  const int b = glgui_height_get() - 32 - 200;
  return i < kLarge ? b : b - 110;
}

// Copies float k out of the vector's raw bytes, so no pointer cast is needed; the callers keep k
// below hlength().
float sample_at(const Value& vec, size_t k) {
  float f;
  std::memcpy(&f, vec.bytes().data() + k * sizeof(float), sizeof f);
  return f;
}

// Wraps a handler as a procedure of exactly five arguments (g, widget, type, x, y) whose type is
// converted to int; the procedure always returns void.
Value callback(const char* name, void (*f)(const Value&, const Value&, int, const Value&, const Value&)) {
  return Value::procedure(name, 5, 5, [f](std::span<const Value> a) {
    f(a[0], a[1], static_cast<int>(a[2].to_int()), a[3], a[4]);
    return Value::void_();
  });
}

void store_trend_vectors(const Value& room, const Value& reply) {
  if (equal(room, MAIN())) {
    log_warning("GETTRENDS: the trends of a room named main are not stored");
    return;
  }
  int skipped = 0;
  // The newest samples of each vector of the reply, cut once however often the reply gives it.
  std::vector<std::pair<Value, Value>> cut;
  // Returns v itself when it holds at most TREND_SAMPLES_KEPT samples. Otherwise it copies the
  // last 1800 floats into a new vector, for example indices 200 to 1999 of a 2000-sample vector.
  // The copy is remembered by identity in cut, so one vector given under several keys yields one
  // shared tail.
  auto newest = [&cut](const Value& v) {
    if (v.hlength() <= TREND_SAMPLES_KEPT) return v;
    for (const auto& [from, to] : cut)
      if (from.identical(v)) return to;
    Value tail = Value::hvector(HKind::F32, TREND_SAMPLES_KEPT);
    std::memcpy(tail.bytes().data(), v.bytes().data() + (v.hlength() - TREND_SAMPLES_KEPT) * sizeof(float),
                TREND_SAMPLES_KEPT * sizeof(float));
    cut.emplace_back(v, tail);
    return tail;
  };
  // An element is counted as skipped when it is not a list of at least two items with a string
  // key, when its second item is not an F32 vector, or when its key matches none of the nineteen
  // trend keys.
  for (Value p = reply; p.is_pair(); p = p.cdr()) {
    const Value& kv = p.car();
    bool stored = false;
    if (is_list(kv) && list_length(kv) >= 2 && kv.car().is_string() && trend_vector_p(list_ref(kv, 1))) {
      const std::string k = kv.car().utf8();
      for (int i = 0; i < TREND_COUNT && !stored; ++i)
        if (k == trend_key(i)) {
          store_set(room, kv.car(), newest(list_ref(kv, 1)));
          stored = true;
        }
    }
    if (!stored) ++skipped;
  }
  if (skipped > 0) log_warning("GETTRENDS: skipped " + std::to_string(skipped) + " elements that are not trends");
}

void draw_trend(const Value& room, int i, const Value& trace, const Value& label) {
  // For a room named main, data is false and fails the vector test, so the function returns before
  // touching the label.
  Value data = equal(room, MAIN()) ? Value(false) : store_ref(room, Value(trend_key(i)));
  if (!trend_vector_p(data)) return;
  const size_t n = data.hlength();
  // The trace shows its last TREND_TRACE_WIDTH samples; the one before them starts the line into
  // its first column. Older samples have scrolled out.
  const size_t visible = TREND_TRACE_WIDTH + 2;
  // For an 1800-sample vector the loop starts at index 1618; a shorter vector is added whole. A
  // sample equal to TREND_GAP or not finite is added as false.
  for (size_t k = n > visible ? n - visible : 0; k < n; ++k) {
    const float v = sample_at(data, k);
    gltrace_add(trace, v == static_cast<float>(TREND_GAP) || !std::isfinite(v) ? Value(false) : Value(double(v)));
  }
  // An empty vector counts as a gap. The newest sample must also exceed 0.1, so zero and negative
  // readings hide the label as well.
  const double last = n > 0 ? sample_at(data, n - 1) : TREND_GAP;
  const bool shown = last != TREND_GAP && std::isfinite(last) && last > 0.1;
  glgui_widget_set(client_state().screen.trends, label, sym("hidden"), Value(!shown));
  if (!shown) return;
  // A value above the chart's range keeps its label at the chart's top.
  const double top =
      i < kLarge ? client_state().rooms.LARGE_max.to_double() : client_state().rooms.SMALL_max.to_double();
  // For example, on the large chart 250 is clamped to 200 and 72.6 truncates to 72, so on a
  // 480-high screen the label sits at y 448 or 320.
  const int64_t rise = static_cast<int64_t>(std::trunc(std::min(last, top)));
  glgui_widget_set(client_state().screen.trends, label, sym("y"), Value(base_of(i) + rise));
}

}  // namespace

void trends_store_reply(const Value& room, const Value& reply) { store_trend_vectors(room, reply); }

void init_gui_trends() {
  const int h = glgui_height_get(), w = glgui_width_get();
  const int b = h - 32 - 200;
  client_state().screen.trends = make_glgui();
  const Value& g = client_state().screen.trends;
  // The scale limits are set before the traces are made, because screen_trace receives them and
  // draw_trend later reads LARGE_max and SMALL_max to clamp label heights.
  client_state().rooms.LARGE_min = Value(0);
  client_state().rooms.LARGE_max = Value(200);
  client_state().rooms.SMALL_max = Value(100);

  // The traces of an earlier login are reused.
  ListBuilder traces;
  Value earlier = client_state().ui.trend_traces;
  for (int i = 0; i < TREND_COUNT; ++i) {
    const Value& top = i < kLarge ? client_state().rooms.LARGE_max : client_state().rooms.SMALL_max;
    // Trace i of the earlier list is handed back for trend i; once that list runs out, or when it
    // is absent, screen_trace receives false.
    Value slot = earlier.is_pair() ? earlier.car() : Value(false);
    if (earlier.is_pair()) earlier = earlier.cdr();
    traces.push(screen_trace(slot, TREND_TRACE_WIDTH, i < kLarge ? 200 : 100, GLTRACE_SHIFT,
                             client_state().rooms.LARGE_min, top));
  }
  client_state().ui.trend_traces = traces.finish();
  // Every trace, reused or new, is cleared here once; load_trends clears them again before each
  // redraw.
  for (Value t = client_state().ui.trend_traces; t.is_pair(); t = t.cdr()) gltrace::clear(t.car());

  const Value ascii12 = app_resource("ascii12.fnt");
  glgui_box(g, Value(5), Value(b), Value(2), Value(200), DimGray);
  glgui_box(g, Value(5), Value(b - 110), Value(2), Value(100), DimGray);
  // Each scale number sits 3 pixels below the height it marks: "200" at b+197 and "100" at b+97 on
  // the large chart.
  glgui_label(g, Value(8), Value(b + 200 - 3), Value(20), Value(12), Value("200"), ascii12, DimGray);
  glgui_label(g, Value(8), Value(b + 100 - 3), Value(20), Value(12), Value("100"), ascii12, DimGray);
  glgui_box(g, Value(5), Value(b), Value(270), Value(2), DimGray);
  glgui_box(g, Value(5), Value(b - 110), Value(270), Value(2), DimGray);
  glgui_label(g, Value(8), Value(b - 110 + 100 - 3), Value(20), Value(12), Value("100"), ascii12, DimGray);

  const auto colours = trend_colours();
  Value t = client_state().ui.trend_traces;
  // t advances with i without a pair check; the builder loop above gives trend_traces exactly
  // TREND_COUNT elements.
  for (int i = 0; i < TREND_COUNT; ++i, t = t.cdr())
    glgui_trace(g, Value(5), Value(base_of(i)), Value(270), Value(i < kLarge ? 200 : 100), t.car(), colours[i]);

  ListBuilder labels;
  for (int i = 0; i < TREND_COUNT; ++i)
    labels.push(glgui_label(g, Value(i == 1 ? 300 : 275), Value(base_of(i)), Value(50), Value(12),
                            Value(kLabelTexts[i]), ascii12, colours[i]));
  client_state().rooms.trend_labels = labels.finish();
  for (Value l = client_state().rooms.trend_labels; l.is_pair(); l = l.cdr())
    glgui_widget_set(g, l.car(), sym("hidden"), Value(true));

  const Value ascii16 = app_resource("ascii16.fnt");
  // The chart's left and right time labels start empty; load_trends fills them from
  // LastUpdateTime.
  client_state().rooms.time30 =
      glgui_label(g, Value(0), Value(h - 362), Value(60), Value(16), Value(""), ascii16, DarkGray);
  client_state().rooms.time00 =
      glgui_label(g, Value(255), Value(h - 362), Value(60), Value(16), Value(""), ascii16, DarkGray);

  const Value ascii24 = app_resource("ascii24.fnt");
  glgui_button_string(g, Value(10), Value(74), Value(w / 2 - 20), Value(30), Value("Overview"), ascii24,
                      callback("goto-overview-button-callback", goto_overview_button_callback));
  glgui_button_string(g, Value(w / 2 + 10), Value(74), Value(w / 2 - 20), Value(30), Value("Waveforms"), ascii24,
                      callback("goto-waveforms-button-callback", goto_waveforms_button_callback));
}

void load_trends(const Value& room) {
  if (!client_state().screen.trends.truthy()) return;
  Value reply =
      rupi_cmd(store_ref(MAIN(), Value("RupiClient")), Value("GETTRENDS"), store_ref(MAIN(), Value("Key")), room);
  // Only a list with at least one element is stored. An empty list or false is passed over
  // silently, and any other non-list reply is logged.
  if (reply.is_pair() && is_list(reply))
    trends_store_reply(room, reply);
  else if (reply.truthy() && !reply.is_null())
    log_warning("GETTRENDS: the reply is not a list");

  // The traces are cleared, refilled from the store whatever the reply was, and only then updated,
  // one update per trace.
  for (Value t = client_state().ui.trend_traces; t.is_pair(); t = t.cdr()) gltrace::clear(t.car());
  Value t = client_state().ui.trend_traces, l = client_state().rooms.trend_labels;
  // The loop stops at the shortest of TREND_COUNT, the traces and the labels.
  for (int i = 0; i < TREND_COUNT && t.is_pair() && l.is_pair(); ++i, t = t.cdr(), l = l.cdr())
    draw_trend(room, i, t.car(), l.car());
  for (Value u = client_state().ui.trend_traces; u.is_pair(); u = u.cdr()) gltrace_update(u.car());

  // The time is read from main rather than from the room; a value that is not a number leaves both
  // time labels as they were.
  Value time = store_ref(MAIN(), Value("LastUpdateTime"));
  if (!time.is_real()) return;
  // The server's time as it came: one that no clock shows (not finite, beyond any clock) leaves
  // the labels empty.
  const double now = time.to_double();
  auto text = [](double t) {
    return Value(seconds_formattable_p(Value(t)) ? seconds_to_string(Value(t), "%H:%M") : "");
  };
  // The left edge is labelled 1800 seconds before the server's time, matching the 30 minutes the
  // charts cover.
  glgui_widget_set(client_state().screen.trends, client_state().rooms.time30, sym("label"), text(now - 1800.0));
  glgui_widget_set(client_state().screen.trends, client_state().rooms.time00, sym("label"), text(now));
}

void goto_waveforms_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  // The screen change is logged remotely and the mode is set; nothing here loads or clears the
  // waveform screen.
  log_remote(Value("Screen: Waveforms"));
  client_state().ui.mode = MODE_WAVES;
}

}  // namespace tavimo
