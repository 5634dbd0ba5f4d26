#include "gui/frame/text.h"

#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/number.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo {

namespace {

// The fields of a glyph as drawing and measuring use them, already as doubles. A glyph whose
// image is a full image record also keeps that record's numbers, so that drawing it converts
// nothing.
struct Glyph {
  bool found = false;
  Value image;
  double ox = 0, adv = 0, oy = 0, ih = 0;
  bool record = false;
  double w = 0, h = 0, u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  Value texture;
};

Glyph glyph_of(const Value& gl) {
  Glyph g;
  if (!gl.is_pair()) return g;
  g.found = true;
  g.image = list_ref(gl, 1);
  g.ox = as_double(glgui::glyph_offsetx(gl));
  g.adv = as_double(glgui::glyph_advancex(gl));
  g.oy = as_double(glgui::glyph_offsety(gl));
  g.ih = g.image.is_pair() ? as_double(list_ref(g.image, 1)) : 0.0;
  if (is_list(g.image) && list_length(g.image) == 7) {
    auto img = list_to_vector(g.image);
    bool numbers = true;
    for (int i : {0, 1, 3, 4, 5, 6}) numbers = numbers && img[i].is_real();
    if (numbers) {
      g.record = true;
      g.w = img[0].to_double();
      g.h = img[1].to_double();
      g.texture = img[2];
      g.u0 = img[3].to_double();
      g.v0 = img[4].to_double();
      g.u1 = img[5].to_double();
      g.v1 = img[6].to_double();
    }
  }
  return g;
}

// A font's glyphs by character code, the first glyph of each code, made once per font.
class FontIndex {
 public:
  explicit FontIndex(const Value& font) : font_(font) {
    for (const Value* p = &font; p->is_pair(); p = &p->cdr()) {
      const Value& g = p->car();
      if (!(g.is_pair() && g.car().is_fixnum())) continue;
      int64_t code = g.car().as_fixnum();
      if (code >= 0 && code < static_cast<int64_t>(latin_.size())) {
        if (latin_[code] < 0) latin_[code] = add(g);
      } else if (!other_.count(code)) {
        other_[code] = add(g);
      }
    }
  }

  // The glyph of a character code; an empty glyph (not found) when the font has none. A glyph
  // whose fields are not numbers raises its error when it is asked for, as the font list does.
  const Glyph& operator[](int64_t code) const {
    int slot = -1;
    if (code >= 0 && code < static_cast<int64_t>(latin_.size())) {
      slot = latin_[code];
    } else if (auto it = other_.find(code); it != other_.end()) {
      slot = it->second;
    }
    if (slot < 0) return none_;
    const Entry& e = glyphs_[slot];
    if (e.broken) glyph_of(e.source);  // raises
    return e.glyph;
  }

 private:
  struct Entry {
    Value source;
    bool broken = false;
    Glyph glyph;
  };

  int add(const Value& g) {
    Entry e;
    e.source = g;
    try {
      e.glyph = glyph_of(g);
    } catch (...) {
      e.broken = true;
    }
    glyphs_.push_back(std::move(e));
    return static_cast<int>(glyphs_.size() - 1);
  }

  Value font_;  // keeps the font, and so its address, alive
  std::array<int, 256> latin_ = filled();
  std::unordered_map<int64_t, int> other_;
  std::vector<Entry> glyphs_;
  Glyph none_;

