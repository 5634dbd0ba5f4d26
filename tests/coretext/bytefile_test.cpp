/*
 * Tests reading a whole file into a u8vector and writing a u8vector over a file. The fixture makes
 * a folder per test, named from the process id and test name. path() records each file name it
 * hands out, so TearDown can delete them before removing the folder, which rmdir only does when it
 * is empty. size_of reads the size on disk straight from stat.
 */
#include "core/bytefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tavimo {
namespace {

using Bytes = std::vector<uint8_t>;

class ByteFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "bytefiles_" + std::to_string(getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir_.c_str(), 0700);
  }
  void TearDown() override {
    for (auto& f : made_) std::remove(f.c_str());
    rmdir(dir_.c_str());
  }
  std::string path(const std::string& name) {
    // Recording the name here is what lets TearDown clean up; a file made under an unrecorded name
    // would block the rmdir.
    made_.push_back(dir_ + "/" + name);
    return made_.back();
  }
  static off_t size_of(const std::string& p) {
    struct stat st {};
    // -1 marks a failed stat, so it cannot be mistaken for an empty file.
    return stat(p.c_str(), &st) == 0 ? st.st_size : -1;
  }
  std::string dir_;
  std::vector<std::string> made_;
};

TEST_F(ByteFiles, EmptyFiles) {
  std::string p = path("empty");
  u8vector_to_file(Value::u8vector(Bytes{}), p);
  EXPECT_EQ(size_of(p), 0);
  EXPECT_TRUE(file_to_u8vector(p).bytes().empty());
}

TEST_F(ByteFiles, RoundTripReplacesTheFile) {
  std::string p = path("data");
  Bytes big(100003);
  // Mixing in i >> 8 keeps the pattern from repeating every 256 bytes across the 100003 bytes.
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  u8vector_to_file(Value::u8vector(big), p);
  EXPECT_EQ(file_to_u8vector(p).bytes(), big);
  u8vector_to_file(Value::u8vector(Bytes{0, 10, 13, 255}), p);
  // The shorter second write leaves 4 bytes, so writing truncates the old file rather than
  // overwriting in place.
  EXPECT_EQ(size_of(p), 4);
  EXPECT_EQ(file_to_u8vector(p).bytes(), (Bytes{0, 10, 13, 255}));
}

TEST_F(ByteFiles, ReadsToTheEndWhateverTheSizeSays) {
  // Files of the process file system report a size of 0 but have content.
  std::string expected;
  {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    expected.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(expected.empty());
  // A reader that trusted st_size would return nothing here.
  ASSERT_EQ(size_of("/proc/self/cmdline"), 0);
  Value got = file_to_u8vector("/proc/self/cmdline");
  EXPECT_EQ(std::string(got.bytes().begin(), got.bytes().end()), expected);
}

TEST_F(ByteFiles, FailuresRaise) {
  EXPECT_THROW(file_to_u8vector(dir_ + "/missing"), Error);
  EXPECT_THROW(file_to_u8vector(dir_), Error);  // a folder has no bytes to read
  EXPECT_THROW(u8vector_to_file(Value::u8vector(Bytes{1}), dir_ + "/no/such/folder"), Error);
  // Only a u8vector may be written; a string value raises.
  EXPECT_THROW(u8vector_to_file(Value("text"), path("text")), Error);
}

}  // namespace
}  // namespace tavimo
