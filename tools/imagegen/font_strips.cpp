// The client's bitmap fonts: every glyph rendered with FreeType into a cell of the font's line height and
// of a width that is also the glyph's advance, the cells side by side in one strip.
//
// The widths of the digits, the space, the narrowest and the widest glyphs (and of a, b, e in two fonts)
// are fixed; the rest come from the face at the font's size, kept strictly between the narrowest and the
// widest. The ink of a glyph is centred in its cell where the cell is wider or narrower than the face's
// own advance. Cells are packed from column 0 with a two-column gap, not spread over the whole band: the
// glyph coordinates divide by the texture width less one, so a glyph far right in its strip is sampled
// up to half a texel off and comes out softer; tight packing keeps that drift small.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tools/imagegen/imagegen.h"

namespace imagegen {

namespace {

struct FontDef {
  const char* name;
  int tw, th;
  int band_w;       // width of the band that holds the glyphs
  int line_height;  // glyph height
  bool bold;
  double px_w, px_h;  // face size: horizontal and vertical pixels per em
  int baseline;       // rows between the cell's bottom and the baseline
  std::vector<int> codes;
  std::map<int, int> fixed;  // code -> width
  int narrowest, widest;     // every glyph not fixed lies strictly between these
};

std::vector<int> text_set() {
  std::vector<int> c;
  for (int d = '0'; d <= '9'; ++d) c.push_back(d);
  for (int u = 'A'; u <= 'Z'; ++u) c.push_back(u);
  for (int l = 'a'; l <= 'z'; ++l) c.push_back(l);
  for (int p : {64, 35, 36, 37, 38, 42, 45, 43, 40, 41, 33, 34, 39, 58, 59, 47, 63, 46, 44, 124, 32}) c.push_back(p);
  return c;
}

std::vector<int> digits_and(const std::string& more) {
  std::vector<int> c;
  for (int d = '0'; d <= '9'; ++d) c.push_back(d);
  for (char ch : more) c.push_back(static_cast<unsigned char>(ch));
  return c;
}

std::map<int, int> widths(const std::vector<int>& digit_widths,
                          std::initializer_list<std::pair<const char*, int>> more) {
  std::map<int, int> m;
  for (int i = 0; i < 10; ++i) m['0' + i] = digit_widths[i];
  for (const auto& [chars, w] : more)
    for (const char* p = chars; *p; ++p) m[static_cast<unsigned char>(*p)] = w;
  return m;
}

const std::vector<FontDef>& font_defs() {
  static const std::vector<FontDef> defs = {
      {"ascii24", 2048, 32, 1208, 28, false, 17.8, 20.5, 7, text_set(),
       widths({10, 11, 11, 11, 13, 12, 11, 11, 11, 12}, {{" ", 9}, {"!':;.,", 4}, {"W", 23}, {"abe", 11}}), 4, 23},
      {"ascii20", 2048, 32, 1036, 24, false, 16.2, 18.6, 5, text_set(),
       widths({9, 9, 9, 10, 11, 10, 11, 11, 11, 11}, {{" ", 9}, {"i!':;.,", 4}, {"W", 20}}), 4, 20},
      {"ascii16", 1024, 32, 868, 23, false, 12.4, 14.4, 6, text_set(),
       widths({7, 8, 8, 8, 8, 8, 8, 8, 8, 8}, {{" ", 9}, {"';.", 3}, {"W", 16}}), 3, 16},
      {"ascii12", 1024, 32, 700, 22, false, 10.4, 12.2, 6, text_set(),
       widths({5, 6, 6, 7, 8, 6, 7, 7, 7, 7}, {{" ", 9}, {"Iil!':,", 3}, {"W", 13}, {"ae", 7}, {"b", 6}}), 3, 13},
      {"num24", 512, 32, 279, 26, false, 18.0, 23.0, 4, digits_and(":.()/"),
       widths({10, 11, 11, 11, 13, 12, 12, 12, 11, 12}, {{":", 4}, {".", 5}, {"()", 8}, {"/", 11}}), 4, 13},
      {"num18", 256, 16, 163, 16, false, 14.2, 16.5, 2, digits_and(":."),
       widths({8, 8, 9, 9, 10, 9, 9, 10, 9, 9}, {{":.", 4}}), 4, 10},
      {"num40", 1024, 64, 527, 43, false, 28.3, 41.0, 7, digits_and(":.()/ "),
       widths({17, 16, 18, 19, 19, 18, 18, 18, 18, 18}, {{":.", 7}, {"()", 12}, {"/", 18}, {" ", 14}}), 7, 19},
  };
  return defs;
}

// A glyph rendered by FreeType: its coverage and where it sits relative to the pen and the baseline.
struct Rendered {
  std::vector<uint8_t> px;
  int bw = 0, bh = 0, left = 0, top = 0, natural = 0;
};

Rendered render(FT_Face face, int code, double xscale) {
  FT_Matrix m{static_cast<FT_Fixed>(std::lround(xscale * 0x10000)), 0, 0, 0x10000};
  FT_Set_Transform(face, &m, nullptr);
  if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_NORMAL))
    fail("cannot render glyph " + std::to_string(code));
  FT_Set_Transform(face, nullptr, nullptr);
  FT_GlyphSlot g = face->glyph;
  Rendered r;
  r.bw = static_cast<int>(g->bitmap.width);
  r.bh = static_cast<int>(g->bitmap.rows);
  r.left = g->bitmap_left;
  r.top = g->bitmap_top;
  r.natural = static_cast<int>((g->advance.x + 32) >> 6);
  for (int y = 0; y < r.bh; ++y)
    for (int x = 0; x < r.bw; ++x) r.px.push_back(g->bitmap.buffer[y * g->bitmap.pitch + x]);
  return r;
}

}  // namespace

