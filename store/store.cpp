/*
 * Keeps a process-wide registry that maps store names to records, each a vector of six tables
 * created by `make_store`. Lookups go through `store::record` under the registry's own mutex,
 * which is released before the store lock is taken, so the two are never held together in this
 * file. Each data entry is a pair of value and `store::now()`, and categories map to key lists
 * kept in filing order. Compound operations call the single-key ones one after another.
 */
#include "store/store.h"

#include <mutex>
#include <unordered_map>

#include "core/log.h"
#include "core/number.h"

namespace tavimo {

namespace {

// The registry of stores by name. It has its own small lock, held only for the lookup or the
// insertion itself, so that finding a store never waits for the store lock.
struct Registry {
  std::mutex mutex;
  // Hashed and compared by value, so equal names find the same record.
  std::unordered_map<Value, Value, ValueEqualHash, ValueEqual> stores;
};

// A function-local static, built on first use.
Registry& registry() {
  static Registry r;
  return r;
}

// Removes every occurrence of key from a list, keeping the order of the rest.
Value list_without(const Value& lst, const Value& key) {
  ListBuilder out;
  for (Value p = lst; p.is_pair(); p = p.cdr())
    if (!equal(p.car(), key)) out.push(p.car());
  return out.finish();
}

// The data-table entry of key, or false; the caller holds the store lock.
Value entry_of(const Value& data, const Value& key) { return table_ref(data, key, Value(false)); }

[[noreturn]] void unknown_store(const char* op, const Value& store) {
  raise(std::string(op) + ": unknown store " + display(store));
}

}  // namespace

namespace store {

// The mutex covers only the find; the record returned remains usable after it is released.
Value record(const Value& name) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.mutex);
  auto it = r.stores.find(name);
  return it == r.stores.end() ? Value(false) : it->second;
}

// The index is not range-checked; callers pass `TableIndex` values 0 to 5.
Value table(const Value& name, int index) {
  Value rec = record(name);
  if (rec.is_false()) return rec;
  return rec.vec()[static_cast<size_t>(index)];
}

Value category_keys(const Value& cattable, const Value& category) {
  return table_ref(cattable, category, Value::null());
}

Value table_or_raise(const Value& name, int index, const char* op) {
  Value t = table(name, index);
  if (t.is_false()) unknown_store(op, name);
  return t;
}

bool listed_p(const Value& lst, const Value& key) {
  for (Value p = lst; p.is_pair(); p = p.cdr())
    if (equal(p.car(), key)) return true;
  return false;
}

const Value& id_list() {
  static const Value s = sym("IdList");
  return s;
}

void forget_buffer(const Value& t, const Value& name) {
  Lock lock;
  // Clears the whole name list; the buffers themselves stay in t.
  if (name.is_false() || name.is_absent()) {
    table_set(t, id_list(), Value::null());
    return;
  }
  ListBuilder kept;
  for (Value p = table_ref(t, id_list(), Value::null()); p.is_pair(); p = p.cdr())
    if (!equal(p.car(), name)) kept.push(p.car());
  table_set(t, id_list(), kept.finish());
}

}  // namespace store

// Check and insert happen under one registry lock, so two threads creating the same name get one
// record. "StoreID" is written after that lock is released, so another thread may briefly see the
// store without it.
Value make_store(const Value& name) {
  {
    auto& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    if (r.stores.count(name)) return name;
    std::vector<Value> tables;
    // Six tables, in the order of `TableIndex`.
    for (int i = 0; i < 6; i++) tables.push_back(Value::table());
    r.stores.emplace(name, Value::vector(std::move(tables)));
  }
  store_set(name, "StoreID", name);
  return name;
}

Value store_p(const Value& name) {
  if (!name.is_string()) return Value(false);
  return store::record(name);
}

Value store_list() {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.mutex);
  ListBuilder out;
  for (auto& [name, rec] : r.stores) out.push(name);
  return out.finish();
}

Value store_set(const Value& store, const Value& key, const Value& value, const Value& category) {
  // A false value is never stored; it goes to `store_clear`, which also takes the key out of every
  // category, and answers no value even for an unknown store.
  if (value.is_false()) {
    store_clear(store, key);
    return Value::void_();
  }
  Value rec = store::record(store);
  if (rec.is_false()) return Value(false);
  const Value& data = rec.vec()[store::DATA];
  const Value& cats = rec.vec()[store::CATEGORY];
  store::Lock lock;
  // Each write makes a fresh pair, stamped with the time read under the lock.
  table_set(data, key, Value::cons(value, Value(store::now())));
  if (!category.is_false() && !category.is_absent()) {
    Value keys = store::category_keys(cats, category);
    // `listed_p` keeps a key from being filed twice, and `list_append` adds it at the end, giving
    // filing order.
    if (!store::listed_p(keys, key)) table_set(cats, category, list_append(keys, list({key})));
  }
  return Value(true);
}

Value store_update(const Value& store, const Value& key, const std::function<Value(const Value&)>& change,
                   const Value& dflt) {
  Value data = store::table(store, store::DATA);
  if (data.is_false()) return Value(false);
  store::Lock lock;
  Value e = entry_of(data, key);
  // change runs while the lock is held; since the lock is not re-entrant, a store call from inside
  // change would fail.
  Value next = change(e.is_false() ? dflt : e.car());
  // Unlike `store_clear`, a false result removes the key from the data table only, leaving it in
  // its categories.
  if (next.is_false())
    table_delete(data, key);
  else
    table_set(data, key, Value::cons(next, Value(store::now())));
  return next;
}

