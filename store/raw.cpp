/*
 * Collects byte vectors piece by piece under names in a store's raw table. The names of the
 * buffers currently collecting are kept as a list under `store::id_list()`. An append extends the
 * stored bytes only while the name is on that list, so after a clear or dispatch the next append
 * replaces the old bytes. Dispatch takes the collecting buffers and empties the list in one locked
 * step, then publishes each buffer through `store_set` once the lock is released.
 */
#include "store/raw.h"

#include <vector>

#include "store/store.h"

namespace tavimo {

namespace {

Value rawtable(const Value& store, const char* op) { return store::table_or_raise(store, store::RAW, op); }

}  // namespace

void store_raw_append(const Value& store, const Value& name, const Value& bytes) {
  Value t = rawtable(store, "store-raw-append");
  // Checked before the lock is taken.
  if (!bytes.is_u8vector()) raise("store-raw-append: expected a byte vector, got " + write(bytes));
  store::Lock lock;
  Value names = table_ref(t, store::id_list(), Value::null());
  bool listed = store::listed_p(names, name);
  Value current = table_ref(t, name, Value(false));
  Value buffer = bytes;
  // A listed name whose entry is not a byte vector is replaced by the new bytes rather than
  // joined.
  if (listed && current.is_u8vector()) {
    std::vector<uint8_t> joined = current.bytes();
    joined.insert(joined.end(), bytes.bytes().begin(), bytes.bytes().end());
    buffer = Value::u8vector(std::move(joined));
  }
  table_set(t, name, buffer);
  // A new name goes at the end, so dispatch publishes buffers in the order of their first append.
  if (!listed) table_set(t, store::id_list(), list_append(names, list({name})));
}

int64_t store_raw_length(const Value& store, const Value& name) {
  Value t = rawtable(store, "store-raw-length");
  store::Lock lock;
  // An unlisted name answers 0 even though its old bytes still sit in the table.
  if (!store::listed_p(table_ref(t, store::id_list(), Value::null()), name)) return 0;
  Value buffer = table_ref(t, name, Value(false));
  return buffer.is_u8vector() ? static_cast<int64_t>(buffer.hlength()) : 0;
}

void store_raw_clear(const Value& store, const Value& name) {
  Value t = rawtable(store, "store-raw-clear");
  store::forget_buffer(t, name);
}

void store_raw_dispatch(const Value& store, const Value& category) {
  Value t = rawtable(store, "store-raw-dispatch");
  // Stop collecting in the same step as the buffers are taken, so that an append from another
  // thread starts a new buffer rather than being lost; publish afterwards, since publishing
  // takes the lock itself.
  std::vector<std::pair<Value, Value>> published;
  {
    store::Lock lock;
    for (Value p = table_ref(t, store::id_list(), Value::null()); p.is_pair(); p = p.cdr()) {
      Value buffer = table_ref(t, p.car(), Value(false));
      // A listed name without a byte vector is not published, yet it still leaves the list below.
      if (buffer.is_u8vector()) published.emplace_back(p.car(), buffer);
    }
    table_set(t, store::id_list(), Value::null());
  }
  // The buffers also stay in the raw table; only the name list was emptied.
  for (auto& [name, buffer] : published) store_set(store, name, buffer, category);
}

}  // namespace tavimo
