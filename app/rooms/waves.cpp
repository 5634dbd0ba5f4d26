/*
 * Runs the waveform screen: it builds the traces and value boxes, and turns the server's
 * "GETWAVES" and "GETVALUE" replies into store entries, trace samples and box labels. update_waves
 * drives each event. A playback step moves part of each channel's buffer into its trace. A fetch
 * cycle first flushes what is left of the old buffers, then stores the new reply through
 * waves_store_reply, records chunk lengths and reads six values. waves_values_update then relabels
 * the boxes from the store. The file-level flag live and the "NO LIVE DATA" label are kept in step
 * by set_live and init_gui_waves.
 */
#include "app/rooms/waves.h"

#include <array>
#include <cmath>
#include <string>

#include "app/resources/app_resources.h"
#include "app/shell/door.h"
#include "app/shell/menu.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "app/shell/vital_range.h"
#include "colour/colour.h"
#include "comms/rpc_client.h"
#include "comms/rpc_tcp.h"
#include "core/exact.h"
#include "core/log.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/buttons/button.h"
#include "gui/display/trace.h"
#include "gui/display/trend.h"
#include "gui/frame/box.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/label.h"
#include "gui/frame/screenindicator.h"
#include "gui/frame/text.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/gl_trace.h"
#include "store/store.h"

