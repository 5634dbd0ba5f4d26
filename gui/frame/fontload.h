// Turning the client's built-in bitmaps into what the toolkit draws: a texture, an image record for
// a single picture, and a font for a glyph strip. The client's start-up runs these for its pictures
// and fonts (app/resources/app_images.h holds them); tests build real fonts the same way.
//
// A texture made here is registered with the GL layer only; the pixels are uploaded at first use, so
// these may run before any window exists.
#pragma once

#include "core/value.h"
#include "gui/frame/bitmap.h"

namespace tavimo {

// Registers the bitmap's tw x th bytes as a one-channel texture (default filter and wrap) and returns
// its index.
Value make_texture(const Bitmap& bitmap);

// The record of a single picture lying in the last h rows of its texture:
// (w h texture 0.0 1.0 w/tw 1-h/th), the last two as floating-point numbers.
Value make_image(const Bitmap& bitmap, const Value& texture);
// The same after registering the texture: the record's third element is the new index.
Value make_image(const Bitmap& bitmap);

// The font of a glyph strip drawn from `texture`: its glyphs in strip order, each (code image) with
// image (w h texture u0 1.0 u1 v1), u0 = x/(tw-1) as a float, u1 = (x+w)/(tw-1) and
// v1 = 1 - line_height/(th-1) exact. Glyphs carry no offsets, so each stands on the baseline and
// advances by its width.
Value make_font(const FontStrip& font, const Value& texture);
// The same after registering the strip's texture.
Value make_font(const FontStrip& font);

}  // namespace tavimo
