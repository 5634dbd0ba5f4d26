/*
 * Tests the core store API on fresh named stores with a hand-stepped clock. Each entry pairs a
 * value with its write time, keys compare structurally and exactly, and categories file keys in
 * first-set order. Timed reads and expiry count an age exactly at the limit as fresh. An unknown
 * store answers false, and only store_timestamp logs for it. LogCapture gathers log lines, and
 * finishes_while_locked checks that a call waits for the global store lock, which is not
 * re-entrant.
 */
#include "store/store.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/log.h"
#include "core/number.h"
#include "core/thread.h"
#include "store_fixture.h"

using namespace tavimo;
using namespace tavimo::testing;

namespace {

// Collects the log lines written while it lives.
struct LogCapture {
  // Each line is kept as a (type, message) pair, for example ("ERROR", "store-timestamp: ...").
  std::vector<std::pair<std::string, std::string>> lines;
  LogCapture() {
    // The sink captures this, so the destructor must reset the sink before the vector goes away.
    log_set_sink([this](const std::string& type, const std::string& msg) { lines.emplace_back(type, msg); });
  }
  ~LogCapture() { log_set_sink(nullptr); }
};

// Runs f in another thread while this thread holds the store lock; answers whether f finished
// before the lock was given back (it must not, when f takes the lock).
template <class F>
bool finishes_while_locked(F f, double seconds = 0.05) {
  rt::Lock runtime;
  bool done = false;
  // The lock is taken before the thread starts, so a call that needs it cannot slip in first.
  store::grab();
  // The lambda holds f and done by reference; joining before returning keeps both alive for it.
  Value t = thread_start(make_safe_thread([&] {
    f();
    done = true;
  }));
  // Lets the other thread run as far as it can: a short while for a call that must wait, up to
  // the whole time for one that must not.
  for (double waited = 0; !done && waited < seconds; waited += 0.01) thread_sleep(0.01);
  // The answer must be read before release, since after release a waiting call finishes too.
  bool early = done;
  store::release();
  thread_join(t);
  // After the join every call must have finished, blocked or not.
  EXPECT_TRUE(done);
  return early;
}

}  // namespace

using StoreCore = StoreTest;

// The StoreID key holds the name. Making the store again returns its name and keeps both its data
// and StoreID's time, 1000.0, not 2000.0.
TEST_F(StoreCore, MakeStoreHoldsItsNameAndKeepsAnExistingStore) {
  EXPECT_EQ(w(store_ref(s, "StoreID")), "\"" + name + "\"");
  EXPECT_EQ(store_timestamp(s, "StoreID"), 1000.0);
  store_set(s, "k", 7);
  at(2000.0);
  EXPECT_TRUE(same(make_store(s), s));
  EXPECT_EQ(w(store_ref(s, "k")), "7");
  EXPECT_EQ(store_timestamp(s, "StoreID"), 1000.0);
  bool listed = false;
  for (auto& n : list_to_vector(store_list())) listed = listed || equal(n, s);
  EXPECT_TRUE(listed);
}

// A set answers truthy and replaces the value and the time together.
TEST_F(StoreCore, SetWritesValueAndTimeAndReplacesWholeEntry) {
  EXPECT_TRUE(store_set(s, "hr", 72).truthy());
  EXPECT_EQ(store_timestamp(s, "hr"), 1000.0);
  at(1005.5);
  store_set(s, "hr", list({Value(80), Value("bpm")}));
  EXPECT_EQ(w(store_ref(s, "hr")), "(80 \"bpm\")");
  EXPECT_EQ(store_timestamp(s, "hr"), 1005.5);
  // Keys compare structurally: a fresh string with the same characters finds the entry, and
  // exactness counts.
  store_set(s, 1, "one");
  // 1 and 1.0 are different keys because exactness counts, yet a freshly built "hr" string still
  // finds its entry.
  store_set(s, 1.0, "one point zero");
  EXPECT_EQ(w(store_ref(s, Value(std::string("hr")))), "(80 \"bpm\")");
  EXPECT_EQ(w(store_ref(s, 1)), "\"one\"");
  EXPECT_EQ(w(store_ref(s, 1.0)), "\"one point zero\"");
}

