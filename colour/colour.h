// Colours. A colour value is an exact integer holding four 8-bit channels: red in bits 0-7, green
// 8-15, blue 16-23 and alpha 24-31 (alpha 255 is opaque), so 0..4294967295, compared by number.
// Written as a little-endian 32-bit word its bytes are R, G, B, A, the order GL takes them in.
//
// Channel rules shared by every builder: a number becomes a channel by truncation toward zero
// (never rounding to nearest; an exact ratio first becomes its nearest double), then it is clamped
// to 0..255. A fraction x of a channel stands for 255.0 * x. Mixing, shading, gradients and HSV
// mixing always give opaque colours. A non-finite number or a value of the wrong kind raises.
//
// The procedures are pure; the flutter table is used from the event thread only.
#pragma once

#include <functional>

#include "colour/names.h"
#include "core/value.h"

namespace tavimo {

// Defines the named colours (in alphabetical order, each from its RRGGBBAA literal through
// color::shuffle) and creates the empty flutter table. Runs once at start-up; later calls do
// nothing.
void colour_init();

// ---- values and channels ----

// Channels on the 0..255 scale.
Value color_rgba(const Value& r, const Value& g, const Value& b, const Value& a);
Value color_rgb(const Value& r, const Value& g, const Value& b);  // alpha 255
// Channels as fractions, 0 for none and 1 for full.
Value color_rgbf(const Value& r, const Value& g, const Value& b);  // alpha 255
Value color_rgbaf(const Value& r, const Value& g, const Value& b, const Value& a);

// The channels of a colour value (an exact integer; only its bits 0-31 count).
int color_red(const Value& c);
int color_green(const Value& c);
int color_blue(const Value& c);
int color_alpha(const Value& c);

// The colour with col's red, green and blue and an alpha of trunc(255.0 * a), clamped.
Value color_fade(const Value& col, const Value& a);

namespace color {
// The colour of a literal written 0xRRGGBBAA (red in the most significant byte); bits above
// 31 are ignored.
Value shuffle(const Value& rrggbbaa);
}  // namespace color

// ---- mixing and shading ----

// c1's red, green and blue at f <= 0, c2's at f >= 1, a per-channel blend
// trunc(255.0 * (f * b + (1.0 - f) * a)) in between; f is the weight of c2. Opaque.
Value color_mix(const Value& c1, const Value& c2, const Value& f);
// col darkened toward black: col (made opaque) at x >= 1, black at x <= 0.
Value color_shade(const Value& col, const Value& x);

// ---- gradients ----

constexpr int GRADIENT_GRAY = 0;
constexpr int GRADIENT_GREY = 0;
constexpr int GRADIENT_THERMAL = 1;
constexpr int GRADIENT_RAINBOW = 2;
constexpr int GRADIENT_COPPER = 3;

// The opaque colour at position x (nominally 0..1, not clamped) of the ramp `type` (compared
// numerically, so 2.0 is the rainbow); false when the type is none of the four ramps.
Value color_gradient(const Value& type, const Value& x);

namespace color {
// The rainbow's channel shape: 1 at h = -1 and h = 1, 0 from -1/3 to 1/3, linear in between.
double rainbow(double h);
}  // namespace color

// ---- hue, saturation and value, all on the 0..255 scale (hue: 0 red, 85 green, 170 blue) ----

// (h s v) from a list whose first three elements are red, green and blue; h and s are floored
// floating values (exact 0 where the arithmetic gives it), v the floored largest channel.
Value rgb_to_hsv(const Value& rgb);
// (r g b) from an hsv list, channels neither rounded nor clamped; (v v v) when s is 0; the list
// unchanged when the hue is outside 0..255.
Value hsv_to_rgb(const Value& hsv);
// Interpolates hue, saturation and value of c1 (w = 0) and c2 (w = 1); w is clamped to 0..1, the
// hue moves along 0..255 without wrapping, alphas are ignored. Opaque.
Value color_mixhsv(const Value& c1, const Value& c2, const Value& w);

// ---- flutter: a colour swinging between two colours over time ----

// Registers a flutter of c1 and c2 with a period of p seconds and returns its key, the list
// (c1 c2): the same pair gives an equal key and replaces the earlier period. A period that is not
// a non-zero real number is refused.
Value make_colorflutter(const Value& c1, const Value& c2, const Value& p);
// The flutter's colour now: c2 whenever the time is a multiple of 2p, c1 at odd multiples of p,
// a linear blend in between. Raises for a key that was never registered.
Value colorflutter(const Value& key);

// The flutter table: key (c1 c2) -> vector #(c1 c2 p).
extern const Value& fluttercolors;

namespace color {
// The clock flutters read, seconds since the epoch. It defaults to the system clock; the platform
// shell points it at its current time and tests set a fixed one. An empty function restores the
// system clock.
void set_clock(std::function<double()> clock);
double clock_now();
}  // namespace color

}  // namespace tavimo
