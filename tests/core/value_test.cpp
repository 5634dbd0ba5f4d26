#include "core/value.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/number.h"

using namespace tavimo;

TEST(Value, ExactArithmeticStaysExact) {
  Value half = num_div(Value(1), Value(2));
  EXPECT_TRUE(half.is_ratnum());
  EXPECT_EQ(write(half), "1/2");
  EXPECT_EQ(write(num_add(half, half)), "1");
  EXPECT_TRUE(num_add(half, half).is_fixnum());
  EXPECT_EQ(write(num_add(half, Value(0.5))), "1.0");
  EXPECT_TRUE(num_mul(Value(0), Value(2.5)).is_fixnum());
  EXPECT_EQ(write(num_mul(Value(2.5), Value(0))), "0");
  EXPECT_THROW(num_div(Value(1), Value(0)), Error);
  EXPECT_TRUE(std::isinf(num_div(Value(1), Value(0.0)).as_flonum()));
  EXPECT_THROW(num_log(Value(0)), Error);
}

TEST(Value, BigIntegersAtTheFixnumEdge) {
  Value max(static_cast<long long>(INT64_MAX));
  Value over = num_add(max, Value(1));
  EXPECT_TRUE(over.is_bignum());
  EXPECT_EQ(write(over), "9223372036854775808");
  EXPECT_TRUE(num_sub(over, Value(1)).is_fixnum());
  EXPECT_TRUE(eqv(num_sub(over, Value(1)), max));
  Value big = num_expt(Value(2), Value(100));
  EXPECT_EQ(write(big), "1267650600228229401496703205376");
  EXPECT_EQ(write(num_div(Value(1), big)), "1/1267650600228229401496703205376");
  EXPECT_EQ(write(num_mul(Value(static_cast<long long>(INT64_MIN)), Value(-1))), "9223372036854775808");
}

TEST(Value, EqualDistinguishesExactness) {
  EXPECT_FALSE(equal(Value(1), Value(1.0)));
  EXPECT_TRUE(num_eq(Value(1), Value(1.0)));
  EXPECT_TRUE(equal(list({Value(1), Value("a"), list({Value(2)})}), list({Value(1), Value("a"), list({Value(2)})})));
  EXPECT_FALSE(eq(Value("a"), Value("a")));
  EXPECT_TRUE(eq(sym("a"), sym("a")));
}

TEST(Value, RoundsHalvesToEven) {
  struct {
    Value in;
    const char* out;
  } cases[] = {
      {Value(2.5), "2.0"},
      {Value(3.5), "4.0"},
      {Value(-2.5), "-2.0"},
      {num_div(Value(5), Value(2)), "2"},
      {num_div(Value(7), Value(2)), "4"},
      {num_div(Value(-5), Value(2)), "-2"},
  };
  for (auto& c : cases) EXPECT_EQ(write(num_round(c.in)), c.out) << write(c.in);
}

TEST(Value, ComplexPrincipalValues) {
  EXPECT_EQ(write(num_sqrt(Value(-4))), "+2i");
  EXPECT_EQ(write(num_sqrt(Value(16))), "4");
  EXPECT_EQ(write(num_sqrt(num_div(Value(1), Value(4)))), "1/2");
  Value l = num_log(Value(-1.0));
  ASSERT_TRUE(l.is_cpxnum());
  EXPECT_DOUBLE_EQ(l.complex_im().as_flonum(), M_PI);
  EXPECT_TRUE(num_asin(Value(2.0)).is_cpxnum());
}

TEST(Value, PrintingForms) {
  Value v = list({Value("a\"b"), Value::character('x'), sym("s"), Value(false), Value(true), Value(), Value(1.5)});
  EXPECT_EQ(display(v), "(a\"b x s #f #t () 1.5)");
  EXPECT_EQ(write(v), "(\"a\\\"b\" #\\x s #f #t () 1.5)");
  EXPECT_EQ(write(Value::cons(Value(1), Value(2))), "(1 . 2)");
  EXPECT_EQ(write(Value::u8vector({1, 2, 255})), "#u8(1 2 255)");
}

