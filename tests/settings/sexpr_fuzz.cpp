#include "tests/settings/sexpr_fuzz.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "comms/sexpr.h"

namespace tavimo {

int sexpr_fuzz_one(const uint8_t* data, size_t size) {
  Value v;
  try {
    v = sexpr_read(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Error&) {
    return 0;
  }
  // Everything the reader makes, the writer can write, and that text reads back to itself.
  std::string text = sexpr_write(v);
  Value again = sexpr_read(text);
  if (sexpr_write(again) != text) std::abort();
  return 0;
}

}  // namespace tavimo
