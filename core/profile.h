// Two measuring aids that report to the log as SYSTEM lines. They keep unlocked state and are
// meant for the main thread.
#pragma once

#include <cstdint>
#include <span>

#include "core/value.h"

namespace tavimo {

// Runs proc on args and returns its result, keeping per name (compared with `equal`) the number
// of runs and their summed time. When the count has passed 60, the call instead logs
// "profile: " name ": " mean "ms" (the mean of the 61 measured runs, in milliseconds), drops the
// entry and does not measure itself. An error of proc leaves the entry unchanged.
Value profileproc(const Value& name, const Value& proc, std::span<const Value> args);

// Counts one frame at the frame time now (sys::now, which the platform shell refreshes before
// every event). When more than 5.0 seconds have passed since the window began, logs
// "profile: " rate "fps" (frames per second, cut after one decimal) and starts a new window at now,
// in which this call counts as the first frame.
void profile(double now);

namespace profile_state {
// The entry kept for name: the list (count total-seconds), or false when there is none.
Value entry(const Value& name);
// Starts afresh: no entries, a frame-rate window that begins at now with no frames.
void reset(double now);
// Frames counted in the current window.
int64_t frame_count();
}  // namespace profile_state

}  // namespace tavimo
