/*
 * Tests waveform buffers, scaling and dispatch. Appends accumulate per name in the store's
 * waveform table, which also lists the names under the symbol IdList in first-append order. A
 * buffer is either a list of numbers or an F32 vector, and the two kinds cannot mix until a clear.
 * A scaling list (a b c d) maps a onto c and b onto d linearly. Dispatch publishes each scaled
 * buffer as a store key, files it under a category ("waveform" by default) and empties the name
 * list.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "store/waves.h"
#include "store_fixture.h"

using namespace tavimo;
using namespace tavimo::testing;

namespace {

// The vector gets one four-byte float slot per element, and the floats are copied in byte for
// byte.
Value f32(std::initializer_list<float> xs) {
  Value v = Value::hvector(HKind::F32, xs.size());
  std::memcpy(v.bytes().data(), xs.begin(), 4 * xs.size());
  return v;
}

Value nums(std::initializer_list<double> xs) {
  ListBuilder b;
  for (double x : xs) b.push(Value(x));
  return b.finish();
}

Value ints(std::initializer_list<int> xs) {
  ListBuilder b;
  for (int x : xs) b.push(Value(x));
  return b.finish();
}

// With no appends yet the name list reads as empty, and an absent buffer reads as false.
Value names(const Value& s) { return table_ref(store_wdatatable(s), sym("IdList"), Value::null()); }
Value buffer(const Value& s, const Value& n) { return table_ref(store_wdatatable(s), n, Value(false)); }

}  // namespace

using StoreWaves = StoreTest;

TEST_F(StoreWaves, AppendsExtendTheBufferAndListTheNameOnce) {
  store_waveform_append(s, "ecg", ints({1, 2}));
  store_waveform_append(s, "pleth", ints({9}));
  store_waveform_append(s, "ecg", ints({3}));
  EXPECT_EQ(w(buffer(s, "ecg")), "(1 2 3)");
  EXPECT_EQ(w(names(s)), "(\"ecg\" \"pleth\")");

  store_waveform_append(s, "f", f32({1, 2, 3}));
  store_waveform_append(s, "f", f32({4.5f, 5}));
  EXPECT_TRUE(same(buffer(s, "f"), f32({1, 2, 3, 4.5f, 5})));

  // After a clear the next append starts a new buffer, whatever kind the old one was.
  store_waveform_clear(s, "ecg");
  // Clearing one name also takes it off IdList.
  EXPECT_EQ(w(names(s)), "(\"pleth\" \"f\")");
  store_waveform_append(s, "ecg", ints({7}));
  EXPECT_EQ(w(buffer(s, "ecg")), "(7)");
  // A clear without a name drops every buffer and name, so "f" can restart as a list.
  store_waveform_clear(s);
  store_waveform_append(s, "f", ints({8}));
  EXPECT_EQ(w(buffer(s, "f")), "(8)");
  EXPECT_EQ(w(names(s)), "(\"f\")");
  // "f" now holds a list, so appending an F32 vector raises Error.
  EXPECT_THROW(store_waveform_append(s, "f", f32({1})), Error);
}

// Traced with (0 10 0 100): 5 maps to 0 + (5 - 0) * (100 - 0) / (10 - 0) = 50, and -5 maps to -50,
// so the result is not clamped. With (0 3 0 1), 1 maps to 1/3.
TEST(WaveformScale, ListsScaleExactlyAndConvertOnce) {
  struct {
    Value samples, scaling;
    Value out;
  } cases[] = {
      {ints({0, 5, 10}), ints({0, 10, 0, 100}), nums({0.0, 50.0, 100.0})},
      {ints({1}), ints({0, 3, 0, 1}), nums({0.3333333333333333})},
      {ints({-5, 15}), ints({0, 10, 0, 100}), nums({-50.0, 150.0})},
      {nums({2.0}), L({0, 4, 0.0, 1}), nums({0.5})},
      // Exact all the way, converted once: 1/3 * 3 is 1, where stepwise floats give 0.9999999999999999.
      {ints({1}), ints({0, 3, 0, 3}), nums({1.0})},
  };
  for (auto& c : cases) EXPECT_TRUE(same(waveform::scale(c.samples, c.scaling), c.out)) << w(c.scaling);
  Value same = ints({0, 5, 10});
  // When the last two numbers are equal (7 and 7.0), the input list itself comes back unscaled.
  EXPECT_TRUE(eq(waveform::scale(same, list({Value(0), Value(10), Value(7), Value(7.0)})), same));
}

// The scaled floats are written back into the vector, and the answer is a list of doubles. The
// work is done in float, so one third comes out as double(1.0f / 3.0f). Equal targets (5, 5) leave
// the values unchanged.
TEST(WaveformScale, F32VectorsScaleInPlace) {
  Value v = f32({0.0f, 10.0f});
  EXPECT_TRUE(same(waveform::f32scale(v, ints({0, 10, -1, 1})), nums({-1.0, 1.0})));
  EXPECT_TRUE(same(v, f32({-1.0f, 1.0f})));
  Value third = f32({1.0f});
  EXPECT_TRUE(same(waveform::f32scale(third, ints({0, 3, 0, 1})), nums({double(1.0f / 3.0f)})));
  Value kept = f32({3.0f, 4.0f});
  EXPECT_TRUE(same(waveform::f32scale(kept, ints({0, 10, 5, 5})), nums({3.0, 4.0})));
  EXPECT_TRUE(same(kept, f32({3.0f, 4.0f})));
}

// A scaling may be set before or after the appends. The buffer v, which has no scaling, is not
// published at all.
TEST_F(StoreWaves, DispatchPublishesScaledWaveformsAndStartsNewBuffers) {
  store_waveform_scale(s, "u", ints({0, 10, 0, 100}));
  store_waveform_append(s, "u", ints({1, 2}));
  store_waveform_append(s, "v", ints({3}));
  store_waveform_append(s, "f", f32({0.0f, 10.0f}));
  store_waveform_scale(s, "f", ints({0, 10, -1, 1}));
  at(1234.0);
  store_waveform_dispatch(s);
  EXPECT_TRUE(same(store_ref(s, "u"), nums({10.0, 20.0})));
  EXPECT_EQ(store_timestamp(s, "u"), 1234.0);
  EXPECT_TRUE(same(store_ref(s, "f"), nums({-1.0, 1.0})));
  EXPECT_TRUE(store_ref(s, "v").is_false());
  EXPECT_TRUE(same(store_listcat(s, "waveform"), L({L({"u", nums({10.0, 20.0})}), L({"f", nums({-1.0, 1.0})})})));
  EXPECT_EQ(w(names(s)), "()");
  store_waveform_append(s, "u", ints({5}));
  // The scaling for u survives the first dispatch, and the second argument files the result under
  // "room".
  store_waveform_dispatch(s, "room");
  EXPECT_TRUE(same(store_listcat(s, "room"), L({L({"u", nums({50.0})})})));
}
