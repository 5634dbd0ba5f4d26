/*
 * Tests event recording and raw byte buffers of a store, each test on a fresh StoreTest store
 * whose clock starts at 1000.0 and moves only through at(). An event record is a three-element
 * list of time, joined text and level, pushed at the head of the "EventList" key, which is filed
 * under the "event" category. Level 1 records skip the gray list "EventGrayList", while levels 2
 * and 3 consult it and are suppressed while the same text is listed there. Raw buffers grow per
 * name until a clear or a dispatch; a dispatch publishes them as keys filed under a category,
 * "raw" by default.
 */
#include <gtest/gtest.h>

#include "store/events.h"
#include "store/raw.h"
#include "store_fixture.h"

using namespace tavimo;
using namespace tavimo::testing;

using StoreEvents = StoreTest;

// A successful add answers true, and the first record gets the fixture's start time, 1000.0.
TEST_F(StoreEvents, AddPutsTheRecordAtTheHead) {
  Value r = store_event_add(s, 1, "S", 98.6, "L");
  EXPECT_TRUE(r.is_bool() && r.truthy());
  at(1001.0);
  store_event_add(s, 1, "S", 98.6, "L");
  // The head is the newest record, so the one at 1001.0 comes before the one at 1000.0.
  Value events = L({L({1001.0, "S:98.6:L", 1}), L({1000.0, "S:98.6:L", 1})});
  EXPECT_TRUE(same(store_ref(s, "EventList"), events));
  EXPECT_TRUE(same(store_listcat(s, "event"), L({L({"EventList", events})})));
  EXPECT_TRUE(store_ref(s, "EventGrayList").is_false()) << "level 1 never touches the gray list";
}

TEST_F(StoreEvents, TextJoinsValuesWithOneDecimalCut) {
  struct {
    std::vector<Value> values;
    const char* text;
  } cases[] = {
      {{Value(5), Value(7.25)}, "5:7.2"},
      {{Value("alone")}, "alone"},
      {{Value(98.6)}, "98.6"},
      {{Value(5.0), Value(2.75), Value(-1.5)}, "5:2.7:-1.5"},
      {{Value(1e15)}, "1000000000000000"},
      {{sym("sym"), list({Value(1), Value("a")})}, "sym:(1 \"a\")"},
      {{}, ""},
  };
  for (auto& c : cases) {
    // The list is cleared for each case, so EventList holds just this case's record, and the empty
    // case gives an empty text.
    store_event_clear(s);
    store_event_add(s, 1, std::span<const Value>(c.values));
    EXPECT_EQ(list_ref(list_ref(store_ref(s, "EventList"), 0), 1).utf8(), c.text);
  }
}

// Traced: at 100 the text is new, so it is recorded and listed with 100. At 130 it is suppressed
// and the entry keeps its first time, 100, so the window is not extended. At 170 the entry is 70 s
// old and is dropped, yet the add is still suppressed. At 171 it is recorded again with a fresh
// entry. A suppressed add answers void.
TEST_F(StoreEvents, GrayListSuppressesARepeatForSixtySecondsFromFirstSight) {
  struct {
    double now;
    bool recorded;
    Value gray;
  } steps[] = {
      {100.0, true, L({L({100.0, "alarm"})})},
      {130.0, false, L({L({100.0, "alarm"})})},
      {170.0, false, L({})},  // dropped in this pass, yet still counted as found
      {171.0, true, L({L({171.0, "alarm"})})},
      {231.0, false, L({})},  // exactly 60.0 seconds old: dropped, found
  };
  for (auto& st : steps) {
    at(st.now);
    Value r = store_event_add(s, 2, "alarm");
    EXPECT_EQ(r.is_void(), !st.recorded) << st.now;
    EXPECT_TRUE(same(store_ref(s, "EventGrayList"), st.gray)) << st.now;
  }
  // Only the adds at 100 and 171 made records.
  EXPECT_EQ(list_length(store_ref(s, "EventList")), 2);
  // Another text is unaffected, and the gray list keeps entries oldest first.
  at(300.0);
  store_event_add(s, 3, "a");
  at(310.0);
  store_event_add(s, 3, "b");
  EXPECT_TRUE(same(store_ref(s, "EventGrayList"), L({L({300.0, "a"}), L({310.0, "b"})})));
}

