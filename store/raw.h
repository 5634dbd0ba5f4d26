// Raw byte buffers of a store: bytes collected under a name piece by piece and published as
// ordinary store entries, in the same cycle as waveforms (collecting after an append, published
// or cleared, then a new buffer with the next append). The collecting names are listed under the
// symbol `IdList` of the raw data table, so no buffer may be named by that symbol.
//
// Each operation takes the store lock for its own table accesses; the store must exist.
#pragma once

#include "core/value.h"

namespace tavimo {

// Appends a byte vector to the named buffer.
void store_raw_append(const Value& store, const Value& name, const Value& bytes);

// The byte count of the named buffer while it collects; 0 otherwise.
int64_t store_raw_length(const Value& store, const Value& name);

// Stops collecting the named buffer (every buffer when name is false); the buffers stay.
void store_raw_clear(const Value& store, const Value& name = Value(false));

// Publishes every collecting buffer as a store entry in category (by default "raw"), then stops
// collecting all of them.
void store_raw_dispatch(const Value& store, const Value& category = Value("raw"));

}  // namespace tavimo
