/*
 * Implements byte views over one process-wide current buffer. u8vector_to_u8data installs a byte
 * vector and its usable length in u8data::vector and u8data::length, then returns a (start . end)
 * pair. Every later call reads that pair against whatever buffer is current at the time of the
 * call. Each reader first checks the pair with valid(), then maps relative positions through
 * position(), which also stops at the bytes the vector really holds. Multi-byte integers are built
 * from successive u8data_ref calls. Floats are read by copying the window out and decoding its
 * first bytes.
 */
#include "core/u8data.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/exact.h"
#include "core/log.h"

namespace tavimo {

namespace {

// Unpacked window in absolute buffer positions; end is exclusive, so (3 . 3) is empty.
struct Window {
  int64_t start;
  int64_t end;
};

// Fills out before the range check, so out is meaningful only when true comes back. Bignum or
// other non-fixnum parts fail at once. Example: with length 4, (2 . 5) fails because 5 > 4, while
// (4 . 4) passes as an empty window.
bool valid(const Value& w, Window& out) {
  if (!w.is_pair() || !w.car().is_fixnum() || !w.cdr().is_fixnum()) return false;
  out = {w.car().as_fixnum(), w.cdr().as_fixnum()};
  return out.start >= 0 && out.start <= out.end && out.end <= u8data::length;
}

// The bytes of the current buffer that may be touched: never more than the buffer really has.
size_t usable_bytes() {
  // After u8data_() the buffer is false, so no byte is usable.
  if (!u8data::vector.is_u8vector() || u8data::length <= 0) return 0;
  // bytes() hands out a mutable vector, so its size can change after it was installed; taking the
  // smaller of the two keeps every read inside the real storage.
  return std::min(static_cast<size_t>(u8data::length), u8data::vector.bytes().size());
}

}  // namespace

namespace u8data {

Value vector = Value(false);
int64_t length = 0;

bool sane_p(const Value& w) {
  Window win;
  return valid(w, win);
}

// Expects x in 0..2^w-1. Example: u8_to_s8(200) gives -56, and u8_to_s8(127) stays 127.
int64_t u8_to_s8(int64_t x) { return x > 127 ? x - 256 : x; }
int64_t u16_to_s16(int64_t x) { return x > 32767 ? x - 65536 : x; }
int64_t u24_to_s24(int64_t x) { return x > 8388607 ? x - 16777216 : x; }
int64_t u32_to_s32(int64_t x) { return x > 2147483647 ? x - 4294967296LL : x; }

namespace {
// Reads only the first sizeof(T) bytes and ignores any extra. A non-u8vector, or one that is too
// short, gives 0.
template <class T>
T decode_le(const Value& bytes) {
  if (!bytes.is_u8vector() || bytes.bytes().size() < sizeof(T)) return T(0);
  unsigned char b[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); i++) b[i] = bytes.bytes()[i];  // the vector is little-endian
  // Bytes are gathered least significant first, so big-endian hosts reverse them before copying
  // into T.
  if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
  T v;
  // memcpy reinterprets the bytes without breaking aliasing rules.
  std::memcpy(&v, b, sizeof(T));
  return v;
}
}  // namespace

// Widening float to double is exact, so no precision is lost.
double u8vector_to_f32(const Value& bytes) { return static_cast<double>(decode_le<float>(bytes)); }
double u8vector_to_f64(const Value& bytes) { return decode_le<double>(bytes); }

}  // namespace u8data