  static std::array<int, 256> filled() {
    std::array<int, 256> a;
    a.fill(-1);
    return a;
  }
};

// The index of a font, made at its first use. Fonts are made once at start-up and kept; should
// many fonts come and go, the oldest indexes are dropped.
std::shared_ptr<const FontIndex> index_of(const Value& font) {
  static std::mutex m;
  static std::unordered_map<const void*, std::shared_ptr<const FontIndex>> indexes;
  const void* key = font.obj();
  std::lock_guard<std::mutex> lock(m);
  auto it = indexes.find(key);
  if (it != indexes.end()) return it->second;
  if (indexes.size() >= 64) indexes.clear();
  auto made = std::make_shared<const FontIndex>(font);
  indexes.emplace(key, made);
  return made;
}

// What one pass over a text's glyphs gives: the sum of the advances, and the highest top and
// lowest bottom of the glyphs (0 when none reaches above or below the baseline).
struct Extent {
  double advance = 0.0, ascent = 0.0, descent = 0.0;
};

Extent measure(const Value& text, const FontIndex& font) {
  Extent e;
  for (char32_t c : text.str()) {
    const Glyph& g = font[c];
    if (!g.found) continue;
    e.advance += g.adv;
    e.ascent = std::max(e.ascent, g.oy);
    e.descent = std::min(e.descent, g.oy - g.ih);
  }
  return e;
}

// Draws the text with the pen starting at (x, y) on the baseline.
void render(double x, double y, const Value& text, const FontIndex& font, const Value& colour) {
  glCoreColor(colour);
  double pen = x;
  for (char32_t c : text.str()) {
    const Glyph& g = font[c];
    if (g.found && g.image.truthy() && c != 32) {
      if (g.record) {
        glCore::texture_draw(pen + g.ox, y + g.oy - g.ih, g.w, g.h, g.texture, g.u0, g.v0, g.u1, g.v1, 0.0);
      } else {
        auto img = list_to_vector(g.image);
        glCoreTextureDraw(Value(pen + g.ox), Value(y + g.oy - g.ih), img[0], img[1], img[2], img[3], img[4], img[5],
                          img[6], Value(0.0));
      }
    }
    pen += g.adv;
  }
}

bool five(const Value& glyph) { return is_list(glyph) && list_length(glyph) == 5; }

// How many characters from `from` on fit in width, as stringcliplist counts them: up to the first
// whose advance takes the sum past the width. The walk stops there, so a long text costs no more
// than the part that fits.
template <class It>
size_t fitting(double width, It from, It to, const FontIndex& font) {
  double sum = 0.0;
  size_t n = 0;
  for (It c = from; c != to; ++c) {
    const Glyph& g = font[*c];
    sum += g.found ? g.adv : 0.0;
    if (sum > width) break;
    ++n;
  }
  return n;
}

}  // namespace

namespace glgui {

Value glyph_offsetx(const Value& glyph) { return five(glyph) ? list_ref(glyph, 2) : Value(0); }
Value glyph_advancex(const Value& glyph) { return five(glyph) ? list_ref(glyph, 3) : list_ref(list_ref(glyph, 1), 0); }
Value glyph_offsety(const Value& glyph) { return five(glyph) ? list_ref(glyph, 4) : list_ref(list_ref(glyph, 1), 1); }

Value font_glyph(const Value& font, int64_t code) {
  for (const Value* p = &font; p->is_pair(); p = &p->cdr()) {
    const Value& g = p->car();
    if (g.is_pair() && g.car().is_fixnum() && g.car().as_fixnum() == code) return g;
  }
  return Value(false);
}

Value fontheight(const Value& font) {
  Value g0 = font_glyph(font, 0);
  if (g0.is_pair() && list_ref(g0, 1).truthy()) return list_ref(list_ref(g0, 1), 1);
  return list_ref(list_ref(font.car(), 1), 1);
}

Value stringwidth(const Value& text, const Value& font) {
  return Value(static_cast<long long>(std::ceil(measure(text, *index_of(font)).advance)));
}

Value stringheight(const Value& text, const Value& font) {
  Extent e = measure(text, *index_of(font));
  return list({Value(e.ascent), Value(e.descent)});
}

Value stringcliplist(const Value& width, const Value& codes, const Value& font) {
  double w = as_double(width), sum = 0.0;
  auto index = index_of(font);
  ListBuilder kept;
  for (const Value* p = &codes; p->is_pair() && !(sum > w); p = &p->cdr()) {
    const Glyph& g = (*index)[p->car().to_int()];
    sum += g.found ? g.adv : 0.0;
    if (sum <= w) kept.push(p->car());
  }
  return kept.finish();
}

Value stringclipright(const Value& width, const Value& text, const Value& font) {
  const std::u32string& t = text.str();
  return Value::string(t.substr(0, fitting(as_double(width), t.begin(), t.end(), *index_of(font))));
}

Value stringclipleft(const Value& width, const Value& text, const Value& font) {
  const std::u32string& t = text.str();
  return Value::string(t.substr(t.size() - fitting(as_double(width), t.rbegin(), t.rend(), *index_of(font))));
}

void renderstring(const Value& x, const Value& y, const Value& text, const Value& font, const Value& colour) {
  render(as_double(x), as_double(y), text, *index_of(font), colour);
}

namespace {

// The baseline that centres the text's extent (with a bar for a stable height) in the box.
double baseline(const Value& y, const Value& h, const Extent& text, const FontIndex& font) {
  const Glyph& bar = font[U'|'];
  double a = text.ascent, d = text.descent;
  if (bar.found) {
    a = std::max(a, bar.oy);
    d = std::min(d, bar.oy - bar.ih);
  }
  double hb = h > 0 ? as_double(h) : a - d;
  return as_double(y) + hb * 0.5 - (a + d) * 0.5;
}

// The width that stringwidth gives.
double width_of(const Extent& e) { return std::ceil(e.advance); }

}  // namespace

void draw_text_left(const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                    const Value& font, const Value& colour) {
  auto index = index_of(font);
  Extent e = measure(text, *index);
  double yb = baseline(y, h, e, *index);
  if (width_of(e) <= as_double(w))
    render(as_double(x), yb, text, *index, colour);
  else
    render(as_double(x), yb, stringclipright(w, text, font), *index, colour);
}

void draw_text_right(const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                     const Value& font, const Value& colour) {
  auto index = index_of(font);
  Extent e = measure(text, *index);
  double yb = baseline(y, h, e, *index);
  double sw = width_of(e);
  if (sw <= as_double(w))
    render(as_double(x) + as_double(w) - sw, yb, text, *index, colour);
  else
    render(as_double(x), yb, stringclipleft(w, text, font), *index, colour);
}

void draw_text_center(const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                      const Value& font, const Value& colour, const Value& keep_start) {
  auto index = index_of(font);
  Extent e = measure(text, *index);
  double yb = baseline(y, h, e, *index);
  double sw = width_of(e);
  if (sw <= as_double(w)) {
    render(as_double(x) + (as_double(w) - sw) * 0.5, yb, text, *index, colour);
  } else {
    bool start = !keep_start.is_absent() && keep_start.truthy();
    render(as_double(x), yb, start ? stringclipright(w, text, font) : stringclipleft(w, text, font), *index, colour);
  }
}

}  // namespace glgui

