/*
 * Implements the horizontal number wheel as a widget kind whose draw and input procedures share
 * state only through the wheel's properties in the container. Input records a press (the value at
 * that moment in `down`, the zone pressed in the arm flags), stores the speed of each drag motion
 * in `dragv` with its time in `drag`, and on release snaps, steps on a tap and calls the callback.
 * Each draw paints the drum around the snapped value, shifted by the unsnapped fraction, then uses
 * up `dragv` on the value, so a drag moves the value only as frames are drawn.
 */
#include "gui/wheels/numberwheel.h"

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

// With a value list the entry comes from wheel::entry; without one the number itself is shown as
// text through float_to_autostring.
Value column_entry(const Value& vallist, const Value& v) {
  if (vallist.truthy()) return wheel::entry(vallist, v);
  return Value(float_to_autostring(v, Value(1)));
}

// img must be a list of at least seven elements, which go to glCoreTextureDraw in order, followed
// by the angle.
void image(const Value& x, const Value& y, const Value& img, const Value& angle) {
  auto f = list_to_vector(img);
  glCoreTextureDraw(x, y, f[0], f[1], f[2], f[3], f[4], f[5], f[6], angle);
}

}  // namespace

namespace {

// The kind is built once on the first call, and later calls return the same object. Its defaults
// start every new wheel unpressed and not dragging, with no speed.
const WidgetKind& numberwheel_kind() {
  const Value no(false);
  static const WidgetKind kind("numberwheel", numberwheel_draw, numberwheel_input,
                               {{key::callback, no},
                                {key::armcb, no},
                                {key::hidden, no},
                                {key::down, no},
                                {key::drag, no},
                                {key::dragx, Value(0)},
                                {key::dragv, Value(0)},
                                {key::armcenter, no},
                                {key::armleft, no},
                                {key::armright, no}});
  return kind;
}

}  // namespace

// Goes through the shared wheel::add, handing it this kind so the wheel gets this file's draw and
// input procedures.
Value numberwheel_add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                      const Value& valmin, const Value& valmax, const Value& sprite, const Value& coloricon,
                      const Value& colorvalue, const Value& colorshade, const Value& bigfnt, const Value& smlfnt,
                      const Value& sprite2, std::span<const Value> optional) {
  return wheel::add(numberwheel_kind(), g, x, y, w, h, valmin, valmax, sprite, coloricon, colorvalue, colorshade,
                    bigfnt, smlfnt, sprite2, optional);
}

void numberwheel_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value colorshade = wdyn(g, id, key::colorshade), colorvalue = wdyn(g, id, key::colorvalue);
  Value coloricon = wdyn(g, id, key::coloricon);
  Value sprite = wdyn(g, id, key::sprite), sprite2 = wdyn(g, id, key::sprite2);
  Value bigfnt = wdyn(g, id, key::bigfnt), smlfnt = wdyn(g, id, key::smlfnt);
  Value valmin = flo(wget(g, id, key::valmin)), valmax = flo(wget(g, id, key::valmax));
  Value vallist = wget(g, id, key::vallist);
  Value down = wget(g, id, key::down);
  Value value = flo(wget(g, id, key::value));
  Value unit = wget(g, id, key::unit);

  const Value drum = glgui_builtin("glgui_numberwheel");
  const Value dw = list_ref(drum, 0), dh = list_ref(drum, 1);
  // p is the width of one of the drum's three columns: the centre entry spans the whole drum, and
  // each neighbour takes a column.
  const Value p = dw / 3;
  const Value P = wheel::snap(value, unit);
  // F is the fraction of a unit between the shown value and the value it snaps to, and S is that
  // fraction in pixels. For example, a value of 4.3 that snaps to 4 with unit 1 gives F = -0.3,
  // and with a drum 150 wide S = -15, so every entry is drawn 15 pixels to the left. A zero unit
  // gives F = 0 rather than a division by zero.
  const Value F = num_is_zero(unit) ? Value(0) : (P - value) / unit;
  const Value S = F * p;
  // The neighbours are clamped to the range, so at an end they equal P, and that side is then left
  // empty.
  const Value L = num_max(valmin, P - unit);
  const Value R = num_min(valmax, P + unit);
  const Value X0 = x + (w - dw) / 2;
  const Value Y0 = y + (h - dh) / 2;

  Value centre_entry = column_entry(vallist, P);
  Value left_entry = column_entry(vallist, L);
  Value right_entry = column_entry(vallist, R);

  if (colorshade.truthy()) draw_box(x, y, w, h, colorshade);
  if (sprite.truthy()) {
    glCoreColor(coloricon);
    image(x + 10, y + (h - list_ref(sprite, 1)) / 2, sprite, Value(0.0));
  }
  if (sprite2.truthy()) {
    glCoreColor(White);
    image(x + w - 10 - list_ref(sprite2, 0), y + (h - list_ref(sprite2, 1)) / 2, sprite2, Value(0.0));
  }
  glCoreColor(down.truthy() ? White : LightGray);
  image(X0, Y0, drum, Value(0));
  // The drum's rim is wider on the right than on the left.
  Value fx0 = flo(X0);
  glCoreClipPush(fx0 + 3.0, flo(Y0), fx0 - 5.0 + flo(dw), flo(Y0) + flo(dh));

  wheel::draw_entry(X0 + S, Y0, dw, dh, centre_entry, bigfnt, colorvalue);
  // A second neighbour is drawn only on the side that the shift uncovers: to the left when S is
  // positive, to the right when it is negative.
  if (!same(L, P)) {
    wheel::draw_entry(X0 + S, Y0, p, dh, left_entry, smlfnt, DimGrey);
    if (num_is_positive(S)) {
      Value L2 = num_max(L - unit, valmin);
      if (!same(L2, L)) wheel::draw_entry(X0 - p + S, Y0, p, dh, column_entry(vallist, L2), smlfnt, DimGrey);
    }
  }
  if (!same(R, P)) {
    wheel::draw_entry(X0 + p * 2 + S, Y0, p, dh, right_entry, smlfnt, DimGrey);
    if (num_is_negative(S)) {
      Value R2 = num_min(R + unit, valmax);
      if (!same(R2, R)) wheel::draw_entry(X0 + dw + S, Y0, p, dh, column_entry(vallist, R2), smlfnt, DimGrey);
    }
  }
  glCoreClipPop();

  // The drag movement: while a drag lasts, each frame turns the speed of the last motion into a
  // change of the value, kept within the range, and uses the speed up.
  Value now_value = wget(g, id, key::value);
  Value drag = wget(g, id, key::drag);
  Value dragv = wget(g, id, key::dragv);
  // Speeds of magnitude 1 or less are ignored.
  if (!drag.truthy() || !dragv.is_real() || !(num_abs(dragv) > 1.0)) return;
  // With unit 1, a dragv of 200 moves the value 2 down in this frame. The result is clamped and
  // never wraps, and resetting dragv to 0 makes each measured speed apply to only one frame.
  Value n = now_value + -0.01 * dragv * unit;
  n = num_max(valmin, num_min(valmax, n));
  set(g, id, key::value, n);
  set(g, id, key::dragv, Value(0.0));
}

