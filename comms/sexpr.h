// A small reader and writer of S-expression data text, enough for the settings file: lists
// (proper and dotted), symbols, strings, numbers and booleans.
//
// Text form:
//   ()  (a b c)  (a . b)  (a b . c)       lists and dotted pairs
//   #t #f #true #false                    booleans
//   42  -7  3/4  2.5  1e3  +inf.0  +nan.0 numbers (the system's number notation)
//   "a \"quoted\" text\n"                 strings: escapes \" \\ \n \t \r \a \b and \x<hex>;
//   volume  |two words|                   symbols; bars quote a name that would not read back
//   ; comment to the end of the line
// Anything else (vectors, characters, quote marks, other # forms) is refused.
//
// Both sides are safe for any input: the reader accepts arbitrary bytes and either gives one
// value or raises an Error; nesting deeper than SEXPR_MAX_DEPTH is refused on both sides, and a
// circular list makes the writer raise instead of looping.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/value.h"

namespace tavimo {

inline constexpr int SEXPR_MAX_DEPTH = 1000;

// The first S-expression of text; whatever follows it is not looked at. Raises an Error when the
// text holds no complete first S-expression or it is malformed. Strings are read as UTF-8 (bytes
// that are not valid UTF-8 become U+FFFD); symbol names keep the bytes as they are.
Value sexpr_read(std::string_view text);

// The standard notation of v, as sexpr_read reads it back: single blanks between list items,
// " . " before the tail of a dotted list, no line end. Raises an Error for a value the syntax
// cannot hold (vectors, tables, characters, complex numbers, procedures, ...).
std::string sexpr_write(const Value& v);

}  // namespace tavimo
