/*
 * Maps a message priority to its colour by comparing it with each known value in turn.
 */
#include "app/shell/priority.h"

#include "colour/colour.h"
#include "core/number.h"

namespace tavimo {

Value priority_color_get(const Value& priority) {
  // Non-numbers such as strings and false are Black before any numeric comparison; the others are
  // compared with num_eq.
  if (!priority.is_real()) return Black;
  if (num_eq(priority, Value(3))) return Red;
  if (num_eq(priority, Value(2))) return Orange;
  if (num_eq(priority, Value(1))) return Blue;
  if (num_eq(priority, Value(-7))) return color_fade(Red, Value(0.2));
  if (num_eq(priority, Value(-8))) return color_fade(Orange, Value(0.2));
  if (num_eq(priority, Value(-9))) return color_fade(Blue, Value(0.2));
  return Black;
}

}  // namespace tavimo
