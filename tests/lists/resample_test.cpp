/*
 * Tests list_interpolate, which reads a value at a position from 0 to 1 across the list;
 * list_resample, which takes a given count of equally spaced readings; and list_normalize, which
 * maps values onto 0..1. Each case compares the written result, so it checks exactness as well as
 * value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/list.h"
#include "core/number.h"
#include "read.h"

using namespace tavimo;
using tavimo::testing::V;

// Written forms tell exact results (20) from floating-point ones (20.0) and show every digit.

TEST(ListInterpolate, ReadsBetweenNeighbours) {
  // The position is scaled by the length minus one: (10 20 40) at 0.6 reads at 1.2, giving 20 +
  // 0.2 × 20 = 24.0. A position landing on an element, or between equal neighbours, returns that
  // element unchanged, so 0.5 gives exact 20. Positions outside 0..1 give the end elements.
  struct {
    const char* lst;
    Value x;
    const char* want;
  } cases[] = {
      {"(10 20 30)", Value(0.5), "20"},
      {"(10 20 30)", Value(0.25), "15.0"},
      {"(10 20 40)", Value(0.75), "30.0"},
      {"(10 20 40)", Value(0.6), "24.0"},
      {"(10 20 40)", Value(1), "40"},
      {"(10 20 40)", Value(7), "40"},
      {"(10 20 40)", Value(0), "10"},
      {"(10 20 40)", Value(-1), "10"},
      {"(10 20 40)", Value(-0.5), "10"},
      {"(10 20 40)", V("1/2"), "20"},
      {"(10.0 20 40)", Value(0.5), "20"},
      {"(1 1 2)", Value(0.25), "1"},
      {"(1/3 1 2)", Value(0.25), "0.6666666666666666"},
      {"(10 20.5 40)", Value(0.3), "16.3"},
      {"(5)", Value(0.3), "5"},
      {"(5)", Value(1), "5"},
      {"(5)", Value(-2.0), "5"},
      {"(-0.0)", Value(0.5), "-0.0"},
  };
  for (auto& c : cases) EXPECT_EQ(write(list_interpolate(V(c.lst), c.x)), c.want) << c.lst << " at " << write(c.x);
}

// An empty list, a NaN or non-number position, and a non-number element each raise.
TEST(ListInterpolate, BrokenPreconditionsRaise) {
  EXPECT_THROW(list_interpolate(Value(), Value(0.5)), Error);
  EXPECT_THROW(list_interpolate(V("(1 2)"), Value(std::nan(""))), Error);
  EXPECT_THROW(list_interpolate(V("(1 2)"), Value("a")), Error);
  EXPECT_THROW(list_interpolate(V("(1 a 3)"), Value(0.25)), Error);
}

// n readings sit at positions i/(n−1): (10 20 40) with n 4 is read at 0, 2/3, 4/3 and 2, giving
// 10, about 16.67, about 26.67 and 40. A count of 1 gives the first element alone, and 0 gives ().
TEST(ListResample, EquallySpacedReadings) {
  struct {
    const char* lst;
    Value n;
    const char* want;
  } cases[] = {
      {"(1 2 3 4 5)", Value(3), "(1 3 5)"},
      {"(1 2 3 4 5)", Value(5), "(1 2 3 4 5)"},
      {"(1 2 3 4 5)", Value(9), "(1 1.5 2 2.5 3 3.5 4 4.5 5)"},
      // Six additions of 1/6 give 0.9999999999999999, so the last reading falls short of 4.
      {"(1 2 3 4)", Value(7), "(1 1.5 2 2.5 3 3.5 3.9999999999999996)"},
      {"(10 20 40)", Value(4), "(10 16.666666666666664 26.666666666666664 40)"},
      {"(0 10)", Value(4), "(0 3.333333333333333 6.666666666666666 10)"},
      {"(0.0 10.0)", Value(4), "(0.0 3.333333333333333 6.666666666666666 10.0)"},
      {"(10 20 40)", Value(2), "(10 40)"},
      {"(10 20 40)", Value(2.0), "(10 40)"},
      {"(5)", Value(3), "(5 5 5)"},
      {"(10 20 40)", Value(1), "(10)"},
      {"(10 20 40)", Value(0), "()"},
      {"()", Value(0), "()"},
  };
  for (auto& c : cases) EXPECT_EQ(write(list_resample(V(c.lst), c.n)), c.want) << c.lst << " n " << write(c.n);
}

// The error text for each bad count names list-resample. An empty list with a positive count also
// raises.
TEST(ListResample, CountNegativeOrNotWholeRaises) {
  for (Value n : {Value(-1), Value(-3), Value(2.5), V("5/2"), Value(std::nan("")), Value(HUGE_VAL), Value("4")}) {
    std::string text = tavimo::testing::error_of([&] { list_resample(V("(10 20 40)"), n); });
    EXPECT_NE(text.find("list-resample"), std::string::npos) << write(n) << ": " << text;
  }
  EXPECT_THROW(list_resample(Value(), Value(3)), Error);
}

// Each value becomes (x − min)/(max − min), exact when the inputs are: (3 1 2 5) has range 4,
// giving (1/2 0 1/4 1). When all values are equal, as with a single value or 1 and 1.0, every
// result is 0.5.
TEST(ListNormalize, MapsOntoUnitRange) {
  struct {
    const char* lst;
    const char* want;
  } cases[] = {
      {"(1 2 3)", "(0 1/2 1)"},
      {"(3 1 2 5)", "(1/2 0 1/4 1)"},
      {"(2.0 4 6)", "(0.0 0.5 1.0)"},
      {"(1 2.5)", "(0.0 1.0)"},
      {"(-1 1)", "(0 1)"},
      {"(5 5 5)", "(0.5 0.5 0.5)"},
      {"(7)", "(0.5)"},
      {"(1 1.0)", "(0.5 0.5)"},
      {"()", "()"},
  };
  for (auto& c : cases) EXPECT_EQ(write(list_normalize(V(c.lst))), c.want) << c.lst;
}

// The input list is left as it was. A non-number element raises.
TEST(ListNormalize, FreshResultArgumentUnchanged) {
  Value in = V("(4 2)");
  Value out = list_normalize(in);
  EXPECT_EQ(write(in), "(4 2)");
  EXPECT_EQ(write(out), "(1 0)");
  EXPECT_THROW(list_normalize(V("(1 a)")), Error);
}
