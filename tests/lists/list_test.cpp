/*
 * Tests the list procedures by building inputs from written text with V, calling each procedure
 * directly and comparing the written form of its result. Where sharing matters, tests check with
 * eq whether result pairs are the very pairs of the input. Predicates, maps and orderings passed
 * in are built with Value::procedure or with recording, which logs each call's arguments so a test
 * can pin the exact number and order of calls. Errors are checked either as a thrown Error or
 * through the text error_of returns.
 */
#include "core/list.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/number.h"
#include "read.h"

using namespace tavimo;
using tavimo::testing::error_of;
using tavimo::testing::numeric_less;
using tavimo::testing::recording;
using tavimo::testing::V;

namespace {

// Follows cdr n times, so tail_at(l, 2) of (1 2 3) is the pair holding 3; comparing such tails
// with eq tells whether two lists share structure from that point. The tests only call it with n
// at most the list's length.
Value tail_at(const Value& lst, int n) {
  Value p = lst;
  for (int i = 0; i < n; i++) p = Value(p.cdr());
  return p;
}

// Takes exactly one argument and reads it as a fixnum, so the tests only give it lists whose
// elements are fixnums.
Value odd_p() {
  return Value::procedure("odd?", 1, 1, [](std::span<const Value> a) { return Value(a[0].as_fixnum() % 2 != 0); });
}

}  // namespace

// Whole counts are accepted in exact or float form: 2.0 yields two elements just as 2 would, and
// 0.0 yields the empty list.
TEST(MakeList, CountsAreGenericNumbers) {
  struct {
    Value n;
    const char* want;
  } cases[] = {{Value(0), "()"}, {Value(0.0), "()"}, {Value(2.0), "(5 5)"}, {Value(3), "(5 5 5)"}};
  for (auto& c : cases) EXPECT_EQ(write(make_list(c.n, Value(5))), c.want) << write(c.n);
}

// Every element is the value passed in, not a copy: the first and third elements are both eq to x.
TEST(MakeList, ElementsAreTheOneValue) {
  Value x = V("(a b)");
  Value l = make_list(Value(3), x);
  EXPECT_TRUE(eq(l.car(), x));
  EXPECT_TRUE(eq(tail_at(l, 2).car(), x));
}

// A count that is negative, not whole, NaN, a string or an exact ratio raises.
TEST(MakeList, BadCountRaises) {
  for (Value n : {Value(-1), Value(2.5), Value(std::nan("")), Value("3"), V("1/2")})
    EXPECT_THROW(make_list(n, Value(1)), Error) << write(n);
}

// The prefix is newly built: even a prefix of the whole list shares no pair with the input, down
// to the last one. Counts past the length or below zero raise.
TEST(ListHead, TakesFreshPrefix) {
  Value l = V("(1 2 3)");
  EXPECT_EQ(write(list_head(l, Value(0))), "()");
  Value all = list_head(l, Value(3));
  EXPECT_EQ(write(all), "(1 2 3)");
  EXPECT_FALSE(eq(all, l));
  EXPECT_FALSE(eq(tail_at(all, 2), tail_at(l, 2)));
  EXPECT_EQ(write(list_head(l, Value(2.0))), "(1 2)");
  EXPECT_NE(error_of([&] { list_head(l, Value(4)); }), "no error");
  EXPECT_NE(error_of([&] { list_head(l, Value(-1)); }), "no error");
}

TEST(Sublist, CutsByPositions) {
  EXPECT_EQ(write(sublist(V("(0 1 2 3 4 5)"), Value(2), Value(4))), "(2 3)");
  EXPECT_EQ(write(sublist(V("(1 2 3)"), Value(1), Value(1))), "()");
  EXPECT_EQ(write(sublist(V("(1 2 3)"), Value(0), Value(3))), "(1 2 3)");
  struct {
    int start, end;
  } bad[] = {{2, 1}, {0, 4}, {4, 4}, {-1, 2}};
  for (auto& b : bad)
    EXPECT_THROW(sublist(V("(1 2 3)"), Value(b.start), Value(b.end)), Error) << b.start << " " << b.end;
}

