// A fresh store for each test (stores live as long as the process, so each test names its own)
// and a clock that the test steps by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/events.h"
#include "store/store.h"

namespace tavimo::testing {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    name = std::string(info->test_suite_name()) + "." + info->name();
    at(1000.0);
    make_store(Value(name));
    s = Value(name);
  }
  static void at(double t) { sys::now = t; }

  std::string name;
  Value s;
};

inline std::string w(const Value& v) { return write(v); }

// Structural equality, showing both values when they differ.
inline ::testing::AssertionResult same(const Value& got, const Value& want) {
  if (equal(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << write(got) << ", want " << write(want);
}
inline Value L(std::initializer_list<Value> xs) { return list(xs); }

}  // namespace tavimo::testing