namespace {

// Fields of s between occurrences of sep; no empty field after a final separator.
std::vector<std::u32string> split(const std::u32string& s, char32_t sep) {
  std::vector<std::u32string> out;
  std::u32string cur;
  for (char32_t c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

void wrap_words(const std::u32string& text, int64_t width, const Value& font, std::vector<std::u32string>& lines) {
  std::u32string line;
  int64_t lw = 0;
  for (auto& word : split(text, U' ')) {
    std::u32string piece = word + U" ";
    int64_t pw = glgui::stringwidth(Value::string(piece), font).as_fixnum();
    if (width < lw + pw) {
      // The line so far ends here, even when it is still empty: a first word too wide for the
      // width leaves an empty line before its own.
      lines.push_back(line);
      line = piece;
      lw = pw;
    } else {
      line += piece;
      lw += pw;
    }
  }
  if (lw > 0) lines.push_back(line);
}

}  // namespace

Value drawn_text(const Value& text, size_t limit) {
  if (!text.is_string() || text.str().size() <= limit) return text;
  return drawn_piece(text.str(), limit);
}

Value drawn_piece(std::u32string_view piece, size_t limit) {
  if (piece.size() <= limit) return Value::string(std::u32string(piece));
  const size_t kept = limit < 3 ? 0 : limit - 3;
  return Value::string(std::u32string(piece.substr(0, kept)) + U"...");
}

Value string_split_width(const Value& text, const Value& width, const Value& font) {
  int64_t w = num_truncate(width).to_int();
  std::vector<std::u32string> lines;
  const std::u32string& s = text.str();
  if (s.find(U'\n') != std::u32string::npos) {
    for (auto& part : split(s, U'\n')) {
      size_t before = lines.size();
      wrap_words(part, w, font, lines);
      if (lines.size() == before) lines.push_back(U"");
    }
  } else {
    wrap_words(s, w, font, lines);
  }
  ListBuilder lb;
  for (auto& l : lines) lb.push(Value::string(l));
  return lb.finish();
}

}  // namespace tavimo
