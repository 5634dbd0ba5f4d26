// The colours of message priorities, shared by the menu's badge, the overview's pages and the
// messaging screens.
#pragma once

#include "core/value.h"

namespace tavimo {

// The colour of a message priority: 3 Red, 2 Orange, 1 Blue; -7, -8 and -9 (answered) the same
// faded to 0.2; anything else Black.
Value priority_color_get(const Value& priority);

}  // namespace tavimo