namespace tavimo {

namespace {

// A function-local static, built at the first call, so every caller compares against and reads
// from the same Value.
const Value& MAIN() {
  static const Value s("main");
  return s;
}

// Reads a key of store "main"; the fetch cycle takes the client, the RPC key and the room list
// from here.
Value main_ref(const char* key) { return store_ref(MAIN(), Value(key)); }

// The order matters: index c names the store key of the trace at traces()[c], so ECG1 feeds
// ecg_trace and INVP1 feeds art_trace.
constexpr std::array<const char*, 4> kChannels = {"ECG1", "PLETH", "CO2", "INVP1"};
// Fetched one by one after the "GETWAVES" reply is stored, so these replies replace what that
// reply wrote under the same keys.
constexpr std::array<const char*, 6> kFetchedValues = {"temp1", "aa_et", "aa_name", "p1_mean", "p1_dia", "p1_sys"};
// The value keys of a "GETWAVES" record that this screen reads; the two text keys apart.
constexpr std::array<const char*, 11> kNumberKeys = {"hr",     "spo2",   "co2_et",  "nibp_sys", "nibp_dia", "nibp_mean",
                                                     "p1_sys", "p1_dia", "p1_mean", "temp1",    "aa_et"};
constexpr std::array<const char*, 2> kTextKeys = {"hr_source", "aa_name"};

// Whether the last fetch cycle reached the server; only set_live and init_gui_waves write it.
bool live = true;

// Built anew at each call from the client state, in kChannels order.
std::array<Value*, 4> traces() {
  return {&client_state().widget.ecg_trace, &client_state().widget.pleth_trace, &client_state().widget.co2_trace,
          &client_state().widget.art_trace};
}

// Exact numbers always pass; a flonum passes only when it is neither infinite nor NaN.
bool finite_real(const Value& v) { return v.is_real() && (!v.is_flonum() || std::isfinite(v.as_flonum())); }

// A stored reading as this screen takes it: false when absent, otherwise the value as stored,
// which the value boxes show only when it is a plausible number.
Value number_at(const Value& room, const char* key) { return store_ref(room, Value(key)); }

// The reading written after fix, as the value boxes show a truncated number.
std::string truncated(const Value& v) { return number_to_string(fix(v)); }

// Every element must be a finite real; a single bad sample rejects the whole channel list.
bool all_finite_numbers(const Value& lst) {
  if (!is_list(lst)) return false;
  for (Value p = lst; p.is_pair(); p = p.cdr())
    if (!finite_real(p.car())) return false;
  return true;
}

// Compares by equal, so any room value equal to "main" counts, not only the same object.
bool aliases_main(const Value& room) { return equal(room, MAIN()); }

// A false reply after which the client holds no open connection: the exchange itself failed, the
// server did not answer false.
bool transport_failed(const Value& client, const Value& reply) {
  // With no client table there is no connection at all, so this counts as a failure.
  if (!client.is_table()) return true;
  if (reply.truthy()) return false;
  // A false reply means failure only when the client no longer holds a command port; with the port
  // still open it is the server's own false.
  return !tcp::port_p(table_ref(client, Value("CmdPort"), Value(false)));
}

void set(const Value& id, const char* key, const Value& v) {
  // Does nothing until screen.waves is built, so the fetch cycle may run before init_gui_waves.
  if (client_state().screen.waves.truthy()) glgui_widget_set(client_state().screen.waves, id, sym(key), v);
}

// Wraps a C++ callback as a procedure of exactly five arguments; the third (the event type) is
// converted to int and the result is always void.
Value callback(const char* name, void (*f)(const Value&, const Value&, int, const Value&, const Value&)) {
  return Value::procedure(name, 5, 5, [f](std::span<const Value> a) {
    f(a[0], a[1], static_cast<int>(a[2].to_int()), a[3], a[4]);
    return Value::void_();
  });
}

// The label is hidden while live, so it shows exactly when now_live is false.
void set_live(bool now_live) {
  live = now_live;
  if (client_state().rooms.waves_not_live.truthy()) set(client_state().rooms.waves_not_live, "hidden", Value(now_live));
}

// One "GETWAVES" and the six "GETVALUE" requests; the first transport failure ends the cycle.
void fetch_cycle(const Value& room) {
  // Fetching for "main" would make the client's own store the target of server data, so the cycle
  // stops and the screen shows not live.
  if (aliases_main(room)) {
    log_warning("GETWAVES: a room named main is not fetched");
    set_live(false);
    return;
  }
  Value client = main_ref("RupiClient");
  Value key = main_ref("Key");
  // One request for every channel chunk and value key of the room.
  Value reply = rupi_cmd(client, Value("GETWAVES"), key, room);
  if (transport_failed(client, reply)) {
    set_live(false);
    return;
  }
  // An empty reply is not a pair, so it leaves the old buffers untouched.
  if (reply.is_pair() && is_list(reply)) {
    // Draws whatever the playback steps have not yet drawn before the buffers are replaced, so no
    // samples of the old chunk are lost.
    for (size_t c = 0; c < kChannels.size(); ++c) waveform_add_rest(room, Value(kChannels[c]), *traces()[c]);
    waves_store_reply(room, reply);
    // Runs after the store step so each "-len" is the length of the new chunk; playback then draws
    // a fixed share of it per step.
    for (const char* ch : kChannels) set_waveform_length(room, Value(ch));
  } else if (reply.truthy()) {
    log_warning("GETWAVES: the reply is not a list");
  }
  // The cycle continues even when the reply was false from a live connection, so values still
  // refresh without waveforms.
  for (const char* name : kFetchedValues) {
    Value v = rupi_cmd(client, Value("GETVALUE"), key, room, Value(name));
    if (transport_failed(client, v)) {
      set_live(false);
      return;
    }
    // Stored even when false, which clears an earlier value of that key.
    store_set(room, Value(name), v);
  }
  set_live(true);
}

Value hr_colour(const std::string& source) {
  // Any other source, including one of unknown text, colours the heart-rate box dark gray.
  if (source == "ECG1") return Green;
  if (source == "PLETH") return White;
  if (source == "BP1") return Red;
  return DarkGray;
}

Value agent_colour(const std::string& name) {
  // An unknown agent name shows white, and "NONE" dark gray.
  if (name == "ISO") return Purple;
  if (name == "DES") return Blue;
  if (name == "SEV") return Yellow;
  if (name == "NONE") return DarkGray;
  return White;
}

std::string pressure_text(const Value& sys, const Value& dia, const Value& mean) {
  // With readings 120, 80 and 93 this gives "120/80 (93)".
  return truncated(sys) + "/" + truncated(dia) + " (" + truncated(mean) + ")";
}

// The text column of a value box (glgui_trend), in pixels.
constexpr int VALUE_TEXT_WIDTH = 225;
// The most characters of a fraction written in full; a longer one is not shown.
constexpr size_t FRACTION_DIGITS = 12;

// Both bounds are inclusive; a non-real value, NaN or an infinity is never plausible.
bool plausible(const Value& v, const VitalRange& range) {
  if (!v.is_real()) return false;
  const double d = v.to_double();
  return std::isfinite(d) && d >= range.lo && d <= range.hi;
}

// A value written without truncation, or "" when it would be longer than a box can show: only a
// fraction of many digits can be, and its digits are not made.
std::string written(const Value& v) {
  // Integers and flonums are always written; only exact fractions are measured first.
  if (v.is_exact_rational() && !v.is_integer_exact()) {
    const mpq_class q = as_mpq(v);
    // The digits of numerator and denominator are summed: 1/3 counts 2 and is written "1/3", while
    // a fraction of 7 plus 6 digits counts 13 and gives "".
    if (mpz_sizeinbase(q.get_num_mpz_t(), 10) + mpz_sizeinbase(q.get_den_mpz_t(), 10) > FRACTION_DIGITS) return "";
  }
  return number_to_string(v);
}

// A value box's text, given as text or as the mark when a reading is out of its range or the text
// does not fit the box; the mark is drawn in a font that has it.
void show_reading(const Value& id, const std::string& text, bool readable) {
  // The fonts are loaded once, at the first reading shown.
  static const Value num40 = app_resource("num40.fnt"), ascii24 = app_resource("ascii24.fnt");
  // A reading is shown in num40 only when it is plausible, has text and measures at most 225
  // pixels; every other case shows NOT_AVAILABLE in ascii24.
  const bool fits =
      readable && !text.empty() && num_le(glgui::stringwidth(Value(text), num40), Value(VALUE_TEXT_WIDTH));
  set(id, "font", fits ? num40 : ascii24);
  set(id, "label", Value(fits ? text : std::string(NOT_AVAILABLE)));
}

void room_step(int direction) {
  Value rooms = main_ref("myRooms");
  // A missing or non-list room list counts as empty, and then the swipe does nothing.
  int64_t n = is_list(rooms) ? list_length(rooms) : 0;
  if (n == 0) return;
  Value idx = main_ref("waveform-room-idx");
  // A stored index that is not a fixnum counts as 0.
  int64_t i = idx.is_fixnum() ? idx.as_fixnum() : 0;
  // Both directions wrap: with 3 rooms, forward from 2 gives 0 and back from 0 gives 2. An index
  // outside 0..n-1 goes to the last room going back and to the first going forward.
  int64_t next = direction < 0 ? (i <= 0 || i > n - 1 ? n - 1 : i - 1) : (i >= n - 1 || i < 0 ? 0 : i + 1);
  store_set(MAIN(), Value("waveform-room-idx"), Value(next));
  // Only traces already made are cleared; the others are still false.
  for (Value* t : traces())
    if (t->truthy()) gltrace::clear(*t);
  Value room = list_ref(rooms, next);
  // Drops the new room's buffered samples, so playback does not replay a chunk fetched while
  // another room was shown.
  for (const char* ch : kChannels) store_clear(room, Value(ch));
  // With both times at 0 the next update_waves plays and fetches at once instead of waiting a full
  // period.
  client_state().timing.last_wave_request = 0.0;
  client_state().timing.last_wave_update = 0.0;
}

}  // namespace

bool waves_live() { return live; }

Value screen_trace(Value& slot, int w, int h, int mode, const Value& lo, const Value& hi) {
  if (slot.is_table() && num_eq(table_ref(slot, key::w, Value(false)), Value(w)) &&
      num_eq(table_ref(slot, key::h, Value(false)), Value(h))) {
    gltrace::clear(slot);
    gltrace_update(slot);
    return slot;
  }
  slot = make_gltrace(Value(w), Value(h), Value(mode), lo, hi, lo, hi);
  return slot;
}

void init_gui_waves() {
  const int h = glgui_height_get(), w = glgui_width_get();
  client_state().screen.waves = make_glgui();
  const Value& g = client_state().screen.waves;
  // The drag box spans the trace area; its horizontal offset is read by wave_canvas_callback to
  // step rooms.
  client_state().rooms.wave_canvas = glgui_box_dragable(g, Value(5), Value(h - 359), Value(w - 10), Value(315), Black,
                                                        callback("wave-canvas-callback", wave_canvas_callback));
  const Value num40 = app_resource("num40.fnt");
  // Each value box has the same font, is placed by its top-left corner and carries a label image
  // and a colour.
  auto box = [&](int x, int y, const char* image, const Value& colour) {
    return glgui_trend(g, Value(x), Value(y), app_resource(image), num40, colour);
  };
  client_state().rooms.hr_value = box(w - 50, h - 84, "label_hr.img", Green);
  client_state().rooms.spo2_value = box(w - 50, h - 129, "label_spo2.img", White);
  client_state().rooms.etco2_value = box(w - 50, h - 174, "label_etco2.img", Orange);
  client_state().rooms.art_value = box(w - 50, h - 219, "label_art.img", Red);
  client_state().rooms.nibp_value = box(w - 50, h - 264, "label_nibp.img", Red);
  client_state().rooms.temp_value = box(w - 50, h - 309, "label_temp.img", White);
  client_state().rooms.agent_value = box(w / 2 - 50, h - 309, "label_agent.img", White);
  client_state().rooms.agent_name =
      glgui_label(g, Value(5), Value(h - 309), Value(60), Value(24), Value(""), app_resource("ascii24.fnt"), White);

  // Set before the traces are made, since the Channel table below reaches these ranges through
  // pointers.
  client_state().rooms.ECG_min = Value(-0.5);
  client_state().rooms.ECG_max = Value(2);
  client_state().rooms.PLETH_min = Value(0);
  client_state().rooms.PLETH_max = Value(10);
  client_state().rooms.CO2_min = Value(0);
  client_state().rooms.CO2_max = Value(8.0);
  client_state().rooms.ART_min = Value(0);
  client_state().rooms.ART_max = Value(200);

  struct Channel {
    Value* trace;
    int samples;
    const Value *lo, *hi;
    Value* widget;
    int y;
    Value colour;
  };
  // The ECG trace holds 601 samples and the other three 201; all are 30 high and drawn in
  // overwrite mode.
  const Channel channels[] = {{&client_state().widget.ecg_trace, 601, &client_state().rooms.ECG_min,
                               &client_state().rooms.ECG_max, &client_state().rooms.ecg_wave, h - 84, Green},
                              {&client_state().widget.pleth_trace, 201, &client_state().rooms.PLETH_min,
                               &client_state().rooms.PLETH_max, &client_state().rooms.pleth_wave, h - 129, White},
                              {&client_state().widget.co2_trace, 201, &client_state().rooms.CO2_min,
                               &client_state().rooms.CO2_max, &client_state().rooms.co2_wave, h - 174, Orange},
                              {&client_state().widget.art_trace, 201, &client_state().rooms.ART_min,
                               &client_state().rooms.ART_max, &client_state().rooms.art_wave, h - 219, Red}};
  for (const Channel& c : channels) screen_trace(*c.trace, c.samples, 30, GLTRACE_OVERWRITE, *c.lo, *c.hi);
  // Cleared after the loop above, so traces that were just made start as empty as reused ones.
  for (const Channel& c : channels) gltrace::clear(*c.trace);
  for (const Channel& c : channels)
    *c.widget = glgui_trace(g, Value(5), Value(c.y), Value(200), Value(40), *c.trace, c.colour);

  // Shown while the last fetch cycle could not reach the server.
  client_state().rooms.waves_not_live = glgui_label(g, Value(5), Value(h - 350), Value(w - 10), Value(16),
                                                    Value("NO LIVE DATA"), app_resource("ascii16.fnt"), Red);
  glgui_widget_set(g, client_state().rooms.waves_not_live, sym("align"), Value(GUI_ALIGNCENTER));
  // The flag and the hidden label are set together, so a new screen starts out claiming live data.
  live = true;
  glgui_widget_set(g, client_state().rooms.waves_not_live, sym("hidden"), Value(true));

  client_state().widget.screenindicator = glgui_screenindicator(g, Value(0), Value(104), Value(w), Value(20), White);
  const Value ascii24 = app_resource("ascii24.fnt");
  glgui_button_string(g, Value(10), Value(74), Value(w / 2 - 20), Value(30), Value("Overview"), ascii24,
                      callback("goto-overview-button-callback", goto_overview_button_callback));
  glgui_button_string(g, Value(w / 2 + 10), Value(74), Value(w / 2 - 20), Value(30), Value("Trends"), ascii24,
                      callback("goto-trends-button-callback", goto_trends_button_callback));
}

void wave_canvas_callback(const Value& g, const Value& wgt, int, const Value&, const Value&) {
  Value dx = glgui_widget_get(g, wgt, sym("offsetx"));
  // A missing or non-finite offset, such as false after a reset, leaves the box untouched.
  if (!finite_real(dx)) return;
  // An offset of 35 steps back one room, -35 steps forward, and 15 does nothing.
  if (num_gt(dx, Value(20)))
    room_step(-1);
  else if (num_lt(dx, Value(-20)))
    room_step(+1);
  else
    return;
  // Reset only after a step, so one swipe moves exactly one room.
  glgui_widget_set(g, wgt, sym("offsetx"), Value(false));
}

void goto_overview_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  log_remote(Value("Screen: Overview"));
  client_state().ui.mode = MODE_OVERVIEW;
}

