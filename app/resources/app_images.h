// The client's built-in pictures and fonts: 43 coverage bitmaps with the sizes, glyph tables and line
// heights that the application's start-up needs to turn them into textures, image records and fonts.
//
// The data are drawn at build time by tools/imagegen and compiled into the library tavimo_app_images; nothing
// here touches the GL layer. The application's start-up does that work, for every bitmap of app_bitmaps()
// in the order given (texture indices therefore rise down the list):
//
// - index := glCoreTextureCreate(tw, th, data) with the tw * th bytes of `data` (a one-channel texture
//   with the default filter and wrap); the global `name` ("edit.raw") receives the index.
// - A single picture gets the record (w h index 0.0 1.0 w/tw 1 - h/th) in the global named like the
//   texture but ending in ".img" ("edit.img"). (0.0, 1.0) is the picture's bottom-left corner: its first
//   column and last row. "Tavimo-logo.img", for instance, is (248 69 index 0.0 1.0 0.96875 0.4609375).
// - "delete-small.img" and "edit-small.img" have no bitmap of their own: each is the list 24, 24 followed
//   by the texture and coordinates of "delete.img" or "edit.img", built right after "up-arrow.img".
// - A font strip (see FontStrip) gets the same kind of record for its band ("ascii24.img"), which no
//   screen draws, and the font ("ascii24.fnt"): the list of its glyphs in the order of `glyphs`, each the
//   two-element list (code image) where image is (w h index u0 1.0 u1 v1) with
//   u0 = x / (tw - 1), u1 = (x + w) / (tw - 1), v1 = 1 - h / (th - 1) and h the line height.
//   Glyphs divide by tw - 1 and th - 1, unlike single pictures; in num18 v1 comes out as -1/15, just
//   outside the texture, where the clamped wrap mode applies. The first glyph of ascii24 (the digit 0)
//   is (48 (10 28 index 0.0 1.0 10/2047 3/31)). Glyphs carry no offsets or advance: every glyph stands on
//   the baseline and advances by its width.
// - The lists "phase-labels" (empty, induction, maintenance, emergence) and "icon-list" (messaging,
//   phonebook, home, rooms, reminder) are built from the records as soon as their members exist.
//
// Every picture lies in the first w columns of the last h rows of its bitmap, its top row first; every
// other texel is 0.
#pragma once

#include <span>
#include <string_view>

#include "gui/frame/bitmap.h"

namespace tavimo {

// The 43 bitmaps in the order the start-up creates them.
std::span<const Bitmap> app_bitmaps();

// The bitmap whose texture global is `name` ("edit.raw", "ascii24.raw"), or nullptr.
const Bitmap* app_bitmap(std::string_view name);

// The seven fonts: ascii24, ascii20, ascii16, ascii12, num24, num18, num40.
std::span<const FontStrip> app_fonts();

// The font whose global is `name` ("num40.fnt"), or nullptr.
const FontStrip* app_font(std::string_view name);

// The glyph of `code` in `font` (the first one with that code), or nullptr when the font has none.
const GlyphSpec* font_glyph(const FontStrip& font, int code);

}  // namespace tavimo
