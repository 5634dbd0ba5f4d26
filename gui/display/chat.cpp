#include "gui/display/chat.h"

#include <algorithm>
#include <string>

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
#include "platform/gl_draw.h"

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
    out.push(string_split_width(drawn_text(list_ref(p->car(), 2)), width, font));
  return out.finish();
}

namespace {

// The number of records of `list` when the line cache was made from this very list (or an equal
// one), else -1: the cache then belongs to another conversation or an older list.
int64_t cached_count(const Value& g, const Value& id, const Value& lst) {
  Value count = wget(g, id, key::strlst_count);
  if (!count.is_fixnum() || !wget(g, id, key::strlst).truthy()) return -1;
  Value made_from = wget(g, id, key::strlst_list);
  if (made_from.identical(lst)) return count.as_fixnum();
  if (!equal(made_from, lst)) return -1;
  set(g, id, key::strlst_list, lst);  // the same texts: the next frame compares identities again
  return count.as_fixnum();
}

// Drawing is cut to a rectangle while one lives.
class Clip {
 public:
  Clip(const Value& x1, const Value& y1, const Value& x2, const Value& y2) { glCoreClipPush(x1, y1, x2, y2); }
  ~Clip() { glCoreClipPop(); }
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;
};

}  // namespace

void chat_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value strlst = wdyn(g, id, key::strlst);
  Value lst = records(g, id);
  Value dh = wget(g, id, key::dh);
  Value font = wget(g, id, key::font);
  Value bgcol1 = wget(g, id, key::bgcol1), bgcol2 = wget(g, id, key::bgcol2);
  Value offset = fix(num_floor(wget(g, id, key::offset)));
  Value deltatime = wget(g, id, key::deltatime);

  // The lines are wrapped again whenever `list` is replaced, whatever its length.
  int64_t n = cached_count(g, id, lst);
  if (n < 0) {
    n = list_length(lst);
    strlst = chat_split_allstrings(g, id);
    set(g, id, key::strlst, strlst);
    set(g, id, key::strlst_list, lst);
    set(g, id, key::strlst_count, Value(static_cast<long long>(n)));
    offset = Value(0);
    set(g, id, key::offset, offset);
    set(g, id, key::valmax, Value(static_cast<long long>(n)));
  }

  // An offset set from outside may name no record; the view then stays within the list.
  int64_t off = n == 0 ? 0 : std::clamp<int64_t>(offset.to_int(), 0, n - 1);
  Value top = y + h;
  Value box_w = 0.8 * w - 7;
  Value text_w = 0.8 * w;
  Value own_x = x + 0.2 * w;
  Value p = y;
  // Only the records from the offset on are visited, up to the first that does not fit.
  Value rec_at = lst, lines_at = strlst;
  for (int64_t k = 0; k < off && rec_at.is_pair() && lines_at.is_pair(); k++) {
    rec_at = rec_at.cdr();
    lines_at = lines_at.cdr();
  }
  int64_t i = off;
  for (; i < n && rec_at.is_pair() && lines_at.is_pair(); i++, rec_at = rec_at.cdr(), lines_at = lines_at.cdr()) {
    const Value& rec = rec_at.car();
    const Value& text = lines_at.car();
    const int64_t nl = list_length(text);
    Value hb = Value(static_cast<long long>(nl)) * dh;
    bool mine = own(rec);
    Value bx = mine ? own_x : x;
    // The bubble with its lines, the first line at the top, its bottom edge at `base`.
    auto bubble = [&](const Value& base) {
      draw_box(bx, base, box_w, hb - 1, mine ? bgcol1 : bgcol2);
      int64_t k = 0;
      for (Value l = text; l.is_pair(); l = l.cdr(), k++)
        draw_text_left(bx, base + Value(static_cast<long long>(nl - 1 - k)) * dh + 1, text_w, dh, l.car(), font, White);
    };
    if (p + hb >= top) {
      // A record taller than the whole view is drawn cut to it, its first lines at the top edge,
      // so that its start shows; any other record that does not fit ends the frame.
      if (i != off) break;
      Clip clip(x, y, x + w, top);
      bubble(top - hb);
      i++;
      break;
    }
    bubble(p);
    Value above = p + hb;
    bool room = above + dh < top;
    const Value& next = rec_at.cdr();
    if (!next.is_pair()) {
      if (room) {
        draw_text_center(x, above, w, dh, Value(stamp(record_time(rec))), font, White);
        set(g, id, key::valmax, Value(static_cast<long long>(off)));
      }
    } else {
      const Value& older = next.car();
      // Records whose times are no numbers are not apart in time.
      const Value &t = record_time(rec), &t_older = record_time(older);
      if (t.is_real() && t_older.is_real() && t - t_older > deltatime) {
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
  Value lst = records(g, id);
  int64_t n = cached_count(g, id, lst);
  if (n < 0) n = list_length(lst);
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