void goto_trends_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  log_remote(Value("Screen: Trends"));
  client_state().ui.mode = MODE_TRENDS;
  // With the time at 0 the trends screen loads its data at the next event.
  client_state().timing.last_trend_update = 0.0;
}

void update_waves(const Value& room) {
  // The menu bar's title shows the room name while the screen is open.
  if (client_state().screen.menu.truthy())
    glgui_widget_set(client_state().screen.menu, client_state().shell.title, sym("label"), room);
  if (sys::now - client_state().timing.last_wave_update > rupi::wave_update_frequency) {
    for (size_t c = 0; c < kChannels.size(); ++c)
      waveform_add(room, Value(kChannels[c]), *traces()[c], 1.0, rupi::wave_update_frequency);
    for (Value* t : traces())
      if (t->truthy()) gltrace_update(*t);
    // Stamped only after a step, so events between steps draw nothing.
    client_state().timing.last_wave_update = sys::now;
  }
  // Returns until the request period has passed since the last fetch.
  if (sys::now - client_state().timing.last_wave_request <= rupi::wave_request_frequency) return;
  // Stamped before the fetch, so a failed cycle also waits a full period before it retries.
  client_state().timing.last_wave_request = sys::now;
  fetch_cycle(room);
  // Runs after the fetch even when it failed, so the boxes show whatever the store still holds.
  waves_values_update(room);
}

