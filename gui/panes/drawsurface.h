// The drawing surface (`glarea`) behind the drawing-area widget: one or more channels of equal
// size, each an 8-bit coverage image held as a one-channel texture of the GL layer and shown
// tinted in its channel's colour. Strokes are rasterised in software straight into a channel's
// pixel buffer (the texture's own bytes, row 0 at the bottom); the caller uploads the texture
// afterwards with glCoreTextureUpdate.
//
// A surface is a table: `w` `h` the requested size (truncated), `w0` `h0` the texture size (the
// smallest powers of two not below it), `wr` `hr` the visible part of the texture (w / w0,
// h / h0), and for channel i (0 .. 99) its texture index under the key i and its pixel buffer
// under 100 + i.
//
// The channel operations work on a drawing-area widget (gui/panes/drawarea.h): its `data` (the
// surface), `color` (one colour per channel), `name` (one name per channel) and `index` (the
// channel strokes go into).
#pragma once

#include "core/value.h"

namespace tavimo {

// A surface of w x h pixels with channel 0. Sizes below 1 make a texture of one pixel.
Value make_glarea(const Value& w, const Value& h);

namespace glarea {
// Sets pixel (x, y), the byte at offset w0 * y + x of the channel's buffer, to value (limited to
// 0 .. 255). A pixel outside 0 .. w0 - 1 by 0 .. h0 - 1, or a channel that does not exist, writes
// nothing.
void addpixel(const Value& area, const Value& channel, const Value& x, const Value& y, const Value& value);
// Draws an anti-aliased line from (x0, y0) to (x1, y1) in ink v with the pixel rule of addpixel,
// one step per column (per row for a steep line). Where the line stands at a fractional height p,
// the pixel at floor(p) takes v * (1 - frac(p)) and the one above it (right of it for a steep
// line) v * frac(p); a line on a whole row inks that row alone. The end points take v. A line
// whose end points coincide draws nothing.
void lineto(const Value& area, const Value& channel, const Value& x0, const Value& y0, const Value& x1, const Value& y1,
            const Value& v);
}  // namespace glarea

// Adds a channel named name in colour to the widget's surface and makes it the current one;
// true. A surface holds at most 100 channels: beyond that nothing changes and the result is false.
bool glgui_drawingarea_addchannel(const Value& g, const Value& id, const Value& name, const Value& colour);
// Sets every channel to no ink and uploads each one.
void glgui_drawingarea_clear(const Value& g, const Value& id);
// One RGB image of all channels, each in its colour, where channels overlap the larger value of
// each colour byte: the image record (w h texture 0.0 0.0 wr hr) of a new texture.
Value glgui_drawingarea_export_image(const Value& g, const Value& id);

// Each coverage byte p as the three bytes p * r, p * g, p * b divided by 256 (rounded down).
Value u8vector_alpha_to_u8vector_rgb(const Value& alpha, const Value& colour);
// The byte-wise maximum of two byte vectors, as long as a (bytes of a beyond b are kept).
Value u8vector_rgb_add(const Value& a, const Value& b);

}  // namespace tavimo
