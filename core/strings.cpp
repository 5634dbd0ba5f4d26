/*
 * Implements the string procedures on Value strings held as UTF-32 text. Shared helpers do the
 * work: search compares characters through a given equality, split_text and join_words cut and
 * rebuild word lists, and mapconcat joins element texts. Case conversion only shifts ASCII
 * letters. The `_x` procedures write into the string they receive, and their copying forms call
 * them on a fresh copy.
 */
#include "core/strings.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tavimo {

namespace {

using Text = std::u32string;

Value str(Text t) { return Value::string(std::move(t)); }

bool is_upper(char32_t c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char32_t c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char32_t c) { return is_upper(c) || is_lower(c); }
// ASCII upper and lower case letters differ by exactly 32.
char32_t to_upper(char32_t c) { return is_lower(c) ? c - 32 : c; }
char32_t to_lower(char32_t c) { return is_upper(c) ? c + 32 : c; }

// The first position p >= from where pattern occurs in s; npos when there is none.
template <class Eq>
size_t search(const Text& s, const Text& pattern, size_t from, Eq eq) {
  size_t n = s.size(), m = pattern.size();
  if (m > n) return Text::npos;
  // With an empty pattern, the loop matches at from itself when from <= n, including from == n.
  for (size_t p = from; p + m <= n; p++) {
    size_t k = 0;
    while (k < m && eq(pattern[k], s[p + k])) k++;
    if (k == m) return p;
  }
  return Text::npos;
}

Value position_or_false(size_t p) { return p == Text::npos ? Value(false) : Value(static_cast<long long>(p)); }

std::vector<Text> split_text(const Text& s, char32_t sep) {
  std::vector<Text> pieces;
  size_t i = 0;
  // The loop stops when i reaches the end, so a trailing separator adds no empty piece and ""
  // gives none.
  while (i < s.size()) {
    size_t j = s.find(sep, i);
    if (j == Text::npos) {
      pieces.emplace_back(s.substr(i));
      break;
    }
    pieces.emplace_back(s.substr(i, j - i));
    i = j + 1;
  }
  return pieces;
}

// Words joined with single spaces (an empty list joins to "").
Text join_words(const std::vector<Text>& words, size_t from, size_t to) {
  Text out;
  for (size_t i = from; i < to; i++) {
    if (i > from) out.push_back(' ');
    out += words[i];
  }
  return out;
}

// Values that are not lists, vectors or strings leave elems empty, so the result is "".
Value mapconcat(const Value& lst, const Value& sep, const std::function<Value(const Value&)>& f) {
  if (!sep.is_string()) raise("string-mapconcat: (Argument 2) STRING expected: " + write(sep));
  std::vector<Value> elems;
  if (lst.is_null() || lst.is_pair())
    elems = list_to_vector(lst);
  else if (lst.is_vector())
    elems = lst.vec();
  else if (lst.is_string())
    for (char32_t c : lst.str()) elems.push_back(Value::character(c));
  Text out;
  for (size_t i = 0; i < elems.size(); i++) {
    if (i > 0) out += sep.str();
    Value v = f(elems[i]);
    if (v.is_string())
      out += v.str();
    else if (v.is_char())
      out.push_back(v.as_char());
    else
      out += utf8_decode(write(v));
  }
  return str(std::move(out));
}

Value convert_in_place(const Value& s, char32_t (*conv)(char32_t)) {
  // Writes through the shared string and returns the same Value, so every holder of it sees the
  // change.
  for (char32_t& c : s.str_mut()) c = conv(c);
  return s;
}

}  // namespace

Value string_index(const Value& s, const Value& ch, const Value& test) {
  const Text& t = s.str();
  for (size_t i = 0; i < t.size(); i++)
    if (test(ch, Value::character(t[i])).truthy()) return Value(static_cast<long long>(i));
  return Value(false);
}

namespace string {
Value contains(const Value& s, const Value& pattern, const Value& test) {
  // test receives the pattern character first and the string character second.
  return position_or_false(search(s.str(), pattern.str(), 0, [&](char32_t a, char32_t b) {
    return test(Value::character(a), Value::character(b)).truthy();
  }));
}
}  // namespace string

Value string_contains(const Value& s, const Value& pattern) {
  return position_or_false(search(s.str(), pattern.str(), 0, std::equal_to<char32_t>()));
}

Value string_contains_ci(const Value& s, const Value& pattern) {
  return position_or_false(
      search(s.str(), pattern.str(), 0, [](char32_t a, char32_t b) { return to_lower(a) == to_lower(b); }));
}

int64_t string_count(const Value& s, const Value& pattern) {
  const Text& t = s.str();
  const Text& pat = pattern.str();
  // This early return is why an empty pattern counts 0 in "", although search would match at
  // position 0.
  if (t.empty()) return 0;
  int64_t count = 0;
  size_t from = 0;
  for (;;) {
    size_t p = search(t, pat, from, std::equal_to<char32_t>());
    if (p == Text::npos) return count;
    count++;
    // Without this stop, an empty pattern would also match at position size. "ab" with "" counts
    // positions 0 and 1, giving 2. "aaa" with "aa" finds 0 and 1, giving 2.
    if (p == t.size() - 1) return count;
    from = p + 1;
  }
}

Value string_split(const Value& s, char32_t sep) {
  if (!s.is_string()) return Value(false);
  ListBuilder out;
  for (auto& piece : split_text(s.str(), sep)) out.push(str(std::move(piece)));
  return out.finish();
}

