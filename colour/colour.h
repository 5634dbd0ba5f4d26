// Colour values: an exact integer holding four 8-bit channels, red in bits 0-7, green 8-15,
// blue 16-23 and alpha 24-31 (alpha 255 is opaque).
#pragma once

#include "core/value.h"

namespace tavimo {

int color_red(const Value& c);
int color_green(const Value& c);
int color_blue(const Value& c);
int color_alpha(const Value& c);

namespace color {
// The colour of a literal written 0xRRGGBBAA.
Value shuffle(const Value& rrggbbaa);
}  // namespace color

}  // namespace tavimo
