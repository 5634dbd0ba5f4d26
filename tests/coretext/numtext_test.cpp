/*
 * Tests number conversion and fixed-digit text: fix truncates toward zero into exact integers, flo
 * rounds an exact number to the nearest double, and four float->...string formatters are each
 * driven by a table of value, digit count and expected text. Each TextCase carries a pointer to
 * its formatter, so the single TEST_P Text serves all four INSTANTIATE_TEST_SUITE_P tables, with
 * PrintTo and text_name making the cases readable in listings. The last tests cover how arguments
 * are converted and rejected.
 */
#include "core/numtext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <string>

#include "core/exact.h"
#include "tests/support/case_name.h"

namespace tavimo {
namespace {

TEST(Fix, TruncatesTowardZero) {
  EXPECT_TRUE(equal(fix(Value(2.7)), Value(2)));
  EXPECT_TRUE(equal(fix(Value(-2.7)), Value(-2)));
  EXPECT_TRUE(equal(fix(exact_ratio(mpq_class(7, 2))), Value(3)));
  EXPECT_TRUE(equal(fix(exact_ratio(mpq_class(-7, 2))), Value(-3)));
  EXPECT_TRUE(equal(fix(Value(42)), Value(42)));
  // Negative zero truncates to the exact integer 0, not to a floating-point zero.
  EXPECT_TRUE(fix(Value(-0.0)).is_fixnum());
  // Exact results of any size.
  mpz_class big("123456789012345678901234567890");
  EXPECT_TRUE(equal(fix(exact_integer(big)), exact_integer(big)));
  // 1e20 and -9.3e18 both lie outside the signed 64-bit range (about plus or minus 9.22e18), so
  // the result must be a big exact integer, not an overflowed fixnum.
  EXPECT_TRUE(equal(fix(Value(1e20)), exact_integer(mpz_class("100000000000000000000"))));
  EXPECT_TRUE(equal(fix(Value(-9.3e18)), exact_integer(mpz_class("-9300000000000000000"))));
}

TEST(Fix, RaisesForWhatHasNoIntegerPart) {
  EXPECT_THROW(fix(Value(HUGE_VAL)), Error);
  EXPECT_THROW(fix(Value(-HUGE_VAL)), Error);
  EXPECT_THROW(fix(Value(std::nan(""))), Error);
  EXPECT_THROW(fix(Value("3")), Error);
  EXPECT_THROW(fix(Value::complex(Value(1.0), Value(2.0))), Error);
}

TEST(Flo, NearestFloatingPointNumber) {
  Value three = flo(Value(3));
  ASSERT_TRUE(three.is_flonum());
  EXPECT_EQ(three.as_flonum(), 3.0);
  EXPECT_EQ(flo(Value(2.5)).as_flonum(), 2.5);
  EXPECT_EQ(flo(exact_ratio(mpq_class(1, 3))).as_flonum(), 1.0 / 3.0);
  // 2^53 + 1 lies half way between two doubles: the even one wins. 2^53 + 3 rounds up.
  mpz_class p53 = mpz_class(1) << 53;
  // Doubles near 2^53 are 2 apart: 2^53 + 1 ties between 2^53 and 2^53 + 2 and goes to 2^53, while
  // 2^53 + 3 ties between 2^53 + 2 and 2^53 + 4 and goes to 2^53 + 4, whose last mantissa bit is
  // even.
  EXPECT_EQ(flo(exact_integer(mpz_class(p53 + 1))).as_flonum(), 9007199254740992.0);
  EXPECT_EQ(flo(exact_integer(mpz_class(p53 + 3))).as_flonum(), 9007199254740996.0);
  // Nearest, not truncated: 2^60 - 1 becomes 2^60.
  EXPECT_EQ(flo(exact_integer(mpz_class((mpz_class(1) << 60) - 1))).as_flonum(), std::ldexp(1.0, 60));
  EXPECT_EQ(flo(exact_integer(mpz_class(-((mpz_class(1) << 60) - 1)))).as_flonum(), -std::ldexp(1.0, 60));
  // 2^1100 is beyond the largest double, so the result is infinity rather than an error.
  EXPECT_TRUE(std::isinf(flo(exact_integer(mpz_class(mpz_class(1) << 1100))).as_flonum()));
  EXPECT_THROW(flo(Value("x")), Error);
}

// One formatter call: proc is the formatter, name labels messages, x is the number, n the digit
// count and text the expected result.
struct TextCase {
  std::string (*proc)(const Value&, const Value&);
  const char* name;
  double x;
  int n;
  const char* text;
};

// GoogleTest prints a case by this in its listing and in failure messages.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name << " " << std::setprecision(10) << c.x << " " << c.n << " -> " << c.text;
}

class NumberText : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberText, Text) {
  const auto& c = GetParam();
  EXPECT_EQ(c.proc(Value(c.x), Value(c.n)), c.text) << c.name << " of " << c.x << " with " << c.n;
}

