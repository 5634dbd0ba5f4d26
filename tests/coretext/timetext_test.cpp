#include "core/timetext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include "core/exact.h"
#include "tests/support/case_name.h"

namespace tavimo {
namespace {

// Central European time with its daylight-saving rule, written out so that no zone database is
// needed: UTC+1 in winter, UTC+2 from the last Sunday of March to the last Sunday of October.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// Instants (seconds since the epoch) and the local times they stand for in kZone.
constexpr long long k20150309_080706 = 1425884826;  // a Monday
constexpr long long k20150308_000000 = 1425769200;  // a Sunday
constexpr long long k20150309_120000 = 1425898800;
constexpr long long k20150701_120000 = 1435744800;  // summer time
constexpr long long k20120101_120000 = 1325415600;
constexpr long long k20120102_120000 = 1325502000;
constexpr long long k20121231_120000 = 1356951600;
constexpr long long k20151231_235900 = 1451602740;
constexpr long long kFailure = 4294967295;

void set_zone(const char* tz) {
  setenv("TZ", tz, 1);
  tzset();
}

class TimeText : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C");
    set_zone(kZone);
  }
  void TearDown() override { set_zone(kZone); }
};

TEST_F(TimeText, WorkedExample) {
  EXPECT_EQ(seconds_to_timestamp(Value(k20150309_080706)), "150309-080706");
  EXPECT_EQ(seconds_to_string(Value(k20150309_080706), "%Y-%m-%d %T"), "2015-03-09 08:07:06");
  // Any real number is truncated toward zero first.
  EXPECT_EQ(seconds_to_string(Value(1425884826.99), "%Y-%m-%d %T"), "2015-03-09 08:07:06");
  EXPECT_EQ(seconds_to_string(exact_ratio(mpq_class("2851769653/2")), "%T"), "08:07:06");
}

struct DirectiveCase {
  long long seconds;
  const char* format;
  const char* text;
};

// GoogleTest prints a case by these in its listing and in failure messages.
void PrintTo(const DirectiveCase& c, std::ostream* os) { *os << c.seconds << " \"" << c.format << "\" -> " << c.text; }

class Directives : public TimeText, public ::testing::WithParamInterface<DirectiveCase> {};

TEST_P(Directives, Expand) {
  const auto& c = GetParam();
  EXPECT_EQ(seconds_to_string(Value(c.seconds), c.format), c.text) << c.format;
}

// The format and its text, and the date where one format and text come twice.
std::string directive_name(const ::testing::TestParamInfo<DirectiveCase>& info) {
  std::string name = testing::case_name(std::string(info.param.format) + " gives " + info.param.text);
  static std::map<std::string, int> seen;
  if (seen[name]++ > 0) name += "_at_" + std::to_string(info.param.seconds);
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    TimeText, Directives,
    ::testing::Values(
        // 2015-03-09 08:07:06, a Monday, day 68 of the year
        DirectiveCase{k20150309_080706, "%a|%A|%b|%h|%B", "Mon|Monday|Mar|Mar|March"},
        DirectiveCase{k20150309_080706, "%C|%d|%D|%e|%H|%I|%j", "20|09|03/09/15| 9|08|08|068"},
        DirectiveCase{k20150309_080706, "%k|%l|%m|%M|%p|%r|%R|%S", " 8| 8|03|07|AM|08:07:06 AM|08:07|06"},
        DirectiveCase{k20150309_080706, "%T|%u|%U|%V|%w|%W|%y|%Y", "08:07:06|1|10|11|1|10|15|2015"},
        DirectiveCase{k20150309_080706, "%n%t", "\n\t"}, DirectiveCase{k20150309_080706, "%s", "1425884826"},
        // locale texts of the C locale
        DirectiveCase{k20150309_080706, "%x|%X|%c", "03/09/15|08:07:06|Mon Mar  9 08:07:06 2015"},
        // unknown directives, modifiers and a lone % at the end
        DirectiveCase{k20150309_080706, "%q|%%|%Ey|%Od|%EQ", "q|%|15|09|Q"},
        DirectiveCase{k20150309_080706, "100%", "100%"}, DirectiveCase{k20150309_080706, "x%E", "xE"},
        DirectiveCase{k20150309_080706, "x%O", "xO"},
        // midnight on a Sunday: numbers of 0 are all fill
        DirectiveCase{k20150308_000000, "[%k][%H][%l][%I][%p]", "[  ][00][12][12][AM]"},
        DirectiveCase{k20150308_000000, "%u|%w|%a", "7|0|Sun"},
        DirectiveCase{k20150309_120000, "[%l][%I][%p]", "[12][12][PM]"},
        // week numbers at the ends of a year
        DirectiveCase{k20120101_120000, "%V", "53"}, DirectiveCase{k20121231_120000, "%V", "53"},
        DirectiveCase{k20120102_120000, "%V", "01"}, DirectiveCase{1262343600, "%a %V", "Fri 53"},  // 2010-01-01
        DirectiveCase{1420110000, "%a %V", "Thu 01"},                                               // 2015-01-01
        // %s reads the daylight-saving flag from the fields
        DirectiveCase{k20150701_120000, "%H %s", "12 1435744800"},
        // the Stardate
        DirectiveCase{k20150309_080706, "%Q", "Stardate 69186.3"},
        DirectiveCase{k20150309_080706, "%Q and %Y are ignored", "Stardate 69186.3"},
        DirectiveCase{k20151231_235900, "%Q", "Stardate 691000.9"}, DirectiveCase{k20150309_080706, "x%Q", "xQ"}),
    directive_name);

