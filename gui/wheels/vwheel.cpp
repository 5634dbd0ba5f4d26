#include "gui/wheels/vwheel.h"

#include <cmath>

#include "colour/names.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "gui/wheels/wheelcommon.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo::glgui {

using wheel::same;

namespace {

void set(const Value& g, const Value& id, const Value& key, const Value& v) { glgui_widget_set(g, id, key, v); }
void set(const Value& g, const Value& id, const char* name, const Value& v) = delete;  // keys are key:: symbols

// The drum is 140 pixels high and shows three rows of a third of that each.
Value drum_height() { return vwheel_height.is_number() ? vwheel_height : Value(140); }

Value clamp(const Value& v, const Value& lo, const Value& hi) { return num_min(num_max(v, lo), hi); }

// What a row of value v shows: the list entry, or the number with one decimal (none when it is 0).
Value row_entry(const Value& vallist, const Value& v) {
  if (vallist.truthy()) return wheel::entry(vallist, v);
  return Value(float_to_autostring(v, Value(1)));
}

void icon(const Value& x, const Value& y, const Value& image) {
  auto f = list_to_vector(image);
  glCoreTextureDraw(x, y, f[0], f[1], f[2], f[3], f[4], f[5], f[6], Value(0.0));
}

}  // namespace

namespace {

const WidgetKind& vwheel_kind() {
  const Value no(false);
  static const WidgetKind kind("vwheel", vwheel_draw, vwheel_input,
                               {{key::callback, no},
                                {key::armcb, no},
                                {key::hidden, no},
                                {key::down, no},
                                {key::drag, no},
                                {key::dragy, Value(0)},
                                {key::dragv, Value(0)},
                                {key::cycle, no},
                                {key::armcenter, no},
                                {key::armtop, no},
                                {key::armbottom, no},
                                {key::topdown, no}});
  return kind;
}

}  // namespace

Value vwheel_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& valmin,
                 const Value& valmax, const Value& sprite, const Value& coloricon, const Value& colorvalue,
                 const Value& colorshade, const Value& bigfnt, const Value& smlfnt, const Value& sprite2,
                 std::span<const Value> optional) {
  return wheel::add(vwheel_kind(), g, x, y, w, h, valmin, valmax, sprite, coloricon, colorvalue, colorshade, bigfnt,
                    smlfnt, sprite2, optional);
}

Value vwheel_calc_texture_width(const Value& n) {
  // An infinite or NaN width has no power of two to fill.
  if (n.is_flonum() && !std::isfinite(n.as_flonum())) return n;
  Value p(1);
  while (p < n) p = p * 2;
  return flo(n / p);
}

void vwheel_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value colorshade = wdyn(g, id, key::colorshade), colorvalue = wdyn(g, id, key::colorvalue);
  Value coloricon = wdyn(g, id, key::coloricon);
  Value sprite = wdyn(g, id, key::sprite), sprite2 = wdyn(g, id, key::sprite2);
  Value bigfnt = wdyn(g, id, key::bigfnt), smlfnt = wdyn(g, id, key::smlfnt);
  Value cycle = wdyn(g, id, key::cycle);
  Value valmin = flo(wget(g, id, key::valmin)), valmax = flo(wget(g, id, key::valmax));
  Value vallist = wget(g, id, key::vallist);
  Value down = wget(g, id, key::down);
  Value value = flo(wget(g, id, key::value));
  bool topdown = wget(g, id, key::topdown).truthy();
  Value unit = wget(g, id, key::unit);

  const Value dh = drum_height();
  const Value pitch = dh / 3;
  const Value U = topdown ? num_neg(unit) : unit;
  const Value snapped = wheel::snap(value, U);
  const Value F = num_is_zero(U) ? Value(0) : (snapped - value) / U;
  // A drag can leave a wrapping wheel half a unit beyond an end, where the snap lands one step past
  // it: the drum shows the other end there, turned by the same fraction.
  const Value P = cycle.truthy() ? wheel::wrap_past_end(snapped, valmin, valmax, U) : snapped;
  const Value S = F * pitch;
  Value V1 = clamp(P - U, valmin, valmax);
  Value V2 = num_max(num_min(P + U, valmax), valmin);
  const Value X = x + 2, W = w - 4;
  const Value Y = y + (h - dh) / 2;

  Value centre_entry = row_entry(vallist, P);
  Value lower_entry = row_entry(vallist, V1);
  Value upper_entry = row_entry(vallist, V2);

  if (colorshade.truthy()) draw_box(x, y, w, h, colorshade);
  if (sprite.truthy()) {
    glCoreColor(coloricon);
    icon(x + (w - list_ref(sprite, 0)) / 2, y + 10, sprite);
  }
  if (sprite2.truthy()) {
    glCoreColor(White);
    icon(x + (w - list_ref(sprite2, 0)) / 2, y + h - 10 - list_ref(sprite2, 1), sprite2);
  }
  Value u2 = vwheel_calc_texture_width(W);
  glCoreColor(down.truthy() ? White : LightGray);
  glCoreTextureDraw(X, Y, W, dh, glgui_builtin("glgui_vwheel.png"), Value(0.0), Value(1.0), u2, vwheel_ttop, Value(0));
  glCoreClipPush(flo(X), flo(Y), flo(X + W), flo(Y + dh));

  // Rows from the bottom: second lower, lower, centre, upper, second upper, a pitch apart. With
  // `topdown` the unit is negative, so the larger neighbour is the lower one and the ends that a
  // wrapping wheel shows next to each other swap.
  const Value lower_wrap = topdown ? valmin : valmax;
  const Value upper_wrap = topdown ? valmax : valmin;
  wheel::draw_entry(X, Y + S, W, dh, centre_entry, bigfnt, colorvalue);
  if (cycle.truthy() && same(V1, P)) {
    V1 = lower_wrap;
    lower_entry = row_entry(vallist, V1);
  }
  if (!same(V1, P)) {
    wheel::draw_entry(X, Y + S, W, pitch, lower_entry, smlfnt, DimGrey);
    if (num_is_positive(S)) {
      Value V3 = clamp(V1 - U, valmin, valmax);
      if (cycle.truthy() && same(V3, V1)) V3 = lower_wrap;
      if (!same(V3, V1)) wheel::draw_entry(X, Y + S - pitch, W, pitch, row_entry(vallist, V3), smlfnt, DimGrey);
    }
  }
  if (cycle.truthy() && same(V2, P)) {
    V2 = upper_wrap;
    upper_entry = row_entry(vallist, V2);
  }
  if (!same(V2, P)) {
    wheel::draw_entry(X, Y + S + pitch * 2, W, pitch, upper_entry, smlfnt, DimGrey);
    if (num_is_negative(S)) {
      Value V4 = num_max(num_min(V2 + U, valmax), valmin);
      if (cycle.truthy() && same(V4, V2)) V4 = upper_wrap;
      if (!same(V4, V2)) wheel::draw_entry(X, Y + S + dh, W, pitch, row_entry(vallist, V4), smlfnt, DimGrey);
    }
  }
  glCoreClipPop();

  // The drag movement: while a drag lasts, each frame turns the speed of the last motion into a
  // change of the value and uses it up.
  Value now_value = wget(g, id, key::value);
  Value drag = wget(g, id, key::drag);
  Value dragv = wget(g, id, key::dragv);
  if (!drag.truthy() || !dragv.is_real() || !(num_abs(dragv) > 1.0)) return;
  Value d = -0.01 * dragv * U;
  Value m = num_abs(U / 2.0);
  Value n = now_value + d;
  if (cycle.truthy()) {
    if (n < valmin - m)
      n = valmax - (valmin - n) + unit;
    else if (valmax + m < n)
      n = valmin + (n - valmax) - unit;
    n = clamp(n, valmin - m, valmax + m);
  } else {
    n = clamp(n, valmin, valmax);
  }
  set(g, id, key::value, n);
  set(g, id, key::dragv, Value(0.0));
}

