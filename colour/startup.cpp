#include "colour/startup.h"

#include "colour/colour.h"

namespace tavimo {

void colour_init() {
  static bool done = false;
  if (done) return;
  color::define_names();
  // The gradient codes are compile-time constants (colour.h); nothing to bind for them.
  color::create_flutter_table();
  done = true;
}

}  // namespace tavimo