const double kInf = HUGE_VAL;
const double kNan = std::nan("");

// The case's number (its shortest exact text) and digit count, as in "minus0_001_with_2".
std::string text_name(const ::testing::TestParamInfo<TextCase>& info) {
  // The last byte of the buffer is kept free for the terminator written through the returned
  // pointer; the sign is spelled as a word, so kNan and -kNan get different names.
  char x[32];
  *std::to_chars(x, x + sizeof x - 1, std::fabs(info.param.x)).ptr = 0;
  return testing::case_name(std::string(std::signbit(info.param.x) ? "minus " : "") + x + " with " +
                            std::to_string(info.param.n));
}

INSTANTIATE_TEST_SUITE_P(
    FloatToString, NumberText,
    ::testing::Values(TextCase{float_to_string, "float->string", 3.14159, 2, "3.14"},
                      TextCase{float_to_string, "float->string", 1.999999, 2, "1.99"},
                      TextCase{float_to_string, "float->string", 2.9999999, 2, "3.00"},
                      TextCase{float_to_string, "float->string", -0.5, 0, "-0"},
                      TextCase{float_to_string, "float->string", 5, 0, "5"},
                      TextCase{float_to_string, "float->string", 1234.5678, 3, "1234.567"},
                      TextCase{float_to_string, "float->string", 3.14159, 14, "3.141590"},
                      TextCase{float_to_string, "float->string", 3.14159, 8, "3.141590"},
                      TextCase{float_to_string, "float->string", 123456789.123456, 14, "123456789.12345"},
                      TextCase{float_to_string, "float->string", 1234567890123.456, 2, "1234567890123.4"},
                      TextCase{float_to_string, "float->string", -2.5, -3, "-2"},
                      // no integer digit is ever lost
                      TextCase{float_to_string, "float->string", 1e15, 2, "1000000000000000"},
                      TextCase{float_to_string, "float->string", -1e14, 2, "-100000000000000"},
                      TextCase{float_to_string, "float->string", 12345678901234.0, 0, "12345678901234"},
                      TextCase{float_to_string, "float->string", 12345678901234.0, 2, "12345678901234."},
                      TextCase{float_to_string, "float->string", kInf, 2, "inf"},
                      TextCase{float_to_string, "float->string", -kInf, 0, "-inf"},
                      TextCase{float_to_string, "float->string", kNan, 2, "nan"},
                      TextCase{float_to_string, "float->string", -kNan, 2, "nan"}),
    text_name);

// Like float->string, except that a fraction whose shown digits are all zero is dropped with its
// point: 3.001 with 2 gives 3.00, then "3", while 7.25 with 4 keeps "7.2500".
INSTANTIATE_TEST_SUITE_P(
    FloatToAutostring, NumberText,
    ::testing::Values(TextCase{float_to_autostring, "float->autostring", 3.14159, 2, "3.14"},
                      TextCase{float_to_autostring, "float->autostring", 3.001, 2, "3"},
                      TextCase{float_to_autostring, "float->autostring", 0.05, 1, "0"},
                      TextCase{float_to_autostring, "float->autostring", 0.05, 2, "0.05"},
                      TextCase{float_to_autostring, "float->autostring", 7.25, 4, "7.2500"},
                      TextCase{float_to_autostring, "float->autostring", -0.004, 2, "-0"},
                      TextCase{float_to_autostring, "float->autostring", 12.5, 0, "12"},
                      TextCase{float_to_autostring, "float->autostring", 12.5, -1, "12"},
                      TextCase{float_to_autostring, "float->autostring", 1.5, 30, "1.500000"},
                      TextCase{float_to_autostring, "float->autostring", 1e15, 2, "1000000000000000"},
                      TextCase{float_to_autostring, "float->autostring", 1e15 + 0.5, 2, "1000000000000000"},
                      TextCase{float_to_autostring, "float->autostring", kInf, 2, "inf"},
                      TextCase{float_to_autostring, "float->autostring", kNan, 0, "nan"}),
    text_name);