Value vwheel_input(const Value& g, const Value& id, const Value& type, const Value& mx, const Value& my) {
  Value x = fix(wdyn(g, id, key::x)), y = fix(wdyn(g, id, key::y));
  Value w = fix(wdyn(g, id, key::w)), h = fix(wdyn(g, id, key::h));
  Value cy = y + h / 2;
  Value callback = wget(g, id, key::callback);
  Value cycle = wget(g, id, key::cycle);
  Value value = wget(g, id, key::value);
  Value down = wget(g, id, key::down);
  Value drag = wget(g, id, key::drag);
  Value armtop = wget(g, id, key::armtop), armbottom = wget(g, id, key::armbottom);
  Value valmin = flo(wget(g, id, key::valmin)), valmax = flo(wget(g, id, key::valmax));
  Value unit = wget(g, id, key::unit);
  if (wget(g, id, key::topdown).truthy()) unit = num_neg(unit);

  Value fx = fix(mx), fy = fix(my);
  bool inside = x < fx && fx < x + w && y < fy && fy < y + h;
  bool centre = inside && num_abs(my - cy) < 27;
  bool below = inside && !centre && cy - 70 < my && my < cy;
  bool above = inside && !centre && cy < my && my < cy + 70;

  auto clear = [&] {
    for (const Value& k : {key::down, key::drag, key::armcenter, key::armtop, key::armbottom})
      set(g, id, k, Value(false));
  };

  if (inside && same(type, Value(EVENT_BUTTON1DOWN))) {
    set(g, id, key::down, value);
    set(g, id, key::drag, Value(false));
    set(g, id, key::armcenter, Value(centre));
    set(g, id, key::armtop, Value(below));
    set(g, id, key::armbottom, Value(above));
  } else if (down.truthy() && same(type, Value(EVENT_MOTION))) {
    Value v = drag.truthy() ? wheel::speed(my - wget(g, id, key::dragy), sys::now, drag) : Value(0);
    // A motion with no time since the last one has no speed: the last speed stays, and the next
    // motion measures its travel from the last one that had a time.
    if (v.truthy()) {
      set(g, id, key::dragv, v);
      set(g, id, key::dragy, my);
      set(g, id, key::drag, Value(sys::now));
    }
    set(g, id, key::armcb, Value(false));
  } else if (down.truthy() && same(type, Value(EVENT_BUTTON1UP))) {
    Value snapped = wheel::snap(value, unit);
    // A drag may leave a wrapping wheel half a unit beyond an end of its range, where the snap
    // would go one step past it: that step is the other end.
    if (cycle.truthy()) snapped = wheel::wrap_past_end(snapped, valmin, valmax, unit);
    set(g, id, key::value, snapped);
    bool tapped = same(down, value);
    Value s(false);
    if (below && armtop.truthy() && tapped)
      s = num_min(num_max(value - unit, valmin), valmax);
    else if (above && armbottom.truthy() && tapped)
      s = num_max(num_min(value + unit, valmax), valmin);
    if (s.truthy()) {
      if (cycle.truthy() && same(s, value)) s = same(value, valmin) ? valmax : valmin;
      set(g, id, key::value, s);
    }
    clear();
    if (callback.truthy()) callback(g, id, Value(0), Value(0), Value(0));
  } else {
    clear();
  }
  return inside ? Value(true) : drag;
}

const Value& vwheel_draw_handle() { return vwheel_kind().draw_handle(); }

const Value& vwheel_input_handle() { return vwheel_kind().input_handle(); }

}  // namespace tavimo::glgui
