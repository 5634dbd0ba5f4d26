// Helpers shared by the colour tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <limits>
#include <ostream>
#include <string>

#include "colour/colour.h"
#include "core/number.h"

namespace colour_test {

using tavimo::Value;

// A colour as its (red, green, blue, alpha) channels, read straight from the integer's bits.
struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

inline Rgba channels(const Value& c) {
  EXPECT_TRUE(c.is_integer_exact()) << tavimo::write(c);
  long long v = c.to_int();
  EXPECT_GE(v, 0);
  EXPECT_LE(v, 4294967295LL);
  return {static_cast<int>(v & 255), static_cast<int>((v >> 8) & 255), static_cast<int>((v >> 16) & 255),
          static_cast<int>((v >> 24) & 255)};
}

// The colour integer of four channels, computed independently of the library.
inline Value colour(int r, int g, int b, int a) {
  return Value(static_cast<long long>(r) + g * 256LL + b * 65536LL + a * 16777216LL);
}

// A list of numbers as text that shows each value to the last bit and its kind: exact integers
// plainly (255), floating numbers in their shortest round-trip form with a decimal point (255.0,
// 10.000000000000002).
inline std::string numbers(const Value& lst) {
  std::string out = "(";
  for (Value p = lst; p.is_pair(); p = p.cdr()) {
    const Value& x = p.car();
    if (out.size() > 1) out += ' ';
    if (x.is_flonum()) {
      char buf[64];
      auto res = std::to_chars(buf, buf + sizeof buf, x.as_flonum());
      std::string t(buf, res.ptr);
      if (t.find_first_of(".en") == std::string::npos) t += ".0";
      out += t;
    } else {
      out += tavimo::write(x);
    }
  }
  return out + ")";
}

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// Exact ratio n/d.
inline Value ratio(long n, long d) { return tavimo::num_div(Value(n), Value(d)); }

// Every test program starts the colour component once, as the core start-up does.
class Colours : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tavimo::colour_init(); }
};

}  // namespace colour_test