namespace {

// Range reports go straight to stdout and are flushed at once, so they appear in order with other
// output.
void say(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string num(int64_t v) { return std::to_string(v); }

// The long long casts select Value's integer constructor, so both ends become fixnums.
Value window(int64_t start, int64_t end) {
  return Value::cons(Value(static_cast<long long>(start)), Value(static_cast<long long>(end)));
}

// The absolute position of relative position i when it lies inside the window and the usable
// buffer; -1 otherwise.
int64_t position(const Window& win, int64_t i) {
  // Example: for window (10 . 14), i = 3 gives 13, while i = 4 or i = -1 gives -1.
  if (i < 0 || i >= win.end - win.start) return -1;
  int64_t p = win.start + i;
  // Checking the real byte count as well keeps reads inside a vector that has become shorter than
  // length.
  if (p >= u8data::length || static_cast<uint64_t>(p) >= usable_bytes()) return -1;
  return p;
}

}  // namespace

Value u8vector_to_u8data(const Value& v) {
  if (!v.is_u8vector()) raise("u8vector->u8data: (Argument 1) U8VECTOR expected: " + write(v));
  return u8vector_to_u8data(v, static_cast<int64_t>(v.bytes().size()));
}

Value u8vector_to_u8data(const Value& v, int64_t n) {
  if (!v.is_u8vector()) raise("u8vector->u8data: (Argument 1) U8VECTOR expected: " + write(v));
  // Installing a new buffer redirects every window made earlier, since windows hold only
  // positions.
  u8data::vector = v;
  int64_t real = static_cast<int64_t>(v.bytes().size());
  // Example: for a 10-byte vector with n = 16, the error is logged and (0 . 10) comes back.
  if (n > real) {
    log_error("u8vector->u8data: invalid length");
    n = real;
  }
  u8data::length = n;
  return window(0, n);
}

// With length 0, only (0 . 0) stays valid afterwards.
Value u8data_() {
  u8data::vector = Value(false);
  u8data::length = 0;
  return window(0, 0);
}

int64_t u8data_length(const Value& w) {
  Window win;
  if (!valid(w, win)) {
    log_error("u8data-length: invalid data");
    return 0;
  }
  return win.end - win.start;
}

Value subu8data(const Value& w, int64_t s, int64_t e) {
  Window win;
  if (!valid(w, win)) {
    log_error("subu8data: invalid data");
    return w;
  }
  if (s > e || s < 0) {
    say("subu8data: invalid range: [" + num(s) + " -> " + num(e) + "] \n");
    return w;
  }
  // Converts the relative range into absolute positions. Example: window (4 . 10) with s = 2 and e
  // = 5 gives (6 . 9).
  int64_t a = win.start + s, b = win.start + e;
  if (b > u8data::length || b > win.end) {
    say("subu8data: invalid range: [" + num(s) + " -> " + num(e) + "] really ends " + num(win.end) + " (" +
        num(u8data::length) + ") \n");
    // Clips both ends to the window. Example: window (4 . 10) with s = 2 and e = 8 gives (6 . 10);
    // s = 8 and e = 9 give the empty (10 . 10).
    return window(std::min(a, win.end), std::min(b, win.end));
  }
  return window(a, b);
}

// Example: skipping 2 from (4 . 10) gives (6 . 10). An n that is negative or larger than the
// window makes s > e or s < 0, so w comes back unchanged after a report.
Value u8data_skip(const Value& w, int64_t n) { return subu8data(w, n, u8data_length(w)); }

int64_t u8data_ref(const Value& w, int64_t i) {
  Window win;
  if (!valid(w, win)) {
    log_error("u8data-ref: invalid data");
    return 0;
  }
  int64_t p = position(win, i);
  if (p < 0) {
    // The report shows the absolute position, so window (10 . 14) with i = 7 prints 17.
    say("u8data-ref: invalid range: " + num(win.start + i) + " in " + num(win.end) + " (" + num(u8data::length) +
        ") \n");
    return 0;
  }
  return u8data::vector.bytes()[static_cast<size_t>(p)];
}

Value u8data_set(const Value& w, int64_t i, const Value& b) {
  Window win;
  if (!valid(w, win)) {
    log_error("u8data-set!: invalid data");
    return Value(0);
  }
  // An invalid window is checked first, so it is logged without raising even when b is not an
  // integer.
  if (!b.is_integer_exact()) raise("u8data-set!: (Argument 3) INTEGER expected: " + write(b));
  int64_t p = position(win, i);
  if (p < 0) {
    log_error("u8data-set!: invalid range");
    return Value(0);
  }
  uint8_t low;
  if (b.is_fixnum()) {
    // Masking keeps the low 8 bits of the two's complement form, so -1 stores 255 and 258 stores
    // 2.
    low = static_cast<uint8_t>(b.as_fixnum() & 0xff);
  } else {
    mpz_class r;
    // Floor division gives a non-negative remainder, so negative bignums also map into 0..255.
    mpz_fdiv_r_2exp(r.get_mpz_t(), as_mpz(b).get_mpz_t(), 8);
    low = static_cast<uint8_t>(r.get_ui());
  }
  u8data::vector.bytes()[static_cast<size_t>(p)] = low;
  // The whole current buffer comes back, not the window.
  return u8data::vector;
}

int64_t u8data_u8(const Value& w) { return u8data_ref(w, 0); }
int64_t u8data_s8(const Value& w) { return u8data::u8_to_s8(u8data_u8(w)); }

int64_t u8data_u16(const Value& w) {
  int64_t b0 = u8data_ref(w, 0);
  int64_t b1 = u8data_ref(w, 1);
  // Big-endian: bytes 0x12 0x34 give 4660.
  return b0 * 256 + b1;
}
int64_t u8data_s16(const Value& w) { return u8data::u16_to_s16(u8data_u16(w)); }

int64_t u8data_le_u16(const Value& w) {
  int64_t b1 = u8data_ref(w, 1);
  int64_t b0 = u8data_ref(w, 0);
  // Little-endian: bytes 0x34 0x12 give 4660. Reading byte 1 first only changes the order of any
  // reports.
  return b1 * 256 + b0;
}
int64_t u8data_le_s16(const Value& w) { return u8data::u16_to_s16(u8data_le_u16(w)); }

int64_t u8data_u32(const Value& w) {
  int64_t b0 = u8data_ref(w, 0);
  int64_t b1 = u8data_ref(w, 1);
  int64_t b2 = u8data_ref(w, 2);
  int64_t b3 = u8data_ref(w, 3);
  // The shifts are done in int64_t, so 0xff << 24 cannot overflow. Example: bytes ff 00 00 00 give
  // 4278190080, which u8data_s32 turns into -16777216.
  return (b0 << 24) + (b1 << 16) + (b2 << 8) + b3;
}
int64_t u8data_s32(const Value& w) { return u8data::u32_to_s32(u8data_u32(w)); }

int64_t u8data_le_u32(const Value& w) {
  int64_t b3 = u8data_ref(w, 3);
  int64_t b2 = u8data_ref(w, 2);
  int64_t b1 = u8data_ref(w, 1);
  int64_t b0 = u8data_ref(w, 0);
  return (b3 << 24) + (b2 << 16) + (b1 << 8) + b0;
}
int64_t u8data_le_s32(const Value& w) { return u8data::u32_to_s32(u8data_le_u32(w)); }

Value u8data_to_u8vector(const Value& w) {
  Window win;
  if (!valid(w, win)) {
    log_error("u8data->u8vector: invalid data");
    return Value(false);
  }
  size_t from = static_cast<size_t>(win.start);
  // Clips the end to the bytes the vector really has, so a vector that shrank gives a shorter
  // copy.
  size_t to = std::min(static_cast<size_t>(win.end), usable_bytes());
  // Covers an empty window and a start at or beyond the usable bytes.
  if (to <= from) return Value::u8vector(std::vector<uint8_t>{});
  const auto& bytes = u8data::vector.bytes();
  return Value::u8vector(bytes.data() + from, to - from);
}

// An invalid window turns into false and a short one into a short vector; decode_le gives 0.0 for
// both.
double u8data_f32(const Value& w) { return u8data::u8vector_to_f32(u8data_to_u8vector(w)); }
double u8data_f64(const Value& w) { return u8data::u8vector_to_f64(u8data_to_u8vector(w)); }

}  // namespace tavimo
