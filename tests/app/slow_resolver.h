// A name server that keeps the client waiting: the look-up of one host name is held until the
// test answers it; other names go to the resolver it stands in for.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "app/shell/settings.h"

namespace tavimo::apptest {

// A host name that no resolver can look up without sending anything: its first label is longer
// than a DNS label may be, so the query is refused locally.
inline const std::string kUnresolvable = std::string(64, 'x') + ".invalid";

class SlowResolver {
 public:
  explicit SlowResolver(std::string host) : saved_(host_resolver) {
    host_resolver = [gate = gate_, held = std::move(host), saved = saved_](const std::string& name) {
      if (name != held) return saved(name);
      std::unique_lock<std::mutex> lock(gate->m);
      gate->cv.wait(lock, [&] { return gate->answered; });
      return gate->address;
    };
  }
  // Puts the resolver back; a look-up still held ends without an address.
  ~SlowResolver() {
    host_resolver = saved_;
    answer("");
  }
  SlowResolver(const SlowResolver&) = delete;
  SlowResolver& operator=(const SlowResolver&) = delete;

  // Ends the held look-up with this address as text ("" for none); later calls change nothing.
  void answer(const std::string& address) {
    {
      std::lock_guard<std::mutex> lock(gate_->m);
      if (gate_->answered) return;
      gate_->address = address;
      gate_->answered = true;
    }
    gate_->cv.notify_all();
  }

 private:
  // Shared with the look-up's thread, which may outlive the test.
  struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool answered = false;
    std::string address;
  };
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  std::function<std::string(const std::string&)> saved_;
};

}  // namespace tavimo::apptest
