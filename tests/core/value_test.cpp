#include "core/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>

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

// Breaks the links of a value made to contain itself, so that the test leaves nothing behind.
void unlink_cells(std::initializer_list<Value> cells) {
  for (const Value& c : cells) {
    if (c.is_pair()) {
      c.set_car(Value());
      c.set_cdr(Value());
    } else {
      c.vec().clear();
    }
  }
}

TEST(Value, ValuesThatContainThemselvesPrintWithAnEllipsis) {
  struct Case {
    const char* name;
    std::function<std::vector<Value>()> make;  // the value first, then every cell to unlink
    const char* written;
    const char* displayed;
  } cases[] = {
      {"circular list",
       [] {
         Value p = list({Value(1), Value(2)});
         p.cdr().set_cdr(p);
         return std::vector<Value>{p, p, p.cdr()};
       },
       "(1 2 ...)", "(1 2 ...)"},
      {"list that is its own element",
       [] {
         Value p = list({Value(1)});
         p.set_car(p);
         return std::vector<Value>{p, p};
       },
       "(...)", "(...)"},
      {"vector holding itself",
       [] {
         Value v = Value::vector({Value(0), Value(0)});
         v.vec()[1] = v;
         return std::vector<Value>{v, v};
       },
       "#(0 ...)", "#(0 ...)"},
      {"rest that leads back to the head",
       [] {
         Value p = Value::cons(Value("x"), Value());
         Value q = Value::cons(Value(false), p);
         p.set_cdr(q);
         return std::vector<Value>{q, p, q};
       },
       "(#f \"x\" ...)", "(#f x ...)"},
      {"shared but not circular",
       [] {
         Value inner = list({Value(1)});
         return std::vector<Value>{list({inner, inner})};
       },
       "((1) (1))", "((1) (1))"},
  };
  for (const auto& c : cases) {
    auto cells = c.make();
    EXPECT_EQ(write(cells[0]), c.written) << c.name;
    EXPECT_EQ(display(cells[0]), c.displayed) << c.name;
    for (size_t i = 1; i < cells.size(); i++) unlink_cells({cells[i]});
  }
}

