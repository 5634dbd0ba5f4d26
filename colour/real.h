// Real-number arithmetic for the colour procedures (internal to the colour component).
//
// Colour work mixes exact numbers (channels, exact ratios) with floating point. The rules are
// those of the value model: exact operands give exact results; a floating operand makes the
// result floating, the exact operand taking part as its *nearest* double; an exact zero factor or
// an exact zero dividend gives exact 0. The conversion to the nearest double is rounded correctly
// (as_double), because channel values are defined to the last bit by it (4/5 must become 0.8, not
// the double just below it).
#pragma once

#include "core/value.h"

namespace tavimo::color {

// A channel from a number: truncated toward zero (an exact ratio first becomes its nearest
// double), then clamped to 0..255. A non-finite number raises the error for converting it to an
// exact integer; anything that is not a real number raises the type error.
int channel(const Value& x);
int channel(double x);

// min and max on real numbers under the rules above; + - * / are the Value operators.
Value min(const Value& a, const Value& b);
Value max(const Value& a, const Value& b);

}  // namespace tavimo::color