// Here the count is one of characters, not decimals: 3.14159 with 4 gives "3.14", and with 2 gives
// "3." with its point dropped. The integer part of a number is never cut, but the text of infinity
// is: inf with 2 gives "in".
INSTANTIATE_TEST_SUITE_P(FloatToCcstring, NumberText,
                         ::testing::Values(TextCase{float_to_ccstring, "float->ccstring", 3.14159, 4, "3.14"},
                                           TextCase{float_to_ccstring, "float->ccstring", 3.14159, 2, "3"},
                                           TextCase{float_to_ccstring, "float->ccstring", 123.456, 4, "123"},
                                           TextCase{float_to_ccstring, "float->ccstring", 0.25, 15, "0.250000"},
                                           TextCase{float_to_ccstring, "float->ccstring", -7.5, 3, "-7"},
                                           // the whole integer part stays, whatever the count
                                           TextCase{float_to_ccstring, "float->ccstring", 12345.6, 4, "12345"},
                                           TextCase{float_to_ccstring, "float->ccstring", 1e15, 15, "1000000000000000"},
                                           TextCase{float_to_ccstring, "float->ccstring", 42.0, 0, "42"},
                                           TextCase{float_to_ccstring, "float->ccstring", kInf, 8, "inf"},
                                           TextCase{float_to_ccstring, "float->ccstring", kInf, 2, "in"},
                                           TextCase{float_to_ccstring, "float->ccstring", kNan, 15, "nan"}),
                         text_name);

// Digits are rounded here, ties to even (2.5 with -2 gives "2"), before the 14-digit cut.
// 0.9999999999999999 with 15 decimals rounds to 1.000000000000000 and is cut to "1.0000000000000";
// with 2000000000 nothing rounds, and the cut leaves thirteen nines.
INSTANTIATE_TEST_SUITE_P(
    FloatToSdstring, NumberText,
    ::testing::Values(TextCase{float_to_sdstring, "float->sdstring", 3.14159, 3, "3.142"},
                      TextCase{float_to_sdstring, "float->sdstring", 2.0, 0, "2"},
                      TextCase{float_to_sdstring, "float->sdstring", -0.001, 2, "-0.00"},
                      TextCase{float_to_sdstring, "float->sdstring", 12345.678, 10, "12345.678000000"},
                      TextCase{float_to_sdstring, "float->sdstring", 2.5, -2, "2"},
                      TextCase{float_to_sdstring, "float->sdstring", 1e15, 2, "1000000000000000"},
                      TextCase{float_to_sdstring, "float->sdstring", 1e20, 0, "100000000000000000000"},
                      TextCase{float_to_sdstring, "float->sdstring", 9999999999999.999, 2, "10000000000000."},
                      // rounding far out still shows in the visible digits
                      TextCase{float_to_sdstring, "float->sdstring", 0.9999999999999999, 2000000000, "0.9999999999999"},
                      TextCase{float_to_sdstring, "float->sdstring", 0.9999999999999999, 15, "1.0000000000000"},
                      TextCase{float_to_sdstring, "float->sdstring", kInf, 3, "inf"},
                      TextCase{float_to_sdstring, "float->sdstring", kNan, 3, "nan"}),
    text_name);

// Exact inputs are made into doubles first; 10^18 is 2^18 times 5^18, and 5^18 is below 2^53, so
// it converts exactly and prints all 19 digits.
TEST(NumberTextArguments, ExactNumbersAreMadeFloatingPoint) {
  EXPECT_EQ(float_to_string(Value(7), Value(2)), "7.00");
  EXPECT_EQ(float_to_sdstring(exact_ratio(mpq_class(1, 3)), Value(4)), "0.3333");
  EXPECT_EQ(float_to_autostring(exact_integer(mpz_class("1000000000000000000")), Value(1)), "1000000000000000000");
}

TEST(NumberTextArguments, BadArgumentsRaise) {
  EXPECT_THROW(float_to_string(Value("1.5"), Value(2)), Error);
  // The digit count must be an exact integer: a float, ratio or boolean raises, as does
  // 2147483648, one past the largest int.
  EXPECT_THROW(float_to_string(Value(1.5), Value(2.0)), Error);
  EXPECT_THROW(float_to_autostring(Value(1.5), Value(2147483648LL)), Error);
  EXPECT_THROW(float_to_ccstring(Value(1.5), exact_ratio(mpq_class(1, 2))), Error);
  EXPECT_THROW(float_to_sdstring(Value(1.5), Value(false)), Error);
  EXPECT_THROW(float_to_sdstring(Value::complex(Value(1), Value(1)), Value(1)), Error);
  // The smallest int is accepted as a count and acts like 0, and 1.5 rounds half to even, giving
  // "2".
  EXPECT_EQ(float_to_sdstring(Value(1.5), Value(-2147483647 - 1)), "2");
}

TEST(NumberTextArguments, LargestNumbersFit) {
  std::string t = float_to_sdstring(Value(-DBL_MAX), Value(2147483647));
  EXPECT_EQ(t.size(), 310u);  // sign and 309 integer digits, the point cut away
  EXPECT_EQ(t.substr(0, 5), "-1797");
}

}  // namespace
}  // namespace tavimo