TEST(Value, LongValuesPrintAPrefixAndAnEllipsis) {
  ListBuilder b;
  for (int i = 0; i < 100000; i++) b.push(Value(i));
  Value long_list = b.finish();
  std::string w = write(long_list);
  EXPECT_EQ(w.rfind("(0 1 2 3 ", 0), 0u);
  EXPECT_EQ(w.size(), WRITE_MAX_CHARS + 3);
  EXPECT_EQ(w.substr(w.size() - 3), "...");

  // Texts are cut between characters, never inside one: the quote and the "a"s fill the bound,
  // and the two bytes of the next character would pass it.
  Value text(std::string(5000, 'a') + "\xc3\xa9");
  std::string wt = write(Value(std::string(WRITE_MAX_CHARS - 1, 'a') + "\xc3\xa9\xc3\xa9"));
  EXPECT_EQ(wt, "\"" + std::string(WRITE_MAX_CHARS - 1, 'a') + "...");
  // display shows a long text whole; its bounded form cuts it.
  EXPECT_EQ(display(text).size(), 5002u);
  EXPECT_EQ(display(text, 10), "aaaaaaaaaa...");
  EXPECT_EQ(display(Value("short"), 10), "short");

  // A small value shared at every level stands for a tree of 2^40 leaves: printing stops.
  Value shared("leaf");
  for (int i = 0; i < 40; i++) shared = list({shared, shared});
  EXPECT_EQ(write(shared).size(), WRITE_MAX_CHARS + 3);
  std::string d = display(shared);
  EXPECT_EQ(d.substr(d.size() - 3), "...");
  EXPECT_LT(d.size(), 8 * DISPLAY_MAX_VISITS);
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

// list_ref_or reads a field of a record of any shape: a list too short, an improper list, no list
// at all, or a negative index give the default instead of an error.
TEST(Value, ListRefOrGivesTheDefaultWhereThereIsNoElement) {
  const Value abc = list({Value("a"), Value("b"), Value("c")});
  const Value dotted = Value::cons(Value("a"), Value("b"));
  struct Case {
    Value lst;
    int64_t i;
    const char* want;
  } cases[] = {{abc, 0, "\"a\""},    {abc, 2, "\"c\""}, {abc, 3, "#f"},      {abc, -1, "#f"},
               {dotted, 0, "\"a\""}, {dotted, 1, "#f"}, {Value(7), 0, "#f"}, {Value::null(), 0, "#f"}};
  for (const Case& c : cases) EXPECT_EQ(write(list_ref_or(c.lst, c.i)), c.want) << write(c.lst) << " " << c.i;
  EXPECT_EQ(write(list_ref_or(abc, 5, Value("?"))), "\"?\"");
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

// The operators keep every exactness rule of the generic arithmetic, including the ones that
// a plain double formula would lose: exact ratios, the exact zero factor and bignum carries.
TEST(Value, OperatorsFollowTheExactRules) {
  Value third = Value(1) / Value(3);
  Value big(static_cast<long long>(INT64_MAX));
  struct {
    const char* name;
    Value got;
    const char* written;
  } cases[] = {
      {"ratio plus ratio", third + third, "2/3"},
      {"ratios summing to an integer", third * Value(3), "1"},
      {"mixed exact and floating", Value(1) / Value(2) + Value(0.25), "0.75"},
      {"exact zero times a float", Value(0) * Value(2.5), "0"},
      {"integer division is a ratio", Value(7) / Value(2), "7/2"},
      {"carry into a bignum", big + Value(1), "9223372036854775808"},
      {"negation of a ratio", -third, "-1/3"},
      {"int on the left", 10 - third, "29/3"},
      {"the slider's pixel map", Value(10) + (Value(37) - Value(5)) * (Value(90) / Value(300)), "98/5"},
  };
  for (auto& c : cases) EXPECT_EQ(write(c.got), c.written) << c.name;

  Value acc(1);
  acc += Value(1) / Value(2);
  acc *= Value(4);
  acc -= Value(1);
  acc /= Value(10);
  EXPECT_EQ(write(acc), "1/2");

  EXPECT_THROW(Value(1) / Value(0), Error);
  EXPECT_THROW(Value("1") + Value(1), Error);
}

TEST(Value, ComparisonOperatorsCompareExactly) {
  Value third = Value(1) / Value(3);
  EXPECT_TRUE(third < Value(0.3333334));
  EXPECT_FALSE(third < Value(1.0 / 3.0));  // 1/3 lies above its nearest double
  EXPECT_TRUE(third > Value(1.0 / 3.0));
  EXPECT_TRUE(Value(2) <= Value(2.0));
  EXPECT_TRUE(Value(2) >= Value(2.0));
  EXPECT_FALSE(Value(std::nan("")) < Value(1));
  EXPECT_FALSE(Value(std::nan("")) >= Value(1));
  Value big = num_expt(Value(2), Value(100));
  EXPECT_TRUE(big + Value(1) > big);
  EXPECT_THROW((void)(Value("a") < Value(1)), Error);
}

TEST(Value, AsDoubleIsTheNearestDouble) {
  EXPECT_EQ(as_double(Value(4) / Value(5)), 0.8);
  EXPECT_EQ(as_double(Value(3)), 3.0);
  EXPECT_EQ(as_double(Value(-0.0)), 0.0);
  EXPECT_TRUE(std::signbit(as_double(Value(-0.0))));
  EXPECT_THROW(as_double(Value("1")), Error);
}

// Pairs and strings reuse the blocks of dropped ones, kept by the thread that dropped them: values
// made from those blocks hold only their own contents, also when the blocks come from another
// thread's values, outnumber what a thread keeps, or are dropped on a thread that has ended.
TEST(Value, DroppedBlocksServeNewValuesWhole) {
  auto text = [](int round, int i) { return "round " + std::to_string(round) + " row " + std::to_string(i); };
  auto make = [&](int round, int n) {
    ListBuilder rows;
    for (int i = 0; i < n; ++i) rows.push(list({Value(i), Value(text(round, i)), Value(round)}));
    return rows.finish();
  };
  auto check = [&](const Value& rows, int round, int n) {
    int i = 0;
    for (Value r = rows; r.is_pair(); r = r.cdr(), ++i) {
      ASSERT_EQ(write(r.car()), "(" + std::to_string(i) + " \"" + text(round, i) + "\" " + std::to_string(round) + ")");
    }
    EXPECT_EQ(i, n);
  };
  const int n = 10000;  // more blocks than one thread keeps
  Value made_elsewhere;
  std::thread([&] { made_elsewhere = make(1, n); }).join();  // made on a thread that has ended
  made_elsewhere = Value();                                  // dropped here
  Value a = make(2, n), b = make(3, 100);
  check(a, 2, n);
  check(b, 3, 100);
  Value c;
  std::thread([&] {
    c = make(4, n);
    a = Value();  // dropped on this thread, whose kept blocks it returns as it ends
  }).join();
  check(c, 4, n);
  c = Value();
  check(b, 3, 100);
}
