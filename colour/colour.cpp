#include "colour/colour.h"

namespace tavimo {

namespace {
int64_t bits(const Value& c) {
  if (c.is_fixnum()) return c.as_fixnum();
  if (c.is_bignum()) return static_cast<int64_t>(mpz_get_ui(c.as_mpz().get_mpz_t()));
  return c.to_int();
}
}  // namespace

int color_red(const Value& c) { return static_cast<int>(bits(c) & 255); }
int color_green(const Value& c) { return static_cast<int>((bits(c) >> 8) & 255); }
int color_blue(const Value& c) { return static_cast<int>((bits(c) >> 16) & 255); }
int color_alpha(const Value& c) { return static_cast<int>((bits(c) >> 24) & 255); }

namespace color {
Value shuffle(const Value& v) {
  int64_t x = bits(v);
  int64_t r = (x >> 24) & 255, g = (x >> 16) & 255, b = (x >> 8) & 255, a = x & 255;
  return Value(static_cast<long long>(r | (g << 8) | (b << 16) | (a << 24)));
}
}  // namespace color

}  // namespace tavimo
