// Lightweight threads, mutexes and message waits.
//
// Every background activity of the system (the communication thread, server connections) is a
// thread of its own, but system code runs only while its thread holds the one runtime lock. So
// exactly one thread, the main thread included, runs system code at any moment, and values,
// tables and stores need no locks of their own. A thread gives the runtime lock up only at a
// blocking point and takes it back before it returns from there:
//   thread_sleep, thread_yield, thread_receive, thread_join, mutex_lock (when it has to wait),
//   and any wait wrapped in `blocking` (socket waits, the window host's sleep and message pump).
// Between two blocking points a thread is never interrupted by another thread of the system.
// Threads that wait for the runtime lock get it in the order in which they asked for it.
//
// The main thread holds the lock like any other: the process entry takes it with an `rt::Lock`
// before the system starts and keeps it for the whole run, and the window host wraps its sleep and
// its message pump in `blocking`, which is when the other threads run. A test that starts threads
// does the same: an `rt::Lock` at the top of the test body, and a blocking call (thread_join,
// thread_sleep, thread_receive) wherever the main thread waits for the others.
//
// The functions below take the runtime lock themselves when the caller does not hold it, so they
// may also be called from a thread outside the system; a caller that does not hold the lock must
// not touch shared values, though.
//
// Termination: thread_terminate asks a thread to end. It ends at its next blocking point (at once
// when it is blocked) by unwinding with ThreadTerminated: destructors run, and every mutex it still
// holds is unlocked when it ends. Code that catches everything (`catch (...)`) must rethrow it.
// While it unwinds, its blocking points work as usual, so destructors may still log or wait.
//
// Errors that a safe thread does not catch end the process through the fatal-error handler
// (core/fatal.h): the two ERROR lines in the log, then a non-zero exit status.
#pragma once

#include <concepts>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "core/value.h"

namespace tavimo {

namespace rt {

// Holds the runtime lock for its lifetime; a no-op when the calling thread holds it already.
class Lock {
 public:
  Lock();
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  bool owns_;
};

// Whether the calling thread holds the runtime lock.
bool held();

}  // namespace rt

// Thrown at a blocking point of a thread that has been asked to terminate. It is not an Error:
// handlers for errors do not stop it.
struct ThreadTerminated {};

// Wait without end, for the time-outs below.
inline constexpr double FOREVER = std::numeric_limits<double>::infinity();

using Thunk = std::function<Value()>;

namespace detail {
Value make_safe_thread(Thunk body, const Value& name);
void check_terminate();
// Gives the runtime lock up for its lifetime when the calling thread holds it.
class Unlocked {
 public:
  Unlocked();
  ~Unlocked();
  void end();  // takes the lock back now instead of at the end of the scope
  Unlocked(const Unlocked&) = delete;
  Unlocked& operator=(const Unlocked&) = delete;

 private:
  bool was_held_;
};
}  // namespace detail

// A callable of no arguments that returns a Value or nothing (a procedure value has its own
// overload below).
template <class F>
concept ThreadBody = std::invocable<F&> && !std::same_as<std::remove_cvref_t<F>, Value>;

// A new thread, not yet started, that runs body with the fatal-error handler in place. Its name
// is any value (shown in display form); without one it is the symbol unnamed_thread. The body may
// return a Value (the thread's result) or nothing.
template <ThreadBody F>
Value make_safe_thread(F&& body, const Value& name = Value::absent()) {
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    return detail::make_safe_thread(Thunk([f = std::forward<F>(body)]() mutable {
                                      f();
                                      return Value::void_();
                                    }),
                                    name);
  } else {
    return detail::make_safe_thread(Thunk(std::forward<F>(body)), name);
  }
}
// The same for a procedure value of no arguments. `rest` are the arguments that followed the
// procedure: exactly one is the name; none, or two and more, leave the thread unnamed.
Value make_safe_thread(const Value& proc, std::span<const Value> rest);

// Starts a thread made by make_safe_thread; returns it. Starting a thread twice is an error; a
// thread terminated before it was started never runs.
Value thread_start(const Value& thread);

// Waits for the thread to end and returns its result, or timeout_value when it has not ended
// within timeout seconds. Raises an error when the thread was ended by thread_terminate.
Value thread_join(const Value& thread, double timeout = FOREVER, const Value& timeout_value = Value::false_());

// Blocks the calling thread for the given number of seconds (0 or less: gives the other threads
// one turn, like thread_yield).
void thread_sleep(double seconds);

// Lets every thread that waits for the runtime lock run once before the caller goes on.
void thread_yield();

// Appends msg to the thread's message queue and wakes it when it waits for a message.
void thread_send(const Value& thread, Value msg);

// Takes the oldest message of the calling thread's queue, waiting for one at most timeout seconds
// (FOREVER: no limit); returns dflt when none arrived in time.
Value thread_receive(double timeout, const Value& dflt);

// Asks the thread to end at its next blocking point. A thread asking this of itself ends at once
// (ThreadTerminated is thrown). Only threads made by make_safe_thread can be terminated.
void thread_terminate(const Value& thread);

// The calling thread as a value; the main thread and any thread that the system did not make are
// shown by name only (the main thread's name is the symbol primordial).
Value current_thread();
Value thread_name(const Value& thread);
Value current_thread_name();
bool thread_p(const Value& v);

// A mutex for system code: waiting for it gives the runtime lock up. It is not recursive (locking
// a mutex that the caller holds is an error, not a deadlock), only its holder may unlock it, and
// it passes to its waiters in the order in which they came.
Value make_mutex();
void mutex_lock(const Value& mutex);
void mutex_unlock(const Value& mutex);
// Locks the mutex only when that needs no wait; returns whether it did.
bool mutex_try_lock(const Value& mutex);
bool mutex_p(const Value& v);

// Holds a mutex for its lifetime.
class MutexGuard {
 public:
  explicit MutexGuard(Value mutex) : mutex_(std::move(mutex)) { mutex_lock(mutex_); }
  ~MutexGuard() { mutex_unlock(mutex_); }
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;

 private:
  Value mutex_;
};

// Runs fn with the runtime lock given up (when the caller holds it) and takes it back afterwards,
// also when fn throws. For waits outside the system: a socket's poll, the window host's sleep and
// message pump. fn must not touch values of the system. A terminate request ends the thread
// before fn starts or right after it returns; fn itself is not interrupted, so waits inside it
// should have time-outs.
template <class F>
std::invoke_result_t<F&> blocking(F&& fn) {
  using R = std::invoke_result_t<F&>;
  detail::check_terminate();
  detail::Unlocked gap;
  if constexpr (std::is_void_v<R>) {
    fn();
    gap.end();
    detail::check_terminate();
  } else {
    R r = fn();
    gap.end();
    detail::check_terminate();
    return r;
  }
}

}  // namespace tavimo