void waveform_add(const Value& room, const Value& name, const Value& trace, double dur, double dt) {
  Value data = store_ref(room, name);
  // A non-list buffer or a missing trace draws nothing and leaves the store as it is.
  if (!data.is_pair() || !is_list(data) || !trace.truthy()) return;
  // A missing length counts as 0 and then draws nothing.
  Value len = store_ref(room, Value(name.utf8() + "-len"), Value(0));
  // With len 600, dur 1 and dt 0.1, floor(60) gives 60 samples per step, so ten steps draw the
  // whole chunk.
  double count = len.is_real() ? std::floor(len.to_double() / dur * dt) : 0.0;
  // A NaN, infinite or non-positive count draws no samples.
  int64_t n = std::isfinite(count) && count > 0 ? static_cast<int64_t>(count) : 0;
  Value rest = data;
  for (int64_t i = 0; i < n && rest.is_pair(); ++i, rest = rest.cdr()) gltrace_add(trace, rest.car());
  // Keeps the undrawn tail; the length key stays, so each later step draws the same count until
  // the tail runs out.
  store_set(room, name, rest);
}

void waveform_add_rest(const Value& room, const Value& name, const Value& trace) {
  Value data = store_ref(room, name);
  if (!data.is_pair() || !is_list(data) || !trace.truthy()) return;
  // Reads without removing, so the buffer is left for waves_store_reply to replace.
  for (Value p = data; p.is_pair(); p = p.cdr()) gltrace_add(trace, p.car());
}

