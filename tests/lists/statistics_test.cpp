/*
 * Runs the list statistics of core/maths on lists read from text and compares the written results,
 * so each result's kind (exact or flonum) is checked along with its value. A table covers sums,
 * products, moments, sums of squares, rms, the median and the quartiles. Separate tests cover the
 * errors on empty lists and on elements that are not numbers, element-wise scale and offset, and
 * the lean-body-mass formula.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/maths.h"
#include "core/number.h"
#include "read.h"

using namespace tavimo;
using tavimo::testing::error_of;
using tavimo::testing::V;

// Variance divides by the count: (1 2 3 4) has mean 5/2 and squared deviations 9/4 + 1/4 + 1/4 +
// 9/4 = 5, so 5/4, and std of the exact 4 stays the exact 2. The rms cases expect the root of the
// plain sum of squares: (3 4) gives sqrt(9 + 16) = 5, and the empty list gives 0.
TEST(Statistics, SingleListResults) {
  using Fn = Value (*)(const Value&);
  // The median cases expect the sorted element at index n div 2, so (4 1 3 2) gives 3. Equal
  // values keep their input order, so (2.0 1 2) gives 2.0 and (2 1 2.0) gives 2.
  struct {
    const char* name;
    Fn f;
    const char* lst;
    const char* want;
  } cases[] = {
      {"sum", sum, "()", "0"},
      {"sum", sum, "(1 2 3)", "6"},
      // Right fold: 0.1 + (0.2 + (0.3 + 0)); left to right would give 0.6000000000000001.
      {"sum", sum, "(0.1 0.2 0.3)", "0.6"},
      {"sum", sum, "(1/2 1/3)", "5/6"},
      {"sum", sum, "(-0.0)", "-0.0"},
      {"product", product, "()", "1"},
      {"product", product, "(2 3/4 4)", "6"},
      {"product", product, "(2 0 1.5)", "0"},
      {"mean", mean, "(1 2 3 4)", "5/2"},
      {"mean", mean, "(1.0 2.0)", "1.5"},
      {"variance", variance, "(1 2 3 4)", "5/4"},
      {"variance", variance, "(2 4 4 4 5 5 7 9)", "4"},
      {"variance", variance, "(1.0 3.0)", "1.0"},
      {"std", tavimo::std, "(1 2 3 4)", "1.118033988749895"},
      {"std", tavimo::std, "(2 4 4 4 5 5 7 9)", "2"},
      {"sum-of-squares", sum_of_squares, "()", "0"},
      {"sum-of-squares", sum_of_squares, "(3 4 1/2)", "101/4"},
      {"rms", rms, "(3 4)", "5"},
      {"rms", rms, "()", "0"},
      {"rms", rms, "(3.0 4)", "5.0"},
      {"median", median, "(5 1 4 2 3)", "3"},
      {"median", median, "(4 1 3 2)", "3"},
      {"median", median, "(2.0 1 2)", "2.0"},
      {"median", median, "(2 1 2.0)", "2"},
      {"first-quartile", first_quartile, "(1 2 3 4 5 6 7 8)", "3"},
      {"third-quartile", third_quartile, "(8 7 6 5 4 3 2 1)", "7"},
      {"interquartile", interquartile, "(1 2 3 4 5 6 7 8)", "4"},
      {"first-quartile", first_quartile, "(9)", "9"},
      {"median", median, "(9)", "9"},
      {"third-quartile", third_quartile, "(9)", "9"},
      {"interquartile", interquartile, "(9)", "0"},
      {"first-quartile", first_quartile, "(2 1)", "1"},
      {"median", median, "(2 1)", "2"},
      {"third-quartile", third_quartile, "(2 1)", "2"},
      {"third-quartile", third_quartile, "(1 2 3 4 5)", "5"},
  };
  // Each failure names the function and the input list. A product containing an exact 0 is
  // expected to be the exact 0, even beside the flonum 1.5.
  for (auto& c : cases) EXPECT_EQ(write(c.f(V(c.lst))), c.want) << c.name << " " << c.lst;
}

// With Value() as the list, the moments fail when dividing by the count. The order statistics fail
// with a message that only has to contain "index".
TEST(Statistics, EmptyListErrors) {
  EXPECT_EQ(error_of([] { mean(Value()); }), "Divide by zero");
  EXPECT_EQ(error_of([] { variance(Value()); }), "Divide by zero");
  EXPECT_EQ(error_of([] { tavimo::std(Value()); }), "Divide by zero");
  EXPECT_NE(error_of([] { median(Value()); }).find("index"), std::string::npos);
  EXPECT_NE(error_of([] { first_quartile(Value()); }).find("index"), std::string::npos);
  EXPECT_NE(error_of([] { third_quartile(Value()); }).find("index"), std::string::npos);
  EXPECT_NE(error_of([] { interquartile(Value()); }).find("index"), std::string::npos);
}

TEST(Statistics, NonNumbersRaise) {
  EXPECT_THROW(sum(V("(1 a)")), Error);
  EXPECT_THROW(mean(V("(1 \"2\")")), Error);
  EXPECT_THROW(median(V("(1 a 3)")), Error);
  EXPECT_THROW(sum(V("(1 2 . 3)")), Error);
}

// Scaling by the exact 0 gives exact zeros even for 1.5. A non-list gives the empty list, an
// improper tail is dropped, and the input list stays unchanged.
TEST(Statistics, ScaleAndOffset) {
  EXPECT_EQ(write(scale(V("(1 2 3)"), Value(2))), "(2 4 6)");
  EXPECT_EQ(write(scale(V("(1 2 3)"), Value(0.5))), "(0.5 1.0 1.5)");
  EXPECT_EQ(write(scale(V("(1.5 2)"), Value(0))), "(0 0)");
  EXPECT_EQ(write(offset(V("(1 2 3)"), Value(10))), "(11 12 13)");
  EXPECT_EQ(write(offset(V("(1/2 2)"), V("1/2"))), "(1 5/2)");
  EXPECT_EQ(write(scale(Value(4), Value(2))), "()");
  EXPECT_EQ(write(offset(V("(1 2 . 3)"), Value(1))), "(2 3)");
  Value in = V("(1 2)");
  scale(in, Value(3));
  EXPECT_EQ(write(in), "(1 2)");
}

// The sex text is matched regardless of case, and "m" counts as male. The weight and height pairs
// 10/50 and 200/250 give #f, and a NaN weight gives NaN. A symbol as the sex or a text as the
// weight raises.
TEST(Statistics, LeanBodyMass) {
  struct {
    const char* sex;
    Value weight, height;
    const char* want;
  } cases[] = {
      {"Male", Value(80), Value(180), "57.7866"},   {"MALE", Value(80), Value(180), "57.7866"},
      {"male", Value(80.0), Value(180), "57.7866"}, {"Female", Value(60), Value(165), "43.43955"},
      {"m", Value(60), Value(165), "43.43955"},     {"Male", Value(10), Value(50), "#f"},
      {"Male", Value(200), Value(250), "#f"},       {"Male", Value(std::nan("")), Value(180), "+nan.0"},
  };
  for (auto& c : cases)
    EXPECT_EQ(write(leanbodymass(Value(c.sex), c.weight, c.height)), c.want) << c.sex << " " << write(c.weight);
  EXPECT_THROW(leanbodymass(sym("Male"), Value(80), Value(180)), Error);
  EXPECT_THROW(leanbodymass(Value("Male"), Value("80"), Value(180)), Error);
}
