// Lists far longer than any call stack could walk recursively.
#include <gtest/gtest.h>

#include <random>

#include "core/list.h"
#include "core/maths.h"
#include "core/number.h"
#include "read.h"

using namespace tavimo;
using tavimo::testing::numeric_less;

namespace {

// Shared length for the tests here; the expected counts, sums and last element below all follow
// from it.
constexpr int64_t kLong = 1'000'000;

// Builds (0 1 ... n-1) by pushing fixnums in order onto a ListBuilder.
Value iota(int64_t n) {
  ListBuilder b;
  for (int64_t i = 0; i < n; i++) b.push(Value::fixnum(i));
  return b.finish();
}

}  // namespace

// Keys come from a fixed-seed generator in 0..999, so each key repeats about a thousand times and
// every run sees the same data. Stability is checked by requiring positions to rise within each
// key.
TEST(LongLists, SortMillionFixnumsStably) {
  // Keys with many repeats; the second element records the input position.
  std::mt19937_64 rng(7);
  ListBuilder b;
  for (int64_t i = 0; i < kLong; i++)
    b.push(list({Value::fixnum(static_cast<int64_t>(rng() % 1000)), Value::fixnum(i)}));
  Value in = b.finish();
  Value by_key = Value::procedure(
      "less", 2, 2, [](std::span<const Value> a) { return Value(a[0].car().as_fixnum() < a[1].car().as_fixnum()); });
  Value out = sort(in, by_key);
  EXPECT_EQ(list_length(out), kLong);
  // prev_key starts at −1, below every key, so the first element always passes the order check.
  int64_t prev_key = -1, prev_pos = -1, n = 0;
  bool ordered = true;
  for (const Value* p = &out; p->is_pair(); p = &p->cdr(), n++) {
    int64_t key = p->car().car().as_fixnum(), pos = p->car().cdr().car().as_fixnum();
    if (key < prev_key || (key == prev_key && pos < prev_pos)) ordered = false;
    prev_key = key;
    prev_pos = pos;
  }
  EXPECT_TRUE(ordered);
  EXPECT_EQ(n, kLong);
}

TEST(LongLists, SortAndMergeFixnums) {
  Value desc;
  // Consing 0 up to n−1 onto the front leaves the list in descending order, with n−1 first.
  for (int64_t i = 0; i < kLong; i++) desc = Value::cons(Value::fixnum(i), std::move(desc));
  Value asc = sort(desc, numeric_less());
  EXPECT_TRUE(equal(asc, iota(kLong)));
  // Splitting the sorted list by parity and merging the halves back must rebuild the same
  // ascending list.
  Value evens = list_keep(
      asc, Value::procedure("even?", 1, 1, [](std::span<const Value> a) { return Value(a[0].as_fixnum() % 2 == 0); }));
  Value odds = list_keep(
      asc, Value::procedure("odd?", 1, 1, [](std::span<const Value> a) { return Value(a[0].as_fixnum() % 2 != 0); }));
  EXPECT_TRUE(equal(merge(numeric_less(), evens, odds), asc));
  EXPECT_EQ(write(list_min(desc)), "0");
  EXPECT_EQ(write(list_max(desc)), std::to_string(kLong - 1));
}

TEST(LongLists, BuildCutAndRebuild) {
  Value l = iota(kLong);
  EXPECT_EQ(list_length(make_list(Value(kLong), Value(1))), kLong);
  EXPECT_EQ(list_length(list_head(l, Value(kLong))), kLong);
  EXPECT_EQ(list_length(sublist(l, Value(1), Value(kLong))), kLong - 1);
  // list_set changes l itself: its last element becomes the symbol end, so the next deletion
  // removes one element, while deleting an absent symbol copies all kLong.
  EXPECT_EQ(write(list_set(l, Value(kLong - 1), sym("end"))), "(end)");
  Value deleted = list_delete_item(l, sym("end"));
  EXPECT_EQ(list_length(deleted), kLong - 1);
  EXPECT_EQ(list_length(list_delete_item(l, sym("absent"))), kLong);
  // All elements of l are distinct, so nothing is removed.
  EXPECT_EQ(list_length(list_remove_duplicates(l)), kLong);
  EXPECT_EQ(list_length(flatten(l)), kLong);
  Value id = Value::procedure("id", 1, 1, [](std::span<const Value> a) { return a[0]; });
  EXPECT_EQ(list_length(maps(id, deleted)), kLong - 1);
  // Two rows of kLong−1 elements each transpose into kLong−1 columns.
  Value rows = list({deleted, deleted});
  EXPECT_TRUE(listlist_p(rows));
  EXPECT_EQ(list_length(transpose(rows)), kLong - 1);
  EXPECT_EQ(list_length(listlist_map(id, rows).cdr().car()), kLong - 1);
  // Ignores the element and adds 1 to the accumulator, so the fold counts the elements.
  Value count = Value::procedure("count", 2, 2, [](std::span<const Value> a) { return num_add(a[1], Value(1)); });
  EXPECT_EQ(write(foldr(count, Value(0), l)), std::to_string(kLong));
}

TEST(LongLists, DeeplyNestedFlatten) {
  // (((... (x) ...))) nested a million deep, then an element after it.
  Value nested = list({sym("x")});
  for (int i = 0; i < 1'000'000; i++) nested = list({nested});
  EXPECT_EQ(write(flatten(list({nested, Value(1)}))), "(x 1)");
}

TEST(LongLists, StatisticsAndResampling) {
  Value l = iota(kLong);
  // The sum of 0..999999 is 999999 × 1000000 / 2 = 499999500000, and the mean divides that by a
  // million, giving the exact ratio 999999/2.
  EXPECT_EQ(write(sum(l)), "499999500000");
  EXPECT_EQ(write(mean(l)), "999999/2");
  // With an even count the expected median is the element 500000, not the average of 499999 and
  // 500000.
  EXPECT_EQ(write(median(l)), "500000");
  EXPECT_EQ(list_length(scale(l, Value(2))), kLong);
  Value norm = list_normalize(l);
  // The largest element, 999999, maps exactly to 1.
  EXPECT_EQ(write(list_ref(norm, kLong - 1)), "1");
  Value r = list_resample(l, Value(3));
  EXPECT_EQ(write(r.car()), "0");
  EXPECT_EQ(list_length(list_resample(list({Value(0), Value(1)}), Value(kLong))), kLong);
}
