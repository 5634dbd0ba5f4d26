// Textured drawing and clipping: the quads that carry glyphs, pictures, boxes, gradients and trace
// images, a textured triangle strip for arrow shapes, and the clip rectangles that scrolling lists
// and wheels draw within. Coordinates are pixels with the origin at the bottom left and y up;
// angles are degrees, counter-clockwise.
#pragma once

#include <array>
#include <vector>

#include "core/value.h"

namespace tavimo {

// Draws texture t into the rectangle (x, y, w, h), with texture point (u1, v1) at the bottom-left
// corner and (u2, v2) at the top-right one, turned by angle about the rectangle's centre. A w or h
// that truncates to 0 stands for the texture's own size. Without corner colours the quad takes the
// current colour; with a list of four colours (top left, top right, bottom left, bottom right) the
// corners take them and the current colour becomes the last one. While a clip rectangle is pushed
// the quad is cut to it, texture coordinates included. An unknown index is logged
// ("glCoreTextureDraw: unbound index " and the index) and nothing is drawn.
void glCoreTextureDraw(const Value& x, const Value& y, const Value& w, const Value& h, const Value& t, const Value& u1,
                       const Value& v1, const Value& u2, const Value& v2, const Value& angle,
                       const Value& colours = Value::absent());
namespace glCore {
// glCoreTextureDraw of numbers already converted, without corner colours.
void texture_draw(double x, double y, double w, double h, const Value& t, double u1, double v1, double u2, double v2,
                  double angle);
}  // namespace glCore

// The same operation under the name callers use when they pass corner colours.
void glCoreTextureGradientDraw(const Value& x, const Value& y, const Value& w, const Value& h, const Value& t,
                               const Value& u1, const Value& v1, const Value& u2, const Value& v2, const Value& angle,
                               const Value& colours = Value::absent());

// Draws a textured triangle strip through points, a list of (px py u v) in drawing coordinates,
// turned by angle about (x, y), in the current colour. Never clipped.
void glCoreTexturePolygonDraw(const Value& x, const Value& y, const Value& points, const Value& t, const Value& angle);

// Pushes a clip rectangle given by two opposite corners; drawing is clipped to the intersection of
// all pushed rectangles. glCoreClipPop removes the rectangle pushed last.
void glCoreClipPush(const Value& x1, const Value& y1, const Value& x2, const Value& y2);
void glCoreClipPop();

namespace glcore {
// The pushed rectangles (x1, y1, x2, y2), oldest first, and their intersection, which keeps its
// last value when the list empties.
extern std::vector<std::array<double, 4>> cliplist;
extern double clipx1, clipy1, clipx2, clipy2;
}  // namespace glcore

}  // namespace tavimo
