/*
 * Keeps named sample buffers in the store's waveform data table, grows them on append, and on
 * dispatch rescales each buffer that has a scaling and publishes it as an ordinary store entry.
 * The data table lists the collecting names under store::id_list(): append adds a name there once,
 * and dispatch empties that list, so the next append replaces a buffer rather than extending it.
 * Scalings live in a second table and are read only at dispatch. List buffers go through
 * waveform::scale and f32 vectors through waveform::f32scale, and both check the four bounds
 * through bounds.
 */
#include "store/waves.h"

#include <cstring>
#include <vector>

#include "core/number.h"
#include "store/store.h"

namespace tavimo {

namespace {

// Only an hvector of kind F32 counts; an hvector of another kind is neither extended on append nor
// published on dispatch.
bool is_f32vector(const Value& v) { return v.is_hvector() && v.hkind() == HKind::F32; }

// Passes op along, so a failure to get the table names the calling operation.
Value wtable(const Value& store, int index, const char* op) { return store::table_or_raise(store, index, op); }

// The four bounds of a scaling.
std::vector<Value> bounds(const Value& scaling) {
  std::vector<Value> b = list_to_vector(scaling);
  // Any other length, including the empty list, is rejected before any arithmetic, so callers may
  // index b[0] to b[3] freely.
  if (b.size() != 4) raise("waveform scaling: expected (in-low in-high out-low out-high), got " + write(scaling));
  return b;
}

}  // namespace

void store_waveform_append(const Value& store, const Value& name, const Value& samples) {
  Value t = wtable(store, store::WDATA, "store-waveform-append");
  store::Lock lock;
  Value names = table_ref(t, store::id_list(), Value::null());
  // Whether the name is listed decides between extending and replacing: after a dispatch or clear
  // the name is unlisted, so the old samples are overwritten.
  bool listed = store::listed_p(names, name);
  Value current = table_ref(t, name, Value(false));
  // Kept as given for an unlisted name, or for a listed one whose buffer is neither a pair nor an
  // f32 vector, such as an empty list.
  Value buffer = samples;
  if (listed && current.is_pair()) {
    if (!is_list(samples)) raise("store-waveform-append: samples of another kind than the buffer");
    // Lists are concatenated: (1 2) and then (3) give (1 2 3).
    buffer = list_append(current, samples);
  } else if (listed && is_f32vector(current)) {
    if (!is_f32vector(samples)) raise("store-waveform-append: samples of another kind than the buffer");
    // A fresh vector of the summed length, filled with the old bytes and then the new ones; 3 and
    // 2 elements give 5 elements, or 20 bytes.
    buffer = Value::hvector(HKind::F32, current.hlength() + samples.hlength());
    auto& dst = buffer.bytes();
    std::memcpy(dst.data(), current.bytes().data(), current.bytes().size());
    std::memcpy(dst.data() + current.bytes().size(), samples.bytes().data(), samples.bytes().size());
  }
  table_set(t, name, buffer);
  // Only a first append registers the name, at the end of the list, so dispatch visits names in
  // the order of their first append.
  if (!listed) table_set(t, store::id_list(), list_append(names, list({name})));
}

void store_waveform_scale(const Value& store, const Value& name, const Value& scaling) {
  Value t = wtable(store, store::WSCALING, "store-waveform-scale");
  store::Lock lock;
  // Stored as given; its four-element shape is checked only when dispatch uses it.
  table_set(t, name, scaling);
}

void store_waveform_clear(const Value& store, const Value& name) {
  Value t = wtable(store, store::WDATA, "store-waveform-clear");
  // Only the data table is passed, so the waveform's scaling stays.
  store::forget_buffer(t, name);
}

void store_waveform_dispatch(const Value& store, const Value& category) {
  Value data = wtable(store, store::WDATA, "store-waveform-dispatch");
  Value scalings = wtable(store, store::WSCALING, "store-waveform-dispatch");
  // Scale under the lock (an f32 buffer is scaled in place) and stop collecting in the same
  // step, so that an append from another thread starts a new buffer rather than being lost;
  // publish afterwards, since publishing takes the lock itself.
  std::vector<std::pair<Value, Value>> published;
  {
    store::Lock lock;
    for (Value p = table_ref(data, store::id_list(), Value::null()); p.is_pair(); p = p.cdr()) {
      const Value& name = p.car();
      Value scaling = table_ref(scalings, name, Value(false));
      Value buffer = table_ref(data, name, Value(false));
      // A waveform without a scaling is not published, but it still loses its listing below, so
      // its next append starts over.
      if (!scaling.is_pair()) continue;
      if (buffer.is_pair() || buffer.is_null())
        published.emplace_back(name, waveform::scale(buffer, scaling));
      else if (is_f32vector(buffer))
        published.emplace_back(name, waveform::f32scale(buffer, scaling));
    }
    // The buffers stay in the table; only the listing goes.
    table_set(data, store::id_list(), Value::null());
  }
  // Each value is stored under the waveform's own name in the given category.
  for (auto& [name, value] : published) store_set(store, name, value, category);
}

namespace waveform {

Value scale(const Value& samples, const Value& scaling) {
  auto b = bounds(scaling);
  const Value &in_lo = b[0], &in_hi = b[1], &out_lo = b[2], &out_hi = b[3];
  // Returns the samples list itself, neither scaled nor converted to floating point.
  if (num_eq(out_lo, out_hi)) return samples;
  Value out_span = num_sub(out_hi, out_lo);
  Value in_span = num_sub(in_hi, in_lo);
  ListBuilder out;
  for (Value p = samples; p.is_pair(); p = p.cdr()) {
    // y = out_lo + out_span * (x - in_lo) / in_span; with bounds (0 100 0 1), a sample of 25 gives
    // 0 + 1 * 25 / 100 = 1/4, which becomes 0.25 on conversion.
    Value y = num_add(out_lo, num_div(num_mul(out_span, num_sub(p.car(), in_lo)), in_span));
    out.push(exact_to_inexact(y));
  }
  return out.finish();
}

Value f32scale(const Value& samples, const Value& scaling) {
  auto b = bounds(scaling);
  double in_lo = to_double(b[0]), in_hi = to_double(b[1]);
  double out_lo = to_double(b[2]), out_hi = to_double(b[3]);
  // The bounds are converted first, so a malformed scaling is reported before a sample vector of
  // the wrong kind.
  if (!is_f32vector(samples)) raise("waveform:f32scale: expected an f32 vector, got " + write(samples));
  uint8_t* bytes = samples.bytes().data();
  size_t n = samples.hlength();
  // Reads element i through memcpy, four bytes at a time, rather than through a cast float
  // pointer.
  auto get = [&](size_t i) {
    float x;
    std::memcpy(&x, bytes + 4 * i, 4);
    return x;
  };
  if (out_lo != out_hi) {
    double out_span = out_hi - out_lo;
    double in_span = in_hi - in_lo;
    for (size_t i = 0; i < n; i++) {
      // Computed in double and narrowed to float; with bounds (0 4096 -1 1), a sample of 1024
      // gives -1 + 1024 * 2 / 4096 = -0.5.
      float y = static_cast<float>(out_lo + ((get(i) - in_lo) * out_span) / in_span);
      // Written back in place, so the buffer left in the data table holds the scaled values.
      std::memcpy(bytes + 4 * i, &y, 4);
    }
  }
  ListBuilder out;
  // Read back from the vector, so each element is the stored float widened to double, whether or
  // not it was scaled.
  for (size_t i = 0; i < n; i++) out.push(Value(static_cast<double>(get(i))));
  return out.finish();
}

}  // namespace waveform

}  // namespace tavimo
