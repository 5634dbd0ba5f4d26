// Shared by the fuzz targets: breaking the cycles of values read from random input, since
// reference counting alone never frees them and the leak checker would report them.
#pragma once

#include <unordered_set>
#include <vector>

#include "core/value.h"

namespace fuzz_support {

inline void unlink_all(const tavimo::Value& root) {
  std::vector<tavimo::Value> stack{root}, found;
  std::unordered_set<const tavimo::Obj*> seen;
  while (!stack.empty()) {
    tavimo::Value v = std::move(stack.back());
    stack.pop_back();
    if (!(v.is_pair() || v.is_vector()) || !seen.insert(v.obj()).second) continue;
    found.push_back(v);
    if (v.is_pair()) {
      stack.push_back(v.car());
      stack.push_back(v.cdr());
    } else {
      for (auto& x : v.vec()) stack.push_back(x);
    }
  }
  for (auto& c : found) {
    if (c.is_pair()) {
      c.set_car(tavimo::Value());
      c.set_cdr(tavimo::Value());
    } else {
      c.vec().clear();
    }
  }
}

}  // namespace fuzz_support