TEST_F(TimeText, EpochSecondsOfTheEpochIsEmpty) {
  set_zone("UTC0");
  EXPECT_EQ(seconds_to_string(Value(0), "[%s]"), "[]");
  EXPECT_EQ(seconds_to_string(Value(1), "[%s]"), "[1]");
}

TEST_F(TimeText, TextIsCutAt59Characters) {
  std::string seventy(70, 'x');
  EXPECT_EQ(seconds_to_string(Value(k20150309_080706), seventy), std::string(59, 'x'));
  EXPECT_EQ(seconds_to_string(Value(k20150309_080706), std::string(57, 'a') + "%d"), std::string(57, 'a') + "09");
  EXPECT_EQ(seconds_to_string(Value(k20150309_080706), std::string(56, 'b') + "%Y"), std::string(56, 'b') + "201");
  EXPECT_EQ(secondselapsed_to_string(Value(90061), std::string(58, 'c') + "%T"), std::string(58, 'c') + "2");
  // A two-byte character that the limit would cut in half is left out.
  std::string accents;
  for (int i = 0; i < 30; i++) accents += "\xc3\xa9";
  EXPECT_EQ(seconds_to_string(Value(k20150309_080706), accents), accents.substr(0, 58));
}

TEST_F(TimeText, LocalAndUtcFieldsAreCachedApart) {
  // The same seconds and format, once in local time and once with UTC fields.
  EXPECT_EQ(seconds_to_string(Value(k20150309_080706), "%H:%M zone"), "08:07 zone");
  EXPECT_EQ(localseconds_to_string(Value(k20150309_080706), "%H:%M zone"), "07:07 zone");
  EXPECT_EQ(seconds_to_string(Value(k20150309_080706), "%H:%M zone"), "08:07 zone");
}

TEST_F(TimeText, EveryCallReplacesTheCache) {
  // A Stardate in between must not leave its text behind for the previous key.
  EXPECT_EQ(seconds_to_string(Value(k20150309_120000), "%H"), "12");
  EXPECT_EQ(seconds_to_string(Value(k20150309_120000), "%Q"), "Stardate 69186.5");
  EXPECT_EQ(seconds_to_string(Value(k20150309_120000), "%H"), "12");
}

TEST_F(TimeText, InstantsWithoutCalendarFieldsGiveNoText) {
  // Beyond the signed 32-bit range the calendar conversion has no fields.
  EXPECT_EQ(seconds_to_string(Value(2147483647LL), "%Y-%m-%d %T"), "2038-01-19 04:14:07");
  EXPECT_EQ(seconds_to_string(Value(2147483648LL), "%Y-%m-%d %T"), "");
  EXPECT_EQ(seconds_to_string(Value(4294967295LL), "%Y"), "");
  // Local time before the epoch, west of UTC.
  set_zone("EST5");
  EXPECT_EQ(seconds_to_string(Value(3600), "west %Y"), "");
  EXPECT_EQ(localseconds_to_string(Value(3600), "west %Y"), "west 1970");
}

