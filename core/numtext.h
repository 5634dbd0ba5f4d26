// Crossing between exact and floating-point arithmetic (`fix`, `flo`) and the short number texts
// that widgets, stored events and profiling show.
//
// The four text procedures all start from the C library's fixed-point text of the number ("%f",
// or "%.*f" for float_to_sdstring) held in a 15-character text area, and shorten it. The area is
// widened only to hold a whole integer part: a number text never loses digits before its point.
#pragma once

#include <string>

#include "core/value.h"

namespace tavimo {

// `fix`: an exact integer, x truncated toward zero. Exact integers come back unchanged; a ratio is
// made floating point first. Raises for infinities, NaN, complex numbers and non-numbers.
Value fix(const Value& x);

// `flo`: the floating-point number nearest to x; inexact numbers come back unchanged. Raises for
// non-numbers.
Value flo(const Value& x);

// In all four, x is any real number (exact ones are made floating point first) and n must be an
// exact integer that fits 32 signed bits; anything else raises an argument error. Infinities and
// NaN give "inf", "-inf" and "nan".

// `float->string`: the "%f" text of x cut (not rounded) after n decimals; n = 0 drops the point.
// From n = 14 on the whole area comes back. A negative n counts as 0.
std::string float_to_string(const Value& x, const Value& n);

// `float->autostring`: the "%f" text with n decimals when one of them is not zero, else the
// integer part alone (n <= 0 always gives the integer part).
std::string float_to_autostring(const Value& x, const Value& n);

// `float->ccstring`: the first n characters of the "%f" text without a trailing point, but never
// fewer than the whole integer part of a finite number.
std::string float_to_ccstring(const Value& x, const Value& n);

// `float->sdstring`: the "%.*f" text of x rounded to n decimals (a negative n counts as 0), cut
// to the area.
std::string float_to_sdstring(const Value& x, const Value& n);

}  // namespace tavimo
