#include "gui/display/chat.h"

#include <algorithm>
#include <string>
#include <vector>

#include "colour/colour.h"
#include "core/number.h"
#include "core/numtext.h"
#include "core/timetext.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"
#include "gui/frame/widget.h"
#include "platform/events.h"

namespace tavimo {

namespace {

void set(const Value& g, const Value& id, const Value& key, const Value& v) { glgui_widget_set(g, id, key, v); }
void set(const Value& g, const Value& id, const char* name, const Value& v) = delete;  // keys are key:: symbols

// The records, read like the drawing reads them, so that a procedure in `list` serves everywhere.
Value records(const Value& g, const Value& id) { return wdyn(g, id, key::list); }

const Value& record_time(const Value& rec) { return list_ref(rec, 0); }
const Value& record_flag(const Value& rec) { return list_ref(rec, 3); }
bool own(const Value& rec) {
  const Value& f = record_flag(rec);
  return f.is_real() && num_eq(f, Value(1));
}
bool same_flag(const Value& a, const Value& b) { return a.is_real() && b.is_real() ? num_eq(a, b) : equal(a, b); }

// The time row of a record: the time alone when it falls on today's local date, else date and time.
std::string stamp(const Value& t) {
  static constexpr const char* day = "%Y-%m-%d";
  if (!seconds_formattable_p(t)) return "";
  bool today = seconds_to_string(t, day) == seconds_to_string(Value(sys::now), day);
  return seconds_to_string(t, today ? "%H:%M:%S" : "%Y-%m-%d %H:%M:%S");
}

}  // namespace

namespace glgui {
namespace {

const WidgetKind& chat_kind() {
  static const WidgetKind kind("chat", chat_draw, chat_input,
                               {{key::hidden, Value(false)},
                                {key::offset, Value(0)},
                                {key::current, Value(-1)},
                                {key::old, Value(false)},
                                {key::drag, Value(false)},
                                {key::oldy, Value(0)},
                                {key::fsty, Value(0)},
                                {key::deltatime, Value(300)}});
  return kind;
}

}  // namespace
}  // namespace glgui

Value glgui_chat(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& dh,
                 const Value& list, const Value& font, const Value& callback) {
  return glgui::chat_kind().add(g, {{key::x, x},
                                    {key::y, y},
                                    {key::w, w},
                                    {key::h, h},
                                    {key::callback, callback},
                                    {key::list, list},
                                    {key::font, font},
                                    {key::dh, dh},
                                    {key::bgcol1, color_shade(White, Value(0.2))},
                                    {key::bgcol2, color::shuffle(Value(0x021C4DFFLL))}});
}

namespace glgui {

Value chat_split_allstrings(const Value& g, const Value& id) {
  Value lst = records(g, id);
  Value w = wdyn(g, id, key::w);
  Value font = wget(g, id, key::font);
  Value width = 0.8 * w;
  ListBuilder out;
  for (const Value* p = &lst; p->is_pair(); p = &p->cdr())
    out.push(string_split_width(list_ref(p->car(), 2), width, font));
  return out.finish();
}

void chat_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value strlst = wdyn(g, id, key::strlst);
  Value lst = records(g, id);
  Value dh = wget(g, id, key::dh);
  Value font = wget(g, id, key::font);
  Value bgcol1 = wget(g, id, key::bgcol1), bgcol2 = wget(g, id, key::bgcol2);
  Value offset = fix(num_floor(wget(g, id, key::offset)));
  Value deltatime = wget(g, id, key::deltatime);
  std::vector<Value> recs = list_to_vector(lst);
  const int64_t n = static_cast<int64_t>(recs.size());

  if (!strlst.truthy() || list_length(strlst) != n) {
    strlst = chat_split_allstrings(g, id);
    set(g, id, key::strlst, strlst);
    offset = Value(0);
    set(g, id, key::offset, offset);
    set(g, id, key::valmax, Value(static_cast<long long>(n)));
  }
  std::vector<Value> lines = list_to_vector(strlst);