TEST(Value, StringsAreCodePoints) {
  Value s("h\xc3\xa9llo");
  EXPECT_EQ(s.str().size(), 5u);
  EXPECT_EQ(s.str()[1], U'\u00e9');
  EXPECT_EQ(s.utf8(), "h\xc3\xa9llo");
}

TEST(Value, ListTailsAreShared) {
  Value tail = list({Value(2), Value(3)});
  Value a = Value::cons(Value(1), tail);
  tail.set_car(Value(9));
  EXPECT_EQ(write(a), "(1 9 3)");
}

TEST(Value, TenMillionElementList) {
  Value lst;
  for (int i = 0; i < 10'000'000; i++) lst = Value::cons(Value(i), std::move(lst));
  EXPECT_EQ(list_length(lst), 10'000'000);
  Value copy = list_reverse(list_reverse(lst));
  EXPECT_TRUE(equal(lst, copy));
  EXPECT_EQ(display(lst).size(), display(copy).size());
  lst = Value();
  copy = Value();  // destruction must not recurse
}

TEST(Value, ProcedureArity) {
  Value add = Value::procedure("add", 2, 2, [](std::span<const Value> a) { return num_add(a[0], a[1]); });
  EXPECT_EQ(write(add(1, 2)), "3");
  EXPECT_THROW(add(1), Error);
  try {
    add(1, 2, 3);
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("wrong number of arguments"), std::string::npos);
  }
}

TEST(Value, TablesByEqualAndIdentity) {
  Value t = Value::table();
  table_set(t, Value("k"), Value(1));
  EXPECT_EQ(write(table_ref(t, Value("k"))), "1");
  EXPECT_THROW(table_ref(t, Value("missing")), Error);
  table_set_default(t, Value(false));
  EXPECT_TRUE(table_ref(t, Value("missing")).is_false());
  Value ti = Value::table(true);
  Value key("k");
  table_set(ti, key, Value(1));
  EXPECT_FALSE(table_has(ti, Value("k")));
  EXPECT_TRUE(table_has(ti, key));
}

TEST(Value, NumberText) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"42", "42"},     {"-7/14", "-1/2"}, {"1.5", "1.5"},
      {"1e21", "1e21"}, {"0.1", "0.1"},    {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"abc", "#f"},    {"1/0", "#f"},
  };
  for (auto& c : cases) EXPECT_EQ(write(string_to_number(c.in)), c.out) << c.in;
}

TEST(Value, ExactToNearestDouble) {
  // 4/5 and 5/6 must become the doubles nearest to them, as 0.8 and 5.0/6.0 are.
  EXPECT_EQ(num_div(Value(4), Value(5)).to_double(), 0.8);
  EXPECT_EQ(num_div(Value(5), Value(6)).to_double(), 5.0 / 6.0);
  EXPECT_EQ(num_div(Value(1), Value(3)).to_double(), 1.0 / 3.0);
  EXPECT_EQ(num_div(Value(-2), Value(3)).to_double(), -2.0 / 3.0);
  // 2^53 + 1 is a tie between 2^53 and 2^53 + 2: it goes to the even one.
  Value tie = num_add(num_expt(Value(2), Value(53)), Value(1));
  EXPECT_EQ(tie.to_double(), 9007199254740992.0);
  // At 2^80 one unit is 2^28: 2^27 is a tie (to even), one more rounds up.
  Value half = num_add(num_expt(Value(2), Value(80)), num_expt(Value(2), Value(27)));
  EXPECT_EQ(half.to_double(), std::ldexp(1.0, 80));
  Value above = num_add(half, Value(1));
  EXPECT_EQ(above.to_double(), std::ldexp(1.0, 80) + std::ldexp(1.0, 28));
}

TEST(Value, FloatText) {
  struct {
    double in;
    const char* out;
  } cases[] = {
      {170.0, "170.0"},
      {30.0, "30.0"},
      {0.001, "0.001"},
      {1.5, "1.5"},
      {-0.25, "-0.25"},
      {1e21, "1e21"},
      {1.5e-10, "1.5e-10"},
      {123456789.125, "123456789.125"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (auto& c : cases) EXPECT_EQ(write(Value(c.in)), c.out) << c.in;
}