// Every write makes a new entry, even of the same value at the same time; reading keeps it.
TEST_F(StoreCore, EntryIsNewAfterEveryWrite) {
  // An entry is a (value . time) pair, written here as "((1 2) . 1000.0)".
  Value list_value = list({Value(1), Value(2)});
  store_set(s, "l", list_value);
  Value first = store_entry(s, "l");
  EXPECT_EQ(w(first), "((1 2) . 1000.0)");
  store_ref(s, "l");
  EXPECT_TRUE(store_entry(s, "l").identical(first));
  store_set(s, "l", list_value);
  Value second = store_entry(s, "l");
  EXPECT_FALSE(second.identical(first));
  store_update(s, "l", [](const Value& v) { return v; });
  // Even an update that returns the old value unchanged makes a new pair, and its car is the very
  // same list object.
  EXPECT_FALSE(store_entry(s, "l").identical(second));
  EXPECT_TRUE(store_entry(s, "l").car().identical(list_value));
  store_clear(s, "l");
  // A cleared key, or a key in a store that does not exist, has no entry and gives false.
  EXPECT_FALSE(store_entry(s, "l").truthy());
  EXPECT_FALSE(store_entry(Value("no such store"), "l").truthy());
}

// Setting false works as a clear and answers void: reads give the default, the timestamp reads
// 0.0, and the key leaves both the data table and its categories.
TEST_F(StoreCore, SettingFalseRemovesTheKeyFromDataAndCategories) {
  store_set(s, "k", 1, "c");
  Value r = store_set(s, "k", false);
  EXPECT_TRUE(r.is_void());
  EXPECT_EQ(w(store_ref(s, "k", 5)), "5");
  EXPECT_EQ(store_timestamp(s, "k"), 0.0);
  EXPECT_EQ(w(store_listcat(s, "c")), "()");
  EXPECT_FALSE(table_has(store_datatable(s), "k"));
}

// Each call here must answer false without logging, including setnew with false. Only
// store_timestamp then logs a single ERROR line, and it answers 0.0.
TEST_F(StoreCore, UnknownStoreAnswersFalseAndLogsOnlyForTimestamp) {
  Value ghost("no such store");
  LogCapture log;
  EXPECT_TRUE(store_ref(ghost, "k", 5).is_false());
  EXPECT_TRUE(store_timedref(ghost, "k", 5).is_false());
  EXPECT_TRUE(store_timedrefsec(ghost, "k", 10, 5).is_false());
  EXPECT_TRUE(store_set(ghost, "k", 1).is_false());
  EXPECT_TRUE(store_setnew(ghost, "k", 1).is_false());
  EXPECT_TRUE(store_setnew(ghost, "k", false).is_false());
  store_clear(ghost, "k");
  EXPECT_TRUE(store_p(ghost).is_false());
  for (auto f : {store_datatable, store_categorytable, store_wdatatable, store_wscalingtable, store_instancetable,
                 store_rawtable})
    EXPECT_TRUE(f(ghost).is_false());
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(store_timestamp(ghost, "k"), 0.0);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, "ERROR");
  EXPECT_EQ(log.lines[0].second, "store-timestamp: unknown store no such store");
  EXPECT_FALSE(store_p(Value("no such store")).truthy());
}

// A store made under the number 42 still has tables, but store_p accepts only string names. Its
// record is a six-slot vector whose slot 0 is the data table and slot 5 the raw table, compared by
// identity.
TEST_F(StoreCore, StorePredicateAcceptsOnlyStringNames) {
  make_store(42);
  EXPECT_FALSE(store_p(42).truthy());
  EXPECT_TRUE(store_p(Value(name)).is_vector());
  EXPECT_TRUE(store_datatable(42).is_table());
  Value rec = store_p(Value(name));
  ASSERT_EQ(rec.vec().size(), 6u);
  EXPECT_TRUE(eq(rec.vec()[0], store_datatable(s)));
  EXPECT_TRUE(eq(rec.vec()[5], store_rawtable(s)));
  EXPECT_EQ(table_length(store_instancetable(s)), 0);
}

// Traced: 30.5 s against a limit of 30.0 is stale, while 10.5 s against the exact rational 21/2 is
// fresh, so the limit is compared exactly and the bound is inclusive. A limit of 0 keeps only
// same-instant reads fresh.
TEST_F(StoreCore, TimedReadsCountAnEntryExactlyAtTheLimitAsFresh) {
  struct {
    double written, read;
    Value seconds;
    bool fresh;
  } cases[] = {
      {1000.0, 1000.0, Value(0), true},    {1000.0, 1000.001, Value(0), false},
      {1000.0, 1030.0, Value(30.0), true}, {1000.0, 1030.5, Value(30.0), false},
      {1000.0, 1010.0, Value(10), true},   {1000.0, 1010.5, num_div(Value(21), Value(2)), true},  // exact 21/2
  };
  for (auto& c : cases) {
    at(c.written);
    store_set(s, "v", "x");
    at(c.read);
    Value got = store_timedrefsec(s, "v", c.seconds, "stale");
    EXPECT_EQ(w(got), c.fresh ? "\"x\"" : "\"stale\"") << c.read - c.written << " s against " << w(c.seconds);
  }
  at(1000.0);
  store_set(s, "t", 1);
  at(1030.0);
  // store_timedref takes a default rather than a limit, and the entry is fresh at 30 s old but
  // stale at 30.5 s. Without a default it answers false, and an absent key gives the default.
  EXPECT_EQ(w(store_timedref(s, "t", 0)), "1");
  at(1030.5);
  EXPECT_EQ(w(store_timedref(s, "t", 0)), "0");
  EXPECT_TRUE(store_timedref(s, "t").is_false());
  EXPECT_EQ(w(store_timedref(s, "absent", 9)), "9");
}

