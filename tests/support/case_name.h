// Readable names for parameterised cases, made from the cases' own texts, so that a case keeps its
// name from build to build and a failure says which one it is.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace tavimo::testing {

// `text` as a GoogleTest name: letters and digits kept, a minus sign before a digit spelt "minus",
// every other run of characters one underscore; "empty" when nothing is left.
inline std::string case_name(std::string_view text) {
  std::string out;
  bool gap = false;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    bool minus = c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (!std::isalnum(c) && !minus) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += '_';
    gap = false;
    if (minus)
      out += "minus";
    else
      out += static_cast<char>(c);
  }
  return out.empty() ? "empty" : out;
}

}  // namespace tavimo::testing