// The index may be a whole float, and the return value is the input's own tail from the changed
// pair on, so setting index 1 of (1 2 3) returns the pair that now reads (9 3).
TEST(ListSet, ChangesInPlaceAndReturnsTail) {
  Value l = V("(1 2 3)");
  Value r = list_set(l, Value(1), Value(9));
  EXPECT_EQ(write(l), "(1 9 3)");
  EXPECT_EQ(write(r), "(9 3)");
  EXPECT_TRUE(eq(r, l.cdr()));
  EXPECT_EQ(write(list_set(l, Value(2.0), Value(7))), "(7)");
  EXPECT_EQ(write(l), "(1 9 7)");
}

// An index past the end, below zero or not whole returns #f and leaves the list untouched, but an
// index that is not a number at all raises.
TEST(ListSet, OutsideTheListIsFalseAndNoChange) {
  for (Value i : {Value(3), Value(-1), Value(1.5), Value(100), V("1/2"), Value(std::nan(""))}) {
    Value l = V("(1 2 3)");
    EXPECT_TRUE(list_set(l, i, Value(9)).is_false()) << write(i);
    EXPECT_EQ(write(l), "(1 2 3)");
  }
  EXPECT_THROW(list_set(V("(1 2 3)"), Value("a"), Value(9)), Error);
}

// Only the first match is removed: the pairs before it are copied and everything after it is the
// input's own tail, so for (1 2 3 2) the result's second pair is the input's third. With no match
// the result is a full copy, and a match at the head returns the input's cdr itself.
TEST(ListDeleteItem, CopiesBeforeMatchSharesAfter) {
  Value l = V("(1 2 3 2)");
  Value r = list_delete_item(l, Value(2));
  EXPECT_EQ(write(r), "(1 3 2)");
  EXPECT_TRUE(eq(tail_at(r, 1), tail_at(l, 2)));
  EXPECT_FALSE(eq(r, l));
  EXPECT_EQ(write(l), "(1 2 3 2)");

  Value nomatch = list_delete_item(l, Value(9));
  EXPECT_EQ(write(nomatch), "(1 2 3 2)");
  EXPECT_FALSE(eq(tail_at(nomatch, 3), tail_at(l, 3)));

  Value first = list_delete_item(l, Value(1));
  EXPECT_TRUE(eq(first, l.cdr()));
}

// Matching respects exactness and structure: float 1.0 does not remove the exact 1 but does remove
// 1.0, and lists and strings match by content.
TEST(ListDeleteItem, UsesStructuralEquality) {
  struct {
    const char* lst;
    Value x;
    const char* want;
  } cases[] = {
      {"(1 2)", Value(1.0), "(1 2)"},
      {"(1.0 2)", Value(1.0), "(2)"},
      {"(1 (a \"b\") 3)", V("(a \"b\")"), "(1 3)"},
      {"(\"x\" \"y\")", Value("y"), "(\"x\")"},
      {"()", Value(1), "()"},
  };
  for (auto& c : cases) EXPECT_EQ(write(list_delete_item(V(c.lst), c.x)), c.want) << c.lst;
}

// Each first occurrence stays in place; exact 1 and float 1.0 count as different, while equal
// strings and equal lists count as duplicates.
TEST(ListRemoveDuplicates, KeepsFirstOccurrences) {
  struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"(1 2 1 3 2 4)", "(1 2 3 4)"},
      {"(1 1.0 \"a\" \"a\" (x) (x) 1)", "(1 1.0 \"a\" (x))"},
      {"()", "()"},
  };
  for (auto& c : cases) EXPECT_EQ(write(list_remove_duplicates(V(c.in))), c.want) << c.in;
}

