// Bitmap fonts and text. A font is a list of glyphs; a glyph is (code image) or
// (code image x-offset advance y-offset), where the image is an image record
// (w h texture u0 v0 u1 v1). A character without a glyph takes no room and is not drawn.
// Texts are drawn with the pen on the baseline, y upwards.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/value.h"

namespace tavimo {

namespace glgui {
Value glyph_offsetx(const Value& glyph);
Value glyph_advancex(const Value& glyph);
Value glyph_offsety(const Value& glyph);
Value fontheight(const Value& font);
// The glyph of a character code, or false.
Value font_glyph(const Value& font, int64_t code);
Value stringwidth(const Value& text, const Value& font);   // exact integer
Value stringheight(const Value& text, const Value& font);  // (ascent descent), floats
Value stringcliplist(const Value& width, const Value& codes, const Value& font);
Value stringclipright(const Value& width, const Value& text, const Value& font);
Value stringclipleft(const Value& width, const Value& text, const Value& font);
void renderstring(const Value& x, const Value& y, const Value& text, const Value& font, const Value& colour);

void draw_text_left(const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                    const Value& font, const Value& colour);
void draw_text_right(const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                     const Value& font, const Value& colour);
// keep_start: absent means the end of a text too wide stays visible; otherwise its truth decides.
void draw_text_center(const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                      const Value& font, const Value& colour, const Value& keep_start = Value::absent());
}  // namespace glgui

// The most characters of one text that a screen draws: more than a 320 x 480 screen shows of it.
inline constexpr size_t DRAWN_TEXT_LIMIT = 1000;

// A text as a screen draws it when it may be long: the text itself when it has at most `limit`
// characters, otherwise its first limit - 3 characters and "...", so that the cut shows and a
// frame never handles more than `limit` characters of it. Anything but a string comes back as it
// is.
Value drawn_text(const Value& text, size_t limit = DRAWN_TEXT_LIMIT);

// A piece of a longer text as drawn_text gives it, a new string: of a piece longer than `limit`
// only the characters that drawn_text keeps are copied.
Value drawn_piece(std::u32string_view piece, size_t limit = DRAWN_TEXT_LIMIT);

// The lines of a word-wrapped text, each word followed by one space. A word wider than the width
// stands alone on its line; when it is the first word, an empty line comes before it.
Value string_split_width(const Value& text, const Value& width, const Value& font);

}  // namespace tavimo
