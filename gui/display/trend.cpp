/*
 * Two value-box widget kinds share their defaults, their creation and a per-frame snapshot of
 * their properties, and differ only in where their draw procedures place the number and the
 * caption. Each draw procedure reads a fresh Box, draws the number only while `label` is truthy,
 * and then tints and draws the caption image from its record list.
 */
#include "gui/display/trend.h"

#include <string>
#include <vector>

#include "colour/colour.h"
#include "core/number.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"
#include "gui/frame/widget.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo {

namespace {

// The horizontal and the vertical trend start alike and differ in how they draw.
glgui::WidgetKind trend_kind_of(std::string name, glgui::DrawFn draw) {
  // No input procedure: the kind takes no events.
  return glgui::WidgetKind(std::move(name), draw, nullptr,
                           {{key::label, Value(false)},
                            {key::callback, Value(false)},
                            {key::titlecolor, White},
                            {key::hidden, Value(false)},
                            {key::input_handle, Value(false)}});
}

const glgui::WidgetKind& trend_kind() {
  static const glgui::WidgetKind kind = trend_kind_of("trend", glgui::trend_draw);
  return kind;
}

const glgui::WidgetKind& vtrend_kind() {
  static const glgui::WidgetKind kind = trend_kind_of("vtrend", glgui::vtrend_draw);
  return kind;
}

Value trend_add(const glgui::WidgetKind& kind, const Value& g, const Value& x, const Value& y, const Value& image,
                const Value& font, const Value& color) {
  return kind.add(g, {{key::x, x}, {key::y, y}, {key::font, font}, {key::image, image}, {key::color, color}});
}

struct Box {
  Value x, y, colour, titlecolor, label, font;
  std::vector<Value> img;  // w h texture u0 v0 u1 v1
};

// Dynamic properties are evaluated here once per draw, so the number and the caption use the same
// position and colours within a frame.
Box read(const Value& g, const Value& id) {
  Box b;
  b.x = wdyn(g, id, key::x);
  b.y = wdyn(g, id, key::y);
  b.colour = wdyn(g, id, key::color);
  b.titlecolor = wdyn(g, id, key::titlecolor);
  b.label = wget(g, id, key::label);
  b.font = wget(g, id, key::font);
  b.img = list_to_vector(wget(g, id, key::image));
  return b;
}

// The caption at (left, bottom), dimmed while there is no number.
void draw_caption(const Box& b, const Value& left, const Value& bottom) {
  glCoreColor(b.label.truthy() ? b.titlecolor : color_fade(b.titlecolor, Value(0.5)));
  // The image record's texture and u/v corners come straight from the list, and the caption is
  // never turned.
  glCoreTextureDraw(left, bottom, b.img[0], b.img[1], b.img[2], b.img[3], b.img[4], b.img[5], b.img[6], Value(0.0));
}

}  // namespace

Value glgui_trend(const Value& g, const Value& x, const Value& y, const Value& image, const Value& font,
                  const Value& color) {
  return trend_add(trend_kind(), g, x, y, image, font, color);
}

Value glgui_vtrend(const Value& g, const Value& x, const Value& y, const Value& image, const Value& font,
                   const Value& color) {
  return trend_add(vtrend_kind(), g, x, y, image, font, color);
}

namespace glgui {

void trend_draw(const Value& g, const Value& id) {
  Box b = read(g, id);
  // The column spans x - 227 to x - 2 and is as tall as the caption, img[1].
  if (b.label.truthy()) draw_text_right(b.x - Value(227), b.y, Value(225), b.img[1], b.label, b.font, b.colour);
  draw_caption(b, b.x + Value(2), b.y);
}

void vtrend_draw(const Value& g, const Value& id) {
  Box b = read(g, id);
  if (b.label.truthy())
    draw_text_right(b.x - Value(100), b.y, Value(100), fontheight(b.font), b.label, b.font, b.colour);
  // The caption's lower left corner sits a whole caption size below and left of (x, y): a 60 x 20
  // caption at (300, 100) is drawn from (240, 80).
  draw_caption(b, b.x - b.img[0], b.y - b.img[1]);
}

const Value& trend_draw_handle() { return trend_kind().draw_handle(); }

const Value& vtrend_draw_handle() { return vtrend_kind().draw_handle(); }

}  // namespace glgui

}  // namespace tavimo
