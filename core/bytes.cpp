/*
 * Converts between exact integers and fixed-width big-endian byte fields, unsigned or two's
 * complement signed. Reading takes n bytes from start in a span; up to 7 bytes are assembled in an
 * int64_t and wider fields through GMP. Signed forms are built on unsigned ones: reads pass
 * through uXX_to_sXX and writes through sXX_to_uXX before the bytes are laid out. The named
 * wrappers fix n at 2, 3, 4, 6, 8 or 12 bytes.
 */
#include "core/bytes.h"

#include <string>

#include "core/exact.h"

namespace tavimo {

namespace {

void need_integer(const char* proc, const Value& x) {
  if (!x.is_integer_exact()) raise(std::string(proc) + ": (Argument 1) INTEGER expected: " + write(x));
}

mpz_class power_of_two(size_t bits) {
  mpz_class p = 1;
  p <<= static_cast<mp_bitcnt_t>(bits);
  return p;
}

}  // namespace

Value u8vector_to_uXX(std::span<const uint8_t> v, size_t n, size_t start) {
  if (n == 0) return Value(0);
  // n > size - start is tested only after start <= size, so the subtraction cannot wrap.
  if (start > v.size() || n > v.size() - start)
    raise("u8vector->uXX: " + std::to_string(n) + " bytes from " + std::to_string(start) + " lie beyond the end of " +
          std::to_string(v.size()) + " bytes");
  // Seven bytes hold at most 56 bits and fit an int64_t; bytes 01 02 with n 2 give 258.
  if (n <= 7) {
    int64_t u = 0;
    for (size_t i = 0; i < n; i++) u = (u << 8) | v[start + i];
    return Value(static_cast<long long>(u));
  }
  mpz_class z;
  // n words of one byte, most significant first: the bytes are taken in the order they are stored.
  mpz_import(z.get_mpz_t(), n, 1, 1, 1, 0, v.data() + start);
  return exact_integer(z);
}

Value u8vector_to_sXX(std::span<const uint8_t> v, size_t n, size_t start) {
  return uXX_to_sXX(u8vector_to_uXX(v, n, start), n);
}

Value uXX_to_u8vector(const Value& x, size_t n) {
  need_integer("uXX->u8vector", x);
  std::vector<uint8_t> out(n);
  if (x.is_fixnum()) {
    // Arithmetic shifts of a 64-bit value: beyond its 8 bytes only the sign remains.
    int64_t v = x.as_fixnum();
    for (size_t i = 0; i < n; i++) {
      size_t shift = 8 * (n - 1 - i);
      // Shifts of 64 or more are undefined, so those high bytes take the sign: -1 with n 12 gives
      // twelve 0xff bytes, -2 with n 2 gives ff fe, and 258 with n 1 keeps only its low byte 02.
      out[i] = static_cast<uint8_t>(shift >= 64 ? (v < 0 ? 0xff : 0) : (v >> shift) & 0xff);
    }
  } else {
    // x modulo 2^(8n) is its two's complement image in n bytes.
    mpz_class r;
    // The floor remainder is never negative, so r lies in 0 to 2^(8n)-1 and needs at most n bytes.
    mpz_fdiv_r_2exp(r.get_mpz_t(), as_mpz(x).get_mpz_t(), static_cast<mp_bitcnt_t>(8 * n));
    size_t count = 0;
    std::vector<uint8_t> raw((mpz_sizeinbase(r.get_mpz_t(), 2) + 7) / 8 + 1);
    mpz_export(raw.data(), &count, 1, 1, 1, 0, r.get_mpz_t());
    // The count exported bytes are right-aligned and the leading bytes stay zero; for r = 0
    // nothing is exported and all n bytes are zero.
    for (size_t i = 0; i < count && i < n; i++) out[n - count + i] = raw[i];
  }
  return Value::u8vector(std::move(out));
}

Value sXX_to_u8vector(const Value& x, size_t n) {
  need_integer("sXX->u8vector", x);
  return uXX_to_u8vector(sXX_to_uXX(x, n), n);
}

Value uXX_to_sXX(const Value& u, size_t n) {
  need_integer("uXX->sXX", u);
  if (n == 0) return as_mpz(u) >= 1 ? exact_integer(mpz_class(as_mpz(u) - 1)) : u;
  if (n <= 7 && u.is_fixnum()) {
    // h is 2^(8n-1), the first value with the top bit set: for n 1, 255 becomes 255 - 256 = -1 and
    // 127 stays.
    int64_t h = int64_t{1} << (8 * n - 1);
    return u.as_fixnum() >= h ? Value(static_cast<long long>(u.as_fixnum() - 2 * h)) : u;
  }
  mpz_class z = as_mpz(u);
  // Wider fields and bignum inputs take the same test through GMP.
  if (z >= power_of_two(8 * n - 1)) return exact_integer(mpz_class(z - power_of_two(8 * n)));
  return u;
}

Value sXX_to_uXX(const Value& s, size_t n) {
  need_integer("sXX->uXX", s);
  // A nonnegative fixnum is already its own unsigned form; a negative value gets 2^(8n) added, so
  // -1 with n 2 gives 65535.
  if (s.is_fixnum() && s.as_fixnum() >= 0) return s;
  mpz_class z = as_mpz(s);
  if (z < 0) return exact_integer(mpz_class(z + power_of_two(8 * n)));
  return s;
}

// The number in each name is bits, passed on as bytes: u16 reads 2 bytes and u96 reads 12.
Value u8vector_to_u16(std::span<const uint8_t> v, size_t start) { return u8vector_to_uXX(v, 2, start); }
Value u8vector_to_u24(std::span<const uint8_t> v, size_t start) { return u8vector_to_uXX(v, 3, start); }
Value u8vector_to_u32(std::span<const uint8_t> v, size_t start) { return u8vector_to_uXX(v, 4, start); }
Value u8vector_to_u48(std::span<const uint8_t> v, size_t start) { return u8vector_to_uXX(v, 6, start); }
Value u8vector_to_u64(std::span<const uint8_t> v, size_t start) { return u8vector_to_uXX(v, 8, start); }
Value u8vector_to_u96(std::span<const uint8_t> v, size_t start) { return u8vector_to_uXX(v, 12, start); }
Value u8vector_to_s16(std::span<const uint8_t> v, size_t start) { return u8vector_to_sXX(v, 2, start); }
Value u8vector_to_s24(std::span<const uint8_t> v, size_t start) { return u8vector_to_sXX(v, 3, start); }
Value u8vector_to_s32(std::span<const uint8_t> v, size_t start) { return u8vector_to_sXX(v, 4, start); }
Value u8vector_to_s48(std::span<const uint8_t> v, size_t start) { return u8vector_to_sXX(v, 6, start); }
Value u8vector_to_s64(std::span<const uint8_t> v, size_t start) { return u8vector_to_sXX(v, 8, start); }
Value u8vector_to_s96(std::span<const uint8_t> v, size_t start) { return u8vector_to_sXX(v, 12, start); }
// Writers of the same widths; a value too wide keeps only its low bytes, as in uXX_to_u8vector.
Value u16_to_u8vector(const Value& x) { return uXX_to_u8vector(x, 2); }
Value u24_to_u8vector(const Value& x) { return uXX_to_u8vector(x, 3); }
Value u32_to_u8vector(const Value& x) { return uXX_to_u8vector(x, 4); }
Value u48_to_u8vector(const Value& x) { return uXX_to_u8vector(x, 6); }
Value u64_to_u8vector(const Value& x) { return uXX_to_u8vector(x, 8); }
Value u96_to_u8vector(const Value& x) { return uXX_to_u8vector(x, 12); }
Value s16_to_u8vector(const Value& x) { return sXX_to_u8vector(x, 2); }
Value s24_to_u8vector(const Value& x) { return sXX_to_u8vector(x, 3); }
Value s32_to_u8vector(const Value& x) { return sXX_to_u8vector(x, 4); }
Value s48_to_u8vector(const Value& x) { return sXX_to_u8vector(x, 6); }
Value s64_to_u8vector(const Value& x) { return sXX_to_u8vector(x, 8); }
Value s96_to_u8vector(const Value& x) { return sXX_to_u8vector(x, 12); }

}  // namespace tavimo
