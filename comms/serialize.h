// The wire form of one value: the body of every RPC request and reply and of object blob packets.
//
// One tag byte per value, unsigned LEB128 lengths, little-endian numbers and back-references to
// values written earlier in the same call, so shared and circular structure survive the trip.
// The peer reads and writes the same layout byte for byte.
//
// What travels: the empty list, booleans, the end-of-file, void and absent values, characters,
// exact integers of any size, fractions, floats, complex numbers, strings, symbols, pairs,
// vectors and homogeneous numeric vectors. Tables, procedures and handles cannot travel.
//
// Reading never builds a value that contains itself: a back-reference to a list or vector that is
// still being read is malformed. Sharing of finished objects is kept.
//
// Sharing: heap objects (strings, symbols, pairs, vectors, homogeneous vectors, big integers,
// fractions, complex numbers) are shared by identity; interned symbols are therefore shared by
// name. Integers from -536870912 to 536870911 are shared by value, as the peer treats them as
// immediate. Other integers that fit in 64 bits and floats are immediate in this system but not
// on the wire: each occurrence is written in full (it still takes its sharing index).
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tavimo {

// Nesting deeper than this (through list elements, vector components, fraction and complex
// parts) is refused in both directions; the rest of a list does not count as nesting.
constexpr int SERIALIZE_MAX_DEPTH = 512;

// Raised by `object_to_u8vector` for a value the format cannot carry (a table, a procedure, a
// handle, or nesting beyond SERIALIZE_MAX_DEPTH); `culprit` is that value, not its container.
class SerializeError : public Error {
 public:
  explicit SerializeError(Value culprit);
  Value culprit;
};

// The serialised object of v as a new u8vector. With a transform (a procedure of one argument),
// every value is passed through it before it is written and its result is written instead.
// Raises SerializeError ("can't serialize ...") and returns nothing on failure; a transform that
// is not a procedure raises an argument-type error.
Value object_to_u8vector(const Value& v);
Value object_to_u8vector(const Value& v, const Value& transform);

// What one read may build. `objects` counts the values of the result as a tree: a back-reference
// counts as many values as the object it names stands for, so a small input cannot unfold into a
// huge tree for whoever walks it. `bytes` counts storage: 4 bytes per character of strings and
// symbols, and the bytes of homogeneous vectors and big integers. `integer_bits` counts the exact
// integers wider than 64 bits, alone or as the parts of fractions and complex numbers: 8 bits for
// each of their bytes in the input. The work on such integers grows faster than their size (the
// divisor check of a fraction, a comparison, their digits in text): a few wide ones would make a
// long read or a slow screen. All are checked while reading, before anything is allocated for a
// declared length and before any work on a number's value.
struct DecodeBudget {
  uint64_t objects = UINT64_MAX;
  uint64_t bytes = UINT64_MAX;
  uint64_t integer_bits = UINT64_MAX;
};

// What the serialised form of the number v counts against DecodeBudget::integer_bits; 0 for
// anything that is not a number.
uint64_t serialized_integer_bits(const Value& v);

// The error of a well-formed object that nests deeper than SERIALIZE_MAX_DEPTH or exceeds its
// decode budget: refused for its shape or size, not for garbled bytes. Its text is that of any
// other malformed input.
class DecodeLimitError : public Error {
 public:
  DecodeLimitError() : Error("deserialization error") {}
};

// The value held in a serialised object. Any malformed input (truncated, trailing bytes, unknown
// or unsupported tags, bad back-references, references that close a cycle, over-long varints, nesting beyond the bound)
// raises Error("deserialization error"); nothing is allocated for a declared length that the remaining bytes cannot
// hold. A first argument that is not a u8vector, or a transform that is not a procedure, raises an argument-type error.
// With a transform, every completed value is passed through it and its result takes the value's place.
Value u8vector_to_object(const Value& bytes);
// The same within a budget; a read that would exceed it is malformed (DecodeLimitError, as is
// nesting beyond the bound).
Value u8vector_to_object(const Value& bytes, const DecodeBudget& budget);
Value u8vector_to_object(const Value& bytes, const Value& transform);

}  // namespace tavimo
