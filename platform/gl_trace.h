// Trace images: a waveform or trend curve that grows one sample per column, kept as a one-channel
// (alpha) texture of the registry whose pixels are written in place. Each sample is joined to the
// one before by an anti-aliased vertical step. At the right edge the trace's mode decides: start
// over on a cleared image (GLTRACE_RESET), sweep over the old curve from the left edge
// (GLTRACE_OVERWRITE), or scroll the image left (GLTRACE_SHIFT).
//
// A trace is a table with the symbol keys w, wr, h, hr, w0, h0, vmin, vmax, vlo, vhi, texture,
// image, data, x, y, mode and values. Pixel (column cx, row r) is byte r*w0 + cx of data, row 0 at
// the bottom; samples from vmin to vmax land on rows 0 to h - 1.
#pragma once

#include <cstdint>
#include <span>

#include "core/value.h"

namespace tavimo {

constexpr int GLTRACE_RESET = 1;
constexpr int GLTRACE_OVERWRITE = 2;
constexpr int GLTRACE_SHIFT = 3;

// A trace of w x h visible pixels (truncated to integers) on a texture of the next powers of two.
// vlo and vhi are kept for the trace's users.
Value make_gltrace(const Value& w, const Value& h, const Value& mode, const Value& vmin, const Value& vmax,
                   const Value& vlo, const Value& vhi);
// Draws a sample (a real number) into the image and moves the write column; false, or a NaN
// sample, leaves a gap. Nothing is uploaded until gltrace_update.
void gltrace_add(const Value& trace, const Value& sample);
// Uploads the trace's image.
void gltrace_update(const Value& trace);
// Draws the visible part of the image into (x, y, w, h).
void gltrace_draw(const Value& trace, const Value& x, const Value& y, const Value& w, const Value& h);

namespace gltrace {
// Clears image and values and puts the write column back at its start.
void clear(const Value& trace);
// Moves the write column by the mode's rule and returns it.
int64_t advance_x(const Value& trace);
// Scrolls image and values left by one column.
void shift(const Value& trace);
// Clears one column of the image.
void zap(const Value& trace, int64_t cx);
// Draws the anti-aliased step from row y1 of column cx towards row y2 of column cx + 1 (row y2
// itself is left to the next step).
void wuline(std::span<uint8_t> data, int64_t w0, int64_t cx, int64_t y1, int64_t y2);
// Sets byte i when it lies inside the pixels.
void pixel(std::span<uint8_t> bytes, int64_t i, int value);
}  // namespace gltrace

}  // namespace tavimo
