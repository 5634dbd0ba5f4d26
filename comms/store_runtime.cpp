#include "comms/store_runtime.h"

#include <atomic>
#include <chrono>

#include "core/thread.h"

namespace tavimo::store {

namespace {

// `store:mutex`: a mutex of the thread layer, so that waiting for it lets the other threads run.
const Value& store_mutex() {
  static const Value m = make_mutex();
  return m;
}

double wall_clock() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::atomic<double> current{wall_clock()};

}  // namespace

void grab() { mutex_lock(store_mutex()); }
void release() { mutex_unlock(store_mutex()); }

double now() { return current.load(std::memory_order_relaxed); }
void set_now(double seconds) { current.store(seconds, std::memory_order_relaxed); }

}  // namespace tavimo::store
