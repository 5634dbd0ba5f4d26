#include "gui/frame/text.h"

#include <cmath>

#include "core/number.h"
#include "platform/gl_core.h"
#include "platform/gl_draw.h"

namespace tavimo {

namespace {

// The fields of a glyph as drawing and measuring use them, already as doubles.
struct Glyph {
  bool found = false;
  Value image;
  double ox = 0, adv = 0, oy = 0, ih = 0;
};

Glyph lookup(const Value& font, int64_t code) {
  Glyph g;
  Value gl = glgui::font_glyph(font, code);
  if (!gl.is_pair()) return g;
  g.found = true;
  g.image = list_ref(gl, 1);
  g.ox = as_double(glgui::glyph_offsetx(gl));
  g.adv = as_double(glgui::glyph_advancex(gl));
  g.oy = as_double(glgui::glyph_offsety(gl));
  g.ih = g.image.is_pair() ? as_double(list_ref(g.image, 1)) : 0.0;
  return g;
}

bool five(const Value& glyph) { return is_list(glyph) && list_length(glyph) == 5; }

Value codes_of(const Value& text) {
  ListBuilder lb;
  for (char32_t c : text.str()) lb.push(Value(static_cast<long long>(c)));
  return lb.finish();
}

Value string_of(const Value& codes) {
  std::u32string s;
  for (const Value* p = &codes; p->is_pair(); p = &p->cdr()) s.push_back(static_cast<char32_t>(p->car().to_int()));
  return Value::string(std::move(s));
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
  double sum = 0.0;
  for (char32_t c : text.str()) {
    Glyph g = lookup(font, c);
    if (g.found) sum += g.adv;
  }
  return Value(static_cast<long long>(std::ceil(sum)));
}

Value stringheight(const Value& text, const Value& font) {
  double ascent = 0.0, descent = 0.0;
  for (char32_t c : text.str()) {
    Glyph g = lookup(font, c);
    if (!g.found) continue;
    ascent = std::max(ascent, g.oy);
    descent = std::min(descent, g.oy - g.ih);
  }
  return list({Value(ascent), Value(descent)});
}

Value stringcliplist(const Value& width, const Value& codes, const Value& font) {
  double w = as_double(width), sum = 0.0;
  ListBuilder kept;
  for (const Value* p = &codes; p->is_pair() && !(sum > w); p = &p->cdr()) {
    Glyph g = lookup(font, p->car().to_int());
    sum += g.found ? g.adv : 0.0;
    if (sum <= w) kept.push(p->car());
  }
  return kept.finish();
}

Value stringclipright(const Value& width, const Value& text, const Value& font) {
  return string_of(stringcliplist(width, codes_of(text), font));
}

Value stringclipleft(const Value& width, const Value& text, const Value& font) {
  return string_of(list_reverse(stringcliplist(width, list_reverse(codes_of(text)), font)));
}

void renderstring(const Value& x, const Value& y, const Value& text, const Value& font, const Value& colour) {
  glCoreColor(colour);
  double pen = as_double(x), yb = as_double(y);
  for (char32_t c : text.str()) {
    Glyph g = lookup(font, c);
    if (g.found && g.image.truthy() && c != 32) {
      auto img = list_to_vector(g.image);
      glCoreTextureDraw(Value(pen + g.ox), Value(yb + g.oy - g.ih), img[0], img[1], img[2], img[3], img[4], img[5],
                        img[6], Value(0.0));
    }
    pen += g.adv;
  }
}

namespace {

// The baseline that centres the text's extent (with a bar for a stable height) in the box.
double baseline(const Value& y, const Value& h, const Value& text, const Value& font) {
  Value bar = Value::string(text.str() + U"|");
  Value ext = stringheight(bar, font);
  double a = list_ref(ext, 0).to_double(), d = list_ref(ext, 1).to_double();
  double hb = h > 0 ? as_double(h) : a - d;
  return as_double(y) + hb * 0.5 - (a + d) * 0.5;
}

bool fits(const Value& text, const Value& font, const Value& w) {
  return stringwidth(text, font).to_double() <= as_double(w);
}

}  // namespace

void draw_text_left(const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                    const Value& font, const Value& colour) {
  double yb = baseline(y, h, text, font);
  Value shown = fits(text, font, w) ? text : stringclipright(w, text, font);
  renderstring(x, Value(yb), shown, font, colour);
}

void draw_text_right(const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                     const Value& font, const Value& colour) {
  double yb = baseline(y, h, text, font);
  if (fits(text, font, w)) {
    double sw = stringwidth(text, font).to_double();
    renderstring(Value(as_double(x) + as_double(w) - sw), Value(yb), text, font, colour);
  } else {
    renderstring(x, Value(yb), stringclipleft(w, text, font), font, colour);
  }
}

void draw_text_center(const Value& x, const Value& y, const Value& w, const Value& h, const Value& text,
                      const Value& font, const Value& colour, const Value& keep_start) {
  double yb = baseline(y, h, text, font);
  if (fits(text, font, w)) {
    double sw = stringwidth(text, font).to_double();
    renderstring(Value(as_double(x) + (as_double(w) - sw) * 0.5), Value(yb), text, font, colour);
  } else {
    bool start = !keep_start.is_absent() && keep_start.truthy();
    renderstring(x, Value(yb), start ? stringclipright(w, text, font) : stringclipleft(w, text, font), font, colour);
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
      // A word too wide for an empty line goes on its own line; no empty line before it.
      if (!line.empty()) lines.push_back(line);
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
