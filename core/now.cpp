#include "core/now.h"

namespace tavimo::sys {

double now = 0.0;

}  // namespace tavimo::sys
