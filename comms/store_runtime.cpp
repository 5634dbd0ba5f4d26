#include "comms/store_runtime.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace tavimo::store {

namespace {

std::mutex& store_mutex() {
  static std::mutex m;
  return m;
}

double wall_clock() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::atomic<double> current{wall_clock()};

}  // namespace

void grab() { store_mutex().lock(); }
void release() { store_mutex().unlock(); }

double now() { return current.load(std::memory_order_relaxed); }
void set_now(double seconds) { current.store(seconds, std::memory_order_relaxed); }

}  // namespace tavimo::store
