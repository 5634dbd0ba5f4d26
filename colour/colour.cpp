/*
 * Builds and reads packed colour values. Each builder turns its four inputs into 0..255 channels
 * through color::channel and packs them with red in the low byte and alpha in the high byte. Each
 * reader takes bits 0-31 of an exact integer and shifts out one byte.
 */
#include "colour/colour.h"

#include <cstdint>

#include "colour/real.h"
#include "core/exact.h"
#include "core/number.h"

namespace tavimo {

namespace {

// Bits 0-31 of an exact integer in two's complement; anything else raises the type error.
uint32_t bits(const Value& c) {
  if (c.is_fixnum()) return static_cast<uint32_t>(c.as_fixnum());
  if (c.is_bignum()) {
    mpz_class low;
    // The floor remainder gives two's complement bits for negative bignums, so -2^40 - 1 reads as
    // 0xFFFFFFFF.
    mpz_fdiv_r_2exp(low.get_mpz_t(), as_mpz(c).get_mpz_t(), 32);
    return static_cast<uint32_t>(low.get_ui());
  }
  raise("(Argument 1) INTEGER expected: " + write(c));
}

Value pack(int r, int g, int b, int a) {
  uint32_t v = static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
               static_cast<uint32_t>(a) << 24;
  // The packed word is at most 4294967295, so the result is never negative.
  return Value(static_cast<long long>(v));
}

// A fraction of 0.5 gives 127.5, which truncates to channel 127.
int fraction_channel(const Value& x) { return color::channel(255.0 * as_double(x)); }

}  // namespace

Value color_rgba(const Value& r, const Value& g, const Value& b, const Value& a) {
  return pack(color::channel(r), color::channel(g), color::channel(b), color::channel(a));
}

Value color_rgb(const Value& r, const Value& g, const Value& b) { return color_rgba(r, g, b, Value(255)); }

Value color_rgbf(const Value& r, const Value& g, const Value& b) {
  return pack(fraction_channel(r), fraction_channel(g), fraction_channel(b), 255);
}

Value color_rgbaf(const Value& r, const Value& g, const Value& b, const Value& a) {
  return pack(fraction_channel(r), fraction_channel(g), fraction_channel(b), fraction_channel(a));
}

int color_red(const Value& c) { return static_cast<int>(bits(c) & 255); }
int color_green(const Value& c) { return static_cast<int>((bits(c) >> 8) & 255); }
int color_blue(const Value& c) { return static_cast<int>((bits(c) >> 16) & 255); }
int color_alpha(const Value& c) { return static_cast<int>((bits(c) >> 24) & 255); }

Value color_fade(const Value& col, const Value& a) {
  return pack(color_red(col), color_green(col), color_blue(col), fraction_channel(a));
}

namespace color {
Value shuffle(const Value& v) {
  uint32_t x = bits(v);
  // The byte order is reversed, so the literal 0x11223344 gives red 0x11 and alpha 0x44, packed as
  // 0x44332211.
  return pack(static_cast<int>((x >> 24) & 255), static_cast<int>((x >> 16) & 255), static_cast<int>((x >> 8) & 255),
              static_cast<int>(x & 255));
}
}  // namespace color

}  // namespace tavimo
