// The shared current time of the whole program: the window host's event bridge sets it at the
// start of every delivered event, and everything that stamps or ages data by the frame's time
// (the data store, the pickers, the chat) reads it here.
#pragma once

namespace tavimo::sys {

// The current time in seconds since the epoch, refreshed at the start of every delivered event
// and constant in between (0.0 before the first one).
extern double now;

}  // namespace tavimo::sys
