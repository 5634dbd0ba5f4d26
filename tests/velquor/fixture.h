// A simulation on a manual clock, and shorthand for sending it requests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value.h"
#include "tools/velquor/sim.h"

namespace tavimo::velquor::test {

// 2025-12-14 08:00:00 UTC: a whole second, far from any clock edge.
inline constexpr double kT0 = 1765699200.0;

inline SimConfig quiet_config(uint64_t seed = 7) {
  SimConfig c;
  c.seed = seed;
  c.start = kT0;
  c.alert_every = c.emergency_every = c.chat_every = c.offer_every = 0;
  return c;
}

class SimTest : public ::testing::Test {
 protected:
  explicit SimTest(SimConfig cfg = quiet_config()) : sim(cfg) {}

  Value call(std::initializer_list<Value> req) { return velquor_handle(sim, list(req)); }
  // The messages of a GETMESSAGES reply after `since`, and the new update time in `update`.
  std::vector<Value> poll(const std::string& pin, double since, double* update = nullptr) {
    Value r = call({"GETMESSAGES", pin, since});
    EXPECT_TRUE(r.is_pair()) << write(r);
    if (!r.is_pair()) return {};
    if (update) *update = r.car().to_double();
    return list_to_vector(r.cdr());
  }
  double login(const std::string& pin) {
    Value r = call({"LOGIN", pin, "1765000000", "test-host"});
    EXPECT_TRUE(r.is_pair()) << write(r);
    return r.is_pair() ? list_ref(r, 1).to_double() : 0;
  }
  // A room with a patient in it, or with none, as asked.
  std::string room_where(bool occupied, bool recovery = false) {
    for (const auto& name : sim.room_names()) {
      auto r = sim.readings(name);
      if (r->occupied == occupied && (name[0] == 'P') == recovery) return name;
    }
    return "";
  }

  Sim sim;
};

inline std::vector<std::string> strings(const Value& lst) {
  std::vector<std::string> out;
  for (const Value& v : list_to_vector(lst)) out.push_back(v.utf8());
  return out;
}

// The texts of messages as poll() gives them.
inline std::vector<std::string> texts(const std::vector<Value>& msgs) {
  std::vector<std::string> out;
  for (const Value& m : msgs) out.push_back(list_ref(m, 1).utf8());
  return out;
}

}  // namespace tavimo::velquor::test
