// The arrow button: a push button shaped like an arrow pointing left or right (a textured body
// whose pointed side is cut to a point 10 pixels deep), carrying an image or a text label. It arms
// on a press inside and fires its callback (g id type x y) on the release inside, like the plain
// button, and draws its own shape; it has no icon, toggle or solid forms.
#pragma once

#include "core/value.h"

namespace tavimo {

// `left` true puts the point on the left side.
Value glgui_button_arrow(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                         const Value& left, const Value& image, const Value& callback);
// The label is drawn in `font`, centred in the part of the box beside the point.
Value glgui_button_arrow_string(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h,
                                const Value& left, const Value& label, const Value& font, const Value& callback);

namespace glgui {
void button_arrow_draw(const Value& g, const Value& id);
// Returns the inside test (strict on all four edges) for every event type.
Value button_arrow_input(const Value& g, const Value& id, const Value& type, const Value& x, const Value& y);
const Value& button_arrow_draw_handle();
const Value& button_arrow_input_handle();

// The body's triangle strip for the box (x, y, w, h): five points (px py u v), the tip third.
Value button_arrow_points(double x, double y, double w, double h, bool left);
}  // namespace glgui

}  // namespace tavimo
