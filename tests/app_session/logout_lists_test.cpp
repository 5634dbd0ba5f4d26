// The lists that a logout hands the server, fitted to a frame's limits: what is left out first
// (answered alerts and chat records, oldest first), what is kept (every unanswered alert while
// they fit), and that the request then fits the limits it was fitted to.
#include "app/shell/logout_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/shell/messages.h"
#include "comms/rpc_frame.h"
#include "comms/serialize.h"
#include "core/exact.h"
#include "core/list.h"
#include "core/value.h"

namespace tavimo {
namespace {

Value alert(double t, int priority) {
  return list({Value(t), Value("OR1"), Value("SpO2 low"), Value(priority), priority > 0 ? Value(false) : Value("OK"),
               Value("SpO2 87 %;HR 112 /min")});
}
Value chat(double t) { return list({Value(t), Value("Berg"), Value("a line of chat"), Value(0)}); }

const Value KEY("4711"), UPDATE(1000.0);

Value request(const Value& alerts, const Value& chats) { return list({Value("LOGOUT"), KEY, UPDATE, alerts, chats}); }

// The fewest values that reading the request needs.
uint64_t objects_of(const Value& req) {
  Value data = object_to_u8vector(req);
  for (uint64_t n = 1;; ++n) {
    try {
      u8vector_to_object(data, DecodeBudget{n, std::numeric_limits<uint64_t>::max()});
      return n;
    } catch (const Error&) {
    }
  }
}

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// Newest first, as the client holds them: alerts at 100, 90, ..., chats at 95, 85, ...
const Value ALERTS = list({alert(100, 2), alert(90, -8), alert(80, 3), alert(70, -7), alert(60, 2), alert(50, -8)});
const Value CHATS = list({chat(95), chat(85), chat(75), chat(65), chat(55)});

struct Case {
  const char* name;
  Value want_alerts, want_chats;  // what is to be sent
  bool by_objects;                // limit the values read instead of the bytes
  size_t dropped, dropped_unanswered;
};

class LogoutListsTest : public ::testing::TestWithParam<Case> {};

// The limits are those of the request that should be sent: it fits them exactly, and any record
// more would not.
TEST_P(LogoutListsTest, LeavesOutTheOldestAnsweredRecordsFirst) {
  const Case& c = GetParam();
  const Value want = request(c.want_alerts, c.want_chats);
  LogoutLimits limits{kMax, {kMax, kMax}};
  if (c.by_objects)
    limits.budget.objects = objects_of(want);
  else
    limits.data = object_to_u8vector(want).hlength();
  LogoutLists got = logout_lists(KEY, UPDATE, ALERTS, CHATS, limits);
  EXPECT_EQ(write(got.alerts), write(c.want_alerts));
  EXPECT_EQ(write(got.chats), write(c.want_chats));
  EXPECT_EQ(got.dropped, c.dropped);
  EXPECT_EQ(got.dropped_unanswered, c.dropped_unanswered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogoutListsTest,
    ::testing::Values(
        Case{"everything_fits", ALERTS, CHATS, false, 0, 0},
        // The oldest of the answered alerts and chat records, whichever list holds them.
        Case{"oldest_three_by_bytes", list({alert(100, 2), alert(90, -8), alert(80, 3), alert(70, -7), alert(60, 2)}),
             list({chat(95), chat(85), chat(75)}), false, 3, 0},
        Case{"oldest_three_by_values", list({alert(100, 2), alert(90, -8), alert(80, 3), alert(70, -7), alert(60, 2)}),
             list({chat(95), chat(85), chat(75)}), true, 3, 0},
        // Unanswered alerts stay while anything else can go, older ones included.
        Case{"only_unanswered_left", list({alert(100, 2), alert(80, 3), alert(60, 2)}), Value::null(), false, 8, 0},
        // When the unanswered alerts alone do not fit, the oldest of them go.
        Case{"oldest_unanswered_last", list({alert(100, 2)}), Value::null(), false, 10, 2}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The most the client keeps after a poll, at everyday lengths, goes to the server whole.
TEST(LogoutLists, TheListsTheClientKeepsFitWhole) {
  ListBuilder alerts, chats;
  for (size_t i = 0; i < ANSWERED_ALERTS_HELD; ++i)
    alerts.push(list({Value(1e9 - static_cast<double>(i)), Value("OR4"), Value("Hypotension"), Value(-8),
                      Value("On my way"), Value("NIBP 82/45 (57) mmHg;HR 96 /min;SpO2 97 %")}));
  for (size_t i = 0; i < UNANSWERED_ALERTS_HELD; ++i) alerts.push(alert(9e8 - static_cast<double>(i), 3));
  for (size_t i = 0; i < CHAT_RECORDS_HELD; ++i)
    chats.push(list({Value(1e9 - static_cast<double>(i)), Value("Berg"),
                     Value("Can you cover my break at 12:30? " + std::to_string(i)), Value(static_cast<int>(i % 2))}));
  const Value a = alerts.finish(), c = chats.finish();
  LogoutLists got = logout_lists(KEY, UPDATE, a, c, logout_limits());
  EXPECT_EQ(got.dropped, 0u);
  EXPECT_TRUE(eq(got.alerts, a));
  EXPECT_TRUE(eq(got.chats, c));
}

// Times that are fractions of wide integers, as a server may send, count against what a frame may
// read: the lists keep the newest records that the frame's reader takes, and the request with one
// record more would not fit.
TEST(LogoutLists, WideNumbersAreFittedToWhatAFrameReads) {
  const LogoutLimits limits = logout_limits();
  // Each time holds two integers of more than 100 bits: twice as many bits as the budget in all.
  const int count = static_cast<int>(limits.budget.integer_bits / 100);
  const mpz_class scale = mpz_class(1) << 100;
  ListBuilder alerts;
  for (int i = 0; i < count; ++i) {
    const Value time = exact_ratio(mpq_class(mpz_class(count - i) * scale + 1, scale));  // about count - i
    alerts.push(list({time, Value("OR1"), Value("SpO2 low"), Value(-8), Value("OK")}));
  }
  const Value a = alerts.finish();
  LogoutLists got = logout_lists(KEY, UPDATE, a, Value::null(), limits);
  const int64_t kept = list_length(got.alerts);
  ASSERT_GT(kept, 0);
  ASSERT_LT(kept, count);
  EXPECT_EQ(got.dropped, static_cast<size_t>(count - kept));
  EXPECT_EQ(write(got.alerts), write(list_head(a, Value(kept)))) << "the newest are kept";
  const Value sent = object_to_u8vector(request(got.alerts, Value::null()));
  EXPECT_NO_THROW(u8vector_to_object(sent, limits.budget));
  EXPECT_NO_THROW(u8vector_to_object(sent, rupi::FRAME_BUDGET));
  const Value more = object_to_u8vector(request(list_head(a, Value(kept + 1)), Value::null()));
  EXPECT_THROW(u8vector_to_object(more, limits.budget), DecodeLimitError);
}

// Records of any time are ordered by it; a time that is not a number counts as the oldest, so that
// the records left out are the same whatever the order of the lists.
TEST(LogoutLists, TimesThatAreNotNumbersCountAsTheOldest) {
  auto answered = [](const Value& t) { return list({t, Value("OR1"), Value("SpO2 low"), Value(-8), Value("OK")}); };
  const Value nan = answered(Value(std::nan(""))), far = answered(exact_integer(mpz_class(1) << 200)),
              ms = answered(Value(1765699200000.0)), early = answered(Value(-1e300)), t50 = answered(Value(50.0)),
              t60 = answered(Value(60.0)),
              open = list({Value(std::nan("")), Value("OR2"), Value("x"), Value(3), Value(false)});
  const Value want = list({far, ms, t60, open});
  const std::vector<std::vector<Value>> orders = {{nan, far, ms, early, t50, t60, open},
                                                  {far, nan, t60, ms, early, open, t50},
                                                  {open, t50, early, ms, t60, far, nan}};
  for (const auto& order : orders) {
    ListBuilder lb;
    for (const Value& r : order) lb.push(r);
    const Value alerts = lb.finish();
    SCOPED_TRACE(write(alerts));
    LogoutLists got =
        logout_lists(KEY, UPDATE, alerts, Value::null(),
                     LogoutLimits{object_to_u8vector(request(want, Value::null())).hlength(), {kMax, kMax}});
    ASSERT_EQ(got.dropped, 3u);
    EXPECT_EQ(got.dropped_unanswered, 0u);
    std::vector<std::string> kept;
    for (Value r = got.alerts; r.is_pair(); r = r.cdr()) kept.push_back(write(list_ref(r.car(), 0)));
    std::vector<std::string> expected;
    for (const Value& r : order)
      if (eq(r, far) || eq(r, ms) || eq(r, t60) || eq(r, open)) expected.push_back(write(list_ref(r, 0)));
    EXPECT_EQ(kept, expected);
  }
}

// A record that does not fit even alone goes first, whatever its age or priority, so that it costs
// no other record its place: the newest unanswered alert with a text too long for the request
// leaves every older one in the list.
TEST(LogoutLists, ARecordTooLargeAloneCostsNoOther) {
  const Value huge =
      list({Value(110.0), Value("OR2"), Value::string(std::u32string(5000, U'x')), Value(3), Value(false)});
  const Value alerts = Value::cons(huge, ALERTS);
  const LogoutLimits limits{object_to_u8vector(request(ALERTS, CHATS)).hlength(), {kMax, kMax}};
  LogoutLists got = logout_lists(KEY, UPDATE, alerts, CHATS, limits);
  EXPECT_EQ(write(got.alerts), write(ALERTS));
  EXPECT_EQ(write(got.chats), write(CHATS));
  EXPECT_EQ(got.dropped, 1u);
  EXPECT_EQ(got.dropped_unanswered, 1u);
}

// What ends an improper list, or a list that is no list at all, goes back as it came, and its
// cost counts: the records are fitted beside it.
TEST(LogoutLists, TheEndOfAListGoesBackAsItCame) {
  const Value end = Value("the end");
  const Value alerts = Value::cons(alert(100, 2), Value::cons(alert(90, -8), end));
  const Value want = Value::cons(alert(100, 2), end);
  LogoutLists got = logout_lists(KEY, UPDATE, alerts, Value(7),
                                 LogoutLimits{object_to_u8vector(request(want, Value(7))).hlength(), {kMax, kMax}});
  EXPECT_EQ(write(got.alerts), write(want));
  EXPECT_EQ(write(got.chats), "7");
  EXPECT_EQ(got.dropped, 1u);
  got = logout_lists(KEY, UPDATE, alerts, Value(7), LogoutLimits{kMax, {kMax, kMax}});
  EXPECT_TRUE(eq(got.alerts, alerts)) << "what fits goes as it is";
}

// A list that is absent (false) is sent as false; the other one is still fitted.
TEST(LogoutLists, AbsentListStaysFalse) {
  const Value want = request(list({alert(100, 2)}), Value(false));
  LogoutLists got = logout_lists(KEY, UPDATE, list({alert(100, 2), alert(90, -8)}), Value(false),
                                 LogoutLimits{object_to_u8vector(want).hlength(), {kMax, kMax}});
  EXPECT_EQ(write(got.alerts), write(list({alert(100, 2)})));
  EXPECT_TRUE(got.chats.is_false());
  EXPECT_EQ(got.dropped, 1u);
}

}  // namespace
}  // namespace tavimo
