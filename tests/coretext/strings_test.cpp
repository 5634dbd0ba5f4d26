/*
 * Tests the string library: searching (contains, index, count), splitting, joining, trimming,
 * replacing, ASCII case changes, and conversion between byte vectors and strings. Small helpers
 * build string, character and position Values and turn a result list back into UTF-8 texts, so
 * case tables compare plain std::strings. Several checks use eq to tell the forms that change
 * their argument in place, such as the _x ones and string_replace_char, from the copying forms.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/number.h"

namespace tavimo {
namespace {

Value s(const char* utf8) { return Value(utf8); }

std::vector<std::string> texts(const Value& lst) {
  std::vector<std::string> out;
  for (const Value& v : list_to_vector(lst)) out.push_back(v.utf8());
  return out;
}
using Texts = std::vector<std::string>;

Value chr(char32_t c) { return Value::character(c); }

// Positions are compared with equal against fixnums, so a result of another number type fails.
Value pos(long long p) { return Value(p); }

TEST(StringSearch, Contains) {
  // A match gives the character offset of its first occurrence, an empty pattern matches at 0 even
  // in an empty text, and no match gives #f.
  EXPECT_TRUE(equal(string_contains(s("hello world"), s("world")), pos(6)));
  EXPECT_TRUE(equal(string_contains(s("aab"), s("ab")), pos(1)));
  EXPECT_TRUE(equal(string_contains(s(""), s("")), pos(0)));
  EXPECT_TRUE(equal(string_contains(s("abc"), s("")), pos(0)));
  EXPECT_TRUE(string_contains(s("ab"), s("abc")).is_false());
  EXPECT_TRUE(string_contains(s("Hello"), s("hel")).is_false());
  EXPECT_TRUE(equal(string_contains_ci(s("Hello"), s("hel")), pos(0)));
  EXPECT_TRUE(equal(string_contains_ci(s("Hello World"), s("WORLD")), pos(6)));
  // Only ASCII letters fold.
  EXPECT_TRUE(string_contains_ci(s("\xc3\x84"), s("\xc3\xa4")).is_false());
  EXPECT_THROW(string_contains(Value(3), s("3")), Error);
}

TEST(StringSearch, WithATestProcedure) {
  std::vector<std::pair<std::string, std::string>> calls;
  // The test receives the pattern's character first and reports whether its code is smaller than
  // the text's character. For "abcd" and "bc" it fails at offsets 0 and 1 and holds at 2, since b
  // < c and c < d.
  Value test = Value::procedure("test", 2, 2, [&](std::span<const Value> a) {
    calls.emplace_back(display(a[0]), display(a[1]));
    return Value(num_lt(Value(static_cast<long long>(a[0].as_char())), Value(static_cast<long long>(a[1].as_char()))));
  });
  // The pattern's (or searched-for) character comes first.
  EXPECT_TRUE(equal(string::contains(s("abcd"), s("bc"), test), pos(2)));
  EXPECT_EQ(calls.front(), std::make_pair(std::string("b"), std::string("a")));
  calls.clear();
  EXPECT_TRUE(equal(string_index(s("abcd"), chr('b'), test), pos(2)));
  // Each text character is tried in turn until the test holds: b < c at offset 2.
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::string>>{{"b", "a"}, {"b", "b"}, {"b", "c"}}));
  EXPECT_TRUE(string_index(s("abc"), chr('z'), test).is_false());
  EXPECT_TRUE(string_index(s(""), chr('a'), test).is_false());
  EXPECT_TRUE(string::contains(s("ab"), s("abc"), test).is_false());
}

TEST(StringSearch, CountIncludesOverlaps) {
  struct Case {
    const char* text;
    const char* pattern;
    int64_t count;
  };
  // Overlapping matches count, so "aaaa" holds "aa" at offsets 0, 1 and 2; an empty pattern counts
  // once per character, so "abc" gives 3 and "" gives 0.
  const Case cases[] = {{"aaaa", "aa", 3}, {"ababab", "aba", 2}, {"a:b:c", ":", 2}, {"hello", "x", 0},
                        {"abc", "", 3},    {"a:b:", ":", 2},     {":", ":", 1},     {"", "", 0},
                        {"", "a", 0},      {"ab", "abc", 0}};
  for (const auto& c : cases) EXPECT_EQ(string_count(s(c.text), s(c.pattern)), c.count) << c.text << " / " << c.pattern;
}

TEST(StringSplit, Pieces) {
  struct Case {
    const char* text;
    Texts pieces;
  };
  // Like the CSV splitter, a trailing separator adds no empty piece, while a leading one gives an
  // empty first piece.
  const Case cases[] = {{"a:b:c", {"a", "b", "c"}},
                        {"a:b:c:", {"a", "b", "c"}},
                        {":a", {"", "a"}},
                        {"a::b", {"a", "", "b"}},
                        {":", {""}},
                        {"::", {"", ""}},
                        {"a::", {"a", ""}},
                        {"abc", {"abc"}},
                        {"a:", {"a"}},
                        {"", {}}};
  for (const auto& c : cases) EXPECT_EQ(texts(string_split(s(c.text), ':')), c.pieces) << c.text;
  // A non-string text gives #f instead of raising.
  EXPECT_TRUE(string_split(Value(12), ':').is_false());
  EXPECT_EQ(texts(string_split(s("x\xe2\x82\xacy\xe2\x82\xac"), U'\u20ac')), (Texts{"x", "y"}));
}

TEST(StringSplit, IntoTwoLines) {
  struct Case {
    const char* text;
    const char* first;
    const char* second;
  };
  // The text is cut at one space, which is dropped, chosen so the halves are near equal in length:
  // "aaaa bb cc" cut after "aaaa" gives 4 and 5 characters, better than 7 and 2.
  const Case cases[] = {{"abc def ghi jkl", "abc def", "ghi jkl"},
                        {"a b c", "a b", "c"},
                        {"abc def", "abc", "def"},
                        {"abc", "abc", ""},
                        {"", "", ""},
                        {"  a  b  ", "  a", " b "},
                        {"aaaa bb cc", "aaaa", "bb cc"},
                        {"ab cd ef", "ab cd", "ef"},  // a tie keeps the earlier split
                        {"a ", "a", ""},
                        {" ", "", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(texts(string_split_into_two(s(c.text))), (Texts{c.first, c.second})) << '"' << c.text << '"';
}

TEST(StringSplit, Explode) {
  Value comma = list({chr(',')});
  Value both = list({chr(','), chr(';')});
  // Each separator is kept as its own one-character piece between the pieces it splits.
  EXPECT_EQ(texts(string_explode(s("a,b,c"), comma)), (Texts{"a", ",", "b", ",", "c"}));
  EXPECT_EQ(texts(string_explode(s("a,,b"), comma)), (Texts{"a", ",", "", ",", "b"}));
  EXPECT_EQ(texts(string_explode(s("a,"), comma)), (Texts{"a", ","}));
  EXPECT_EQ(texts(string_explode(s(",a"), comma)), (Texts{"", ",", "a"}));
  EXPECT_EQ(texts(string_explode(s("a,b;c"), both)), (Texts{"a", ",", "b", ";", "c"}));
  EXPECT_EQ(texts(string_explode(s(""), comma)), (Texts{}));
  EXPECT_EQ(texts(string_explode(s("abc"), comma)), (Texts{"abc"}));
}

TEST(StringJoin, Mapconcat) {
  EXPECT_EQ(string_mapconcat(list({s("a"), s("b"), s("c")}), s(", ")).utf8(), "a, b, c");
  EXPECT_EQ(string_mapconcat(Value(), s("--")).utf8(), "");
  EXPECT_EQ(string_mapconcat(list({s("only")}), s("--")).utf8(), "only");
  // Items that are not strings are joined by their display text, while strings inside a list are
  // shown with their quotes, as the next check shows.
  EXPECT_EQ(string_mapconcat(list({Value(1), chr('x'), list({sym("a"), sym("b")}), Value(false)}), s("|")).utf8(),
            "1|x|(a b)|#f");
  EXPECT_EQ(string_mapconcat(list({list({s("q")})}), s("|")).utf8(), "(\"q\")");
  // Vectors and strings are walked element by element, a string by its characters; any other value
  // gives an empty string.
  EXPECT_EQ(string_mapconcat(Value::vector({s("a"), s("b")}), s(",")).utf8(), "a,b");
  EXPECT_EQ(string_mapconcat(s("abc"), s("-")).utf8(), "a-b-c");
  EXPECT_EQ(string_mapconcat(Value(42), s("-")).utf8(), "");
  Value to_text =
      Value::procedure("number->string", 1, 1, [](std::span<const Value> a) { return Value(number_to_string(a[0])); });
  // The optional procedure is applied to each element first, and an error it raises reaches the
  // caller.
  EXPECT_EQ(string_mapconcat(list({Value(10), Value(0), Value(0), Value(1)}), s("."), to_text).utf8(), "10.0.0.1");
  EXPECT_THROW(string_mapconcat(list({s("a")}), chr(',')), Error);
  Value failing = Value::procedure("failing", 1, 1, [](std::span<const Value>) -> Value { raise("no"); });
  EXPECT_THROW(string_mapconcat(list({s("a")}), s(","), failing), Error);
}

TEST(StringTrim, SpacesOnly) {
  EXPECT_EQ(string_trim(s("  abc  ")).utf8(), "abc");
  EXPECT_EQ(string_trim(s("   ")).utf8(), "");
  EXPECT_EQ(string_trim(s(" a b ")).utf8(), "a b");
  // Only the space character is trimmed or removed; tabs, newlines and non-ASCII spaces stay.
  EXPECT_EQ(string_trim(s("\tabc\n")).utf8(), "\tabc\n");
  EXPECT_EQ(string_trim(s("\xc2\xa0x\xc2\xa0")).utf8(), "\xc2\xa0x\xc2\xa0");
  EXPECT_EQ(string_remove_spaces(s("a b  c ")).utf8(), "abc");
  EXPECT_EQ(string_remove_spaces(s("a\tb")).utf8(), "a\tb");
  EXPECT_EQ(string_remove_char(s("banana"), 'a').utf8(), "bnn");
}

TEST(StringTrim, Quotes) {
  struct Case {
    const char* text;
    const char* result;
  };
  // One pair of double quotes is removed only when both ends hold one and the text is longer than
  // one character; single quotes are left alone.
  const Case cases[] = {{"\"abc\"", "abc"}, {"\"\"x\"\"", "\"x\""}, {"\"", "\""},
                        {"\"abc", "\"abc"}, {"'abc'", "'abc'"},     {"\"\"", ""}};
  for (const auto& c : cases) EXPECT_EQ(string_remove_qoutes(s(c.text)).utf8(), c.result) << c.text;
}

TEST(StringReplace, CharInPlace) {
  Value text = s("a.b.c");
  // The string is changed in place and the same object comes back.
  EXPECT_TRUE(eq(string_replace_char(text, chr('.'), chr('/')), text));
  EXPECT_EQ(text.utf8(), "a/b/c");
  Value same = s("a.b");
  // String arguments instead of characters leave the text unchanged, and a non-string text is
  // returned as it is.
  EXPECT_TRUE(eq(string_replace_char(same, s("."), s("/")), same));
  EXPECT_EQ(same.utf8(), "a.b");
  EXPECT_TRUE(equal(string_replace_char(Value(5), chr('.'), chr('/')), Value(5)));
}

TEST(StringReplace, SubstringReplacesAllLeftToRight) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* result;
  };
  // Replacement runs left to right over the original text, so "aaaa" holds two non-overlapping
  // "aa" and becomes "bb".
  const Case cases[] = {
      {"hello world", "world", "there", "hello there"},
      {"a.b.c", ".", "::", "a::b::c"},
      {"aaaa", "aa", "b", "bb"},
      {"aaa", "a", "bb", "bbbbbb"},
      {"aab", "a", "", "b"},
      {"abcabc", "bc", "", "aa"},
      {"abc", "abc", "x", "abc"},  // not longer than the pattern: unchanged
      {"abc", "abcd", "x", "abc"},
      {"abc", "", "x", "abc"},
      // a replacement holding the pattern is not searched again
      {"ab", "a", "xa", "xab"},
      {"aXa", "a", "aa", "aaXaa"},
      {"abab", "ab", "abab", "abababab"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(string_replace_substring(s(c.text), s(c.pattern), s(c.replacement)).utf8(), c.result)
        << c.text << " / " << c.pattern << " / " << c.replacement;
  Value keep = s("abc");
  // A non-string pattern returns the very same string object.
  EXPECT_TRUE(eq(string_replace_substring(keep, Value(1), s("x")), keep));
  EXPECT_TRUE(equal(string_replace_substring(Value(1), s("a"), s("x")), Value(1)));
}

TEST(StringCase, AsciiOnly) {
  Value text = s("Hello, W\xc3\xb6rld!");
  EXPECT_EQ(string_upcase(text).utf8(), "HELLO, W\xc3\xb6RLD!");
  EXPECT_EQ(string_downcase(text).utf8(), "hello, w\xc3\xb6rld!");
  EXPECT_EQ(text.utf8(), "Hello, W\xc3\xb6rld!");  // the copying forms leave it alone
  EXPECT_EQ(string_upcase(s("\xc3\xa4\xc3\xb6\xc3\xbc")).utf8(), "\xc3\xa4\xc3\xb6\xc3\xbc");
  EXPECT_TRUE(eq(string_upcase_x(text), text));
  EXPECT_EQ(text.utf8(), "HELLO, W\xc3\xb6RLD!");
  EXPECT_TRUE(eq(string_downcase_x(text), text));
  EXPECT_EQ(text.utf8(), "hello, w\xc3\xb6rld!");
}

TEST(StringCase, Capitalize) {
  struct Case {
    const char* text;
    const char* result;
  };
  // A letter is capitalized when it follows anything that is not an ASCII letter, including
  // digits, apostrophes and non-ASCII characters, and the rest are lowercased: "Zz9zZ" becomes
  // "Zz9Zz".
  const Case cases[] = {{"hello  world", "Hello  World"},
                        {"HELLO wORLD", "Hello World"},
                        {"a-b c_d", "A-B C_D"},
                        {"1abc", "1Abc"},
                        {"o'neil", "O'Neil"},
                        {"Zz9zZ", "Zz9Zz"},
                        {"\xc3\xa9"
                         "a",
                         "\xc3\xa9"
                         "A"},
                        {"", ""}};
  // Each case checks that the copying form leaves its text alone and the _x form changes it in
  // place.
  for (const auto& c : cases) {
    Value text = s(c.text);
    EXPECT_EQ(string_capitalize(text).utf8(), c.result);
    EXPECT_EQ(text.utf8(), c.text);
    EXPECT_TRUE(eq(string_capitalize_x(text), text));
    EXPECT_EQ(text.utf8(), c.result);
  }
}

TEST(StringBytes, Conversions) {
  // Bytes are read up to the first zero byte, and each byte becomes the code point of the same
  // value, as 0xe9 and 0xff show.
  EXPECT_EQ(u8vector_to_string(Value::u8vector({97, 98, 0, 99})).utf8(), "ab");
  EXPECT_EQ(u8vector_to_string(Value::u8vector({0, 97})).utf8(), "");
  EXPECT_EQ(u8vector_to_string(Value::u8vector(std::vector<uint8_t>{})).utf8(), "");
  EXPECT_EQ(u8vector_to_string(Value::u8vector({0xe9, 0xff})).str(), std::u32string(U"\u00e9\u00ff"));
  EXPECT_EQ(string_to_u8vector(Value::string(U"a\u00e9\u00ff")).bytes(), (std::vector<uint8_t>{97, 0xe9, 0xff}));
  EXPECT_TRUE(string_to_u8vector(s("")).bytes().empty());
  // Going back, a code point above 255, and also NUL, raises.
  EXPECT_THROW(string_to_u8vector(Value::string(U"x\u20ac")), Error);
  EXPECT_THROW(string_to_u8vector(Value::string(std::u32string(1, U'\0'))), Error);
}

}  // namespace
}  // namespace tavimo
