/*
 * Defines the syringe widget kind, a constructor that adds one to g with its fill level, label and
 * colours, and its draw and input procedures. Drawing tints the outline picture, then draws only a
 * right-hand slice of the liquid picture whose width follows the clamped fill level. Below
 * `emptyfactor` the liquid and the label switch to the empty colour. The label is drawn centred in
 * the box every frame, and input calls the callback only on a release inside the box.
 */
#include "gui/display/syringe.h"

#include <vector>

#include "colour/colour.h"
#include "core/number.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo {

namespace {

// Below a pixel the GL layer would draw a picture at its texture's own size.
bool too_small(const Value& v) { return num_is_zero(num_truncate(v)); }

// Draws an image record stretched to the box, with element 2 as the texture and the given u0 in
// place of element 3; elements 4 to 6 are used as they are.
void draw_picture(const Value& x, const Value& y, const Value& w, const Value& h, const Value& image, const Value& u0) {
  auto img = list_to_vector(image);
  glCoreTextureDraw(x, y, w, h, img[2], u0, img[4], img[5], img[6], Value(0.0));
}

}  // namespace

namespace glgui {
namespace {

const WidgetKind& syringe_kind() {
  static const WidgetKind kind(
      "syringe", syringe_draw, syringe_input,
      {{key::emptyfactor, Value(0.2)}, {key::callback, Value(false)}, {key::hidden, Value(false)}});
  return kind;
}

}  // namespace
}  // namespace glgui

Value glgui_syringe(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                    const Value& fillfactor, const Value& font, const Value& label) {
  return glgui::syringe_kind().add(g, {{key::x, x},
                                       {key::y, y},
                                       {key::w, w},
                                       {key::h, h},
                                       {key::fillfactor, fillfactor},
                                       {key::font, font},
                                       {key::label, label},
                                       {key::color, White},
                                       {key::fullcolor, color::shuffle(Value(0x9FB4CCFFLL))},
                                       {key::emptycolor, color::shuffle(Value(0xDB4105FFLL))}});
}

namespace glgui {

void syringe_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value colour = wdyn(g, id, key::color), fullcolor = wdyn(g, id, key::fullcolor),
        emptycolor = wdyn(g, id, key::emptycolor);
  Value fill = wdyn(g, id, key::fillfactor);
  Value f = fill > 1 ? Value(1) : fill < 0 ? Value(0) : fill;
  // Maps the fill range 0..1 onto 0.22..1, so even an empty syringe shows a stub of liquid; f = 0
  // gives 0.22 and f = 0.5 gives 0.61.
  Value s = f + 0.22 * (1 - f);
  Value emptyfactor = wdyn(g, id, key::emptyfactor), label = wdyn(g, id, key::label), font = wdyn(g, id, key::font);
  // Tests the clamped fill, so a fillfactor above 1 never counts as empty.
  bool empty = f < emptyfactor;
  // Both pictures are skipped when the width or height truncates to zero, but the label below is
  // still drawn.
  if (!too_small(w) && !too_small(h)) {
    Value outline = glgui_builtin("glgui_syringe.img");
    glCoreColor(colour);
    draw_picture(x, y, w, h, outline, list_ref(outline, 3));
    glCoreColor(empty ? emptycolor : fullcolor);
    // Only the right-hand share of the liquid picture is drawn, over the same share of the box, so
    // the liquid stays in place in the outline and its left end moves.
    Value k = 1 - 0.89 * s;
    // The hidden left part of the liquid is d = w * k; f = 1 gives k = 0.11, which shows 0.89 of
    // the width, and f = 0 gives k ≈ 0.804, which shows about 0.196 of it.
    Value d = w * k;
    Value liquid = glgui_builtin("glgui_syringe-filling.img");
    Value shown = w - d;
    // Moves the texture's u0 right by k times element 5 so the slice drawn matches the slice of
    // the box.
    if (!too_small(shown)) draw_picture(x + d, y, shown, h, liquid, list_ref(liquid, 3) + list_ref(liquid, 5) * k);
  }
  draw_text_center(x, y, w, h, label, font, empty ? emptycolor : White);
}

bool syringe_input(const Value& g, const Value& id, int type, const Value& mx, const Value& my) {
  Rect box = rect_of(g, id);
  Value callback = wget(g, id, key::callback);
  bool inside = box.contains(mx, my);
  // The callback runs only for a release inside the box, and every event inside is reported as
  // consumed.
  if (callback.is_procedure() && inside && type == EVENT_BUTTON1UP) callback(g, id, type, mx, my);
  return inside;
}

const Value& syringe_draw_handle() { return syringe_kind().draw_handle(); }
const Value& syringe_input_handle() { return syringe_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
