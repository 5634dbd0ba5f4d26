// The largest replies of the stand-in server, the trends and waveforms of a room, against what one
// RPC frame may carry: every reply must fit sixteen times over, so that the frame limits leave
// real traffic a wide margin.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "comms/rpc_frame.h"
#include "comms/serialize.h"
#include "tools/velquor/sim.h"

namespace tavimo::velquor::test {
namespace {

TEST(ReplySize, TrendsAndWavesFitTheFrameLimitsSixteenTimesOver) {
  SimConfig cfg;
  cfg.seed = 3;
  cfg.start = 1765699200.0;
  Sim sim(cfg);
  ASSERT_TRUE(velquor_handle(sim, list({Value("LOGIN"), Value("0042"), Value("0"), Value("h")})).is_pair());
  const DecodeBudget sixteenth{rupi::FRAME_BUDGET.objects / 16, rupi::FRAME_BUDGET.bytes / 16};
  size_t largest = 0;
  std::string largest_what;
  int replies = 0;
  // Every room, at several moments ten minutes apart (the waveforms follow the heart rate).
  for (int step = 0; step < 4; step++) {
    if (step > 0) sim.advance_clock(600.0);
    for (const std::string& room : sim.room_names()) {
      for (const char* command : {"GETWAVES", "GETTRENDS"}) {
        Value reply = velquor_handle(sim, list({Value(command), Value("0042"), Value(room)}));
        ASSERT_TRUE(reply.is_pair()) << command << " " << room;
        Value data = object_to_u8vector(reply);
        size_t n = data.hlength();
        if (n > largest) {
          largest = n;
          largest_what = std::string(command) + " " + room;
        }
        EXPECT_LE(n * 16, rupi::MAX_DATA) << command << " " << room;
        EXPECT_NO_THROW(u8vector_to_object(data, sixteenth)) << command << " " << room;
        replies++;
      }
    }
  }
  EXPECT_EQ(replies, 4 * 2 * static_cast<int>(sim.room_names().size()));
  std::cout << "largest reply: " << largest_what << ", " << largest << " bytes\n";
}

}  // namespace
}  // namespace tavimo::velquor::test
