#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "core/thread.h"
#include "core/value.h"

using namespace tavimo;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Sets a flag when it goes out of scope, to see that a terminated thread unwinds.
struct Unwound {
  bool* flag;
  ~Unwound() { *flag = true; }
};

}  // namespace

// Two safe threads and the main thread update one table, a store in small, for thousands of
// rounds each, switching at every round. No update may be lost, no two rounds may overlap, and
// the thread sanitizer sees every access to the table ordered by the runtime lock.
TEST(Threads, TwoSafeThreadsAndTheMainThreadShareATable) {
  rt::Lock lock;
  constexpr int ROUNDS = 3000;
  Value store = Value::table();
  table_set(store, sym("total"), Value(0));
  std::vector<int> writers;  // who wrote each round, in order
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};

  auto round = [&](int who, int i) {
    if (inside.fetch_add(1) != 0) ++overlaps;
    int64_t total = table_ref(store, sym("total")).as_fixnum();
    table_set(store, list({Value(who), Value(i)}), Value(total));
    table_set(store, sym("total"), Value(total + 1));
    writers.push_back(who);
    inside.fetch_sub(1);
    thread_yield();
  };
  // Each thread reports that it runs and waits for the word to go, so that all three take part
  // from the first round on.
  Value main = current_thread();
  auto worker = [&](int who) {
    return [&, who] {
      thread_send(main, Value(who));
      thread_receive(FOREVER, Value::false_());
      for (int i = 0; i < ROUNDS; ++i) round(who, i);
    };
  };
  Value a = thread_start(make_safe_thread(worker(1), Value("a")));
  Value b = thread_start(make_safe_thread(worker(2), Value("b")));
  thread_receive(30, Value::false_());
  thread_receive(30, Value::false_());
  thread_send(a, sym("go"));
  thread_send(b, sym("go"));
  for (int i = 0; i < ROUNDS; ++i) round(0, i);
  thread_join(a);
  thread_join(b);

  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(table_ref(store, sym("total")).as_fixnum(), 3 * ROUNDS);
  EXPECT_EQ(table_length(store), 3 * ROUNDS + 1);
  std::set<int64_t> seen_totals;
  for (int who = 0; who < 3; ++who) {
    for (int i = 0; i < ROUNDS; ++i) {
      Value v = table_ref(store, list({Value(who), Value(i)}), Value::false_());
      ASSERT_TRUE(v.is_fixnum()) << who << " " << i;
      seen_totals.insert(v.as_fixnum());
    }
  }
  EXPECT_EQ(seen_totals.size(), static_cast<size_t>(3 * ROUNDS));  // every round saw a new total
  int switches = 0;
  for (size_t i = 1; i < writers.size(); ++i) switches += writers[i] != writers[i - 1];
  EXPECT_GE(switches, ROUNDS);  // the threads really took turns
}

TEST(Threads, AThreadRunsOnlyWhileTheMainThreadBlocks) {
  rt::Lock lock;
  int steps = 0;
  bool stop = false;
  Value t = thread_start(make_safe_thread([&] {
    while (!stop) {
      ++steps;
      thread_yield();
    }
  }));
  // Waiting outside the system keeps the runtime lock: the thread cannot run.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(steps, 0);
  auto t0 = std::chrono::steady_clock::now();
  thread_sleep(0.05);
  EXPECT_GE(seconds_since(t0), 0.05);
  EXPECT_GT(steps, 0);
  stop = true;
  thread_join(t);
}

