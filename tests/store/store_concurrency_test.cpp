#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/thread.h"
#include "store/raw.h"
#include "store/store.h"
#include "store/waves.h"

using namespace tavimo;

// Several threads write, read, file, clear and list keys of one store, taking turns at every
// round; every thread's own keys must end up exactly as it left them, and no category may lose
// or duplicate a key.
TEST(StoreConcurrency, ThreadsSharingOneStoreLoseNothing) {
  rt::Lock runtime;
  Value s = make_store(Value("concurrent"));
  constexpr int threads = 4, rounds = 2000;
  std::vector<Value> pool;
  for (int t = 0; t < threads; t++) {
    pool.push_back(make_safe_thread([t, s] {
      Value cat("shared");
      for (int i = 0; i < rounds; i++) {
        Value key("t" + std::to_string(t) + "-" + std::to_string(i % 50));
        store_set(s, key, i, cat);
        EXPECT_EQ(store_ref(s, key).as_fixnum(), i);
        store_timestamp(s, key);
        if (i % 7 == 0) store_clear(s, key);
        if (i % 13 == 0) store_listcat(s, cat);
        store_setnew(s, Value("counter"), Value(i));  // shared key, last writer wins
        store_raw_append(s, Value("raw" + std::to_string(t)), Value::u8vector({uint8_t(i)}));
        store_waveform_append(s, Value("w" + std::to_string(t)), list({Value(i)}));
        if (i % 3 == 0) {
          // Holding the lock across a switch makes the others wait for it.
          store::grab();
          thread_yield();
          store::release();
        } else {
          thread_yield();
        }
      }
    }));
  }
  for (auto& th : pool) thread_start(th);
  for (auto& th : pool) thread_join(th);

  std::vector<std::string> filed;
  for (auto& kv : list_to_vector(store_listcat(s, "shared"))) filed.push_back(list_ref(kv, 0).utf8());
  for (int t = 0; t < threads; t++) {
    for (int k = 0; k < 50; k++) {
      // The last round that touched key k is the largest i < rounds with i % 50 == k.
      int last = rounds - 50 + k;
      Value key("t" + std::to_string(t) + "-" + std::to_string(k));
      Value v = store_ref(s, key);
      if (last % 7 == 0) {
        EXPECT_TRUE(v.is_false()) << display(key);
        EXPECT_EQ(std::count(filed.begin(), filed.end(), display(key)), 0) << display(key);
      } else {
        EXPECT_EQ(v.as_fixnum(), last) << display(key);
        EXPECT_EQ(std::count(filed.begin(), filed.end(), display(key)), 1) << display(key);
      }
    }
    EXPECT_EQ(store_raw_length(s, Value("raw" + std::to_string(t))), rounds);
    EXPECT_EQ(list_length(table_ref(store_wdatatable(s), Value("w" + std::to_string(t)))), rounds);
  }
}
