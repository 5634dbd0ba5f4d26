/*
 * Checks unit_test and unit_test_all: a test is registered under a name and a description, runs
 * only when its name is asked for, and prints one line "name: description.. OK" or FAIL. Helpers
 * capture a run's output as lines and wrap a value in a procedure of no arguments. The last test
 * runs the comms self tests as a program would, with TMPDIR pointed at a private folder, and
 * checks that they leave key slots, blob::session and the scratch folders as they found them.
 */
#include "comms/selftest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "comms/blob.h"
#include "comms/blowfish.h"
#include "comms/rabbit.h"
#include "core/selftest.h"

namespace tavimo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Runs the tests registered under name, writing into a string stream rather than the console.
std::string run(const Value& name) {
  std::ostringstream out;
  unit_test(name, out);
  return out.str();
}

Value returning(Value v) {
  // The value is captured by copy, so the procedure returns it on every call.
  return Value::procedure("t", 0, 0, [v](std::span<const Value>) { return v; });
}

TEST(UnitTest, UnknownNameHasNoTests) {
  EXPECT_EQ(run(Value("never registered")), "never registered: no tests found.\n");
}

TEST(UnitTest, OnlyFalseAndErrorsFail) {
  // Only #f and a raised error count as FAIL; 0, the empty list and the empty string are OK.
  unit_test("results", "zero", returning(0));
  unit_test("results", "empty list", returning(Value()));
  unit_test("results", "empty text", returning(Value("")));
  unit_test("results", "false", returning(Value(false)));
  unit_test("results", "raises", Value::procedure("t", 0, 0, [](std::span<const Value>) -> Value { raise("broken"); }));
  unit_test("results", "after", returning(Value(true)));
  std::vector<std::string> got = lines_of(run(Value("results")));
  // Sorted so the comparison does not depend on the order in which the tests run.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got,
            (std::vector<std::string>{"results: after.. OK", "results: empty list.. OK", "results: empty text.. OK",
                                      "results: false.. FAIL", "results: raises.. FAIL", "results: zero.. OK"}));
}

TEST(UnitTest, SameDescriptionReplacesNewOneAdds) {
  unit_test("group", "one", returning(Value(false)));
  // Registering the same description again replaces the first, so only the passing version runs.
  unit_test("group", "one", returning(Value(true)));
  EXPECT_EQ(run(Value("group")), "group: one.. OK\n");
  unit_test("group", "two", returning(Value(false)));
  std::vector<std::string> got = lines_of(run(Value("group")));
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"group: one.. OK", "group: two.. FAIL"}));
}

TEST(UnitTest, TestsRunOnlyOnRequest) {
  // The procedure stays registered after this test: it keeps its own counter.
  auto calls = std::make_shared<int>(0);
  unit_test("counted", "calls",
            Value::procedure("t", 0, 0, [calls](std::span<const Value>) { return Value(++*calls); }));
  // Registering does not call the procedure; each run calls it once.
  EXPECT_EQ(*calls, 0);
  run(Value("counted"));
  run(Value("counted"));
  EXPECT_EQ(*calls, 2);
}

size_t scratch_dirs() {
  size_t n = 0;
  for (auto& e : fs::directory_iterator(fs::temp_directory_path()))
    if (e.path().filename().string().rfind("tavimo-selftest-", 0) == 0) n++;
  return n;
}

// The codec and blob self tests, run as a program would run them: every line as given, all OK,
// and the live key slots, the blob slot counter and the current directory left alone.
TEST(CommsSelfTests, AllSixPassAndLeaveOthersAlone) {
  // A temporary folder of this test's own, so that other programs' scratch folders do not count.
  std::string tmp = (fs::temp_directory_path() / "tavimo-selftest-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmp.data()), nullptr);
  std::string old_tmpdir = getenv("TMPDIR") ? getenv("TMPDIR") : "";
  // On POSIX std::filesystem::temp_directory_path reads TMPDIR, so from here on temporary paths,
  // those counted by scratch_dirs included, lie inside tmp.
  setenv("TMPDIR", tmp.c_str(), 1);
  // Restores TMPDIR, unsetting it if it had no value, and removes the folder when the test ends,
  // even after a failed ASSERT.
  struct Restore {
    std::string dir, old;
    ~Restore() {
      if (old.empty())
        unsetenv("TMPDIR");
      else
        setenv("TMPDIR", old.c_str(), 1);
      fs::remove_all(dir);
    }
  } restore{tmp, old_tmpdir};
  register_comms_selftests();

  // 17 bytes, not a multiple of 8 or 16.
  const Value sample = Value::u8vector(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
  // Live keys in slot 0 of both ciphers, which the self tests must not disturb.
  blowfish_setkey(0, Value::u8vector(std::vector<uint8_t>{'r', 'p', 'c', 'k', 'e', 'y', '!', '!'}));
  Value rpc_message = blowfish_encode(0, sample);
  rabbit_setkey(0, Value::u8vector(std::vector<uint8_t>(16, 0x5A)));
  Value rabbit_before = rabbit_encode(0, Value::u8vector(sample.bytes()));
  const int64_t session = blob::session = 7;
  const size_t dirs = scratch_dirs();

  std::ostringstream out;
  unit_test_all(out);
  // Printed so that a failure shows the whole listing.
  std::cout << out.str();
  std::vector<std::string> mine;
  for (const auto& line : lines_of(out.str()))
    for (const char* name : {"fastlz: ", "blowfish: ", "rabbit: ", "blob: "})
      if (line.rfind(name, 0) == 0) mine.push_back(line);
  std::sort(mine.begin(), mine.end());
  EXPECT_EQ(mine, (std::vector<std::string>{
                      "blob: 1000 empty vectors.. OK",
                      "blob: 1000 random vectors.. OK",
                      "blowfish: 1000 random vectors.. OK",
                      "fastlz: 1000 empty vectors (max compression).. OK",
                      "fastlz: 1000 random vectors (min compression).. OK",
                      "rabbit: 1000 random vectors.. OK",
                  }));

  EXPECT_TRUE(equal(blowfish_decode(0, rpc_message), sample));
  // The same bytes as before the run show that slot 0 still holds its key.
  EXPECT_TRUE(equal(rabbit_encode(0, Value::u8vector(sample.bytes())), rabbit_before));
  EXPECT_EQ(blob::session, session);
  // No entry named ged may appear in the current directory.
  EXPECT_FALSE(fs::exists("ged"));
  EXPECT_EQ(scratch_dirs(), dirs);
}

}  // namespace
}  // namespace tavimo