// The log shows one predicate call per element, in list order. A dotted list raises.
TEST(ListKeep, CallsPredOnceEachInOrder) {
  std::vector<std::string> calls;
  Value pred = recording(calls, 1, [](std::span<const Value> a) { return Value(a[0].as_fixnum() % 2 != 0); });
  EXPECT_EQ(write(list_keep(V("(1 2 3 4 5)"), pred)), "(1 3 5)");
  EXPECT_EQ(calls, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(write(list_keep(V("(2 4)"), odd_p())), "()");
  EXPECT_THROW(list_keep(V("(1 . 2)"), odd_p()), Error);
}

// Results are kept as they are, not spliced in, and only results that are the empty list are
// dropped, so odd inputs vanish. A non-list argument gives () without calling the function.
TEST(Maps, DropsEmptyResultsOnly) {
  auto odd_empty_else = [](bool twice) {
    return Value::procedure("f", 1, 1, [twice](std::span<const Value> a) {
      if (a[0].as_fixnum() % 2 != 0) return Value();
      return twice ? list({a[0], a[0]}) : a[0];
    });
  };
  EXPECT_EQ(write(maps(odd_empty_else(true), V("(1 2 3 4)"))), "((2 2) (4 4))");
  EXPECT_EQ(write(maps(odd_empty_else(false), V("(1 2 3 4)"))), "(2 4)");
  std::vector<std::string> calls;
  Value f = recording(calls, 1, [](std::span<const Value> a) { return a[0]; });
  EXPECT_EQ(write(maps(f, Value(5))), "()");
  EXPECT_TRUE(calls.empty());
}

// True only for a proper list whose every element is itself a proper list; the empty list counts,
// but a dotted outer list or dotted row does not.
TEST(Listlist, Predicate) {
  struct {
    const char* x;
    bool want;
  } cases[] = {{"((1) (2 3) ())", true}, {"()", true},        {"((1) 2)", false}, {"5", false},
               {"((1) . 2)", false},     {"((1 . 2))", false}};
  for (auto& c : cases) EXPECT_EQ(listlist_p(V(c.x)), c.want) << c.x;
}

// The function runs on each element of each row in order and the rows' shape is kept, empty rows
// included. For input that is not a list of lists the result is void and the function is never
// called.
TEST(Listlist, MapRowByRow) {
  std::vector<std::string> calls;
  Value times10 = recording(calls, 1, [](std::span<const Value> a) { return num_mul(a[0], Value(10)); });
  EXPECT_EQ(write(listlist_map(times10, V("((1 2) (3))"))), "((10 20) (30))");
  EXPECT_EQ(calls, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(write(listlist_map(times10, V("((1) () (2))"))), "((10) () (20))");
  EXPECT_EQ(write(listlist_map(times10, V("()"))), "()");
  calls.clear();
  EXPECT_TRUE(listlist_map(times10, V("(1 2)")).is_void());
  EXPECT_TRUE(calls.empty());
}

// The function gets every element of every row as one argument list: + over ((1 2) (3)) gives 6.
// An empty row arrives as a () argument, so the arity-4 recorder sees 1 2 () 3. Input that is not
// a list of lists gives void with no call.
TEST(Listlist, ApplyToAllLeaves) {
  Value add = Value::procedure("+", 0, -1, [](std::span<const Value> a) { return num_add(a); });
  EXPECT_EQ(write(listlist_apply(add, V("((1 2) (3))"))), "6");
  std::vector<std::string> calls;
  Value f = recording(calls, 4, [](std::span<const Value>) { return Value(true); });
  listlist_apply(f, V("((1 2) () (3))"));
  EXPECT_EQ(calls, (std::vector<std::string>{"1 2 () 3"}));
  calls.clear();
  EXPECT_TRUE(listlist_apply(f, V("(1 (2))")).is_void());
  EXPECT_TRUE(calls.empty());
}

// Nested lists are opened left to right, but an empty list nested inside is kept as a leaf, a
// dotted tail's final value becomes one more leaf, and a non-list becomes a one-element list; only
// an empty input flattens to ().
TEST(Flatten, LeavesLeftToRight) {
  struct {
    Value x;
    const char* want;
  } cases[] = {
      {V("(1 (2 (3 4)) () 5)"), "(1 2 3 4 () 5)"},
      {V("(1 (2 ()) 3)"), "(1 2 () 3)"},
      {V("(())"), "(())"},
      {Value(7), "(7)"},
      {Value(), "()"},
      {V("(1 . 2)"), "(1 2)"},
      {V("((((a)) b) ((c . d)) e)"), "(a b c d e)"},
  };
  for (auto& c : cases) EXPECT_EQ(write(flatten(c.x)), c.want) << write(c.x);
}

// The first row fixes the column count: longer later rows are cut to it, a shorter later row
// raises, and an empty first row gives () whatever follows. An empty input or a row that is not a
// list also raises.
TEST(Transpose, ColumnsFollowTheFirstRow) {
  struct {
    const char* rows;
    const char* want;
  } cases[] = {
      {"((1 2 3) (4 5 6))", "((1 4) (2 5) (3 6))"},
      {"((1 2) (4 5 6))", "((1 4) (2 5))"},
      {"(() (4 5 6))", "()"},
      {"((1 2))", "((1) (2))"},
  };
  for (auto& c : cases) EXPECT_EQ(write(transpose(V(c.rows))), c.want) << c.rows;
  EXPECT_THROW(transpose(V("()")), Error);
  EXPECT_THROW(transpose(V("((1 2 3) (4))")), Error);
  EXPECT_THROW(transpose(V("((1 2) 5)")), Error);
}

// Elements are combined from the last one back, element first and accumulator second: subtraction
// over (10 3 1) from 0 computes 1−0=1, 3−1=2, 10−2=8. On an empty list the initial value itself
// comes back with no calls.
TEST(Foldr, CallsFromTheLastElement) {
  std::vector<std::string> calls;
  Value sub = recording(calls, 2, [](std::span<const Value> a) { return num_sub(a[0], a[1]); });
  EXPECT_EQ(write(foldr(sub, Value(0), V("(10 3 1)"))), "8");
  EXPECT_EQ(calls, (std::vector<std::string>{"1 0", "3 1", "10 2"}));

  calls.clear();
  Value add = recording(calls, 2, [](std::span<const Value> a) { return num_add(a[0], a[1]); });
  EXPECT_EQ(write(foldr(add, Value(0), V("(1 2 3.5)"))), "6.5");
  EXPECT_EQ(calls, (std::vector<std::string>{"3.5 0", "2 3.5", "1 5.5"}));

  calls.clear();
  Value init = V("(x)");
  EXPECT_TRUE(eq(foldr(add, init, Value()), init));
  EXPECT_TRUE(calls.empty());
}

// The log pins the exact comparison sequence for (3 1 2); in each call the element that comes
// later in the input is the first argument. The input list is left as it was.
TEST(Sort, CallsLessLaterElementFirst) {
  std::vector<std::string> calls;
  Value less = recording(calls, 2, [](std::span<const Value> a) { return Value(num_lt(a[0], a[1])); });
  Value in = V("(3 1 2)");
  EXPECT_EQ(write(sort(in, less)), "(1 2 3)");
  EXPECT_EQ(calls, (std::vector<std::string>{"2 1", "1 3", "2 3"}));
  EXPECT_EQ(write(in), "(3 1 2)");
}

// Elements with equal keys keep their input order, so the three 0 keys come out as b, d, f.
TEST(Sort, StableForStrictLess) {
  Value by_first =
      Value::procedure("less", 2, 2, [](std::span<const Value> a) { return Value(num_lt(a[0].car(), a[1].car())); });
  EXPECT_EQ(write(sort(V("((1 a) (0 b) (1 c) (0 d) (2 e) (0 f))"), by_first)), "((0 b) (0 d) (0 f) (1 a) (1 c) (2 e))");
}

// The result is made of new pairs holding the input's own elements: its first element is eq to the
// input's second. Even a one-element list comes back as a new pair, and the empty list sorts to
// ().
TEST(Sort, FreshResultSameElements) {
  Value in = V("((b) (a))");
  Value by_symbol = Value::procedure("less", 2, 2, [](std::span<const Value> a) {
    return Value(a[0].car().symbol_name() < a[1].car().symbol_name());
  });
  Value out = sort(in, by_symbol);
  EXPECT_EQ(write(out), "((a) (b))");
  EXPECT_TRUE(eq(out.car(), in.cdr().car()));
  Value one = V("(7)");
  Value sorted_one = sort(one, numeric_less());
  EXPECT_EQ(write(sorted_one), "(7)");
  EXPECT_FALSE(eq(sorted_one, one));
  EXPECT_EQ(write(sort(Value(), numeric_less())), "()");
}

// An error raised by the ordering procedure comes out with its own text. Comparing a number with a
// string, a dotted list, and an ordering taking the wrong number of arguments all raise.
TEST(Sort, ErrorsPassThrough) {
  Value failing = Value::procedure("less", 2, 2, [](std::span<const Value>) -> Value { raise("no order"); });
  EXPECT_EQ(error_of([&] { sort(V("(1 2 3)"), failing); }), "no order");
  EXPECT_THROW(sort(V("(1 \"a\" 2)"), numeric_less()), Error);
  EXPECT_THROW(sort(V("(1 2 . 3)"), numeric_less()), Error);
  Value wrong_arity = Value::procedure("less", 1, 1, [](std::span<const Value>) { return Value(true); });
  EXPECT_THROW(sort(V("(2 1)"), wrong_arity), Error);
}

// On equal keys the element of the first list comes first. Once the first list runs out, the rest
// of the second is shared rather than copied, while pairs taken from the first list are new. With
// one list empty, the other list itself is returned.
TEST(Merge, TiesFromFirstListAndSharedRemainder) {
  Value by_first =
      Value::procedure("less", 2, 2, [](std::span<const Value> a) { return Value(num_lt(a[0].car(), a[1].car())); });
  EXPECT_EQ(write(merge(by_first, V("((1 a) (3 a) (5 a))"), V("((2 b) (3 b) (4 b))"))),
            "((1 a) (2 b) (3 a) (3 b) (4 b) (5 a))");
  EXPECT_EQ(write(merge(numeric_less(), V("(1 3 5)"), V("(2 3 4)"))), "(1 2 3 3 4 5)");

  Value a = V("(1 2)"), b = V("(5 6)");
  Value m = merge(numeric_less(), a, b);
  EXPECT_EQ(write(m), "(1 2 5 6)");
  EXPECT_TRUE(eq(tail_at(m, 2), b));
  EXPECT_FALSE(eq(m, a));
  EXPECT_TRUE(eq(merge(numeric_less(), Value(), b), b));
  EXPECT_TRUE(eq(merge(numeric_less(), a, Value()), a));
}

TEST(ListMinMax, FirstOfSortedOrder) {
  struct {
    const char* lst;
    bool max;
    const char* want;
  } cases[] = {
      {"(2.5 7 1)", true, "7"}, {"(2.5 7 1)", false, "1"}, {"(1.0 1)", false, "1.0"},
      {"(1 1.0)", false, "1"},  {"(1 1.0)", true, "1"},    {"(1/3 0.25)", false, "0.25"},
  };
  for (auto& c : cases)
    EXPECT_EQ(write(c.max ? list_max(V(c.lst)) : list_min(V(c.lst))), c.want) << c.lst << (c.max ? " max" : " min");
  EXPECT_THROW(list_min(Value()), Error);
  EXPECT_THROW(list_max(Value()), Error);
  EXPECT_THROW(list_min(V("(1 a)")), Error);
}