TEST_F(TimeText, SecondsOutOfRangeAreArgumentErrors) {
  for (const Value& bad : {Value(-1), Value(4294967296LL), Value(-0.5 - 1), Value(1e300)})
    EXPECT_THROW(seconds_to_string(bad, "%Y"), Error) << write(bad);
  EXPECT_THROW(seconds_to_string(Value(HUGE_VAL), "%Y"), Error);
  EXPECT_THROW(seconds_to_string(Value(std::nan("")), "%Y"), Error);
  EXPECT_THROW(seconds_to_string(Value("12"), "%Y"), Error);
  EXPECT_THROW(secondselapsed_to_string(Value(-1)), Error);
  EXPECT_THROW(seconds_to_timestamp(Value(4294967296LL)), Error);
  // -0.5 truncates to 0, which is in range.
  EXPECT_NO_THROW(seconds_to_string(Value(-0.5), "%Y"));
}

// The values that drawing code may hand to the formatters are exactly those they take.
TEST_F(TimeText, FormattableSecondsAreThoseTheFormattersTake) {
  const Value values[] = {Value(0),
                          Value(-0.5),
                          exact_ratio(mpq_class(-1, 2)),
                          Value(4294967295LL),
                          Value(4294967295.5),
                          Value(1765699200.25),
                          Value(-1),
                          Value(-1.0),
                          Value(4294967296LL),
                          Value(32503680000.0),
                          Value(1e300),
                          Value(HUGE_VAL),
                          Value(std::nan("")),
                          exact_integer(mpz_class(1) << 200),
                          exact_integer(-(mpz_class(1) << 200)),
                          Value("12"),
                          Value(false)};
  for (const Value& v : values) {
    bool takes = true;
    try {
      seconds_to_string(v, "%Y");
    } catch (const Error&) {
      takes = false;
    }
    EXPECT_EQ(seconds_formattable_p(v), takes) << write(v);
  }
}

TEST_F(TimeText, Durations) {
  EXPECT_EQ(secondselapsed_to_string(Value(90061)), "25:01:01");
  EXPECT_EQ(secondselapsed_to_string(Value(90061), "%H"), "25");
  EXPECT_EQ(secondselapsed_to_string(Value(360000)), "100:00:00");
  EXPECT_EQ(secondselapsed_to_string(Value(59.9)), "00:00:59");
  EXPECT_EQ(secondselapsed_to_string(Value(4294967295LL), "%H %M %S"), "1193046 28 15");
  EXPECT_EQ(secondselapsed_to_string(Value(3723), "%R|%Q|%k"), "01:02|Q| 1");
}

TEST_F(TimeText, ClockPoints) {
  auto point = std::chrono::system_clock::from_time_t(k20150309_080706) + std::chrono::milliseconds(900);
  EXPECT_EQ(time_to_string(point, "%Y-%m-%d %T"), "2015-03-09 08:07:06");
  EXPECT_EQ(time_to_timestamp(point), "150309-080706");
  double now = current_time_seconds();
  EXPECT_NEAR(now, static_cast<double>(std::time(nullptr)), 2.0);
}

struct ParseCase {
  const char* text;
  const char* format;
  long long seconds;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << "\"" << c.text << "\" \"" << c.format << "\" -> " << c.seconds;
}

class Parse : public TimeText, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(Parse, Reads) {
  const auto& c = GetParam();
  Value got = string_to_seconds(c.text, c.format);
  ASSERT_TRUE(got.is_fixnum());
  EXPECT_EQ(got.as_fixnum(), c.seconds) << '"' << c.text << "\" with \"" << c.format << '"';
}

