// Waveform buffers of a store: named buffers of samples that a producer appends to piece by
// piece, each with a linear scaling from raw units to display units. Dispatching publishes every
// collected buffer, scaled, as an ordinary store entry under the waveform's name and starts new
// buffers.
//
// A buffer is a list of numbers or an f32 vector; appends extend a buffer of the same kind. The
// names that currently collect samples are listed under the symbol `IdList` of the waveform data
// table (so no waveform may be named by that symbol). A scaling is the list
// (in-low in-high out-low out-high): in-low maps to out-low and in-high to out-high, linearly.
//
// Each operation takes the store lock for its own table accesses; the store must exist.
#pragma once

#include "core/value.h"

namespace tavimo {

// Appends samples to the named buffer; the first append after the name was dispatched or cleared
// starts a new buffer.
void store_waveform_append(const Value& store, const Value& name, const Value& samples);

// Sets the scaling of a waveform, replacing an earlier one.
void store_waveform_scale(const Value& store, const Value& name, const Value& scaling);

// Stops collecting the named waveform (every waveform when name is false); buffers and scalings
// stay.
void store_waveform_clear(const Value& store, const Value& name = Value(false));

// Publishes every collecting waveform that has a scaling, scaled, in category (by default
// "waveform"), then stops collecting all of them.
void store_waveform_dispatch(const Value& store, const Value& category = Value("waveform"));

namespace waveform {

// A new list of the samples scaled to floating point, computed exactly where the samples and the
// bounds are exact; samples itself when out-low equals out-high.
Value scale(const Value& samples, const Value& scaling);

// Scales an f32 vector in place (in double precision, stored back as single precision) and
// answers the list of its elements; with out-low equal to out-high the vector is left alone.
Value f32scale(const Value& samples, const Value& scaling);

}  // namespace waveform

}  // namespace tavimo