void set_waveform_length(const Value& room, const Value& name) {
  // A missing channel reads as the empty list.
  Value data = store_ref(room, name, Value::null());
  bool signal = false;
  int64_t n = 0;
  if (is_list(data))
    for (Value p = data; p.is_pair(); p = p.cdr(), ++n)
      if (!(p.car().is_real() && num_is_zero(p.car()))) signal = true;
  Value len_key(name.utf8() + "-len");
  // A chunk that is empty, all zero or not a list is dropped, and its length is set to 0, so
  // playback draws nothing from it.
  if (!signal) {
    store_set(room, len_key, Value(0));
    store_set(room, name, Value::null());
    return;
  }
  // The full chunk length, which waveform_add divides into equal steps.
  store_set(room, len_key, Value(n));
}

void waves_store_reply(const Value& room, const Value& reply) {
  if (aliases_main(room) || !is_list(reply)) return;
  std::array<Value, kChannels.size()> chunk;
  // Channels start empty, so one the reply lacks is stored as the empty list rather than left to
  // replay.
  chunk.fill(Value::null());
  // Collects every skipped part under the request name; finish is called once after all records.
  door::Skips skips("GETWAVES");
  for (Value r = reply; r.is_pair(); r = r.cdr()) {
    const Value& record = r.car();
    if (!record.is_pair() || !is_list(record) || !record.car().is_string()) {
      skips.note("a record that is not a store name followed by (key value) lists", record);
      continue;
    }
    // Records of other stores are skipped, so a reply can write only into the room asked for.
    if (!equal(record.car(), room)) {
      skips.note("a record of another room than " + door::excerpt(room, 40), record.car());
      continue;
    }
    for (Value p = record.cdr(); p.is_pair(); p = p.cdr()) {
      const Value& kv = p.car();
      // A pair with fewer than two elements or a non-string key is dropped without a note.
      if (!is_list(kv) || list_length(kv) < 2 || !kv.car().is_string()) continue;
      const std::string k = kv.car().utf8();
      const Value& v = list_ref(kv, 1);
      for (size_t c = 0; c < kChannels.size(); ++c)
        if (k == kChannels[c]) {
          // When a channel key comes twice, the last valid list wins.
          if (all_finite_numbers(v))
            chunk[c] = v;
          else
            skips.note("the samples of " + k + ", not a list of numbers", v);
        }
      for (const char* nk : kNumberKeys)
        if (k == nk) {
          // False is kept, so the server can clear a reading.
          if (v.is_false() || finite_real(v))
            store_set(room, kv.car(), v);
          else
            skips.note("the value of " + k + ", not a number", v);
        }
      for (const char* tk : kTextKeys)
        if (k == tk) {
          if (v.is_false() || v.is_string())
            store_set(room, kv.car(), v);
          else
            skips.note("the value of " + k + ", not a text", v);
        }
    }
  }
  skips.finish();
  // All four channels are written at the end, so they replace the old buffers together, whether
  // they were found or not.
  for (size_t c = 0; c < kChannels.size(); ++c) store_set(room, Value(kChannels[c]), chunk[c]);
}

