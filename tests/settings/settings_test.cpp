/*
 * Tests the settings store, which is a table in memory that settings_init loads from an
 * association list in config/settings.scm and that settings_set and settings_save write back. Each
 * test runs against a fresh temporary directory: the fixture points settings::file() into it and
 * resets settings::table to false, which is the state in which every settings call throws. The
 * fixture reads the file back either as raw text or as a table, so checks do not depend on the
 * order of entries. The cases cover how stored values and defaults combine, which file contents
 * are refused, and that a failed save leaves both the file and memory unchanged.
 */
#include "comms/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "comms/sexpr.h"

namespace tavimo {
namespace {

namespace fs = std::filesystem;

// A fresh system directory with its "config" folder, and the settings file pointed into it.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "settings-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs this writable copy rather than a literal.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directory(dir_ / "config");
    // The previous path is kept so TearDown can restore it for code that runs after this fixture.
    saved_path_ = settings::file();
    settings::file() = (dir_ / "config" / "settings.scm").string();
    // A false table makes each test begin uninitialised, as if the program had just started.
    settings::table = Value(false);
  }
  void TearDown() override {
    settings::file() = saved_path_;
    // Path and table are reset before the directory goes, so nothing later writes into the removed
    // folder.
    settings::table = Value(false);
    fs::remove_all(dir_);
  }

  std::string path() const { return settings::file(); }
  // Binary mode writes the text byte for byte, replacing any earlier file.
  void put(const std::string& text) { std::ofstream(path(), std::ios::binary) << text; }
  std::string content() const {
    std::ifstream in(path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The file's association list as a table, whatever the order of its entries.
  Value file_table() const {
    Value t = Value::table();
    // Each pair's car becomes a key and its cdr the value; a malformed file makes sexpr_read throw
    // and fails the test.
    for (const Value& e : list_to_vector(sexpr_read(content()))) table_set(t, e.car(), e.cdr());
    return t;
  }
  int files_in_config() const {
    int n = 0;
    // Counts every entry in the config folder, so a leftover temporary file from a save would show
    // up.
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_ / "config")) n++;
    return n;
  }

  // The two defaults, volume 5 and mode day, used by most tests.
  static Value defaults() { return list({Value::cons(sym("volume"), 5), Value::cons(sym("mode"), sym("day"))}); }

  fs::path dir_;
  std::string saved_path_;
};

TEST_F(SettingsFile, PathIsConfigSettingsScmOfTheSystemDirectory) {
  // saved_path_ holds the path as it was before SetUp changed it, that is, relative to the working
  // directory.
  EXPECT_EQ(saved_path_, fs::current_path().string() + "/config/settings.scm");
}

TEST_F(SettingsFile, MissingFileIsCreatedWithTheDefaults) {
  settings_init(defaults());
  EXPECT_TRUE(equal(settings_ref(sym("volume")), 5));
  EXPECT_TRUE(equal(settings_ref(sym("mode")), sym("day")));
  std::string text = content();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), ')');  // no line end after the last parenthesis
  Value t = file_table();
  EXPECT_EQ(table_length(t), 2);
  EXPECT_TRUE(equal(table_ref(t, sym("volume")), 5));
  EXPECT_TRUE(equal(table_ref(t, sym("mode")), sym("day")));
}

TEST_F(SettingsFile, StoredValuesWinAndDefaultsFillTheGaps) {
  put("((volume . 7))");
  settings_init(defaults());
  EXPECT_TRUE(equal(settings_ref(sym("volume")), 7));
  EXPECT_TRUE(equal(settings_ref(sym("mode")), sym("day")));
  EXPECT_EQ(content(), "((volume . 7))");  // not written back by loading
}

TEST_F(SettingsFile, EmptyStringInTheFileTakesTheDefault) {
  // An empty string as the stored value counts as absent, so the default for mode applies.
  put("((mode . \"\"))");
  settings_init(defaults());
  EXPECT_TRUE(equal(settings_ref(sym("mode")), sym("day")));
}