TEST(Threads, NamesOfThreads) {
  rt::Lock lock;
  EXPECT_TRUE(eq(current_thread_name(), sym("primordial")));
  EXPECT_TRUE(eq(thread_name(current_thread()), sym("primordial")));

  Value proc = Value::procedure("body", 0, 0, [](std::span<const Value>) { return current_thread_name(); });
  Value one[] = {Value("comms")};
  Value two[] = {Value("comms"), Value(5)};
  struct Case {
    Value thread;
    std::string name;
  } cases[] = {
      {make_safe_thread([] { return current_thread_name(); }, Value("comms")), "comms"},
      {make_safe_thread([] { return current_thread_name(); }, sym("server")), "server"},
      {make_safe_thread([] { return current_thread_name(); }), "unnamed_thread"},
      {make_safe_thread(proc, {}), "unnamed_thread"},
      {make_safe_thread(proc, one), "comms"},
      {make_safe_thread(proc, two), "unnamed_thread"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(display(thread_name(c.thread)), c.name);
    EXPECT_EQ(display(thread_join(thread_start(c.thread))), c.name);
  }
  EXPECT_TRUE(eq(thread_name(cases[2].thread), sym("unnamed_thread")));
}

TEST(Threads, StartingTwiceIsAnError) {
  rt::Lock lock;
  Value t = thread_start(make_safe_thread([] {}));
  EXPECT_THROW(thread_start(t), Error);
  EXPECT_TRUE(thread_join(t).is_void());
  EXPECT_THROW(make_safe_thread(Value(5), {}), Error);
}

TEST(Threads, ReceiveGivesTheDefaultAfterItsTimeOut) {
  rt::Lock lock;
  EXPECT_TRUE(eq(thread_receive(0, sym("none")), sym("none")));
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(eq(thread_receive(0.05, sym("none")), sym("none")));
  EXPECT_GE(seconds_since(t0), 0.05);
  thread_send(current_thread(), Value(7));
  EXPECT_EQ(thread_receive(0, Value::false_()).as_fixnum(), 7);
}

TEST(Threads, MessagesArriveInOrderAndWakeTheReceiver) {
  rt::Lock lock;
  Value main = current_thread();
  Value echo = make_safe_thread([main] {
    int64_t count = 0;
    for (;;) {
      Value m = thread_receive(FOREVER, Value::false_());
      if (eq(m, sym("stop"))) return Value(count);
      ++count;
      thread_send(main, Value(m.as_fixnum() * 2));
    }
  });
  // Messages sent before the thread runs wait in its queue.
  thread_send(echo, Value(1000));
  thread_send(echo, Value(1001));
  thread_start(echo);
  EXPECT_EQ(thread_receive(30, Value::false_()).as_fixnum(), 2000);
  EXPECT_EQ(thread_receive(30, Value::false_()).as_fixnum(), 2002);
  for (int i = 0; i < 500; ++i) {
    thread_send(echo, Value(i));
    Value r = thread_receive(30, Value::false_());
    ASSERT_TRUE(r.is_fixnum());
    ASSERT_EQ(r.as_fixnum(), 2 * i);
  }
  thread_send(echo, sym("stop"));
  EXPECT_EQ(thread_join(echo).as_fixnum(), 502);
}

TEST(Threads, JoinGivesTheTimeoutValueWhileTheThreadRuns) {
  rt::Lock lock;
  Value t = thread_start(make_safe_thread([] { return thread_receive(FOREVER, Value::false_()); }));
  EXPECT_TRUE(eq(thread_join(t, 0.02, sym("late")), sym("late")));
  thread_send(t, Value("done"));
  EXPECT_EQ(display(thread_join(t, 30, sym("late"))), "done");
}

TEST(Threads, BlockingRunsWithTheLockGivenUp) {
  rt::Lock lock;
  std::promise<void> ran;
  std::future<void> ran_f = ran.get_future();
  Value t = thread_start(make_safe_thread([&] { ran.set_value(); }));
  // The thread needs the runtime lock to run; it gets it only because the wait gives it up.
  auto status = blocking([&] {
    EXPECT_FALSE(rt::held());
    return ran_f.wait_for(std::chrono::seconds(30));
  });
  EXPECT_EQ(status, std::future_status::ready);
  EXPECT_TRUE(rt::held());
  EXPECT_THROW(blocking([] { raise("socket closed"); }), Error);
  EXPECT_TRUE(rt::held());
  thread_join(t);
}

TEST(Threads, TerminateEndsAThreadAtItsBlockingPoint) {
  rt::Lock lock;
  Value main = current_thread();
  Value busy = make_mutex();  // held by the main thread throughout
  mutex_lock(busy);
  struct Case {
    const char* what;
    std::function<void()> wait;
  } cases[] = {
      {"receive", [] { thread_receive(FOREVER, Value::false_()); }},
      {"sleep", [] { thread_sleep(1000); }},
      {"join", [] { thread_join(thread_start(make_safe_thread([] { thread_sleep(0.2); }))); }},
      {"mutex", [busy] { MutexGuard g(busy); }},
      {"blocking", [] { blocking([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool unwound = false;
    bool went_on = false;
    bool caught_as_error = false;
    Value m = make_mutex();
    Value t = thread_start(make_safe_thread([&] {
      Unwound u{&unwound};
      mutex_lock(m);
      thread_send(main, sym("waiting"));  // the main thread runs again once this one blocks
      try {
        c.wait();
      } catch (const Error&) {
        caught_as_error = true;
      }
      went_on = true;
    }));
    EXPECT_TRUE(eq(thread_receive(30, Value::false_()), sym("waiting")));
    thread_terminate(t);
    EXPECT_THROW(thread_join(t, 30), Error);
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(went_on);
    EXPECT_FALSE(caught_as_error);
    // The mutex it held was unlocked when it ended.
    EXPECT_TRUE(mutex_try_lock(m));
    mutex_unlock(m);
  }
  // The thread that was ended while waiting for `busy` left its queue.
  mutex_unlock(busy);
  EXPECT_TRUE(mutex_try_lock(busy));
  mutex_unlock(busy);
}

TEST(Threads, TerminateBeforeStartAndOfItself) {
  rt::Lock lock;
  bool ran = false;
  Value never = make_safe_thread([&] { ran = true; });
  thread_terminate(never);
  thread_start(never);
  EXPECT_THROW(thread_join(never, 30), Error);
  EXPECT_FALSE(ran);

  bool after = false;
  Value self = thread_start(make_safe_thread([&] {
    thread_terminate(current_thread());
    after = true;
  }));
  EXPECT_THROW(thread_join(self, 30), Error);
  EXPECT_FALSE(after);

  Value done = thread_start(make_safe_thread([] { return Value(3); }));
  EXPECT_EQ(thread_join(done).as_fixnum(), 3);
  thread_terminate(done);  // already ended: nothing changes
  EXPECT_EQ(thread_join(done).as_fixnum(), 3);

  EXPECT_THROW(thread_terminate(current_thread()), Error);  // the main thread is not a safe thread
}

// Clean-up code that runs while a terminated thread unwinds may still wait and log.
TEST(Threads, DestructorsMayBlockWhileATerminatedThreadUnwinds) {
  rt::Lock lock;
  Value main = current_thread();
  struct Farewell {
    Value main;
    ~Farewell() {
      thread_sleep(0.01);
      thread_send(main, Value(thread_receive(0.01, Value("waited"))));
    }
  };
  Value t = thread_start(make_safe_thread([main] {
    Farewell f{main};
    thread_send(main, sym("ready"));
    thread_sleep(1000);
  }));
  EXPECT_TRUE(eq(thread_receive(30, Value::false_()), sym("ready")));
  thread_terminate(t);
  EXPECT_EQ(display(thread_receive(30, Value::false_())), "waited");
  EXPECT_THROW(thread_join(t, 30), Error);
}

// Each round reads the counter, gives the others a turn and writes it back: without the mutex
// the turns would lose updates.
TEST(Threads, AMutexKeepsWorkWholeAcrossBlockingPoints) {
  rt::Lock lock;
  constexpr int ROUNDS = 400;
  Value m = make_mutex();
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < ROUNDS; ++i) {
      MutexGuard g(m);
      int v = counter;
      thread_yield();
      counter = v + 1;
    }
  };
  Value a = thread_start(make_safe_thread(work));
  Value b = thread_start(make_safe_thread(work));
  work();
  thread_join(a);
  thread_join(b);
  EXPECT_EQ(counter, 3 * ROUNDS);
}

TEST(Threads, AMutexPassesToItsWaitersInOrder) {
  rt::Lock lock;
  Value m = make_mutex();
  Value main = current_thread();
  std::vector<std::string> order;
  mutex_lock(m);
  std::vector<Value> threads;
  for (const char* name : {"a", "b", "c"}) {
    Value t = thread_start(make_safe_thread([&, name] {
      thread_send(main, Value(name));  // the main thread runs again only once this one waits
      MutexGuard g(m);
      order.push_back(name);
    }));
    threads.push_back(t);
    EXPECT_EQ(display(thread_receive(30, Value::false_())), name);
  }
  EXPECT_FALSE(mutex_try_lock(m));  // already held by this thread: no second lock
  mutex_unlock(m);
  for (auto& t : threads) thread_join(t);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Threads, MutexMisuseIsAnError) {
  rt::Lock lock;
  Value m = make_mutex();
  EXPECT_THROW(mutex_unlock(m), Error);
  mutex_lock(m);
  EXPECT_THROW(mutex_lock(m), Error);
  Value other = thread_start(make_safe_thread([m] {
    try {
      mutex_unlock(m);
    } catch (const Error&) {
      return Value(true);
    }
    return Value(false);
  }));
  EXPECT_TRUE(thread_join(other).truthy());
  mutex_unlock(m);
  EXPECT_THROW(mutex_lock(Value(1)), Error);
}