// The comparison is structural: an equal list is not written, so the answer is false and the time
// stays 1000.0. Because 1.0 is not exactly 1, it is written, stamped 1100.0 and filed under "c".
TEST_F(StoreCore, SetNewWritesOnlyAChangedValue) {
  store_set(s, "l", list({Value(1), Value("a")}));
  at(1100.0);
  EXPECT_TRUE(store_setnew(s, "l", list({Value(1), Value("a")})).is_false());
  EXPECT_EQ(store_timestamp(s, "l"), 1000.0);
  store_set(s, "n", 1);
  EXPECT_TRUE(store_setnew(s, "n", 1.0, "c").truthy());
  EXPECT_EQ(w(store_ref(s, "n")), "1.0");
  EXPECT_EQ(store_timestamp(s, "n"), 1100.0);
  EXPECT_EQ(w(store_listcat(s, "c")), "((\"n\" 1.0))");
}

// Setting a key twice with the same category files it once. It keeps its first position, and one
// key can sit in several categories (a is in both c and d).
TEST_F(StoreCore, CategoriesKeepFirstSetOrderAndSurviveClearing) {
  store_set(s, "k", 1, "c");
  store_set(s, "k", 1, "c");
  EXPECT_EQ(w(store_listcat(s, "c")), "((\"k\" 1))");
  store_set(s, "b", 2, "c");
  store_set(s, "a", 3, "c");
  store_set(s, "a", 4, "d");
  store_set(s, "k", 5);  // no category: stays filed under c
  EXPECT_EQ(w(store_listcat(s, "c")), "((\"k\" 5) (\"b\" 2) (\"a\" 4))");
  EXPECT_EQ(w(store_listcat(s, "d")), "((\"a\" 4))");
  store_clear(s, "b");
  EXPECT_EQ(w(store_listcat(s, "c")), "((\"k\" 5) (\"a\" 4))");
  // A clear takes several keys and removes each one from every category. The category stays in the
  // category table, now empty.
  store_clear(s, "k", "a");
  EXPECT_EQ(w(store_listcat(s, "c")), "()");
  EXPECT_EQ(w(store_listcat(s, "d")), "()");
  EXPECT_TRUE(table_has(store_categorytable(s), "c"));
  EXPECT_EQ(w(store_listcat(s, "never")), "()");
}

// Clearing a category leaves the values in place, and a later set without that category does not
// file the key again.
TEST_F(StoreCore, ClearCatEmptiesTheListButKeepsEntries) {
  store_set(s, "x", 1, "c");
  store_clearcat(s, "c");
  EXPECT_EQ(w(store_listcat(s, "c")), "()");
  EXPECT_EQ(w(store_ref(s, "x")), "1");
  // The category only grows again through a set with it.
  store_set(s, "x", 2);
  EXPECT_EQ(w(store_listcat(s, "c")), "()");
  store_set(s, "x", 3, "c");
  EXPECT_EQ(w(store_listcat(s, "c")), "((\"x\" 3))");
  // Unlike most calls, which answer false for an unknown store, these two raise Error.
  EXPECT_THROW(store_listcat(Value("never made"), "c"), Error);
  EXPECT_THROW(store_clearcat(Value("never made"), "c"), Error);
}

