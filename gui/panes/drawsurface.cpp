#include "gui/panes/drawsurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "colour/colour.h"
#include "core/numtext.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "platform/gl_texture.h"

namespace tavimo {

namespace {

Value tref(const Value& area, const Value& key) { return table_ref(area, key, Value(false)); }
Value tref(const Value& area, const char* name) = delete;  // keys are key:: symbols

// The smallest power of two not below the size.
int64_t pow2_above(const Value& size) {
  double s = flo(size).as_flonum();
  if (!(s >= 1.0)) return 1;
  return static_cast<int64_t>(std::pow(2.0, std::ceil(std::log(s) / 0.6931471805599453)));
}

// Registers a blank channel texture of the surface's size under channel i.
void new_channel(const Value& area, int64_t i) {
  int64_t w0 = tref(area, key::w0).to_int(), h0 = tref(area, key::h0).to_int();
  Value t =
      glCoreTextureCreate(Value(w0), Value(h0), Value::u8vector(std::vector<uint8_t>(static_cast<size_t>(w0 * h0), 0)));
  table_set(area, Value(i), t);
  table_set(area, Value(100 + i), glCoreTextureData(t));
}

// A list of the old value and x, or the list itself extended by x.
Value extended(const Value& old, const Value& x) {
  Value base = is_list(old) ? old : list({old});
  return list_append(base, list({x}));
}

int64_t channel_count(const Value& g, const Value& id) {
  Value colours = wget(g, id, key::color);
  return is_list(colours) ? list_length(colours) : 1;
}

}  // namespace

Value make_glarea(const Value& w, const Value& h) {
  Value area = Value::table();
  int64_t w0 = pow2_above(w), h0 = pow2_above(h);
  table_set(area, key::w0, Value(w0));
  table_set(area, key::h0, Value(h0));
  table_set(area, key::wr, Value(flo(w).as_flonum() / static_cast<double>(w0)));
  table_set(area, key::hr, Value(flo(h).as_flonum() / static_cast<double>(h0)));
  new_channel(area, 0);
  table_set(area, key::w, fix(w));
  table_set(area, key::h, fix(h));
  return area;
}

void glarea::addpixel(const Value& area, const Value& channel, const Value& x, const Value& y, const Value& value) {
  Value buffer = tref(area, Value(100 + channel.to_int()));
  if (!buffer.is_u8vector()) return;
  int64_t w0 = tref(area, key::w0).to_int(), h0 = tref(area, key::h0).to_int();
  int64_t px = x.to_int(), py = y.to_int();
  // Each coordinate on its own: a pixel just past the right edge is not the first of the next row.
  if (px < 0 || px >= w0 || py < 0 || py >= h0) return;
  int64_t offset = w0 * py + px;
  buffer.bytes()[static_cast<size_t>(offset)] = static_cast<uint8_t>(std::clamp<int64_t>(value.to_int(), 0, 255));
}

void glarea::lineto(const Value& area, const Value& channel, const Value& x0v, const Value& y0v, const Value& x1v,
                    const Value& y1v, const Value& vv) {
  int64_t x0 = x0v.to_int(), y0 = y0v.to_int(), x1 = x1v.to_int(), y1 = y1v.to_int();
  int64_t v = vv.to_int();
  int64_t dx = x1 - x0, dy = y1 - y0;
  auto put = [&](int64_t x, int64_t y, int64_t ink) { addpixel(area, channel, Value(x), Value(y), Value(ink)); };
  bool steep = std::llabs(dx) < std::llabs(dy);
  // Along the major axis u, the minor axis w: the same rule for both orientations.
  int64_t u0 = steep ? y0 : x0, w0 = steep ? x0 : y0, u1 = steep ? y1 : x1, w1 = steep ? x1 : y1;
  int64_t du = steep ? dy : dx, dw = steep ? dx : dy;
  if (du == 0) return;
  double m = static_cast<double>(dw) / static_cast<double>(du);
  if (u0 > u1) {
    std::swap(u0, u1);
    std::swap(w0, w1);
  }
  // At each step along the major axis the line stands at minor position p: the pixel at floor(p)
  // takes v * (1 - frac(p)) and, when the line reaches into it, its neighbour towards larger
  // positions v * frac(p). The end points lie on whole positions and take the full ink; every step
  // strictly between them is drawn, so the segments of a stroke join up.
  auto step = [&](int64_t u, double p) {
    double fl = std::floor(p);
    double f = p - fl;
    auto iw = static_cast<int64_t>(fl);
    int64_t near_ink = static_cast<int64_t>(std::trunc(static_cast<double>(v) * (1.0 - f)));
    int64_t far_ink = static_cast<int64_t>(std::trunc(static_cast<double>(v) * f));
    if (steep) {
      put(iw, u, near_ink);
      if (f > 0.0) put(iw + 1, u, far_ink);
    } else {
      put(u, iw, near_ink);
      if (f > 0.0) put(u, iw + 1, far_ink);
    }
  };
  step(u0, static_cast<double>(w0));
  step(u1, static_cast<double>(w1));
  for (int64_t u = u0 + 1; u < u1; u++) step(u, static_cast<double>(w0) + m * static_cast<double>(u - u0));
}

bool glgui_drawingarea_addchannel(const Value& g, const Value& id, const Value& name, const Value& colour) {
  int64_t i = channel_count(g, id);
  if (i >= 100) return false;
  glgui_widget_set(g, id, key::color, extended(wget(g, id, key::color), colour));
  glgui_widget_set(g, id, key::name, extended(wget(g, id, key::name), name));
  new_channel(wget(g, id, key::data), i);
  glgui_widget_set(g, id, key::index, Value(i));
  return true;
}

void glgui_drawingarea_clear(const Value& g, const Value& id) {
  Value area = wget(g, id, key::data);
  int64_t n = channel_count(g, id);
  for (int64_t i = 0; i < n; i++) {
    Value t = tref(area, Value(i));
    Value buffer = tref(area, Value(100 + i));
    if (!buffer.is_u8vector()) continue;
    std::fill(buffer.bytes().begin(), buffer.bytes().end(), 0);
    glCoreTextureUpdate(t);
  }
}

Value glgui_drawingarea_export_image(const Value& g, const Value& id) {
  Value area = wget(g, id, key::data);
  Value colours = wget(g, id, key::color);
  std::vector<Value> cs = is_list(colours) ? list_to_vector(colours) : std::vector<Value>{colours};
  Value w0 = tref(area, key::w0), h0 = tref(area, key::h0);
  Value rgb = Value::u8vector(std::vector<uint8_t>(static_cast<size_t>(3 * w0.to_int() * h0.to_int()), 0));
  for (size_t k = 0; k < cs.size(); k++) {
    Value t = tref(area, Value(static_cast<int64_t>(k)));
    if (t.is_false()) continue;
    rgb = u8vector_rgb_add(rgb, u8vector_alpha_to_u8vector_rgb(glCoreTextureData(t), cs[k]));
  }
  Value t = glCoreTextureCreate(w0, h0, rgb);
  return list(
      {tref(area, key::w), tref(area, key::h), t, Value(0.0), Value(0.0), tref(area, key::wr), tref(area, key::hr)});
}

Value u8vector_alpha_to_u8vector_rgb(const Value& alpha, const Value& colour) {
  int r = color_red(colour), gr = color_green(colour), b = color_blue(colour);
  const auto& in = alpha.bytes();
  std::vector<uint8_t> out(in.size() * 3);
  for (size_t i = 0; i < in.size(); i++) {
    out[3 * i] = static_cast<uint8_t>((in[i] * r) >> 8);
    out[3 * i + 1] = static_cast<uint8_t>((in[i] * gr) >> 8);
    out[3 * i + 2] = static_cast<uint8_t>((in[i] * b) >> 8);
  }
  return Value::u8vector(std::move(out));
}

Value u8vector_rgb_add(const Value& a, const Value& b) {
  std::vector<uint8_t> out = a.bytes();
  const auto& other = b.bytes();
  for (size_t i = 0; i < out.size() && i < other.size(); i++) out[i] = std::max(out[i], other[i]);
  return Value::u8vector(std::move(out));
}

}  // namespace tavimo
