// Byte views: windows on one current byte buffer.
//
// A window is a pair (start . end) of buffer positions; it covers the bytes start to end - 1 and
// refers to whatever buffer is current when it is used. A window is valid when both are exact
// integers with 0 <= start <= end <= u8data::length. Readers and writers address bytes relative
// to the window's start and never touch a byte outside the window.
//
// Nothing here raises on a bad window or position: an invalid window is reported as an ERROR log
// line, a position outside a valid window as a text on standard output (an ERROR line for
// u8data_set and u8vector_to_u8data), and a default value comes back.
//
// The current buffer is held without a lock; use the views from one thread at a time.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tavimo {

namespace u8data {

// `u8data:vector`: the current buffer, a byte vector, or false when there is none.
extern Value vector;
// `u8data:length`: the usable length of the current buffer.
extern int64_t length;

// `u8data:sane?`: whether w is a valid window.
bool sane_p(const Value& w);

// `u8data:u8->s8` and friends: x - 2^w when x > 2^(w-1) - 1, else x.
int64_t u8_to_s8(int64_t x);
int64_t u16_to_s16(int64_t x);
int64_t u24_to_s24(int64_t x);
int64_t u32_to_s32(int64_t x);

// `u8data:u8vector->f32`, `u8data:u8vector->f64`: the first 4 (8) bytes of a byte vector as an
// IEEE 754 number, least significant byte first; 0.0 when the vector is shorter.
double u8vector_to_f32(const Value& bytes);
double u8vector_to_f64(const Value& bytes);

}  // namespace u8data

// `u8vector->u8data`: makes v the current buffer, usable up to n bytes (default: all of v), and
// returns the window (0 . n). An n beyond v's length is reported and v's length used instead.
Value u8vector_to_u8data(const Value& v);
Value u8vector_to_u8data(const Value& v, int64_t n);

// `u8data`: clears the current buffer and returns the window (0 . 0).
Value u8data_();

// `u8data-length`: end - start; 0 for an invalid window.
int64_t u8data_length(const Value& w);

// `subu8data`: the window from relative position s up to e. A bad range is reported; then s > e
// or s < 0 give w unchanged, and an end beyond w gives the part of the range inside w.
Value subu8data(const Value& w, int64_t s, int64_t e);

// `u8data-skip`: w without its first n bytes.
Value u8data_skip(const Value& w, int64_t n);

// `u8data-ref`: the byte at relative position i; 0 after a report.
int64_t u8data_ref(const Value& w, int64_t i);

// `u8data-set!`: stores the lowest 8 bits of the exact integer b at relative position i and
// returns the current buffer; after a report nothing is stored and 0 comes back.
Value u8data_set(const Value& w, int64_t i, const Value& b);

// Integers from the window's first bytes: big-endian, or little-endian for the `le` forms.
// Each byte is read with u8data_ref, so each byte out of range is reported and counts as 0.
int64_t u8data_u8(const Value& w);
int64_t u8data_s8(const Value& w);
int64_t u8data_u16(const Value& w);
int64_t u8data_s16(const Value& w);
int64_t u8data_le_u16(const Value& w);
int64_t u8data_le_s16(const Value& w);
int64_t u8data_u32(const Value& w);
int64_t u8data_s32(const Value& w);
int64_t u8data_le_u32(const Value& w);
int64_t u8data_le_s32(const Value& w);

// `u8data->u8vector`: a new byte vector with a copy of the window's bytes; false when invalid.
Value u8data_to_u8vector(const Value& w);

// `u8data-f32`, `u8data-f64`: the window's first 4 (8) bytes as an IEEE 754 number, least
// significant byte first; 0.0 for an invalid window or one that is too short.
double u8data_f32(const Value& w);
double u8data_f64(const Value& w);

}  // namespace tavimo
