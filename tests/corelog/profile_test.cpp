/*
 * Tests two profilers. profileproc calls a procedure and keeps per-name counts and total seconds;
 * on the call after a batch of 61, it logs the mean in milliseconds as a SYSTEM line and clears
 * the entry. profile counts frames and logs the rate once more than five seconds have passed since
 * its window began. profile_state::reset sets the window start and clears both, and LogCapture
 * observes the reports through the log sink.
 */
#include "core/profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/number.h"
#include "helpers.h"

using namespace tavimo;
using namespace corelog_test;

namespace {

// Sleeps about a millisecond and returns the sum of its two arguments.
Value slow_add() {
  // The 2, 2 pair allows exactly two arguments, which the wrong-count case below relies on.
  return Value::procedure("slow-add", 2, 2, [](std::span<const Value> a) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return num_add(a[0], a[1]);
  });
}

}  // namespace

TEST(ProfileProc, ReportsTheMeanOfEachBatchOf61Runs) {
  profile_state::reset(0.0);
  LogCapture capture;
  Value args[] = {Value(2), Value(3)};
  // The first 61 calls only accumulate; none of them logs.
  for (int i = 1; i <= 61; ++i) EXPECT_EQ(profileproc(Value("render"), slow_add(), args).as_fixnum(), 5);
  EXPECT_TRUE(capture.lines.empty());
  Value entry = profile_state::entry(Value("render"));
  ASSERT_TRUE(entry.is_pair());
  EXPECT_EQ(entry.car().as_fixnum(), 61);
  // The entry's second element is the total elapsed seconds; each run sleeps at least 1 ms, so 61
  // runs total at least 0.061.
  double total = entry.cdr().car().as_flonum();
  EXPECT_GE(total, 0.061);

  EXPECT_EQ(profileproc(Value("render"), slow_add(), args).as_fixnum(), 5);  // the 62nd call reports
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].first, "SYSTEM");
  const std::string& msg = capture.lines[0].second;
  ASSERT_TRUE(msg.starts_with("profile: render: ") && msg.ends_with("ms")) << msg;
  // 17 is the length of "profile: render: ", and the further 2 removes the trailing "ms", leaving
  // just the number.
  std::string mean = msg.substr(17, msg.size() - 19);
  size_t used = 0;
  // The mean is 1000 × total / 61, for example 0.0671 s gives 1.1 ms. `used` proves the whole text
  // parsed as that number.
  EXPECT_DOUBLE_EQ(std::stod(mean, &used), 1000.0 * total / 61);
  EXPECT_EQ(used, mean.size()) << mean;
  // Reporting removes the entry, so it reads as false.
  EXPECT_TRUE(profile_state::entry(Value("render")).is_false());

  // The reporting call's own run is not carried over, so this call starts the count at 1.
  profileproc(Value("render"), slow_add(), args);  // the next batch begins
  EXPECT_EQ(profile_state::entry(Value("render")).car().as_fixnum(), 1);
  EXPECT_EQ(capture.lines.size(), 1u);
}

TEST(ProfileProc, NamesAreKeptApartAndErrorsChangeNothing) {
  profile_state::reset(0.0);
  Value args[] = {Value(1), Value(1)};
  profileproc(sym("a"), slow_add(), args);
  // Names are matched by value: two separately built lists (1 2) share one entry, which is why its
  // count is 2.
  profileproc(list({Value(1), Value(2)}), slow_add(), args);
  profileproc(list({Value(1), Value(2)}), slow_add(), args);
  EXPECT_EQ(profile_state::entry(sym("a")).car().as_fixnum(), 1);
  EXPECT_EQ(profile_state::entry(list({Value(1), Value(2)})).car().as_fixnum(), 2);

  Value failing = Value::procedure("failing", 0, 0, [](std::span<const Value>) -> Value { raise("bad"); });
  // A call that raises, or is rejected for its argument count, leaves the count for `a` at 1.
  EXPECT_THROW(profileproc(sym("a"), failing, {}), Error);
  EXPECT_THROW(profileproc(sym("a"), slow_add(), {}), Error);  // wrong argument count
  EXPECT_EQ(profile_state::entry(sym("a")).car().as_fixnum(), 1);
}

TEST(Profile, ReportsTheFrameRateAfterMoreThanFiveSeconds) {
  profile_state::reset(100.0);
  LogCapture capture;
  // 300 frames spread from 100.0 to 105.0; exactly 5.0 seconds is not more than five, so no report
  // yet.
  for (int i = 0; i < 300; ++i) profile(100.0 + 5.0 * i / 299);  // the last at 105.0 exactly
  EXPECT_TRUE(capture.lines.empty());
  EXPECT_EQ(profile_state::frame_count(), 300);
  profile(105.5);
  ASSERT_EQ(capture.lines.size(), 1u);
  // The 300 frames counted before this call are divided by 5.5 s: 54.54… is cut to one decimal as
  // 54.5.
  EXPECT_EQ(capture.lines[0], (std::pair<std::string, std::string>("SYSTEM", "profile: 54.5fps")));
  EXPECT_EQ(profile_state::frame_count(), 1);  // the reporting call opens the next window
  // The window opened at 105.5, so 110.5 is exactly 5.0 seconds in and only counts a second frame.
  profile(110.5);                              // exactly 5.0 seconds later
  EXPECT_EQ(capture.lines.size(), 1u);
  profile(110.6);
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(capture.lines[1].second, "profile: 0.3fps");  // 2 frames in 5.1 s, cut, not rounded
}
