// Test helpers: values written as text, and procedures that record their calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/number.h"
#include "core/value.h"

namespace tavimo::testing {

// Reads one value in written form: lists in parentheses, numbers, "strings", #t, #f and symbols.
inline Value read_value(std::string_view& s) {
  auto skip = [&] {
    while (!s.empty() && (s[0] == ' ' || s[0] == '\n')) s.remove_prefix(1);
  };
  skip();
  if (s.empty()) throw std::runtime_error("read: unexpected end");
  if (s[0] == '(') {
    s.remove_prefix(1);
    std::vector<Value> elems;
    Value tail;
    for (skip(); !s.empty() && s[0] != ')'; skip()) {
      if (s.size() > 1 && s[0] == '.' && s[1] == ' ') {
        s.remove_prefix(1);
        tail = read_value(s);
        continue;
      }
      elems.push_back(read_value(s));
    }
    if (s.empty()) throw std::runtime_error("read: missing )");
    s.remove_prefix(1);
    for (auto it = elems.rbegin(); it != elems.rend(); ++it) tail = Value::cons(*it, tail);
    return tail;
  }
  if (s[0] == '"') {
    size_t end = s.find('"', 1);
    Value str(s.substr(1, end - 1));
    s.remove_prefix(end + 1);
    return str;
  }
  size_t n = 0;
  while (n < s.size() && s[n] != ' ' && s[n] != '(' && s[n] != ')' && s[n] != '\n') n++;
  std::string tok(s.substr(0, n));
  s.remove_prefix(n);
  if (tok == "#t") return Value(true);
  if (tok == "#f") return Value(false);
  Value num = string_to_number(tok);
  if (!num.is_false()) return num;
  return sym(tok);
}

inline Value V(std::string_view text) { return read_value(text); }

// A procedure of a fixed arity that appends the written form of its arguments to a log.
template <class F>
Value recording(std::vector<std::string>& log, int arity, F f) {
  return Value::procedure("recording", arity, arity, [&log, f](std::span<const Value> a) {
    std::string line;
    for (auto& x : a) line += (line.empty() ? "" : " ") + write(x);
    log.push_back(line);
    return f(a);
  });
}

inline Value numeric_less() {
  return Value::procedure("<", 2, 2, [](std::span<const Value> a) { return Value(num_lt(a[0], a[1])); });
}

// The text of the error that running f raises, or "no error".
template <class F>
std::string error_of(F f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace tavimo::testing