TEST_F(SettingsFile, AnyOtherStoredValueWinsEvenFalse) {
  // (list 1 2) is the pair with key list and value (1 2); #f and a string of another type than the
  // default both beat the default.
  put("((mode . #f) (volume . \"loud\") (list 1 2))");
  settings_init(list(
      {Value::cons(sym("mode"), sym("day")), Value::cons(sym("volume"), 5), Value::cons(sym("list"), sym("none"))}));
  // The fallback other is passed so that a false result can only come from the stored #f.
  EXPECT_TRUE(settings_ref(sym("mode"), sym("other")).is_false());
  EXPECT_TRUE(equal(settings_ref(sym("volume")), Value("loud")));
  EXPECT_TRUE(equal(settings_ref(sym("list")), list({1, 2})));
}

TEST_F(SettingsFile, OnlyTheFirstExpressionCountsAndTheFirstEntryOfAKey) {
  // The unbalanced tail is never read, and of the two volume entries the first, 7, is kept.
  put("((volume . 7) (volume . 8)) (garbage (");
  settings_init(defaults());
  EXPECT_TRUE(equal(settings_ref(sym("volume")), 7));
}

TEST_F(SettingsFile, EntriesWithoutDefaultsAreKeptAndSavedAgain) {
  put("((extra . 1))");
  settings_init(defaults());
  EXPECT_TRUE(equal(settings_ref(sym("extra")), 1));
  EXPECT_EQ(content(), "((extra . 1))");
  // The first save writes the whole table: the kept extra entry plus both defaults, three entries
  // in all.
  settings_set(sym("volume"), 6);
  Value t = file_table();
  EXPECT_EQ(table_length(t), 3);
  EXPECT_TRUE(equal(table_ref(t, sym("extra")), 1));
  EXPECT_TRUE(equal(table_ref(t, sym("volume")), 6));
  EXPECT_TRUE(equal(table_ref(t, sym("mode")), sym("day")));
}

TEST_F(SettingsFile, RefOfAnUnknownKeyGivesTheDefault) {
  settings_init(defaults());
  // Without a second argument the fallback is false.
  EXPECT_TRUE(settings_ref(sym("nothing")).is_false());
  EXPECT_TRUE(equal(settings_ref(sym("nothing"), 3), 3));
}

TEST_F(SettingsFile, KeysAreComparedByValue) {
  // Keys are a string and a list, and freshly built equal keys find them, so lookup compares by
  // value and not by identity.
  settings_init(list({Value::cons(Value("name"), 1), Value::cons(list({1, 2}), 2)}));
  EXPECT_TRUE(equal(settings_ref(Value("name")), 1));
  EXPECT_TRUE(equal(settings_ref(list({1, 2})), 2));
}

TEST_F(SettingsFile, SetSurvivesAFreshStart) {
  settings_init(defaults());
  settings_set(sym("volume"), 9);
  EXPECT_TRUE(equal(settings_ref(sym("volume")), 9));
  // Clearing the table stands for a restart; 9 can then only come from the file.
  settings::table = Value(false);
  settings_init(defaults());
  EXPECT_TRUE(equal(settings_ref(sym("volume")), 9));
  // Quotes, a line end, a float and a nested pair check that what the writer escapes reads back
  // unchanged.
  settings_set(sym("greeting"), Value("say \"hi\"\n"));
  settings_set(sym("sizes"), list({1, 2.5, Value::cons(sym("a"), sym("b"))}));
  settings_init(defaults());
  EXPECT_TRUE(equal(settings_ref(sym("greeting")), Value("say \"hi\"\n")));
  EXPECT_TRUE(equal(settings_ref(sym("sizes")), list({1, 2.5, Value::cons(sym("a"), sym("b"))})));
}