Value store_ref(const Value& store, const Value& key, const Value& dflt) {
  Value data = store::table(store, store::DATA);
  if (data.is_false()) return Value(false);
  Value e;
  {
    store::Lock lock;
    e = entry_of(data, key);
  }
  // The value is taken from the pair after the lock is released.
  return e.is_false() ? dflt : e.car();
}

Value store_entry(const Value& store, const Value& key) {
  Value data = store::table(store, store::DATA);
  if (data.is_false()) return data;
  store::Lock lock;
  return entry_of(data, key);
}

Value store_timedrefsec(const Value& store, const Value& key, const Value& seconds, const Value& dflt) {
  Value data = store::table(store, store::DATA);
  if (data.is_false()) return Value(false);
  Value e;
  double now;
  {
    store::Lock lock;
    e = entry_of(data, key);
    // The time is read in the same locked step as the entry, so the age is measured against one
    // moment.
    now = store::now();
  }
  if (e.is_false()) return dflt;
  // Example: with an entry set at 1000.0, seconds 30 and now 1030.0, the age is 30 and the value
  // is returned; at 1030.5 dflt is returned.
  Value age(now - e.cdr().as_flonum());
  return num_le(age, seconds) ? e.car() : dflt;
}

Value store_timedref(const Value& store, const Value& key, const Value& dflt) {
  return store_timedrefsec(store, key, Value(store::timeout), dflt);
}

double store_timestamp(const Value& store, const Value& key) {
  Value data = store::table(store, store::DATA);
  if (data.is_false()) {
    // Unlike the functions that raise, this logs and answers 0.0.
    log_error("store-timestamp: unknown store ", store);
    return 0.0;
  }
  store::Lock lock;
  Value e = entry_of(data, key);
  return e.is_false() ? 0.0 : e.cdr().as_flonum();
}

Value store_setnew(const Value& store, const Value& key, const Value& value, const Value& category) {
  Value current = store_ref(store, key, Value(false));
  // A key with no entry reads as false here, so writing false to an absent key answers false
  // without calling `store_clear`.
  if (equal(current, value)) return Value(false);
  return store_set(store, key, value, category);
}

void store_clear(const Value& store, std::span<const Value> keys) {
  for (auto& key : keys) {
    // The record is looked up again for each key; an unknown store skips the key silently.
    Value rec = store::record(store);
    if (rec.is_false()) continue;
    const Value& data = rec.vec()[store::DATA];
    const Value& cats = rec.vec()[store::CATEGORY];
    store::Lock lock;
    table_delete(data, key);
    auto& o = cats.table_obj();
    // Only the lists that contain the key are rebuilt, in place within the category table.
    for (auto& [cat, lst] : o.by_equal)
      if (store::listed_p(lst, key)) lst = list_without(lst, key);
  }
}

void store_clearexpired(const Value& store, const Value& seconds, const Value& keys, const Value& callback) {
  double limit = to_double(seconds);
  // An empty list yields no keys, so nothing is cleared.
  std::vector<Value> ks = is_list(keys) ? list_to_vector(keys) : std::vector<Value>{keys};
  for (auto& key : ks) {
    double t = store_timestamp(store, key);
    // A key with no entry has a time of 0.0, so it counts as expired but skips the callback.
    // Example: with seconds 60 and a key set at 1000, it expires at now 1061 (61 > 60) but not at
    // 1060.
    if (store::now() - t > limit) {
      if (callback.is_procedure() && t > 0.0) callback(store, key);
      store_clear(store, key);
    }
  }
}

void store_clearcat(const Value& store, const Value& category) {
  Value cats = store::table(store, store::CATEGORY);
  // Raises for an unknown store, unlike `store_set`, which answers false.
  if (cats.is_false()) unknown_store("store-clearcat", store);
  store::Lock lock;
  // Set to the empty list rather than deleted; the data entries are untouched.
  table_set(cats, category, Value::null());
}

Value store_listcat(const Value& store, const Value& category) {
  Value rec = store::record(store);
  if (rec.is_false()) unknown_store("store-listcat", store);
  const Value& data = rec.vec()[store::DATA];
  const Value& cats = rec.vec()[store::CATEGORY];
  store::Lock lock;
  ListBuilder out;
  // Keys and entries are read under one lock, so the result reflects a single moment.
  for (Value p = store::category_keys(cats, category); p.is_pair(); p = p.cdr()) {
    Value e = entry_of(data, p.car());
    out.push(list({p.car(), e.is_false() ? Value(false) : e.car()}));
  }
  return out.finish();
}

// Each accessor answers the table without locking it.
Value store_datatable(const Value& store) { return store::table(store, store::DATA); }
Value store_categorytable(const Value& store) { return store::table(store, store::CATEGORY); }
Value store_wdatatable(const Value& store) { return store::table(store, store::WDATA); }
Value store_wscalingtable(const Value& store) { return store::table(store, store::WSCALING); }
Value store_instancetable(const Value& store) { return store::table(store, store::INSTANCE); }
Value store_rawtable(const Value& store) { return store::table(store, store::RAW); }

}  // namespace tavimo
