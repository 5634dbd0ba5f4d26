// Byte vectors written as hexadecimal text ("64 11 61"), for tables of expected wire bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/value.h"

namespace codecs_test {

// Any character that is not a hex digit is skipped without resetting the pending nibble, so "64
// 11" and "6411" both give 64 11, and an odd final digit is dropped: "abc" gives only ab.
inline std::vector<uint8_t> unhex(const std::string& text) {
  std::vector<uint8_t> out;
  int nibbles = 0, acc = 0;
  for (char ch : text) {
    int d;
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else
      continue;
    acc = acc * 16 + d;
    if (++nibbles == 2) {
      out.push_back(static_cast<uint8_t>(acc));
      nibbles = acc = 0;
    }
  }
  return out;
}

// Lowercase digits with one space between bytes and none at either end; an empty vector gives an
// empty string.
inline std::string hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i++) {
    if (i) out += ' ';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

inline tavimo::Value u8(const std::string& text) { return tavimo::Value::u8vector(unhex(text)); }

}  // namespace codecs_test
