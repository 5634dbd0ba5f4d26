// The data store: named in-memory stores of keyed values shared by every thread. Each key holds
// one entry, its value together with the current time at which it was set, so that readers can
// ask how fresh it is. Stores are addressed by name on every call (the application uses strings:
// "main" and one store per room); a store lives as long as the process.
//
// A store record is a vector of six tables, always in this order: data (key -> (value . time)),
// categories (category -> list of keys), waveform data, waveform scaling, instances (kept for
// callers, unused by the store) and raw data. Keys, categories and values are compared with
// `equal`, so 1 and 1.0 differ and two lists with equal elements are the same key.
//
// Every access to a store's tables happens under the one store lock (store/runtime.h), held for
// a single operation on one key. Operations built from several of them (`store_setnew`,
// `store_clearexpired`) are not atomic: another thread may write in between.
#pragma once

#include <functional>
#include <span>

#include "core/value.h"
#include "store/runtime.h"

namespace tavimo {

namespace store {

// Freshness limit of `store_timedref`, in seconds (`store:timeout`).
constexpr double timeout = 30.0;

// Positions of the six tables in a store record.
enum TableIndex : int { DATA = 0, CATEGORY = 1, WDATA = 2, WSCALING = 3, INSTANCE = 4, RAW = 5 };

// The store record registered under name, or false.
Value record(const Value& name);

// The table at index of the store registered under name, or false for an unknown store.
Value table(const Value& name, int index);

// The key list of a category in a category table (the empty list when it has none). The caller
// holds the store lock.
Value category_keys(const Value& cattable, const Value& category);

// The table at index of the store registered under name; raises "<op>: unknown store <name>" for
// an unknown store.
Value table_or_raise(const Value& name, int index, const char* op);

// Whether key is an element of lst, compared with `equal`.
bool listed_p(const Value& lst, const Value& key);

// The key under which the waveform and raw-buffer tables keep the list of their buffers' names.
const Value& id_list();

// Takes name off the buffer-name list of table t; every name when name is false or absent.
// Takes the store lock.
void forget_buffer(const Value& t, const Value& name);

}  // namespace store

// Creates the store name once (with the key "StoreID" holding its name) and returns name; an
// existing store is left untouched.
Value make_store(const Value& name);

// The store record when name is a string naming an existing store; false otherwise, also for
// any name that is not a string.
Value store_p(const Value& name);

// The names of all stores, in no particular order.
Value store_list();

// Writes (value . now) under key and, when category is not false, files key under it once.
// Answers true, false for an unknown store; a false value removes the key instead and answers
// what `store_clear` answers (no value).
Value store_set(const Value& store, const Value& key, const Value& value, const Value& category = Value(false));

// One read-change-write of a key under the store lock: change receives the key's value (dflt when
// it has no entry) and answers the value to store; no other thread writes the key in between. A
// false answer removes the key. change must not call the store. Answers what was stored, false for
// an unknown store (change is not called then).
Value store_update(const Value& store, const Value& key, const std::function<Value(const Value&)>& change,
                   const Value& dflt = Value(false));

// The key's value; dflt when the key has no entry; false for an unknown store, whatever dflt.
Value store_ref(const Value& store, const Value& key, const Value& dflt = Value(false));

// The key's entry, the pair (value . time); false when the key has none or the store is unknown.
// Every write makes a new pair, so a reader that keeps the pair can tell by its identity whether
// the key has been written since.
Value store_entry(const Value& store, const Value& key);

// The key's value when its entry is at most seconds old (by the current time), else dflt; false
// for an unknown store. seconds is any real number.
Value store_timedrefsec(const Value& store, const Value& key, const Value& seconds, const Value& dflt = Value(false));

// store_timedrefsec with the 30-second freshness limit.
Value store_timedref(const Value& store, const Value& key, const Value& dflt = Value(false));

// The time the key was set; 0.0 when it has no entry; 0.0 with an ERROR line
// "store-timestamp: unknown store <name>" for an unknown store.
double store_timestamp(const Value& store, const Value& key);

// Writes only when value differs (by `equal`) from the current value, answering false and
// keeping the old time stamp otherwise; else answers what `store_set` answers.
Value store_setnew(const Value& store, const Value& key, const Value& value, const Value& category = Value(false));

// Removes each key from the data table and from every category; the lock is taken once per key.
void store_clear(const Value& store, std::span<const Value> keys);
template <class... K>
void store_clear(const Value& store, K&&... keys) {
  Value ks[] = {Value(), Value(std::forward<K>(keys))...};
  store_clear(store, std::span<const Value>(ks + 1, sizeof...(K)));
}

// Clears every key of keys (a list, or one key that is not a list) whose entry is more than
// seconds old; before clearing a key that had an entry, calls callback (store, key) when a
// callback procedure is given. A key without an entry counts as expired.
void store_clearexpired(const Value& store, const Value& seconds, const Value& keys,
                        const Value& callback = Value(false));

// Empties the key list of a category; the entries stay. The store must exist.
void store_clearcat(const Value& store, const Value& category);

// The list of (key value) for each key of the category, in filing order; value is false for a
// key without an entry. The store must exist.
Value store_listcat(const Value& store, const Value& category);

// The six tables of a store, or false for an unknown store. The tables themselves are not
// locked: a caller that reads or changes them holds the store lock (store::grab) meanwhile.
Value store_datatable(const Value& store);
Value store_categorytable(const Value& store);
Value store_wdatatable(const Value& store);
Value store_wscalingtable(const Value& store);
Value store_instancetable(const Value& store);
Value store_rawtable(const Value& store);

}  // namespace tavimo