// The predicate answers whether the text was already listed, listing it with the given time when
// it was not. At 75 the entry for x is 65 s old: it is removed, yet the answer is still true,
// while y, 45 s old, stays.
TEST_F(StoreEvents, GraylistedPredicateRewritesTheList) {
  EXPECT_FALSE(event::graylisted_p(s, Value("x"), 10.0));
  EXPECT_TRUE(event::graylisted_p(s, Value("x"), 20.0));
  EXPECT_FALSE(event::graylisted_p(s, Value("y"), 30.0));
  EXPECT_TRUE(same(store_ref(s, "EventGrayList"), L({L({10.0, "x"}), L({30.0, "y"})})));
  EXPECT_TRUE(event::graylisted_p(s, Value("x"), 75.0));
  EXPECT_TRUE(same(store_ref(s, "EventGrayList"), L({L({30.0, "y"})})));
}

// Added in this order, the list from head to tail is 200, 160, 140, 170. The walk stops at 140,
// the first record older than the bound, so 170 is never reached. A record at exactly the bound is
// included.
TEST_F(StoreEvents, ListNewStopsAtTheFirstOlderRecord) {
  for (double t : {170.0, 140.0, 160.0, 200.0}) {
    at(t);
    store_event_add(s, 1, t);
  }
  EXPECT_TRUE(same(store_event_listnew(s, 150.0), L({L({200.0, "200", 1}), L({160.0, "160", 1})})));
  EXPECT_EQ(list_length(store_event_listnew(s)), 4);
  EXPECT_TRUE(same(store_event_listnew(s, 200.0), L({L({200.0, "200", 1})})));
  EXPECT_EQ(w(store_event_listnew(s, 201.0)), "()");
}

// Clearing stamps EventList with the current time, 110, and keeps the gray list, so a level-2
// repeat of "x" within sixty seconds is still suppressed afterwards.
TEST_F(StoreEvents, ClearEmptiesEventsButNotTheGrayList) {
  at(100.0);
  store_event_add(s, 2, "x");
  at(110.0);
  store_event_clear(s);
  EXPECT_EQ(w(store_ref(s, "EventList")), "()");
  EXPECT_EQ(store_timestamp(s, "EventList"), 110.0);
  EXPECT_EQ(w(store_event_listnew(s)), "()");
  EXPECT_EQ(w(store_listcat(s, "event")), "()");
  EXPECT_TRUE(same(store_ref(s, "EventGrayList"), L({L({100.0, "x"})})));
  EXPECT_TRUE(store_event_add(s, 2, "x").is_void());
}

using StoreRaw = StoreTest;

// The length counts the bytes appended since the last clear. A clear leaves the old bytes in the
// raw table until the next append replaces them with a new buffer, and anything but a byte vector
// raises Error.
TEST_F(StoreRaw, LengthCountsOnlyWhileCollecting) {
  EXPECT_EQ(store_raw_length(s, "r"), 0);
  store_raw_append(s, "r", Value::u8vector({1, 2, 3}));
  store_raw_append(s, "r", Value::u8vector({4, 5, 6, 7}));
  EXPECT_EQ(store_raw_length(s, "r"), 7);
  store_raw_clear(s, "r");
  EXPECT_EQ(store_raw_length(s, "r"), 0);
  EXPECT_EQ(w(table_ref(store_rawtable(s), "r")), "#u8(1 2 3 4 5 6 7)");
  store_raw_append(s, "r", Value::u8vector({9}));
  EXPECT_EQ(w(table_ref(store_rawtable(s), "r")), "#u8(9)");
  EXPECT_THROW(store_raw_append(s, "r", Value("text")), Error);
}

// A dispatch sets each buffer as a store key and files it under "raw" in first-append order (r
// before q), then restarts the lengths at zero. An optional second argument names the category
// instead.
TEST_F(StoreRaw, DispatchPublishesTheBuffersAndStartsNewOnes) {
  store_raw_append(s, "r", Value::u8vector({1, 2, 3}));
  store_raw_append(s, "q", Value::u8vector({8}));
  store_raw_append(s, "r", Value::u8vector({4, 5, 6, 7}));
  store_raw_dispatch(s);
  EXPECT_EQ(w(store_ref(s, "r")), "#u8(1 2 3 4 5 6 7)");
  EXPECT_EQ(w(store_listcat(s, "raw")), "((\"r\" #u8(1 2 3 4 5 6 7)) (\"q\" #u8(8)))");
  EXPECT_EQ(store_raw_length(s, "r"), 0);
  store_raw_append(s, "r", Value::u8vector({10}));
  EXPECT_EQ(store_raw_length(s, "r"), 1);
  EXPECT_EQ(w(store_ref(s, "r")), "#u8(1 2 3 4 5 6 7)") << "the published value is not the new buffer";
  store_raw_dispatch(s, "dump");
  EXPECT_EQ(w(store_listcat(s, "dump")), "((\"r\" #u8(10)))");
}
