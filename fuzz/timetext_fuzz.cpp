// Fuzz target for the time-text parser: the input is a format, a line feed and a text. Any pair
// parses to an instant in 0 .. 2147483647 or to the failure value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/timetext.h"

using namespace tavimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  size_t cut = in.find('\n');
  if (cut == std::string_view::npos) return 0;
  Value t = string_to_seconds(in.substr(cut + 1), in.substr(0, cut));
  if (!t.is_integer_exact()) abort();
  int64_t s = t.to_int();
  if (s != 4294967295 && (s < 0 || s > 2147483647)) abort();
  return 0;
}