void waves_values_update(const Value& room) {
  // Nothing to label until the screen is built.
  if (!client_state().screen.waves.truthy()) return;
  // The store of a room named "main" is the client's own: none of its keys are vital signs.
  auto at = [&](const char* key) { return aliases_main(room) ? Value(false) : number_at(room, key); };
  // A stored value that is not a string reads as false, so it never reaches utf8.
  auto text_at = [&](const char* key) {
    Value v = aliases_main(room) ? Value(false) : store_ref(room, Value(key));
    return v.is_string() ? v : Value(false);
  };

  // Each reading: "" when absent; otherwise its digits, or the mark (plausible, show_reading).
  auto reading = [](const Value& id, const Value& v, const VitalRange& range, bool truncate) {
    // An absent reading gives an empty label in the number font, not the mark.
    if (!v.truthy()) {
      set(id, "font", app_resource("num40.fnt"));
      set(id, "label", Value(""));
      return;
    }
    const bool ok = plausible(v, range);
    // Truncated readings show whole digits; the others are written in full through written.
    show_reading(id, ok ? (truncate ? truncated(v) : written(v)) : std::string(), ok);
  };

  Value hr = at("hr");
  reading(client_state().rooms.hr_value, hr, HR_RANGE, true);
  Value source = text_at("hr_source");
  // The colour is kept from the last known source when none is stored.
  if (source.truthy()) set(client_state().rooms.hr_value, "color", hr_colour(source.utf8()));

  reading(client_state().rooms.spo2_value, at("spo2"), SPO2_RANGE, true);

  Value co2 = at("co2_et");
  // A real end-tidal value is scaled by 7.5 before its range check: 5.2 shows as "39". A non-real
  // value passes unchanged and shows the mark.
  reading(client_state().rooms.etco2_value, co2.is_real() ? num_mul(co2, Value(7.5)) : co2, CO2_RANGE, true);

  // A pressure of three readings shows the mark when any of them is out of range.
  auto pressure = [](const Value& sys, const Value& dia, const Value& mean) {
    // Checks all three against one range, so one bad reading hides the other two as well.
    const bool ok = plausible(sys, PRESSURE_RANGE) && plausible(dia, PRESSURE_RANGE) && plausible(mean, PRESSURE_RANGE);
    show_reading(client_state().rooms.nibp_value, ok ? pressure_text(sys, dia, mean) : std::string(), ok);
  };
  Value sys = at("nibp_sys"), dia = at("nibp_dia"), mean = at("nibp_mean");
  // Unless all three readings are present, the box is shown empty.
  if (sys.truthy() && dia.truthy() && mean.truthy())
    pressure(sys, dia, mean);
  else
    reading(client_state().rooms.nibp_value, Value(false), PRESSURE_RANGE, true);

  Value p_mean = at("p1_mean"), p_dia = at("p1_dia"), p_sys = at("p1_sys");
  // The arterial mean shows here only above 200, where the trace's range ends; a mean that is no
  // plausible reading shows the mark.
  if (!p_mean.truthy())
    set(client_state().rooms.art_value, "label", Value(false));
  else if (plausible(p_mean, PRESSURE_RANGE) && !(p_mean > Value(200)))
    reading(client_state().rooms.art_value, Value(false), PRESSURE_RANGE, true);
  else
    reading(client_state().rooms.art_value, p_mean, PRESSURE_RANGE, true);
  // A present arterial pressure with a diastolic below 200 overwrites the NIBP text just set and
  // swaps the box's image to the arterial label.
  if (p_mean.truthy() && p_sys.truthy() && p_dia.is_real() && num_lt(p_dia, Value(200))) {
    pressure(p_sys, p_dia, p_mean);
    set(client_state().rooms.nibp_value, "image", app_resource("label_art.img"));
  } else {
    set(client_state().rooms.nibp_value, "image", app_resource("label_nibp.img"));
  }

  // Temperature and agent readings are written without truncation, so a fraction shows its
  // decimals.
  reading(client_state().rooms.temp_value, at("temp1"), TEMP_RANGE, false);
  reading(client_state().rooms.agent_value, at("aa_et"), AGENT_RANGE, false);

  Value agent = text_at("aa_name");
  // Without a name, the agent keeps its last colours and only the name label is emptied.
  if (!agent.truthy()) {
    set(client_state().rooms.agent_name, "label", Value(""));
    return;
  }
  const std::string name = agent.utf8();
  // "NONE" colours the agent value dark gray, while its name label is drawn in black.
  Value colour = agent_colour(name);
  set(client_state().rooms.agent_name, "label", agent);
  set(client_state().rooms.agent_value, "color", colour);
  set(client_state().rooms.agent_name, "color", name == "NONE" ? Black : colour);
}

}  // namespace tavimo