Value numberwheel_input(const Value& g, const Value& id, const Value& type, const Value& mx, const Value& my) {
  // The box is read as whole numbers for the hit test.
  Value x = fix(wdyn(g, id, key::x)), y = fix(wdyn(g, id, key::y)), w = fix(wdyn(g, id, key::w));
  Value cx = x + w / 2;
  Value h = fix(wdyn(g, id, key::h));
  Value callback = wget(g, id, key::callback);
  Value value = wget(g, id, key::value);
  Value valmin = flo(wget(g, id, key::valmin)), valmax = flo(wget(g, id, key::valmax));
  Value unit = wget(g, id, key::unit);
  Value down = wget(g, id, key::down);
  Value drag = wget(g, id, key::drag);
  Value armleft = wget(g, id, key::armleft), armright = wget(g, id, key::armright);

  Value fx = fix(mx), fy = fix(my);
  bool inside = x < fx && fx < x + w && y < fy && fy < y + h;
  // Zones are measured from the box's horizontal centre: within 35 pixels is the centre, and up to
  // 89 pixels either side are the left and right zones.
  bool centre = inside && num_abs(mx - cx) < 35;
  bool left = inside && !centre && cx - 89 < mx && mx < cx;
  bool right = inside && !centre && cx < mx && mx < cx + 89;

  auto clear = [&] {
    for (const Value& k : {key::down, key::drag, key::armcenter, key::armleft, key::armright})
      set(g, id, k, Value(false));
  };

  // `down` keeps the value at the moment of the press, and the release compares it with the
  // current value to tell a tap from a drag.
  if (inside && same(type, Value(EVENT_BUTTON1DOWN))) {
    set(g, id, key::down, value);
    set(g, id, key::drag, Value(false));
    set(g, id, key::armcenter, Value(centre));
    set(g, id, key::armleft, Value(left));
    set(g, id, key::armright, Value(right));
  } else if (down.truthy() && same(type, Value(EVENT_MOTION))) {
    // Motions count only after a press, and each one clears armcb.
    Value v = drag.truthy() ? wheel::speed(mx - wget(g, id, key::dragx), sys::now, drag) : Value(0);
    // A motion with no time since the last one has no speed: the last speed stays, and the next
    // motion measures its travel from the last one that had a time.
    if (v.truthy()) {
      set(g, id, key::dragv, v);
      set(g, id, key::dragx, mx);
      set(g, id, key::drag, Value(sys::now));
    }
    set(g, id, key::armcb, Value(false));
  } else if (down.truthy() && same(type, Value(EVENT_BUTTON1UP))) {
    set(g, id, key::value, wheel::snap(value, unit));
    // The tap step is taken from the unsnapped value read before the snap write, and it replaces
    // that write. A left tap at valmin stays at valmin.
    bool tapped = same(down, value);
    if (left && armleft.truthy() && tapped)
      set(g, id, key::value, num_max(valmin, value - unit));
    else if (right && armright.truthy() && tapped)
      set(g, id, key::value, num_min(valmax, value + unit));
    clear();
    if (callback.truthy()) callback(g, id, Value(0), Value(0), Value(0));
  } else {
    // Any other event, including a press outside the box or a release with no press, clears the
    // press state.
    clear();
  }
  // Outside the box the result is the `drag` time, or false when no drag is going on.
  return inside ? Value(true) : drag;
}

const Value& numberwheel_draw_handle() { return numberwheel_kind().draw_handle(); }

const Value& numberwheel_input_handle() { return numberwheel_kind().input_handle(); }

}  // namespace tavimo::glgui
