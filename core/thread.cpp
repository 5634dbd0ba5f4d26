#include "core/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/fatal.h"

namespace tavimo {

namespace {

using Clock = std::chrono::steady_clock;

// The runtime lock: threads get it in the order in which they asked. A thread that lets it go
// hands it straight to the longest waiter and wakes that one alone: a crowd of waiting threads
// costs one wake-up per hand-over, not one per waiting thread.
struct RuntimeLock {
  struct Waiter {
    std::condition_variable cv;
    bool granted = false;
  };
  std::mutex m;
  bool held = false;
  std::deque<Waiter*> queue;

  void acquire() {
    std::unique_lock<std::mutex> l(m);
    if (!held) {
      held = true;
      return;
    }
    wait_turn(l);
  }
  void release() {
    std::lock_guard<std::mutex> l(m);
    hand_over();
  }
  // Passes the lock on and queues up again in one step, so that the caller runs again only after
  // every thread that was waiting has had its turn.
  void requeue() {
    std::unique_lock<std::mutex> l(m);
    if (queue.empty()) return;
    hand_over();
    wait_turn(l);
  }

 private:
  void wait_turn(std::unique_lock<std::mutex>& l) {
    Waiter w;
    queue.push_back(&w);
    w.cv.wait(l, [&] { return w.granted; });
  }
  // With m held: the lock goes to the first waiter, or is free when nobody waits.
  void hand_over() {
    if (queue.empty()) {
      held = false;
      return;
    }
    Waiter* next = queue.front();
    queue.pop_front();
    next->granted = true;
    next->cv.notify_one();
  }
};

// Never destroyed: threads may still wait for it while the process ends.
RuntimeLock& runtime() {
  static auto* lock = new RuntimeLock;
  return *lock;
}

thread_local bool t_held = false;

void acquire_runtime() {
  runtime().acquire();
  t_held = true;
}
void release_runtime() {
  t_held = false;
  runtime().release();
}

struct MutexState;

// Everything but the parking fields is read and written only under the runtime lock.
struct ThreadState {
  Value name;
  bool safe = false;  // made by make_safe_thread
  Thunk body;
  bool started = false;
  bool done = false;
  bool terminated = false;  // ended (or never ran) because of thread_terminate
  Value result;
  std::deque<Value> mailbox;
  std::vector<std::shared_ptr<ThreadState>> joiners;
  std::vector<std::shared_ptr<MutexState>> owned;
  std::atomic<bool> terminate_requested{false};

