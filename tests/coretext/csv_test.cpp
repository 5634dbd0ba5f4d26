/*
 * Tests the CSV layer: csv::split on single lines, csv_read and csv_write through a temporary
 * file, round trips of written tables, error cases, and the fuzz property over seeds and random
 * inputs. Helpers turn the library's list Values into nested vectors of UTF-8 strings and back, so
 * every expectation is a plain std::vector. The CsvFiles fixture gives each test its own directory
 * holding one file path, which put, get and exists all use and TearDown removes.
 */
#include "core/csv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/coretext/csv_fuzz.h"

namespace tavimo {
namespace {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// Reads each field through utf8(), so the fields of a row compare as std::strings.
Row row_of(const Value& row) {
  Row out;
  for (const Value& f : list_to_vector(row)) out.push_back(f.utf8());
  return out;
}

Rows rows_of(const Value& rows) {
  Rows out;
  for (const Value& r : list_to_vector(rows)) out.push_back(row_of(r));
  return out;
}

// The reverse of rows_of: nested string vectors become a list of lists of string Values, ready for
// csv_write.
Value table(const Rows& rows) {
  ListBuilder out;
  for (const auto& r : rows) {
    ListBuilder fields;
    for (const auto& f : r) fields.push(Value(f));
    out.push(fields.finish());
  }
  return out.finish();
}

TEST(CsvSplit, Fields) {
  struct Case {
    const char* line;
    Row fields;
  };
  // A trailing comma ends the last field instead of opening an empty one, so "a,b," gives two
  // fields, "," gives one empty field and "" gives none.
  const Case cases[] = {
      {"", {}},
      {",", {""}},
      {"a,b,", {"a", "b"}},
      {"a,b,c", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {"a,,", {"a", ""}},
      {" a , b ", {" a ", " b "}},
      // quoted fields lose their quotes, doubled quotes become one
      {"a,\"b,c\",d", {"a", "b,c", "d"}},
      {"\"a,b,c\"", {"a,b,c"}},
      {"\"q\",", {"q"}},
      {"\"a\"\"b\",c", {"a\"b", "c"}},
      {"\"\"", {""}},
      {"a,\"\"", {"a", ""}},
      {"\"\",", {""}},
      // malformed quoting: an unclosed quote takes the rest, other quotes are characters
      {"x,\"y", {"x", "y"}},
      {"\"a,b\",\"c", {"a,b", "c"}},
      {"x,\"y,z", {"x", "y,z"}},
      {"a\"b,c", {"a\"b", "c"}},
      {"\"a\"b,c", {"ab", "c"}},
      {"a,b\"", {"a", "b\""}},
      // in one line, line breaks are characters
      {"a\nb,c\r", {"a\nb", "c\r"}},
  };
  // The brackets around the line make leading and trailing spaces visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(row_of(csv::split(Value(c.line))), c.fields) << '[' << c.line << ']';
  EXPECT_THROW(csv::split(Value(5)), Error);
}

class CsvFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and different tests from sharing a
    // directory.
    dir_ = testing::TempDir() + "csv_" + std::to_string(getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir_.c_str(), 0700);
    file_ = dir_ + "/table.csv";
  }
  void TearDown() override {
    std::remove(file_.c_str());
    rmdir(dir_.c_str());
  }
  // Binary mode writes \r and \n bytes exactly as given, so the line-break cases reach the reader
  // unchanged.
  void put(const std::string& content) {
    std::ofstream out(file_, std::ios::binary);
    out << content;
  }
  std::string get() {
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists() {
    struct stat st {};
    return stat(file_.c_str(), &st) == 0;
  }
  std::string dir_, file_;
};

TEST_F(CsvFiles, ReadingLines) {
  struct Case {
    const char* content;
    Rows rows;
  };
  // An empty line whose break starts with \r gives an empty row, while an empty line ended by \n
  // alone is skipped: "p\r\r\nq\n" gives p, an empty row and q, but "a\n\nb\n" gives only a and b.
  const Case cases[] = {
      {"", {}},
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a\n\nb\n", {{"a"}, {"b"}}},
      {"p\r\r\nq\n", {{"p"}, {}, {"q"}}},
      {"a\rb\n", {{"a"}, {"b"}}},
      {"a\n\r\n,\n \n", {{"a"}, {}, {""}, {" "}}},
      {"last,line", {{"last", "line"}}},
      {"\n\n", {}},
      // quoted fields may hold line breaks
      {"\"x\ny\",z\n\"\r\n\"\n", {{"x\ny", "z"}, {"\r\n"}}},
      {"\"caf\xc3\xa9\",\xe2\x82\xac\n", {{"caf\xc3\xa9", "\xe2\x82\xac"}}},
  };
  for (const auto& c : cases) {
    put(c.content);
    EXPECT_EQ(rows_of(csv_read(file_)), c.rows) << '[' << c.content << ']';
  }
}

TEST_F(CsvFiles, Writing) {
  // The writer ends every field with a comma, and the null row Value() becomes an empty line,
  // which the reader skips on the way back.
  Value rows = list({list({Value("a"), Value("b,c"), Value(3)}), Value(), list({Value("x")})});
  csv_write(file_, rows);
  EXPECT_EQ(get(), "a,\"b,c\",3,\n\nx,\n");
  EXPECT_EQ(rows_of(csv_read(file_)), (Rows{{"a", "b,c", "3"}, {"x"}}));

  // Values that are not strings are written as their display text, and quotes inside a quoted
  // field are doubled.
  csv_write(file_, list({list({Value(1.5), Value::character('q'), list({sym("a"), sym("b")}), Value("say \"hi\"")})}));
  EXPECT_EQ(get(), "1.5,q,(a b),\"say \"\"hi\"\"\",\n");

  // Even an empty table leaves a file behind, with no content.
  csv_write(file_, Value());
  EXPECT_TRUE(exists());
  EXPECT_EQ(get(), "");
  csv_write(file_, list({Value()}));
  EXPECT_EQ(get(), "\n");
}

TEST_F(CsvFiles, WrittenTablesReadBackUnchanged) {
  // Since every field is written with a trailing comma, {"a", "", ""} becomes "a,,,", and the
  // reader's trailing-comma rule gives back exactly three fields.
  const Rows tables[] = {
      {{"a", "", ""}},
      {{""}},
      {{"", ""}, {"x"}},
      {{"one, two", "say \"hi\"", "\"", "\"\"", ","}},
      {{"line\nbreak", "carriage\rreturn", "both\r\n", "\n"}},
      {{" spaced ", "\"leading", "trailing\"", "mid\"dle"}},
      {{"\xc3\xa9t\xc3\xa9", "\xe2\x82\xac,\xe2\x82\xac"}},
  };
  for (const auto& t : tables) {
    csv_write(file_, table(t));
    EXPECT_EQ(rows_of(csv_read(file_)), t) << get();
  }
}

TEST_F(CsvFiles, Failures) {
  EXPECT_THROW(csv_read(dir_ + "/missing.csv"), Error);
  EXPECT_THROW(csv_write(dir_ + "/no/such/folder.csv", list({list({Value("a")})})), Error);
  // A row that is not a list stops the writing after the rows before it.
  EXPECT_THROW(csv_write(file_, list({list({Value("a")}), Value("b"), list({Value("c")})})), Error);
  EXPECT_EQ(get(), "a,\n");
  // A list whose tail is 7 rather than empty also raises after writing its first row.
  EXPECT_THROW(csv_write(file_, Value::cons(list({Value("a")}), Value(7))), Error);
  EXPECT_EQ(get(), "a,\n");
  EXPECT_THROW(csv_write(file_, Value(7)), Error);
}

TEST(CsvFuzz, SeedsAndRandomInputs) {
  const std::string seeds[] = {"",
                               ",",
                               "\"",
                               "\"\"",
                               "\"\"\"",
                               "a,b\r\nc",
                               "\"a\nb\"",
                               "x,\"y",
                               "\r\r\n\n",
                               "\"a\"b\"c\",d",
                               ",,,",
                               "\xff\xfe,\xc3",
                               "\"\r\",\"\n\""};
  for (const auto& s : seeds) EXPECT_EQ(csv_fuzz_one(reinterpret_cast<const uint8_t*>(s.data()), s.size()), 0);
  // Inputs over the characters that matter to the reader.
  const char alphabet[] = {'a', 'b', ',', '"', '\r', '\n', ' ', '\xc3', '\xa9'};
  // A fixed seed repeats the same 3000 inputs on every run, so a failing input can be reproduced.
  std::mt19937 rng(20150309);
  for (int i = 0; i < 3000; i++) {
    // Lengths run from 0 to 39 characters.
    std::string s(rng() % 40, ' ');
    for (char& c : s) c = alphabet[rng() % sizeof alphabet];
    // ASSERT stops at the first failing input and prints it.
    ASSERT_EQ(csv_fuzz_one(reinterpret_cast<const uint8_t*>(s.data()), s.size()), 0) << s;
  }
}

}  // namespace
}  // namespace tavimo
