/*
 * Defines the plain button widget kind, its image and text constructors, and the drawing and input
 * that serve both its plain and its segmented-toggle forms. The shape of `image` picks the form:
 * when its first element is a list, the box is split into equal segments, one per element, and the
 * `value` property marks the selected one; otherwise a single body is drawn with centred content.
 * Text content may carry an icon placed by button_icon_layout, which is kept separate from
 * drawing. Input arms on a press inside. A release inside sets `value` for segmented buttons,
 * calls the callback and disarms.
 */
#include "gui/buttons/button.h"

#include <algorithm>
#include <cmath>

#include "colour/colour.h"
#include "gui/buttons/util.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"
#include "gui/frame/theme.h"
#include "gui/frame/widget.h"
#include "platform/events.h"
#include "platform/gl_core.h"

namespace tavimo {

using namespace glgui::buttons_detail;

namespace {

// A segmented toggle has a list (possibly empty) as the first element of `image`.
bool segmented(const Value& image) { return image.is_pair() && is_list(image.car()); }

// The text of a text button's content element: the first element of a one-element list.
Value text_of(const Value& element) {
  if (element.is_pair() && element.car().is_string()) return element.car();
  return Value(false);
}

// The numeric value of an alignment code, or 0 when it is not a number.
double align_code(const Value& align) { return align.is_real() ? dbl(align) : 0.0; }

// Draws an icon and its text in the box (bx, by, bw, bh): the icon in the current colour, the text
// in `colour`. The text is measured only for the alignment that needs it.
void icon_and_text(double bx, double by, double bw, double bh, const Image& icon, const Value& text, const Value& font,
                   const Value& colour, const Value& space, const Value& align) {
  // Codes 1 and 2 put the icon beside the text, so only the text width is needed. Every other code
  // stacks them, so only the font height is needed. The unused measure is passed as 0.
  double a = align_code(align);
  bool beside = a == 1.0 || a == 2.0;
  double tw = beside ? dbl(glgui::stringwidth(text, font)) : 0.0;
  double fh = beside ? 0.0 : dbl(glgui::fontheight(font));
  // A spacing that is not a number counts as no gap.
  double s = space.is_real() ? dbl(space) : 0.0;
  glgui::IconLayout l = glgui::button_icon_layout(bx, by, bw, bh, icon.w, icon.h, tw, fh, s, align);
  draw_image_at(Value(l.icon_x), Value(l.icon_y), icon);
  glgui::draw_text_center(Value(l.text_x), Value(l.text_y), Value(l.text_w), Value(l.text_h), text, font, colour);
}

// The content of a plain button or of one segment in the box (bx, by, bw, bh): the image centred
// at its own size, the text centred, or icon and text by the icon layout.
void content(double bx, double by, double bw, double bh, const Value& element, const Value& font, const Value& icon,
             const Value& colour, const Value& g, const Value& id) {
  // With no font, the element is an image, tinted with `colour` and centred at its own size. When
  // it doesn't resolve, nothing is drawn.
  if (!font.truthy()) {
    Image im;
    if (!image_of(element, im)) return;
    glCoreColor(colour);
    draw_image_at(fixv(bx + (bw - im.w) / 2.0), fixv(by + (bh - im.h) / 2.0), im);
    return;
  }
  Value text = text_of(element);
  if (!text.is_string()) return;
  Image ic;
  // The icon is used only when it is set and resolves to an image; otherwise the text alone is
  // centred in the whole box.
  if (icon.truthy() && image_of(icon, ic)) {
    glCoreColor(colour);
    icon_and_text(bx, by, bw, bh, ic, text, font, colour, wget(g, id, key::icon_space), wget(g, id, key::icon_align));
  } else {
    glgui::draw_text_center(Value(bx), Value(by), Value(bw), Value(bh), text, font, colour);
  }
}

void draw_plain(const Value& g, const Value& id, const Value& x, const Value& y, const Value& w, const Value& h,
                bool armed, const Value& image) {
  // The background is the selected colour while armed, otherwise the normal colour.
  Value bg = wget(g, id, armed ? key::button_selected_color : key::button_normal_color);
  // A solid button is a rounded box of that colour. Otherwise the builtin body image is stretched
  // over the box and tinted with it, and it is skipped when that image doesn't resolve.
  if (wget(g, id, key::solid_color).truthy()) {
    glgui::draw_rounded_box(x, y, w, h, bg);
  } else {
    Image body;
    if (image_of(glgui_builtin("glgui_button.img"), body)) {
      glCoreColor(bg);
      draw_image_in(x, y, w, h, body);
    }
  }
  // A text button keeps its text as the first element of `image`; an image button is the image.
  content(dbl(x), dbl(y), dbl(w), dbl(h), image, wget(g, id, key::font), wget(g, id, key::icon),
          wget(g, id, key::color), g, id);
}

void draw_segments(const Value& g, const Value& id, const Value& x, const Value& y, const Value& w, const Value& h,
                   const Value& image) {
  // `image` is a non-empty list here (segmented requires a pair), so n is at least 1. Widths are
  // truncated: w=100 and n=3 give sw=33, so segments start at X, X+33 and X+66, each drawn 32 wide
  // to leave a 1-pixel gap.
  int64_t n = list_length(image);
  double X = dbl(x), Y = dbl(y), H = dbl(h);
  double sw = std::trunc(dbl(w) / static_cast<double>(n));
  Value value = wget(g, id, key::value);
  Value color = wget(g, id, key::color);
  Value icon = wget(g, id, key::icon);
  Value font = wget(g, id, key::font);
  bool solid = wget(g, id, key::solid_color).truthy();
  Value selected = wget(g, id, key::toggle_selected_color);
  Value normal = wget(g, id, key::toggle_normal_color);
  Image left, middle, right;
  // The background pieces are used only when all three builtin images resolve. Without them, a
  // non-solid toggle draws no segment backgrounds.
  bool pieces = image_of(glgui_builtin("glgui_button_l.img"), left) &&
                image_of(glgui_builtin("glgui_button_m.img"), middle) &&
                image_of(glgui_builtin("glgui_button_r.img"), right);
  // `color` and `icon` are either one value for every segment or a list with one entry per
  // segment. An empty list counts as a list, so every segment then gets white and no icon.
  bool colour_list = color.is_pair() || color.is_null();
  bool icon_list = icon.is_pair() || icon.is_null();
  Value seg = image, cols = color, icons = icon;
  for (int64_t i = 0; i < n; i++, seg = seg.cdr()) {
    // A colour or icon list shorter than the segments leaves the rest white and without icon.
    Value cc = colour_list ? (cols.is_pair() ? cols.car() : White) : color;
    Value ic = icon_list ? (icons.is_pair() ? icons.car() : Value(false)) : Value(false);
    // The selected segment is the one whose index equals a numeric `value`. A non-numeric value
    // selects none.
    bool is_selected = value.is_real() && num_eq(value, Value(static_cast<long long>(i)));
    Value sc = is_selected ? selected : normal;
    double left_x = X + static_cast<double>(i) * sw;
    if (solid) {
      glgui::draw_box(Value(left_x), y, Value(sw - 1.0), h, sc);
    } else if (pieces) {
      // The first segment takes the left cap, the last the right cap, and the rest the middle
      // piece. A single segment takes the left cap, since i == 0 is tested first.
      const Image& piece = i == 0 ? left : (i == n - 1 ? right : middle);
      glCoreColor(sc);
      draw_image_in(Value(left_x), y, Value(sw - 1.0), h, piece);
    }
    if (!font.truthy()) {
      Image im;
      if (image_of(seg.car(), im)) {
        glCoreColor(cc);
        draw_image_at(fixv(left_x + (sw - im.w) / 2.0), fixv(Y + (H - im.h) / 2.0), im);
      }
    } else {
      // The left edge is truncated so text and icon layout start on a whole pixel.
      content(std::trunc(left_x), Y, sw, H, seg.car(), font, ic, cc, g, id);
    }
    // The lists advance only while they have entries, so a short list is not read past its end.
    if (colour_list && cols.is_pair()) cols = cols.cdr();
    if (icon_list && icons.is_pair()) icons = icons.cdr();
  }
}

}  // namespace

namespace glgui {
namespace {

const WidgetKind& button_kind() {
  // New buttons start unselected (value 0), unarmed, visible, in image mode (font false) and with
  // the image body rather than a solid colour.
  static const WidgetKind kind("button", button_draw, button_input,
                               {{key::solid_color, Value(false)},
                                {key::value, Value(0)},
                                {key::armed, Value(false)},
                                {key::hidden, Value(false)},
                                {key::font, Value(false)}});
  return kind;
}

}  // namespace
}  // namespace glgui

Value glgui_button(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                   const Value& callback) {
  // Buttons default to white content. Both toggle and button colours are Grey when selected or
  // armed and DimGrey otherwise.
  return glgui::button_kind().add(g, {{key::x, x},
                                      {key::y, y},
                                      {key::w, w},
                                      {key::h, h},
                                      {key::image, image},
                                      {key::callback, callback},
                                      {key::color, White},
                                      {key::toggle_selected_color, Grey},
                                      {key::toggle_normal_color, DimGrey},
                                      {key::button_selected_color, Grey},
                                      {key::button_normal_color, DimGrey}});
}

Value glgui_button_string(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                          const Value& text, const Value& font, const Value& callback, const Value& icon) {
  Value image;
  // A list of texts becomes one one-element list per text, e.g. ("Day" "Week") → (("Day")
  // ("Week")), which makes the button a segmented toggle. Any other text becomes (text), a single
  // text button.
  if (text.is_pair() && is_list(text)) {
    ListBuilder lb;
    for (const Value* p = &text; p->is_pair(); p = &p->cdr()) lb.push(list({p->car()}));
    image = lb.finish();
  } else {
    image = list({text});
  }
  return glgui::button_kind().add(g, {{key::x, x},
                                      {key::y, y},
                                      {key::w, w},
                                      {key::h, h},
                                      {key::image, image},
                                      {key::callback, callback},
                                      {key::color, White},
                                      {key::toggle_selected_color, Grey},
                                      {key::toggle_normal_color, DimGrey},
                                      {key::button_selected_color, Grey},
                                      {key::button_normal_color, DimGrey},
                                      {key::font, font},
                                      {key::icon, icon.is_absent() ? Value(false) : icon},
                                      {key::icon_space, Value(5)},
                                      {key::icon_align, Value(1)}});
}

namespace glgui {

IconLayout button_icon_layout(double bx, double by, double bw, double bh, double iw, double ih, double tw, double fh,
                              double s, const Value& align) {
  // Code 1 puts the icon left of the text, 2 right of it, 5 above it, and any other code below it.
  // The pair is centred as a group. Example for code 1 with bx=0, bw=200, iw=20, tw=60, s=5:
  // gx=trunc((200−85)/2)=57, so the icon is at x 57 and the text at x 82.
  double a = align_code(align);
  IconLayout l{};
  if (a == 1.0 || a == 2.0) {
    double gx = std::trunc(bx + (bw - iw - tw - s) / 2.0);
    l.icon_y = std::trunc(by + (bh - ih) / 2.0);
    // Beside layout: the text box spans the full height so that draw_text_center centres the text
    // vertically.
    l.text_y = by;
    l.text_w = tw;
    l.text_h = bh;
    if (a == 1.0) {
      l.icon_x = gx;
      l.text_x = gx + iw + s;
    } else {
      l.icon_x = gx + tw + s;
      l.text_x = gx;
    }
  } else {
    double gy = std::trunc(by + (bh - ih - fh - s) / 2.0);
    l.icon_x = std::trunc(bx + (bw - iw) / 2.0);
    // Stacked layout: the text box spans the full width and is one font height tall, and the icon
    // is centred horizontally.
    l.text_x = bx;
    l.text_w = bw;
    l.text_h = fh;
    if (a == 5.0) {
      l.icon_y = gy;
      l.text_y = gy + ih + s;
    } else {
      l.icon_y = gy + fh + s;
      l.text_y = gy;
    }
  }
  return l;
}

void button_draw(const Value& g, const Value& id) {
  Value x = wdyn(g, id, key::x), y = wdyn(g, id, key::y), w = wdyn(g, id, key::w), h = wdyn(g, id, key::h);
  // `armed` affects only the plain form. Segments show selection through `value`.
  bool armed = wdyn(g, id, key::armed).truthy();
  Value image = wget(g, id, key::image);
  if (segmented(image))
    draw_segments(g, id, x, y, w, h, image);
  else
    draw_plain(g, id, x, y, w, h, armed, image);
}

Value button_input(const Value& g, const Value& id, const Value& type, const Value& x, const Value& y) {
  Value bx = wdyn(g, id, key::x), by = wdyn(g, id, key::y), bw = wdyn(g, id, key::w), bh = wdyn(g, id, key::h);
  Value armed = wget(g, id, key::armed);
  Value image = wget(g, id, key::image);
  Value callback = wget(g, id, key::callback);
  bool inside = inside_box(x, y, bx, by, bw, bh);
  if (is_type(type, EVENT_BUTTON1DOWN)) {
    if (inside) glgui_widget_set(g, id, key::armed, Value(true));
  } else if (is_type(type, EVENT_BUTTON1UP)) {
    if (armed.truthy() && inside) {
      if (segmented(image)) {
        // The segment drawn under the finger: segments start every fix(w / n) pixels, and the
        // strip right of the last one still belongs to it.
        int64_t n = list_length(image);
        // Example with w=100 and n=3: sw=33, and a release at dx=99 gives floor(3)=3, which is
        // clamped to segment 2. When w is less than n, sw truncates to 0 and every release picks
        // the last segment, avoiding a division by zero.
        double sw = std::trunc(dbl(bw) / static_cast<double>(n));
        double dx = dbl(x) - dbl(bx);
        int64_t index = sw >= 1.0 ? std::min<int64_t>(n - 1, fixi(std::floor(dx / sw))) : n - 1;
        glgui_widget_set(g, id, key::value, Value(static_cast<long long>(index)));
      }
      if (callback.is_procedure()) callback(g, id, type, x, y);
    }
    // Every release disarms, so a press dragged off the button ends without a callback.
    glgui_widget_set(g, id, key::armed, Value(false));
  }
  // The inside test is returned for every event type, armed or not.
  return Value(inside);
}

// These handles expose the kind's draw and input functions for reuse outside this file.
const Value& button_draw_handle() { return button_kind().draw_handle(); }

const Value& button_input_handle() { return button_kind().input_handle(); }

}  // namespace glgui

}  // namespace tavimo
