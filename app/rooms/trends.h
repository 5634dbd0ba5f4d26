// The trends screen (screen.trends, mode 10): the last 30 minutes of nineteen measured values of the
// room shown on the waveform screen, thirteen on a large chart scaled 0..200 and six on a small one
// scaled 0..100, each with a name label at the height of its newest value, and the clock times of
// the charts' left and right edges. The shell loads it on entry and then every ten seconds.
//
// Only the nineteen "-trend" keys of a "GETTRENDS" reply are stored, and only when they hold
// vectors of 32-bit floating-point numbers; a newest value that is not a finite number above 0.1
// hides its label, and a value above the chart's top puts the label at the top.
#pragma once

#include <array>
#include <cstddef>

#include "core/value.h"

namespace tavimo {

constexpr int TREND_COUNT = 19;
// The value that marks a missing sample in a trend vector.
constexpr double TREND_GAP = -32000.0;
// The width of a trend's trace in samples: one sample per pixel column.
constexpr int TREND_TRACE_WIDTH = 180;
// The newest samples of a trend that the room's store keeps: more than the trace shows.
constexpr size_t TREND_SAMPLES_KEPT = 1800;

// The source names, in chart order ("hr_ecg" .. "aa_fi").
extern const std::array<const char*, TREND_COUNT> trend_source_names;

// Builds screen.trends with its traces (trend_traces of app/shell/client_state.h).
void init_gui_trends();

// Fetches the room's trends, stores what the reply holds and redraws every trace and label from
// the room's store, so a failed request redraws the previous load.
void load_trends(const Value& room);

// Stores the trend vectors of a "GETTRENDS" reply in the room's store, each cut to its newest
// TREND_SAMPLES_KEPT samples (one vector that the reply gives for several trends stays one);
// elements that are not one of the nineteen trends with a vector of 32-bit floating-point numbers
// are left out, and nothing is stored for a room named "main".
void trends_store_reply(const Value& room, const Value& reply);

void goto_waveforms_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

}  // namespace tavimo