  // Parking: a blocked thread waits here, with the runtime lock given up, until it is signalled.
  std::mutex park_m;
  std::condition_variable park_cv;
  bool signal = false;
};

struct MutexState {
  std::shared_ptr<ThreadState> owner;
  std::deque<std::shared_ptr<ThreadState>> waiters;
};

thread_local std::shared_ptr<ThreadState> t_self;

bool is_main_thread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

ThreadState& self() {
  if (!t_self) {
    t_self = std::make_shared<ThreadState>();
    t_self->name = is_main_thread() ? sym("primordial") : sym("unnamed_thread");
    t_self->started = true;
  }
  return *t_self;
}
std::shared_ptr<ThreadState> self_ptr() {
  self();
  return t_self;
}

void unpark(ThreadState& t) {
  {
    std::lock_guard<std::mutex> l(t.park_m);
    t.signal = true;
  }
  t.park_cv.notify_one();
}

// A thread that is already unwinding (a destructor waits, say) is not stopped a second time: its
// blocking points behave as usual until the unwinding is over.
bool ending(ThreadState& t) { return t.safe && t.terminate_requested.load() && std::uncaught_exceptions() == 0; }

void check_terminate(ThreadState& t) {
  if (ending(t)) throw ThreadTerminated{};
}

// Gives the runtime lock up until the thread is signalled, asked to terminate or the deadline
// passes, then takes it back. The caller holds the runtime lock and checks its condition again.
void park(ThreadState& t, std::optional<Clock::time_point> deadline) {
  release_runtime();
  {
    std::unique_lock<std::mutex> l(t.park_m);
    bool stoppable = t.safe && std::uncaught_exceptions() == 0;
    auto ready = [&] { return t.signal || (stoppable && t.terminate_requested.load()); };
    if (deadline) {
      t.park_cv.wait_until(l, *deadline, ready);
    } else {
      t.park_cv.wait(l, ready);
    }
    t.signal = false;
  }
  acquire_runtime();
}

std::optional<Clock::time_point> deadline_after(double seconds) {
  if (!(seconds < FOREVER)) return std::nullopt;
  if (seconds <= 0) return Clock::now();
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool passed(const std::optional<Clock::time_point>& deadline) { return deadline && Clock::now() >= *deadline; }

std::shared_ptr<ThreadState> thread_of(const Value& v) { return v.opaque_as<ThreadState>("thread"); }
std::shared_ptr<MutexState> mutex_of(const Value& v) { return v.opaque_as<MutexState>("mutex"); }

// Unlocks m, handing it to its first waiter.
void hand_over(const std::shared_ptr<MutexState>& m) {
  m->owner.reset();
  if (m->waiters.empty()) return;
  m->owner = m->waiters.front();
  m->waiters.pop_front();
  m->owner->owned.push_back(m);
  unpark(*m->owner);
}

// Runs under the runtime lock when a thread's body has finished or been ended.
void finish(ThreadState& t) {
  auto owned = std::move(t.owned);
  t.owned.clear();
  for (auto& m : owned) hand_over(m);
  t.body = nullptr;
  t.mailbox.clear();
  t.done = true;
  for (auto& j : t.joiners) unpark(*j);
  t.joiners.clear();
}

void run_thread(std::shared_ptr<ThreadState> t) {
  rt::Lock lock;
  t_self = t;
  try {
    check_terminate(*t);
    Value r = t->body();
    t->result = std::move(r);
  } catch (const ThreadTerminated&) {
    t->terminated = true;
  } catch (...) {
    exception_handler(std::current_exception());
  }
  finish(*t);
  // Drop this thread's references while the lock is still held, so that the values they keep
  // alive are never released outside it.
  t_self.reset();
  t.reset();
}

}  // namespace

namespace rt {

Lock::Lock() : owns_(!t_held) {
  if (owns_) acquire_runtime();
}
Lock::~Lock() {
  if (owns_) release_runtime();
}
bool held() { return t_held; }

}  // namespace rt

namespace detail {

Value make_safe_thread(Thunk body, const Value& name) {
  rt::Lock lock;
  auto t = std::make_shared<ThreadState>();
  t->name = name.is_absent() ? sym("unnamed_thread") : name;
  t->safe = true;
  t->body = std::move(body);
  return Value::opaque(t, "thread");
}

void check_terminate() {
  if (t_self) check_terminate(*t_self);
}

Unlocked::Unlocked() : was_held_(t_held) {
  if (was_held_) release_runtime();
}
Unlocked::~Unlocked() { end(); }
void Unlocked::end() {
  if (was_held_ && !t_held) acquire_runtime();
  was_held_ = false;
}

}  // namespace detail

Value make_safe_thread(const Value& proc, std::span<const Value> rest) {
  if (!proc.is_procedure()) raise("make-safe-thread: procedure expected, got " + write(proc));
  Value name = rest.size() == 1 ? rest[0] : Value::absent();
  return detail::make_safe_thread([proc] { return proc(); }, name);
}

Value thread_start(const Value& thread) {
  rt::Lock lock;
  auto t = thread_of(thread);
  if (!t->safe) raise("thread-start!: not a thread made by make-safe-thread");
  if (t->done) return thread;  // terminated before it was started
  if (t->started) raise("thread-start!: thread already started");
  t->started = true;
  std::thread(run_thread, t).detach();
  return thread;
}

Value thread_join(const Value& thread, double timeout, const Value& timeout_value) {
  rt::Lock lock;
  auto t = thread_of(thread);
  ThreadState& me = self();
  if (t.get() == &me) raise("thread-join!: a thread cannot wait for itself");
  auto deadline = deadline_after(timeout);
  for (;;) {
    check_terminate(me);
    if (t->done) {
      if (t->terminated) raise("thread-join!: thread was terminated");
      return t->result;
    }
    if (passed(deadline)) return timeout_value;
    if (std::find(t->joiners.begin(), t->joiners.end(), t_self) == t->joiners.end()) t->joiners.push_back(t_self);
    park(me, deadline);
  }
}

void thread_sleep(double seconds) {
  if (!(seconds > 0)) {
    thread_yield();
    return;
  }
  rt::Lock lock;
  ThreadState& me = self();
  auto deadline = deadline_after(seconds);
  for (;;) {
    check_terminate(me);
    if (passed(deadline)) return;
    park(me, deadline);
  }
}

void thread_yield() {
  rt::Lock lock;
  ThreadState& me = self();
  check_terminate(me);
  runtime().requeue();
  check_terminate(me);
}

void thread_send(const Value& thread, Value msg) {
  rt::Lock lock;
  auto t = thread_of(thread);
  if (t->done) return;  // nobody will ever read it
  t->mailbox.push_back(std::move(msg));
  unpark(*t);
}

Value thread_receive(double timeout, const Value& dflt) {
  rt::Lock lock;
  ThreadState& me = self();
  auto deadline = deadline_after(timeout);
  for (;;) {
    check_terminate(me);
    if (!me.mailbox.empty()) {
      Value m = std::move(me.mailbox.front());
      me.mailbox.pop_front();
      return m;
    }
    if (passed(deadline)) return dflt;
    park(me, deadline);
  }
}

void thread_terminate(const Value& thread) {
  rt::Lock lock;
  auto t = thread_of(thread);
  if (!t->safe) raise("thread-terminate!: cannot terminate " + display(t->name));
  if (t->done) return;
  t->terminate_requested = true;
  if (t.get() == t_self.get()) throw ThreadTerminated{};
  if (!t->started) {
    t->terminated = true;
    finish(*t);
    return;
  }
  unpark(*t);
}

Value current_thread() {
  rt::Lock lock;
  return Value::opaque(self_ptr(), "thread");
}

Value thread_name(const Value& thread) {
  rt::Lock lock;
  return thread_of(thread)->name;
}

Value current_thread_name() {
  rt::Lock lock;
  return self().name;
}

bool thread_p(const Value& v) { return v.is_opaque() && v.opaque_type() == "thread"; }

Value make_mutex() { return Value::opaque(std::make_shared<MutexState>(), "mutex"); }

bool mutex_p(const Value& v) { return v.is_opaque() && v.opaque_type() == "mutex"; }

void mutex_lock(const Value& mutex) {
  rt::Lock lock;
  auto m = mutex_of(mutex);
  auto me = self_ptr();
  if (m->owner == me) raise("mutex-lock!: mutex already locked by this thread");
  if (!m->owner) {
    m->owner = me;
    me->owned.push_back(m);
    return;
  }
  // Only a lock that has to wait is a blocking point.
  check_terminate(*me);
  m->waiters.push_back(me);
  for (;;) {
    try {
      park(*me, std::nullopt);
      check_terminate(*me);
    } catch (...) {
      // Ended while waiting: leave the queue. When the mutex was handed over meanwhile, it is in
      // `owned` and is passed on when the thread finishes.
      auto it = std::find(m->waiters.begin(), m->waiters.end(), me);
      if (it != m->waiters.end()) m->waiters.erase(it);
      throw;
    }
    if (m->owner == me) return;
  }
}

bool mutex_try_lock(const Value& mutex) {
  rt::Lock lock;
  auto m = mutex_of(mutex);
  auto me = self_ptr();
  if (m->owner) return false;
  m->owner = me;
  me->owned.push_back(m);
  return true;
}

void mutex_unlock(const Value& mutex) {
  rt::Lock lock;
  auto m = mutex_of(mutex);
  auto me = self_ptr();
  if (m->owner != me) raise("mutex-unlock!: mutex not locked by this thread");
  auto it = std::find(me->owned.begin(), me->owned.end(), m);
  if (it != me->owned.end()) me->owned.erase(it);
  hand_over(m);
}

}  // namespace tavimo
