#include "store/runtime.h"

#include "core/now.h"
#include "core/thread.h"

namespace tavimo::store {

namespace {

// `store:mutex`: a mutex of the thread layer, so that waiting for it lets the other threads run.
const Value& store_mutex() {
  static const Value m = make_mutex();
  return m;
}

}  // namespace

void grab() { mutex_lock(store_mutex()); }
void release() { mutex_unlock(store_mutex()); }

double now() { return sys::now; }

}  // namespace tavimo::store
