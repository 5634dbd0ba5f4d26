/*
 * Tests the S-expression reader and writer used for the settings file. Table-driven cases give a
 * text, the value it must read as and the text the writer must produce, so each case checks
 * reading and the written notation together. Other tests cover refused input, the nesting bound
 * SEXPR_MAX_DEPTH on both sides, symbols that the writer has to wrap in bars, round trips of
 * floats, values the writer refuses, and a randomised round trip through sexpr_fuzz_one.
 */
#include "comms/sexpr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/number.h"
#include "tests/settings/sexpr_fuzz.h"

namespace tavimo {
namespace {

// Builds exact numbers such as ratios and big integers from text, which C++ literals cannot
// express.
Value num(const char* text) { return string_to_number(text); }

// Each text reads as the value given, and the value is written as `written`.
struct ReadCase {
  std::string text;
  Value value;
  std::string written;
};

TEST(SexprRead, ValuesAndTheirStandardNotation) {
  // Written forms are canonical: a dotted list tail is folded into the list, +5 loses its sign,
  // 6/4 is reduced to 3/2, and symbols that would read as something else are written between bars.
  const ReadCase cases[] = {
      {"((volume . 5) (mode . day))", list({Value::cons(sym("volume"), 5), Value::cons(sym("mode"), sym("day"))}),
       "((volume . 5) (mode . day))"},
      {"(key 1 2)", list({sym("key"), 1, 2}), "(key 1 2)"},
      {"(key . (1 2))", list({sym("key"), 1, 2}), "(key 1 2)"},
      {"(a b . c)", Value::cons(sym("a"), Value::cons(sym("b"), sym("c"))), "(a b . c)"},
      {"( )", Value(), "()"},
      {"  ; a comment\n ( x ;inside\n y )", list({sym("x"), sym("y")}), "(x y)"},
      {"#t", Value(true), "#t"},
      {"#false", Value(false), "#f"},
      {"(#true #f)", list({true, false}), "(#t #f)"},
      {"-7", -7, "-7"},
      {"+5", 5, "5"},
      {"3/4", num("3/4"), "3/4"},
      {"6/4", num("3/2"), "3/2"},
      {"123456789012345678901234567890", num("123456789012345678901234567890"), "123456789012345678901234567890"},
      {"2.5", 2.5, "2.5"},
      {"-", sym("-"), "-"},
      {"...", sym("..."), "..."},
      {"Mixed-Case", sym("Mixed-Case"), "Mixed-Case"},
      {"|two words|", sym("two words"), "|two words|"},
      {"|12|", sym("12"), "|12|"},
      {"||", sym(""), "||"},
      {"|a\\|b|", sym("a|b"), "|a\\|b|"},
      {"\"plain\"", Value("plain"), "\"plain\""},
      {"\"q\\\"b\\\\n\\n\\t\\r\"", Value("q\"b\\n\n\t\r"), "\"q\\\"b\\\\n\\n\\t\\r\""},
      {"\"\\x41;\\x3bb;\\x1;\"", Value::string(std::u32string{U'A', 0x3bb, 1}), "\"A\xce\xbb\\x1;\""},
      {"\"caf\xc3\xa9\"", Value::string(std::u32string{U'c', U'a', U'f', 0xe9}), "\"caf\xc3\xa9\""},
      // Only the first S-expression counts; what follows is not looked at.
      {"(a) ) (((", list({sym("a")}), "(a)"},
      {"abc(def", sym("abc"), "abc"},
      {"\"s\"tail", Value("s"), "\"s\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Value v = sexpr_read(c.text);
    EXPECT_TRUE(equal(v, c.value)) << write(v);
    EXPECT_EQ(sexpr_write(v), c.written);
  }
}

TEST(SexprRead, NumbersKeepTheirKind) {
  EXPECT_TRUE(sexpr_read("42").is_fixnum());
  EXPECT_TRUE(sexpr_read("123456789012345678901234567890").is_bignum());
  EXPECT_TRUE(sexpr_read("1/3").is_ratnum());
  // 1. and 1e3 are integral yet read as flonums, so the kind of a number, and not only its value,
  // survives a round trip.
  EXPECT_TRUE(sexpr_read("1.").is_flonum());
  EXPECT_TRUE(sexpr_read("1e3").is_flonum());
  EXPECT_TRUE(sexpr_read("+inf.0").is_flonum());
}

TEST(SexprRead, MalformedTextIsRefused) {
  // Refused: empty or comment-only text, unbalanced parentheses, misplaced dots, unclosed strings
  // and barred symbols, unknown escapes, hex escapes that are empty, too long, non-hex or beyond
  // the Unicode range, and any # or quote syntax other than booleans.
  const std::string bad[] = {
      "",
      "   ; only a comment",
      "(",
      "(a b",
      ")",
      "(. a)",
      "(a . )",
      "(a . b c)",
      "(a . . b)",
      "\"abc",
      "\"ab\\",
      "\"\\q\"",
      "\"\\x;\"",
      "\"\\x110000;\"",
      "\"\\x1234567;\"",
      "\"\\x4g;\"",
      "|abc",
      "#x10",
      "#(1 2)",
      "#\\a",
      "'a",
      "`a",
      ",a",
  };
  for (const auto& text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(sexpr_read(text), Error);
  }
}

TEST(SexprRead, NestingIsBounded) {
  // SEXPR_MAX_DEPTH nested empty lists is the deepest text accepted; one more level is refused.
  std::string ok = std::string(SEXPR_MAX_DEPTH, '(') + std::string(SEXPR_MAX_DEPTH, ')');
  Value v = sexpr_read(ok);
  EXPECT_EQ(sexpr_write(v), ok);
  std::string deep = "(" + ok + ")";
  EXPECT_THROW(sexpr_read(deep), Error);
  // Far deeper than any stack would take: still a plain refusal.
  EXPECT_THROW(sexpr_read(std::string(1000000, '(')), Error);
}

TEST(SexprWrite, SymbolsThatNeedBarsReadBack) {
  // Each name would otherwise read as a number, boolean, dot or other syntax, or it holds
  // delimiters, control characters or raw bytes, so the writer must bar it and reading it back
  // must give the same name.
  const char* names[] = {"",          ".",    "12",   "-3/4",          "+inf.0", "1e5", "a b", "a(b", "a)b",
                         "a\"b",      "a;b",  "a|b",  "a\\b",          "#t",     "#x",  "'q",  "`q",  ",q",
                         "tab\there", "nl\n", "\x7f", "\xff\xfe bytes"};
  for (const char* n : names) {
    SCOPED_TRACE(n);
    std::string text = sexpr_write(sym(n));
    EXPECT_EQ(text.front(), '|');
    Value back = sexpr_read(text);
    ASSERT_TRUE(back.is_symbol());
    EXPECT_EQ(back.symbol_name(), n);
  }
  // Names without any such character are written bare, including ones with non-ASCII bytes.
  EXPECT_EQ(sexpr_write(sym("plain-name?")), "plain-name?");
  EXPECT_EQ(sexpr_write(sym("\xc3\xa9t\xc3\xa9")), "\xc3\xa9t\xc3\xa9");
}

TEST(SexprWrite, FloatsReadBackToTheSameNumber) {
  // Includes -0.0, the smallest subnormal and both infinities; signbit is checked because -0.0
  // compares equal to 0.0.
  const double xs[] = {0.1, -2.0, 1e300, 1.5e-300, 123456.789, -0.0, 5e-324, HUGE_VAL, -HUGE_VAL};
  for (double x : xs) {
    SCOPED_TRACE(x);
    Value back = sexpr_read(sexpr_write(Value(x)));
    ASSERT_TRUE(back.is_flonum());
    EXPECT_EQ(back.as_flonum(), x);
    EXPECT_EQ(std::signbit(back.as_flonum()), std::signbit(x));
  }
  // NaN never equals itself, so only its kind is checked.
  Value nan = sexpr_read(sexpr_write(Value(std::nan(""))));
  ASSERT_TRUE(nan.is_flonum());
  EXPECT_TRUE(std::isnan(nan.as_flonum()));
}

TEST(SexprWrite, ValuesOutsideTheSyntaxAreRefused) {
  // Vectors, tables, characters, complex numbers, procedures and void have no written form, even
  // when nested inside a list or a pair.
  const Value bad[] = {
      Value::vector({1, 2}),
      Value::u8vector({1, 2}),
      Value::table(),
      Value::character('a'),
      make_rectangular(1, 2),
      Value::procedure("p", 0, 0, [](std::span<const Value>) { return Value(); }),
      Value::void_(),
      list({1, Value::vector({})}),
      Value::cons(sym("key"), Value::table()),
  };
  for (const auto& v : bad) EXPECT_THROW(sexpr_write(v), Error) << write(v);
}

TEST(SexprWrite, CircularAndTooDeepListsAreRefused) {
  // Lists of one to five elements whose last cdr points back to the head; the writer must detect
  // the cycle instead of looping forever.
  for (int n = 1; n <= 5; n++) {
    SCOPED_TRACE(n);
    ListBuilder b;
    for (int i = 0; i < n; i++) b.push(i);
    Value lst = b.finish();
    Value last = lst;
    while (last.cdr().is_pair()) last = Value(last.cdr());
    last.set_cdr(lst);
    EXPECT_THROW(sexpr_write(lst), Error);
    last.set_cdr(Value());  // break the cycle so the list can be freed
  }
  Value deep = Value();
  // One level past SEXPR_MAX_DEPTH, built as values because the reader would refuse the equivalent
  // text.
  for (int i = 0; i <= SEXPR_MAX_DEPTH; i++) deep = list({deep});
  EXPECT_THROW(sexpr_write(deep), Error);
  // A long flat list is not deep.
  ListBuilder b;
  // Depth counts nesting and not length, so 100000 elements in a flat list must round-trip.
  for (int i = 0; i < 100000; i++) b.push(i);
  EXPECT_EQ(list_length(sexpr_read(sexpr_write(b.finish()))), 100000);
}

TEST(SexprFuzz, SeedsAndRandomInputs) {
  const std::string seeds[] = {"((volume . 5) (mode . day))", "(a b . c)", "\"\\x41;\xff\"", "|a\\x0;b|",
                               "(1/2 2.5 -0. +nan.0 #t)",     "(((x)))",   "\x01\xff",       "(a . (b . (c)))"};
  for (const auto& s : seeds) EXPECT_EQ(sexpr_fuzz_one(reinterpret_cast<const uint8_t*>(s.data()), s.size()), 0);
  // Inputs over the bytes that matter to the reader, and mutations of the seeds.
  const char alphabet[] = {'(', ')', '.', ' ', '"', '|', '\\', 'x',    '4',    '1',    ';',  '\n',
                           '#', 't', '/', 'e', '-', '+', 'a',  '\xc3', '\xa9', '\xff', '\0', '\x01'};
  // A fixed seed gives the same inputs on every run.
  std::mt19937 rng(20260314);
  for (int i = 0; i < 20000; i++) {
    std::string s;
    // Odd rounds change one to four bytes of a seed; even rounds build up to 31 bytes from the
    // alphabet.
    if (i % 2) {
      s = seeds[rng() % std::size(seeds)];
      for (int k = 0, m = 1 + rng() % 4; k < m && !s.empty(); k++)
        s[rng() % s.size()] = alphabet[rng() % sizeof alphabet];
    } else {
      s.resize(rng() % 32);
      for (char& c : s) c = alphabet[rng() % sizeof alphabet];
    }
    // sexpr_fuzz_one aborts on a failed round trip, so reaching this check at all means the input
    // passed.
    ASSERT_EQ(sexpr_fuzz_one(reinterpret_cast<const uint8_t*>(s.data()), s.size()), 0) << s;
  }
}

}  // namespace
}  // namespace tavimo