// With a limit of 10 at 1000.0, a key set at 989.0 (11 s old) is cleared and the callback runs
// once, while the entry is still readable. A key set at 990.0 (exactly 10 s old) is kept and no
// call is made. An absent key triggers no call.
TEST_F(StoreCore, ClearExpiredRemovesStaleKeysAndCallsBackForThemOnly) {
  struct {
    const char* what;
    double set_at;  // < 0: the key is never set
    int calls;
    bool cleared;
  } cases[] = {
      {"11 seconds old", 989.0, 1, true},
      {"exactly 10 seconds old", 990.0, 0, false},
      {"absent", -1, 0, true},
  };
  for (auto& c : cases) {
    store_clear(s, "k");
    if (c.set_at >= 0) {
      at(c.set_at);
      store_set(s, "k", "v");
    }
    at(1000.0);
    std::vector<std::string> calls;
    // The callback takes exactly two arguments, the store name and the key, and reads the entry
    // through them.
    Value cb = Value::procedure("cb", 2, 2, [&](std::span<const Value> a) {
      calls.push_back(display(a[0]) + "/" + display(a[1]) + "/" + w(store_ref(a[0], a[1])));
      return Value(false);
    });
    store_clearexpired(s, 10, "k", cb);
    ASSERT_EQ(static_cast<int>(calls.size()), c.calls) << c.what;
    if (c.calls) {
      EXPECT_EQ(calls[0], name + "/k/\"v\"") << "the callback sees the entry before it goes";
    }
    EXPECT_EQ(store_ref(s, "k").is_false(), c.cleared) << c.what;
  }
  // A list of keys, checked one by one.
  at(900.0);
  store_set(s, "old", 1);
  at(995.0);
  store_set(s, "new", 2);
  at(1000.0);
  // Each key in the list is judged alone: "old" is 100 s old and goes, while "new" is 5 s old and
  // stays.
  store_clearexpired(s, 10, list({Value("old"), Value("new")}));
  EXPECT_TRUE(store_ref(s, "old").is_false());
  EXPECT_EQ(w(store_ref(s, "new")), "2");
}

// A clear with no keys returns without waiting for the lock. With a key, the holder's own call
// raises Error instead of blocking on itself.
TEST_F(StoreCore, ClearWithoutKeysTakesNoLock) {
  rt::Lock runtime;
  store::grab();
  EXPECT_NO_THROW(store_clear(s));
  // The lock is not re-entrant: with a key, the same thread's clear is refused.
  EXPECT_THROW(store_clear(s, "k"), Error);
  store::release();
}

// Each call must still be waiting when the lock is given back, so each answer must be false.
TEST_F(StoreCore, EveryTableAccessWaitsForTheLock) {
  store_set(s, "k", 1, "c");
  EXPECT_FALSE(finishes_while_locked([&] { store_listcat(s, "c"); }));
  EXPECT_FALSE(finishes_while_locked([&] { store_clearcat(s, "c"); }));
  EXPECT_FALSE(finishes_while_locked([&] { store_ref(s, "k"); }));
  EXPECT_FALSE(finishes_while_locked([&] { store_set(s, "k", 2); }));
  EXPECT_FALSE(finishes_while_locked([&] { store_clear(s, "k"); }));
  EXPECT_FALSE(finishes_while_locked([&] { store_timestamp(s, "k"); }));
  // Finding out that a store does not exist needs no lock.
  EXPECT_TRUE(finishes_while_locked([&] { store_set(Value("never made"), "k", 1); }, 30.0));
}

namespace tavimo::testing {
namespace {

// Update hands the old value to the function, stores the result with the current time and answers
// it.
TEST_F(StoreCore, UpdateChangesAKeyInOneStepAndStampsIt) {
  store_set(s, "list", L({Value(1)}));
  at(1005.0);
  Value seen;
  Value stored = store_update(s, Value("list"), [&seen](const Value& old) {
    seen = old;
    return Value::cons(Value(2), old);
  });
  EXPECT_TRUE(same(seen, L({Value(1)})));
  EXPECT_TRUE(same(stored, L({Value(2), Value(1)})));
  EXPECT_TRUE(same(store_ref(s, "list"), L({Value(2), Value(1)})));
  EXPECT_EQ(store_timestamp(s, "list"), 1005.0);
  // An absent key gives the default; a false answer removes the key.
  store_update(
      s, Value("fresh"), [](const Value& old) { return Value::cons(Value(9), old); }, Value::null());
  // The default here is the empty list, so the function sees it and the stored result is (9).
  EXPECT_TRUE(same(store_ref(s, "fresh"), L({Value(9)})));
  store_update(s, Value("fresh"), [](const Value&) { return Value(false); });
  EXPECT_FALSE(store_ref(s, "fresh").truthy());
  bool called = false;
  // For a store that does not exist, the function is never called and the answer is falsy.
  EXPECT_FALSE(store_update(Value("no such store"), Value("k"), [&called](const Value& v) {
                 called = true;
                 return v;
               }).truthy());
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tavimo::testing