  // An offset set from outside may name no record; the view then stays within the list.
  int64_t off = n == 0 ? 0 : std::clamp<int64_t>(offset.to_int(), 0, n - 1);
  Value top = y + h;
  Value box_w = 0.8 * w - 7;
  Value text_w = 0.8 * w;
  Value own_x = x + 0.2 * w;
  Value p = y;
  int64_t i = off;
  for (; i < n; i++) {
    const Value& rec = recs[static_cast<size_t>(i)];
    std::vector<Value> text = list_to_vector(lines[static_cast<size_t>(i)]);
    const int64_t nl = static_cast<int64_t>(text.size());
    Value hb = Value(static_cast<long long>(nl)) * dh;
    if (p + hb >= top) break;
    bool mine = own(rec);
    Value bx = mine ? own_x : x;
    draw_box(bx, p, box_w, hb - 1, mine ? bgcol1 : bgcol2);
    for (int64_t k = 0; k < nl; k++) {
      Value ly = p + Value(static_cast<long long>(nl - 1 - k)) * dh + 1;
      draw_text_left(bx, ly, text_w, dh, text[static_cast<size_t>(k)], font, White);
    }
    Value above = p + hb;
    bool room = above + dh < top;
    if (i == n - 1) {
      if (room) {
        draw_text_center(x, above, w, dh, Value(stamp(record_time(rec))), font, White);
        set(g, id, key::valmax, Value(static_cast<long long>(off)));
      }
    } else {
      const Value& older = recs[static_cast<size_t>(i + 1)];
      if (record_time(rec) - record_time(older) > deltatime) {
        if (room) draw_text_center(x, above, w, dh, Value(stamp(record_time(rec))), font, White);
        p = p + dh;
      }
      if (!same_flag(record_flag(older), record_flag(rec))) p = p + 2;
    }
    p = p + hb;
  }

  const int64_t shown = i - off;
  Value sh = n > shown ? h * Value(static_cast<long long>(shown)) / Value(static_cast<long long>(n)) : h;
  Value sy = num_eq(sh, h) ? y : y + h * Value(static_cast<long long>(off)) / Value(static_cast<long long>(n));
  draw_box(x + w - 6, sy, Value(5), sh, DimGray);
}

bool chat_input(const Value& g, const Value& id, int type, const Value& mx, const Value& my) {
  Value x = fix(wdyn(g, id, key::x)), y = fix(wdyn(g, id, key::y)), w = fix(wdyn(g, id, key::w)),
        h = fix(wdyn(g, id, key::h));
  Value callback = wget(g, id, key::callback);
  Value dh = wget(g, id, key::dh);
  const int64_t n = list_length(records(g, id));
  Value offset = wget(g, id, key::offset);
  Value valmax = wget(g, id, key::valmax);
  if (valmax.is_false()) valmax = Value(static_cast<long long>(n));
  Value old = wget(g, id, key::old), drag = wget(g, id, key::drag);
  Value oldy = wget(g, id, key::oldy), fsty = wget(g, id, key::fsty);
  double pad = num_modulo(h, dh).to_double() / 2.0;
  Value fx = fix(mx), fy = fix(my);
  bool inside = x < fx && fx < x + w && y < fy && fy < y + h;

  if (type == EVENT_MOTION && old.truthy()) {
    if (num_abs(my - fsty) > 5) {
      double q = (oldy - my).to_double() / h.to_double();
      Value moved = offset + valmax * Value(q);
      // The bound keeps `offset` a record index while `valmax` still counts past the oldest one.
      Value hi = n == 0 ? Value(0) : num_min(valmax, Value(static_cast<long long>(n - 1)));
      set(g, id, key::offset, num_max(Value(0), num_min(hi, moved)));
      set(g, id, key::oldy, fy);
      set(g, id, key::drag, Value(true));
    }
    return inside;
  }
  if (type == EVENT_BUTTON1DOWN && inside) {
    set(g, id, key::oldy, fy);
    set(g, id, key::fsty, fy);
    set(g, id, key::old, Value(true));
    set(g, id, key::drag, Value(false));
    return true;
  }
  if (type == EVENT_BUTTON1UP && old.truthy()) {
    set(g, id, key::offset, num_round(offset));
    if (!drag.truthy() && inside && callback.truthy()) {
      double o = offset.to_double();
      double row = o + ((y + h).to_double() - (my.to_double() + pad)) / dh.to_double() - 0.5;
      double idx = num_round(Value(row)).to_double();  // halves to the even neighbour
      if (idx >= 0.0 && idx >= o && idx < static_cast<double>(n)) {
        set(g, id, key::current, Value(idx));
        if (callback.is_procedure()) callback(g, id, type, mx, my);
      }
    }
    set(g, id, key::old, Value(false));
    set(g, id, key::drag, Value(false));
    return inside;
  }
  // Anything else outside forgets a pending press.
  if (inside) return true;
  set(g, id, key::old, Value(false));
  return false;
}

const Value& chat_draw_handle() { return chat_kind().draw_handle(); }

const Value& chat_input_handle() { return chat_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