// The text and its format, numbered where one text and format come more than once.
std::string parse_name(const ::testing::TestParamInfo<ParseCase>& info) {
  std::string name = testing::case_name(std::string(info.param.text) + " as " + info.param.format);
  static std::map<std::string, int> seen;
  if (int n = seen[name]++; n > 0) name += "_" + std::to_string(n + 1);
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    TimeText, Parse,
    ::testing::Values(ParseCase{"03/09/2015 08:07:06", "%m/%d/%Y %H:%M:%S", k20150309_080706},
                      ParseCase{"2015-03-09 08:07:06 and more", "%Y-%m-%d %T", k20150309_080706},
                      ParseCase{"07/01/2015 12:00:00", "%m/%d/%Y %T", k20150701_120000},
                      // a year alone is 1 January of that year
                      ParseCase{"2012", "%Y", 1325372400}, ParseCase{"2015-03", "%Y-%m", 1425164400},
                      // the 12-hour clock
                      ParseCase{"03/09/2015 10:30 PM", "%m/%d/%Y %I:%M %p", 1425936600},
                      ParseCase{"03/09/2015 12:05 AM", "%m/%d/%Y %I:%M %p", 1425855900},
                      ParseCase{"03/09/2015 12:00 pm", "%m/%d/%Y %l:%M %p", k20150309_120000},
                      // white space in the format matches any run, also none
                      ParseCase{"2015-03-09\t\n 08:07:06", "%Y-%m-%d %T", k20150309_080706},
                      ParseCase{"2015-03-0908:07:06", "%Y-%m-%d %T", k20150309_080706},
                      ParseCase{"2015-03-09  08:07:06", "%Y-%m-%d%n%T", k20150309_080706},
                      // sub-formats
                      ParseCase{"03/09/15 08:07:06", "%D %T", k20150309_080706},
                      ParseCase{"03/09/15 08:07:06", "%c", k20150309_080706},
                      ParseCase{"03/09/15 08:07:06 AM", "%x %r", k20150309_080706},
                      ParseCase{"03/09/15 08:07:06", "%Ex %EX", k20150309_080706},
                      ParseCase{"2015-03-09 08:07", "%Y-%m-%d %R", k20150309_080706 - 6},
                      // numbers stop before exceeding their bound: 123 as an hour is 12, leaving 3
                      ParseCase{"2015-03-09 1230", "%Y-%m-%d %H%M", 1425900600},
                      // names in any case; SUNDAE matches Sun and leaves DAE
                      ParseCase{"sunday 2015-03-09", "%A %Y-%m-%d", 1425855600},
                      ParseCase{"SUN 2015-03-09", "%a %Y-%m-%d", 1425855600},
                      ParseCase{"SUNDAE 2015-03-09", "%aDAE %Y-%m-%d", 1425855600},
                      ParseCase{"9 march 2015", "%d %B %Y", 1425855600},
                      ParseCase{"9 MAR 2015", "%d %h %Y", 1425855600},
                      // years from %y and %C
                      ParseCase{"37 02", "%y %m", 2117055600}, ParseCase{"70 02", "%y %m", 2674800},
                      ParseCase{"2012", "%C%y", 1325372400}, ParseCase{"1220", "%y%C", 1325372400},
                      // modifiers
                      ParseCase{"03/09/2015", "%Om/%Od/%EY", 1425855600}, ParseCase{"% 2015", "%% %Y", 1420066800},
                      // failures
                      ParseCase{"", "%Y", kFailure}, ParseCase{"03/09/2015 13:30 PM", "%m/%d/%Y %H:%M %p", kFailure},
                      ParseCase{"2015-03-09 08", "%Y-%m-%d %EH", kFailure},
                      ParseCase{"2015-13-09", "%Y-%m-%d", kFailure}, ParseCase{"2015/03/09", "%Y-%m-%d", kFailure},
                      ParseCase{"2015-03-09", "%Y-%m-%d %H", kFailure}, ParseCase{"2015", "%Y%", kFailure},
                      ParseCase{"2015", "%Y%E", kFailure}, ParseCase{"2015 x", "%Y %EOx", kFailure},
                      ParseCase{"2015 q", "%Y %q", kFailure}, ParseCase{"-2015", "%Y", kFailure},
                      ParseCase{"69 02", "%y %m", kFailure},      // 1969, before the epoch
                      ParseCase{"1912 06", "%C%y %m", kFailure},  // 1912: %y keeps the century %C set
                      ParseCase{"2038-01-20", "%Y-%m-%d", kFailure}, ParseCase{"08:07:06", "%T", kFailure}),  // 1900
    parse_name);

}  // namespace
}  // namespace tavimo