Texture font_strip(const Faces& faces, const std::string& name, Font& font) {
  const FontDef* def = nullptr;
  for (const FontDef& d : font_defs())
    if (name == d.name) def = &d;
  if (!def) fail("no font " + name);
  FT_Face face = def->bold ? faces.bold() : faces.regular();
  if (FT_Set_Char_Size(face, std::lround(def->px_w * 64), std::lround(def->px_h * 64), 72, 72))
    fail(name + ": cannot size the face");
  const int h = def->line_height;

  // Widths first: a fixed width where there is one, else the face's advance (or the ink, if wider) kept
  // between the narrowest and the widest. The last column of every cell stays free, so that neighbours
  // never touch; a glyph whose ink would fill it is rendered narrower.
  struct Cell {
    int code, w;
    Rendered g;
  };
  std::vector<Cell> cells;
  int total = 0;
  for (int code : def->codes) {
    Rendered g = render(face, code, 1.0);
    int w;
    if (auto it = def->fixed.find(code); it != def->fixed.end())
      w = it->second;
    else
      w = std::clamp(std::max(g.natural, g.bw), def->narrowest + 1, def->widest - 1);
    int room = w - 1;
    for (double xs = 0.95; g.bw > room; xs -= 0.05) {
      if (xs < 0.5) fail(name + ": glyph " + std::to_string(code) + " does not fit its cell");
      g = render(face, code, xs);
    }
    cells.push_back({code, w, std::move(g)});
    total += w;
  }
  const int n = static_cast<int>(cells.size());
  const int gap = std::min(2, (def->band_w - total) / (n - 1));
  if (gap < 1) fail(name + ": glyphs overflow the band");

  Picture band;
  band.w = def->band_w;
  band.h = h;
  band.px.assign(static_cast<size_t>(band.w) * h, 0);
  font.name = std::string(def->name) + ".fnt";
  font.texture = std::string(def->name) + ".raw";
  font.line_height = h;
  font.glyphs.clear();
  int pen = 0;
  for (const Cell& c : cells) {
    const Rendered& g = c.g;
    // The face's side bearings, shared out evenly where the cell is wider or narrower than its advance.
    int left = g.left + static_cast<int>(std::floor((c.w - g.natural) / 2.0 + 0.5));
    left = std::clamp(left, 0, std::max(0, c.w - g.bw - 1));
    int top = (h - def->baseline) - g.top;
    if (g.bh > 0 && (top < 0 || top + g.bh > h))
      fail(name + ": glyph " + std::to_string(c.code) + " taller than its cell");
    for (int y = 0; y < g.bh; ++y)
      for (int x = 0; x < g.bw; ++x) band.at(pen + left + x, top + y) = g.px[static_cast<size_t>(y) * g.bw + x];
    font.glyphs.push_back({c.code, pen, c.w});
    pen += c.w + gap;
  }
  return place(font.texture, def->tw, def->th, true, band);
}

}  // namespace imagegen
