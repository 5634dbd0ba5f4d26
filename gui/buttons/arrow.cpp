/*
 * Defines the arrow-button widget kind and its two constructors, which add a widget with the
 * kind's defaults plus the given box, side, image or label, callback and colours. Drawing tints a
 * builtin texture stretched over a five-point polygon, then shows either a centred text label
 * (when a font is set) or the image shifted away from the point. Input arms the widget on a press
 * inside. A release inside records which label was hit when the image is a list of lists and calls
 * the callback. Every release disarms. All state is kept in the widget's properties in g.
 */
#include "gui/buttons/arrow.h"

#include <cmath>

#include "colour/colour.h"
#include "gui/buttons/util.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo {

using namespace glgui::buttons_detail;

namespace glgui {
namespace {

// Built once, on the first call, as a function-local static. The draw and input handles below come
// from this same object, so widgets added through `add` and the handles agree. New widgets start
// unarmed and visible.
const WidgetKind& button_arrow_kind() {
  static const WidgetKind kind("button-arrow", button_arrow_draw, button_arrow_input,
                               {{key::armed, Value(false)}, {key::hidden, Value(false)}});
  return kind;
}

}  // namespace
}  // namespace glgui

namespace {

Value add(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& left,
          const Value& image, const Value& callback, const Value& font) {
  // Text is white. The body is DarkGrey while armed and LightGrey otherwise. `font` false selects
  // the image path in button_arrow_draw.
  return glgui::button_arrow_kind().add(g, {{key::x, x},
                                            {key::y, y},
                                            {key::w, w},
                                            {key::h, h},
                                            {key::left, left},
                                            {key::image, image},
                                            {key::callback, callback},
                                            {key::color, White},
                                            {key::button_selected_color, DarkGrey},
                                            {key::button_normal_color, LightGrey},
                                            {key::font, font}});
}

// One strip vertex: (px, py) in screen coordinates and (u, v) in texture coordinates from 0 to 1.
Value point(double px, double py, double u, double v) { return list({Value(px), Value(py), Value(u), Value(v)}); }

// The label text: the first element of `image`. A label given as a list of texts shows its first.
Value label_text(const Value& image) {
  if (!image.is_pair()) return Value(false);
  // Nested first elements are followed down: a string label list ("A" "B") becomes the image
  // (("A") ("B")), whose car is ("A") and then "A". Any non-string at the bottom gives false.
  Value first = image.car();
  while (first.is_pair()) first = first.car();
  return first.is_string() ? first : Value(false);
}

}  // namespace

Value glgui_button_arrow(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                         const Value& left, const Value& image, const Value& callback) {
  return add(g, x, y, w, h, left, image, callback, Value(false));
}

Value glgui_button_arrow_string(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                                const Value& left, const Value& label, const Value& font, const Value& callback) {
  Value image;
  // A list of labels becomes one one-element list per label, e.g. ("L" "R") → (("L") ("R")). This
  // makes image.car() a list, which button_arrow_input uses to record the touched label. Any other
  // label is wrapped once as (label).
  if (label.is_pair() && is_list(label)) {
    ListBuilder lb;
    for (const Value* p = &label; p->is_pair(); p = &p->cdr()) lb.push(list({p->car()}));
    image = lb.finish();
  } else {
    image = list({label});
  }
  return add(g, x, y, w, h, left, image, callback, font);
}

namespace glgui {

Value button_arrow_points(double X, double Y, double W, double H, bool left) {
  // The point sits 10 pixels deep at mid-height. Example for the left side with X=0, W=100, H=40:
  // (10,40) (100,40) (0,20) (100,0) (10,0). The u values follow x, so the tip has u 0. The
  // right-side list mirrors this.
  if (left)
    return list({point(X + 10, Y + H, 0, 1), point(X + W, Y + H, 1, 1), point(X, Y + H / 2, 0, 0.5),
                 point(X + W, Y, 1, 0), point(X + 10, Y, 0, 0)});
  return list({point(X + W - 10, Y + H, 1, 1), point(X, Y + H, 0, 1), point(X + W, Y + H / 2, 1, 0.5),
               point(X, Y, 0, 0), point(X + W - 10, Y, 1, 0)});
}

void button_arrow_draw(const Value& g, const Value& id) {
  double X = dbl(wdyn(g, id, key::x)), Y = dbl(wdyn(g, id, key::y)), W = dbl(wdyn(g, id, key::w)),
         H = dbl(wdyn(g, id, key::h));
  bool left = wdyn(g, id, key::left).truthy();
  bool armed = wdyn(g, id, key::armed).truthy();
  Value image = wget(g, id, key::image);
  Value colour = wget(g, id, key::color);
  Value font = wget(g, id, key::font);
  // The body is tinted with the selected colour while armed and with the normal colour otherwise.
  glCoreColor(wget(g, id, armed ? key::button_selected_color : key::button_normal_color));
  Image body;
  // The body is drawn only when the builtin image resolves, as a polygon centred on the box.
  if (image_of(glgui_builtin("glgui_button_arrow.img"), body))
    glCoreTexturePolygonDraw(Value(X + W / 2), Value(Y + H / 2), button_arrow_points(X, Y, W, H, left), body.tex,
                             Value(0.0));
  // With a font the widget is a text button: only the label is drawn, and `image` is never treated
  // as an image.
  if (font.truthy()) {
    Value text = label_text(image);
    if (text.is_string())
      draw_text_center(Value(left ? X + 10 : X), Value(Y), Value(W - 10), Value(H), text, font, colour);
    return;
  }
  Image im;
  if (!image_of(image, im)) return;
  // The image is centred in the box, then moved 5 pixels away from the point so that it sits over
  // the wider, flat part of the body.
  double d = left ? 5.0 : -5.0;
  glCoreColor(colour);
  draw_image_at(fixv(X + (W - im.w) / 2 + d), fixv(Y + (H - im.h) / 2), im);
}

Value button_arrow_input(const Value& g, const Value& id, const Value& type, const Value& px, const Value& py) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  Value armed = wget(g, id, key::armed);
  Value image = wget(g, id, key::image);
  Value callback = wget(g, id, key::callback);
  bool inside = inside_box(px, py, x, y, w, h);
  if (is_type(type, EVENT_BUTTON1DOWN)) {
    if (inside) glgui_widget_set(g, id, key::armed, Value(true));
  } else if (is_type(type, EVENT_BUTTON1UP)) {
    if (armed.truthy() && inside) {
      // Only list-of-lists images record a value. With n labels the index is floor(n·(px−x)/w).
      // For n=2, w=100 and a touch 70 pixels in, floor(1.4)=1. The strict inside test keeps px−x
      // below w, so the index stays under n.
      if (image.is_pair() && is_list(image.car())) {
        auto n = static_cast<double>(list_length(image));
        double index = std::floor(n * (dbl(px) - dbl(x)) / dbl(w));
        glgui_widget_set(g, id, key::value, fixv(index));
      }
      if (callback.is_procedure()) callback(g, id, type, px, py);
    }
    // Runs on every release, inside or not, so moving off the button before release cancels the
    // press without a callback.
    glgui_widget_set(g, id, key::armed, Value(false));
  }
  // The return value is the inside test alone, whatever the event type.
  return Value(inside);
}

// These handles expose the kind's draw and input functions, e.g. for other widgets to reuse.
const Value& button_arrow_draw_handle() { return button_arrow_kind().draw_handle(); }

const Value& button_arrow_input_handle() { return button_arrow_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