Value string_split_into_two(const Value& s) {
  const Text& t = s.str();
  // The loop below needs at least one word.
  if (t.empty()) return list({str(Text()), str(Text())});
  std::vector<Text> words = split_text(t, ' ');
  // The first `cut` words go on the first line, the rest on the second.
  size_t cut = words.size();
  size_t best = t.size();
  // Move the last word of the first line down while that makes the longer line strictly
  // shorter; the first line always keeps at least one word.
  while (cut > 1) {
    // With "aa bb cccc": cut 3 gives max(5, 4) = 5 < 10, so cut becomes 2; cut 2 gives max(2, 7) =
    // 7 >= 5, so the loop stops. The lines are "aa bb" and "cccc". The search is greedy and stops
    // at the first step that brings no gain.
    size_t m = std::max(join_words(words, 0, cut - 1).size(), join_words(words, cut - 1, words.size()).size());
    if (m >= best) break;
    best = m;
    cut--;
  }
  return list({str(join_words(words, 0, cut)), str(join_words(words, cut, words.size()))});
}

Value string_explode(const Value& s, const Value& seps) {
  std::vector<char32_t> separators;
  for (const Value& c : list_to_vector(seps))
    if (c.is_char()) separators.push_back(c.as_char());
  ListBuilder out;
  Text current;
  for (char32_t c : s.str()) {
    if (std::find(separators.begin(), separators.end(), c) != separators.end()) {
      // An empty current is pushed as well, so "a,,b" with ',' gives "a" "," "" "," "b".
      out.push(str(std::move(current)));
      out.push(str(Text(1, c)));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) out.push(str(std::move(current)));
  return out.finish();
}

Value string_mapconcat(const Value& lst, const Value& sep) {
  return mapconcat(lst, sep, [](const Value& v) { return v; });
}

Value string_mapconcat(const Value& lst, const Value& sep, const Value& f) {
  return mapconcat(lst, sep, [&](const Value& v) { return f(v); });
}

Value string_trim(const Value& s) {
  const Text& t = s.str();
  size_t a = 0, b = t.size();
  while (a < b && t[a] == ' ') a++;
  while (b > a && t[b - 1] == ' ') b--;
  // Nothing to trim: the argument itself comes back, not a copy.
  if (a == 0 && b == t.size()) return s;
  return str(t.substr(a, b - a));
}

Value string_remove_char(const Value& s, char32_t ch) {
  Text out;
  for (char32_t c : s.str())
    if (c != ch) out.push_back(c);
  return str(std::move(out));
}

Value string_remove_spaces(const Value& s) { return string_remove_char(s, ' '); }

Value string_remove_qoutes(const Value& s) {
  const Text& t = s.str();
  // A single quote character alone is too short and is returned as it is.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return str(t.substr(1, t.size() - 2));
  return s;
}

Value string_replace_char(const Value& s, const Value& from, const Value& to) {
  if (!s.is_string() || !from.is_char() || !to.is_char()) return s;
  std::replace(s.str_mut().begin(), s.str_mut().end(), from.as_char(), to.as_char());
  return s;
}

Value string_replace_substring(const Value& s, const Value& pattern, const Value& replacement) {
  if (!s.is_string() || !pattern.is_string() || !replacement.is_string()) return s;
  const Text& t = s.str();
  const Text& pat = pattern.str();
  // A pattern equal to the whole of s also returns s unchanged.
  if (t.size() <= pat.size() || pat.empty()) return s;
  Text out;
  size_t i = 0;
  for (;;) {
    // Matches do not overlap: "aaaa" with "aa" replaced by "X" gives "XX".
    size_t p = t.find(pat, i);
    if (p == Text::npos) break;
    out.append(t, i, p - i);
    out += replacement.str();
    i = p + pat.size();
  }
  // A nonempty pattern always moves i past 0 when it matches, so i == 0 means no match, and s
  // itself is returned.
  if (i == 0) return s;
  out.append(t, i, Text::npos);
  return str(std::move(out));
}

Value string_upcase_x(const Value& s) { return convert_in_place(s, to_upper); }
Value string_downcase_x(const Value& s) { return convert_in_place(s, to_lower); }

Value string_capitalize_x(const Value& s) {
  Text& t = s.str_mut();
  for (size_t i = 0; i < t.size(); i++) {
    if (!is_letter(t[i])) continue;
    // "o'neil" becomes "O'Neil", because the apostrophe is not a letter.
    bool starts_word = i == 0 || !is_letter(t[i - 1]);
    t[i] = starts_word ? to_upper(t[i]) : to_lower(t[i]);
  }
  return s;
}

// str(s.str()) builds a separate string, so the in-place procedure leaves s alone.
Value string_upcase(const Value& s) { return string_upcase_x(str(s.str())); }
Value string_downcase(const Value& s) { return string_downcase_x(str(s.str())); }
Value string_capitalize(const Value& s) { return string_capitalize_x(str(s.str())); }

Value u8vector_to_string(const Value& bytes) {
  if (!bytes.is_u8vector()) raise("u8vector->string: (Argument 1) U8VECTOR expected: " + write(bytes));
  Text out;
  for (uint8_t b : bytes.bytes()) {
    if (b == 0) break;
    // Each byte becomes the character with the same value, in U+0001 to U+00FF.
    out.push_back(b);
  }
  return str(std::move(out));
}

Value string_to_u8vector(const Value& s) {
  const Text& t = s.str();
  std::vector<uint8_t> out;
  out.reserve(t.size());
  for (char32_t c : t) {
    if (c == 0 || c > 255)
      raise("string->u8vector: character U+" + [c] {
        char buf[16];
        // At least four hex digits: character 256 is shown as "U+0100".
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
        return std::string(buf);
      }() + " does not fit in a byte");
    out.push_back(static_cast<uint8_t>(c));
  }
  return Value::u8vector(std::move(out));
}

}  // namespace tavimo
