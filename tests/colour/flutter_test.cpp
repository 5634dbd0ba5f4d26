/*
 * Checks colorflutter, which looks up a colour pair registered by make_colorflutter and blends
 * between the two colours according to color::clock_now. The fixture installs a clock that returns
 * now_, so each at() call sets the time before it reads the blend. TearDown removes that clock, so
 * later tests see the system clock again. A pair must be registered before it is looked up, and
 * registering it again replaces its period.
 */
#include <limits>

#include "tests/colour/support.h"

using namespace tavimo;
using namespace colour_test;

namespace {

// Flutter tests drive the colour component's clock by hand and give it back afterwards.
class Flutter : public Colours {
 protected:
  void SetUp() override {
    // The lambda captures this and reads now_ on every call, which is why TearDown must remove it
    // before the fixture goes away.
    color::set_clock([this] { return now_; });
  }
  void TearDown() override { color::set_clock(nullptr); }
  Rgba at(double t, const Value& key) {
    now_ = t;
    return channels(colorflutter(key));
  }
  double now_ = 0.0;
  Value red = colour(255, 0, 0, 255), green = colour(0, 255, 0, 255);
};

TEST_F(Flutter, TriangleWaveOverTwiceThePeriod) {
  Value key = make_colorflutter(red, green, Value(2));
  // With period 2 the full cycle is 4. Channels are floored: at 1000.5 the weight on red is 0.25,
  // giving 63.75 → 63 red and 191.25 → 191 green. At 999.9 the weight is 0.05, giving 12 and 242,
  // the same as 1000.1 would.
  const std::pair<double, Rgba> cycle[] = {
      {1000.0, {0, 255, 0, 255}},    // a multiple of 4: the second colour
      {1001.0, {127, 127, 0, 255}},  // halfway
      {1002.0, {255, 0, 0, 255}},    // an odd multiple of 2: the first colour
      {1003.0, {127, 127, 0, 255}}, {1004.0, {0, 255, 0, 255}}, {1000.5, {63, 191, 0, 255}},
      {1000.25, {31, 223, 0, 255}}, {999.9, {12, 242, 0, 255}}, {-2.0, {255, 0, 0, 255}},
      {-1.0, {127, 127, 0, 255}},
  };
  for (const auto& [t, want] : cycle) EXPECT_EQ(at(t, key), want) << "t = " << t;
}

TEST_F(Flutter, PeriodKindsAndSignDoNotMatter) {
  const double times[] = {1000.0, 1000.5, 999.9, 1001.3};
  Value key = make_colorflutter(red, green, Value(2));
  Rgba exact[4];
  for (int i = 0; i < 4; ++i) exact[i] = at(times[i], key);
  EXPECT_EQ(exact[1], (Rgba{63, 191, 0, 255}));
  // The same pair again gives an equal key and replaces the period.
  for (Value p : {Value(2.0), Value(-2.0), Value(-2)}) {
    // The keys are only equal, not identical, yet the lookups below show that the new period, here
    // also negative, took over the entry.
    EXPECT_TRUE(equal(make_colorflutter(red, green, p), key));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(at(times[i], key), exact[i]) << write(p) << " at " << times[i];
  }

  // The returned key is ignored because key still names this entry. A period of 1/2 makes the
  // cycle 1, so 1000.25 is halfway (127.5 floored to 127).
  make_colorflutter(red, green, ratio(1, 2));
  EXPECT_EQ(at(1000.0, key), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(at(1000.5, key), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(at(1000.25, key), (Rgba{127, 127, 0, 255}));
}

TEST_F(Flutter, ReversedPairIsItsOwnFlutterInAntiphase) {
  Value ab = make_colorflutter(red, green, Value(2));
  Value ba = make_colorflutter(green, red, Value(2));
  // Order is part of the key. At 1000 each key shows its own second colour, so the two run half a
  // cycle apart.
  EXPECT_FALSE(equal(ab, ba));
  EXPECT_EQ(at(1000.0, ab), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(at(1000.0, ba), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(at(1002.0, ab), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(at(1002.0, ba), (Rgba{0, 255, 0, 255}));
  // In between each is the other's mirror image.
  for (double t : {1000.5, 1001.0, 1002.7, 999.9}) {
    Rgba x = at(t, ab), y = at(t, ba);
    EXPECT_EQ(x.r, y.g) << t;
    EXPECT_EQ(x.g, y.r) << t;
  }
}

TEST_F(Flutter, KeyIsThePairSoDistinctPairsNeverShareAnEntry) {
  Value blue = colour(0, 0, 255, 255), white = colour(255, 255, 255, 255);
  Value k1 = make_colorflutter(red, green, Value(2));
  Value k2 = make_colorflutter(blue, white, Value(5));
  // The returned key holds only the two colours, not the period.
  EXPECT_TRUE(equal(k1, list({red, green})));
  EXPECT_TRUE(equal(k2, list({blue, white})));
  EXPECT_EQ(at(1002.0, k1), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(at(1005.0, k2), (Rgba{0, 0, 255, 255}));
  // The caller's copy of the key is not the table's: changing it leaves the entry intact.
  k1.set_car(blue);
  // A freshly built list with the same contents still finds the entry, so lookup matches keys by
  // content.
  EXPECT_EQ(at(1002.0, list({red, green})), (Rgba{255, 0, 0, 255}));
  EXPECT_TRUE(table_ref(fluttercolors, list({red, green})).is_vector());
}

TEST_F(Flutter, ZeroOrNonNumberPeriodIsRefusedAtRegistration) {
  Value pair_before = make_colorflutter(red, green, Value(2));
  // Zero of either sign, NaN and a string are all refused with the same message.
  for (Value p : {Value(0), Value(0.0), Value(-0.0), Value(std::numeric_limits<double>::quiet_NaN()), Value("2")}) {
    try {
      make_colorflutter(red, green, p);
      ADD_FAILURE() << "period " << write(p) << " was accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("make-colorflutter: the period must be a non-zero number"),
                std::string::npos)
          << e.what();
    }
  }
  // The refused registrations left the earlier entry alone.
  EXPECT_EQ(at(1002.0, pair_before), (Rgba{255, 0, 0, 255}));
}

TEST_F(Flutter, UnknownKeyIsAnError) {
  EXPECT_THROW(colorflutter(list({Value(1), Value(2), Value(3)})), Error);
  EXPECT_THROW(colorflutter(Value(12345)), Error);
}

TEST(FlutterClock, DefaultsToTheSystemClock) {
  color::set_clock(nullptr);
  // With no clock installed, clock_now gives the system time in seconds.
  double t = color::clock_now();
  EXPECT_GT(t, 1.5e9);  // after 2017
  EXPECT_LT(t, 4.2e9);  // before 2103
  color::set_clock([] { return 7.0; });
  EXPECT_EQ(color::clock_now(), 7.0);
  color::set_clock(nullptr);
  EXPECT_GT(color::clock_now(), 1.5e9);
}

}  // namespace
