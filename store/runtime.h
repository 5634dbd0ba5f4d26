// What the data store takes from the runtime: the one lock that serialises every access to the
// stores' tables, and the shared current time that stamps every entry. Both live here so that
// the store has a single place where it meets the thread layer and the clock.
#pragma once

namespace tavimo::store {

// `store:grab!` / `store:release!`: take and give back the store lock, waiting while another
// thread holds it (and letting the other threads run meanwhile). The lock is not re-entrant: a
// thread that holds it must release it before it calls any store operation, which otherwise
// fails with an error.
void grab();
void release();

// Holds the store lock for one scope.
class Lock {
 public:
  Lock() { grab(); }
  ~Lock() { release(); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

// The shared current time (sys::now: seconds since the epoch, refreshed by the window host's event
// bridge before each event) that the store writes into every entry and measures ages against. The store
// never reads a clock of its own.
double now();

}  // namespace tavimo::store
