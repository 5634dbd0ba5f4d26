/*
 * Keeps a plotted curve in a table. make_gltrace builds the table with a power-of-two texture of
 * one byte per pixel and one float per visible column. gltrace_add maps each sample to a row,
 * moves the write column through advance_x and joins the sample to the previous row with wuline.
 * The y entry holds the previous sample's row, or false after a start, clear or gap, in which case
 * the next sample is drawn as a lone pixel. Pixels change only in the texture's bytes, so
 * gltrace_update must run before gltrace_draw shows them.
 */
#include "platform/gl_trace.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gl_draw.h"
#include "platform/gl_texture.h"

namespace tavimo {

namespace {

struct Keys {
  Value w = sym("w"), wr = sym("wr"), h = sym("h"), hr = sym("hr"), w0 = sym("w0"), h0 = sym("h0"), vmin = sym("vmin"),
        vmax = sym("vmax"), vlo = sym("vlo"), vhi = sym("vhi"), texture = sym("texture"), image = sym("image"),
        data = sym("data"), x = sym("x"), y = sym("y"), mode = sym("mode"), values = sym("values");
};
// The symbols are made once, on the first call, and every trace function shares them.
const Keys& key() {
  static const Keys k;
  return k;
}

int64_t geti(const Value& t, const Value& k) { return table_ref(t, k).to_int(); }

std::span<uint8_t> data_of(const Value& t) {
  auto& b = table_ref(t, key().data).bytes();
  return {b.data(), b.size()};
}

std::span<float> values_of(const Value& t) {
  auto& b = table_ref(t, key().values).bytes();
  // The values vector's bytes are read as floats, and a trailing partial float is left out.
  return {reinterpret_cast<float*>(b.data()), b.size() / sizeof(float)};
}

int mode_of(const Value& t) {
  Value m = table_ref(t, key().mode);
  // A mode that is not a fixnum reads as 0, which matches none of the GLTRACE constants, so
  // advance_x wraps such a trace to column 0 without clearing it.
  return m.is_fixnum() ? static_cast<int>(m.as_fixnum()) : 0;
}

void record(const Value& t, int64_t x, float v) {
  auto values = values_of(t);
  // Columns outside the values vector are dropped without notice.
  if (x >= 0 && x < static_cast<int64_t>(values.size())) values[static_cast<size_t>(x)] = v;
}

// Gives the smallest power of two not below n: 300 gives 512, and any n of 1 or less gives 1.
int64_t pow2_at_least(int64_t n) {
  int64_t p = 1;
  while (p < n) p *= 2;
  return p;
}

}  // namespace

Value make_gltrace(const Value& w, const Value& h, const Value& mode, const Value& vmin, const Value& vmax,
                   const Value& vlo, const Value& vhi) {
  const auto& k = key();
  const int64_t iw = static_cast<int64_t>(std::trunc(w.to_double()));
  const int64_t ih = static_cast<int64_t>(std::trunc(h.to_double()));
  const int64_t w0 = pow2_at_least(iw), h0 = pow2_at_least(ih);
  // wr and hr are the visible share of the texture, e.g. 300 / 512 = 0.5859375, and gltrace_draw
  // stops at these texture coordinates.
  const double wr = static_cast<double>(iw) / static_cast<double>(w0);
  const double hr = static_cast<double>(ih) / static_cast<double>(h0);
  Value tex = glCoreTextureCreate(Value(static_cast<long long>(w0)), Value(static_cast<long long>(h0)),
                                  Value::u8vector(std::vector<uint8_t>(static_cast<size_t>(w0 * h0))));
  Value t = Value::table();
  table_set(t, k.w, Value(static_cast<long long>(iw)));
  table_set(t, k.wr, wr);
  table_set(t, k.h, Value(static_cast<long long>(ih)));
  table_set(t, k.hr, hr);
  table_set(t, k.w0, Value(static_cast<long long>(w0)));
  table_set(t, k.h0, Value(static_cast<long long>(h0)));
  table_set(t, k.vmin, vmin);
  table_set(t, k.vmax, vmax);
  table_set(t, k.vlo, vlo);
  table_set(t, k.vhi, vhi);
  table_set(t, k.texture, tex);
  table_set(t, k.image, list({w, h, tex, 0.0, 0.0, wr, hr}));
  table_set(t, k.data, glCoreTextureData(tex));
  const bool shift = mode.is_fixnum() && mode.as_fixnum() == GLTRACE_SHIFT;
  // A shifting trace writes in its rightmost column from the start, and the other modes begin at
  // the left edge.
  table_set(t, k.x, Value(static_cast<long long>(shift ? iw - 1 : 0)));
  table_set(t, k.y, false);
  table_set(t, k.mode, mode);
  Value values = Value::hvector(HKind::F32, static_cast<size_t>(std::max<int64_t>(iw, 0)));
  table_set(t, k.values, values);
  // Every column starts as NaN, the same mark that a gap leaves.
  for (float& v : values_of(t)) v = std::numeric_limits<float>::quiet_NaN();
  return t;
}

void gltrace_add(const Value& t, const Value& sample) {
  const auto& k = key();
  const int64_t x = geti(t, k.x);
  const double v = sample.is_false() ? NAN : sample.to_double();
  if (std::isnan(v)) {  // a gap: the next sample is not joined across it
    // advance_x sets y to false, which is what makes the gap. The NaN is recorded after the move,
    // so in shift mode it lands in the freed last column.
    gltrace::advance_x(t);
    record(t, x, NAN);
    return;
  }
  const double vmin = table_ref(t, k.vmin).to_double(), vmax = table_ref(t, k.vmax).to_double();
  // With vmin 0, vmax 10, h 101 and v 2.5, r is 0.25, which gives row 25 of top 100. When vmax
  // equals vmin, any other v gives an infinite r, which the clamp turns into the bottom or top
  // row.
  double r = (v - vmin) / (vmax - vmin);
  if (std::isnan(r)) r = 0.0;  // an empty range: the sample at its value sits on the bottom row
  r = std::clamp(r, 0.0, 1.0);
  // The top of the range is the top visible row, h - 1; halves round to the even row.
  const int64_t top = std::max<int64_t>(geti(t, k.h) - 1, 0);
  const int64_t y = std::clamp(static_cast<int64_t>(std::nearbyint(static_cast<double>(top) * r)), int64_t{0}, top);
  const Value& last = table_ref(t, k.y);
  // The previous row must be read before advance_x, which resets y to false. With no previous row,
  // yp equals y and the step shrinks to a single pixel.
  const int64_t yp = last.is_false() ? y : last.to_int();
  const int64_t nx = gltrace::advance_x(t);
  // No step is drawn from column 0 or when the column wrapped back (nx below x). In shift mode nx
  // equals x and the image has just moved left, so the previous sample now sits in column x - 1.
  if (x > 0 && nx >= x) gltrace::wuline(data_of(t), geti(t, k.w0), nx == x ? nx - 1 : x, yp, y);
  record(t, x, static_cast<float>(v));
  table_set(t, k.y, Value(static_cast<long long>(y)));
}

void gltrace_update(const Value& t) { glCoreTextureUpdate(table_ref(t, key().texture)); }

void gltrace_draw(const Value& t, const Value& x, const Value& y, const Value& w, const Value& h) {
  const auto& k = key();
  // Texture coordinates 0 to wr and 0 to hr limit the drawing to the w by h pixels that samples
  // write.
  glCoreTextureDraw(x, y, w, h, table_ref(t, k.texture), 0.0, 0.0, table_ref(t, k.wr), table_ref(t, k.hr), 0.0);
}

namespace gltrace {

void clear(const Value& t) {
  const auto& k = key();
  auto data = data_of(t);
  // The whole texture is zeroed, including the padding beyond w and h.
  std::fill(data.begin(), data.end(), uint8_t{0});
  for (float& v : values_of(t)) v = NAN;
  const int64_t w = geti(t, k.w);
  table_set(t, k.x, Value(static_cast<long long>(mode_of(t) == GLTRACE_SHIFT ? w - 1 : 0)));
  table_set(t, k.y, false);
}

int64_t advance_x(const Value& t) {
  const auto& k = key();
  const int64_t x = geti(t, k.x), w = geti(t, k.w);
  const int mode = mode_of(t);
  int64_t nx;
  // With w 300, columns 0 to 298 step by one, and at 299 the mode decides. In overwrite mode the
  // next column is erased before the step is drawn, so the step's spill into it survives.
  if (x < w - 1) {
    nx = x + 1;
    if (mode == GLTRACE_OVERWRITE) zap(t, nx);
  } else if (mode == GLTRACE_RESET) {
    clear(t);
    nx = 0;
  } else if (mode == GLTRACE_OVERWRITE) {
    zap(t, 0);
    nx = 0;
  } else if (mode == GLTRACE_SHIFT) {
    shift(t);
    nx = x;
  } else {
    nx = 0;
  }
  // Every move breaks the join, and gltrace_add stores the new row after this call.
  table_set(t, k.y, false);
  table_set(t, k.x, Value(static_cast<long long>(nx)));
  return nx;
}

void shift(const Value& t) {
  const auto& k = key();
  const int64_t w = geti(t, k.w), h = geti(t, k.h), w0 = geti(t, k.w0), h0 = geti(t, k.h0);
  if (w < 1) return;
  auto values = values_of(t);
  // Columns w to w0 - 1 of each row are never moved.
  if (w > 1) std::memmove(values.data(), values.data() + 1, static_cast<size_t>(w - 1) * sizeof(float));
  auto data = data_of(t);
  // Only rows 0 to h move, which is one row above the visible top when the texture has it. zap
  // then clears the freed last column over the full texture height.
  const int64_t rows = std::min(h0, h + 1);
  for (int64_t r = 0; r < rows && w > 1; r++) {
    uint8_t* row = data.data() + r * w0;
    std::memmove(row, row + 1, static_cast<size_t>(w - 1));
  }
  zap(t, w - 1);
}

void zap(const Value& t, int64_t cx) {
  const auto& k = key();
  const int64_t w0 = geti(t, k.w0), h0 = geti(t, k.h0);
  auto data = data_of(t);
  // Clears column cx in every texture row, including the rows above h.
  for (int64_t r = 0; r < h0; r++) pixel(data, r * w0 + cx, 0);
}

void wuline(std::span<uint8_t> data, int64_t w0, int64_t cx, int64_t y1, int64_t y2) {
  if (y1 == y2) {
    pixel(data, y1 * w0 + cx, 255);
    return;
  }
  const int64_t n = y2 > y1 ? y2 - y1 : y1 - y2;
  const double step_a = 1.0 / static_cast<double>(n);
  // Moving one row is a step of w0 bytes, downwards when y2 lies below y1.
  const int64_t step = y1 < y2 ? w0 : -w0;
  int64_t i = y1 * w0 + cx;
  double a = 0.0;
  // For y1 2 and y2 6, n is 4: rows 2 to 5 get 255, 191, 127, 63 in column cx and 0, 63, 127, 191
  // in column cx + 1, and row 6 is left alone. Bytes are overwritten, not blended with what was
  // there.
  for (int64_t j = 0; j < n; j++) {
    pixel(data, i, static_cast<int>((1.0 - a) * 255.0));
    pixel(data, i + 1, static_cast<int>(a * 255.0));
    i += step;
    a += step_a;
  }
}

void pixel(std::span<uint8_t> bytes, int64_t i, int value) {
  // The check is against the whole buffer, not against one row.
  if (i >= 0 && i < static_cast<int64_t>(bytes.size())) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(value);
}

}  // namespace gltrace

}  // namespace tavimo
