// Drawing primitives of the toolkit: filled and rounded boxes, lines, and images placed in a box.
// A colour argument is one colour value, or a list of the four corner colours top-left,
// top-right, bottom-left, bottom-right (top = larger y). An image record is (w h texture u0 v0 u1 v1).
#pragma once

#include "core/value.h"

namespace tavimo::glgui {

void draw_box(const Value& x, const Value& y, const Value& w, const Value& h, const Value& colour);
void draw_rounded_box(const Value& x, const Value& y, const Value& w, const Value& h, const Value& colour);
void draw_line(const Value& x1, const Value& y1, const Value& x2, const Value& y2, const Value& colour);
void draw_linestrip(const Value& points, const Value& colour);
void draw_pixmap_left(const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                      const Value& colour);
void draw_pixmap_center(const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                        const Value& colour);
void draw_pixmap_right(const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                       const Value& colour);

}  // namespace tavimo::glgui
