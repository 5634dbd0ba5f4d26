// String utilities: searching, counting, splitting, joining, trimming, replacing, ASCII case
// conversion and conversion to and from byte vectors.
//
// Strings are Value strings of Unicode characters; positions count characters from 0. Results
// are new strings, or the argument itself where nothing had to change, except for
// string_replace_char and the three `_x` procedures, which change the string they are given.
// Only "A"-"Z" and "a"-"z" count as letters, and only the character 32 counts as a space.
// Unless a procedure says otherwise, its string arguments must be strings (else it raises).
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tavimo {

// `string-index`: the first position whose character c satisfies test(ch, c); false if none.
Value string_index(const Value& s, const Value& ch, const Value& test);

namespace string {
// `string:contains`: the first position where pattern occurs in s, characters compared with
// test(pattern character, string character); 0 for an empty pattern; false if none.
Value contains(const Value& s, const Value& pattern, const Value& test);
}  // namespace string

// `string-contains`, `string-contains-ci` (ASCII case-insensitive).
Value string_contains(const Value& s, const Value& pattern);
Value string_contains_ci(const Value& s, const Value& pattern);

// `string-count`: occurrences of pattern in s, overlapping ones included; an empty pattern
// counts every position, and 0 in an empty string.
int64_t string_count(const Value& s, const Value& pattern);

// `string-split`: the pieces between separators. A separator at the very end adds no empty
// piece; separators at the start or side by side do. "" gives the empty list. False when s is
// not a string.
Value string_split(const Value& s, char32_t sep);

// `string-split-into-two`: the words of s (split at spaces) shared between two lines so that the
// longer line is as short as possible; a list of two strings.
Value string_split_into_two(const Value& s);

// `string-explode`: the pieces between the characters of the list seps, each separator kept in
// its place as a one-character string; an empty last piece is dropped.
Value string_explode(const Value& s, const Value& seps);

// `string-mapconcat`: the elements of lst (a list, a vector's elements or a string's
// characters; any other value has none), each passed through the procedure f when given and made
// a string (strings as they are, characters as themselves, anything else in written form),
// joined with the string sep.
Value string_mapconcat(const Value& lst, const Value& sep);
Value string_mapconcat(const Value& lst, const Value& sep, const Value& f);

// `string-trim`: s without its leading and trailing spaces.
Value string_trim(const Value& s);
// `string-remove-char`, `string-remove-spaces`.
Value string_remove_char(const Value& s, char32_t ch);
Value string_remove_spaces(const Value& s);
// `string-remove-qoutes`: the inner part when s begins and ends with a double quote.
Value string_remove_qoutes(const Value& s);

// `string-replace-char`: replaces every `from` in s by `to`, in place, and returns s; s is
// returned untouched when it is not a string or from and to are not characters.
Value string_replace_char(const Value& s, const Value& from, const Value& to);

// `string-replace-substring`: every occurrence of pattern, found left to right, replaced; the
// search resumes after the inserted text. s comes back unchanged when an argument is not a
// string, when s is not longer than pattern, or when pattern is empty.
Value string_replace_substring(const Value& s, const Value& pattern, const Value& replacement);

// `string-upcase!`, `string-downcase!`, `string-capitalize!`: change s in place and return it.
// Capitalising makes a letter upper case at the start or after a non-letter, else lower case.
Value string_upcase_x(const Value& s);
Value string_downcase_x(const Value& s);
Value string_capitalize_x(const Value& s);
// `string-upcase`, `string-downcase`, `string-capitalize`: the same on a copy.
Value string_upcase(const Value& s);
Value string_downcase(const Value& s);
Value string_capitalize(const Value& s);

// `u8vector->string`: one character per byte, up to the first zero byte.
Value u8vector_to_string(const Value& bytes);
// `string->u8vector`: one byte per character; raises when a character is 0 or above 255.
Value string_to_u8vector(const Value& s);

}  // namespace tavimo
