// Exact numbers beyond 64 bits: the bridge between Value and GMP's integers and fractions.
// Kept apart from core/value.h so that only the code doing exact arithmetic parses GMP's headers.
#pragma once

#include <gmpxx.h>

#include "core/value.h"

namespace tavimo {

Value exact_integer(const mpz_class& z);  // a fixnum when it fits, a bignum otherwise
Value exact_ratio(const mpq_class& q);    // in lowest terms; an integer when the denominator is 1
// num/den, already in lowest terms with den > 1, made without the divisor search of exact_ratio.
Value exact_ratio_lowest(mpz_class num, mpz_class den);
Value exact_ratio_lowest(int64_t num, int64_t den);

mpz_class as_mpz(const Value& v);  // any exact integer
mpq_class as_mpq(const Value& v);  // any exact rational

}  // namespace tavimo