TEST_F(SettingsFile, InitAgainRebuildsFromTheNewDefaults) {
  settings_init(defaults());
  settings_init(list({Value::cons(sym("other"), 1)}));
  EXPECT_TRUE(equal(settings_ref(sym("other")), 1));
  // The second init reads the file written by the first, which already held volume.
  EXPECT_TRUE(equal(settings_ref(sym("volume")), 5));  // from the file written by the first start
}

TEST_F(SettingsFile, WithoutConfigFolderInitFailsAndLeavesNothing) {
  fs::remove(dir_ / "config");
  // Without the folder the defaults cannot be written, so init throws and the table stays false
  // instead of holding the defaults.
  EXPECT_THROW(settings_init(defaults()), Error);
  EXPECT_TRUE(settings::table.is_false());
  EXPECT_FALSE(fs::exists(path()));
}

TEST_F(SettingsFile, UnreadableContentFailsAndLeavesTheDefaults) {
  // Empty or blank text, a bare pair, a number, an unclosed list and a list with a non-pair item.
  const std::string bad[] = {"", "   ", "(volume . 5)", "5", "((volume . 5)", "((a . 1) b)"};
  for (const auto& text : bad) {
    SCOPED_TRACE(text);
    // Reset each round, or the table left by the previous failure would hide whether init fills
    // it.
    settings::table = Value(false);
    put(text);
    EXPECT_THROW(settings_init(defaults()), Error);
    // Unlike a missing folder, bad content leaves the defaults in memory and the file untouched.
    ASSERT_TRUE(settings::table.is_table());
    EXPECT_TRUE(equal(settings_ref(sym("volume")), 5));
    EXPECT_EQ(content(), text);
  }
}

TEST_F(SettingsFile, FailedSaveChangesNeitherFileNorMemory) {
  settings_init(defaults());
  settings_set(sym("volume"), 8);
  const std::string before = content();

  // A value the file cannot hold.
  Value proc = Value::procedure("p", 0, 0, [](std::span<const Value>) { return Value(); });
  // A procedure has no written form, so the save fails and memory must keep 8.
  EXPECT_THROW(settings_set(sym("volume"), proc), Error);
  EXPECT_TRUE(equal(settings_ref(sym("volume")), 8));
  EXPECT_EQ(content(), before);

  // A write that runs out of room half-way: the file size limit stops it after a few bytes.
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignoring it turns
  // the overrun into a failed write.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // 16 bytes is far short of the 200-character value, so the write stops partway.
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool threw = false;
  try {
    settings_set(sym("mode"), Value(std::string(200, 'n')));
  } catch (const Error&) {
    threw = true;
  }
  // Limit and handler are restored before the checks, so later file writes in this process are not
  // cut short.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(threw);
  EXPECT_TRUE(equal(settings_ref(sym("mode")), sym("day")));
  EXPECT_EQ(content(), before);
  EXPECT_EQ(files_in_config(), 1);  // no temporary file left behind

  // The folder gone: the save fails, memory keeps the old value.
  fs::remove_all(dir_ / "config");
  EXPECT_THROW(settings_set(sym("volume"), 1), Error);
  EXPECT_TRUE(equal(settings_ref(sym("volume")), 8));
  // settings_save alone fails as well once the folder is gone.
  EXPECT_THROW(settings_save(), Error);
}

TEST_F(SettingsFile, SaveKeepsTheFileMode) {
  settings_init(defaults());
  fs::permissions(path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  settings_set(sym("volume"), 2);
  // The mode set above must survive the save; a file created afresh would carry whatever mode
  // creation gives it.
  EXPECT_EQ(fs::status(path()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SettingsFile, NothingWorksBeforeInit) {
  EXPECT_THROW(settings_ref(sym("volume")), Error);
  EXPECT_THROW(settings_set(sym("volume"), 1), Error);
  EXPECT_THROW(settings_save(), Error);
  // None of the failed calls created the file.
  EXPECT_FALSE(fs::exists(path()));
}

}  // namespace
}  // namespace tavimo
