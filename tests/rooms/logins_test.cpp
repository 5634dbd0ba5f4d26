// Many logins on one device: every login builds the screens anew, and the waveform and trend
// traces are made once and reused, so that the texture registry (which never frees an entry) and
// resident memory stay where the first login left them.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "app/messaging/messaging.h"
#include "app/reminders/reminders.h"
#include "platform/gl_texture.h"
#include "rooms_fixture.h"
#include "tests/support/sanitizer.h"

namespace tavimo::sessiontest {
namespace {

// Resident memory of this process in KiB.
long resident_kib() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class Logins : public Rooms {
 protected:
  void SetUp() override {
    Rooms::SetUp();
    register_messaging_screens();
    reminders_module_register();
  }

  // A login that looks at the waveforms and then the trends of a room with a patient, then the
  // logout by three taps on Overview.
  void shift() {
    login_quiet();
    tap(100, 406 - 40 * std::max(occupied_row(), 0));
    ASSERT_EQ(client_state().ui.mode, MODE_WAVES);
    redraw();
    goto_trends_button_callback(client_state().screen.waves, Value(false), EVENT_BUTTON1UP, Value(0), Value(0));
    redraw();
    client_state().ui.mode = MODE_OVERVIEW;
    for (int i = 0; i < 3; ++i) nav(2);
    ASSERT_EQ(client_state().ui.mode, MODE_LOGIN);
  }

  // Pixels of the large trend chart that are not black.
  static int trend_chart_pixels() {
    auto p = ws_read_pixels(30, 252, 240, 190);
    int lit = 0;
    for (size_t i = 0; i + 3 < p.size(); i += 4) lit += (p[i] | p[i + 1] | p[i + 2]) != 0;
    return lit;
  }
};

TEST_F(Logins, FiftyLoginsReuseTheTracesAndKeepMemoryFlat) {
  shift();
  ASSERT_GT(trend_chart_pixels(), 100) << "the trends of the first room are drawn";
  const int64_t textures = glCore::tidx;
  const Value ecg = client_state().widget.ecg_trace, art = client_state().widget.art_trace;
  const Value trends = client_state().ui.trend_traces;
  const long first = resident_kib();

  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    shift();
    if (HasFatalFailure()) return;
  }
  const long after = resident_kib();
  std::cout << "resident memory after the first login: " << first << " KiB, after 50 more: " << after << " KiB\n";
  EXPECT_EQ(glCore::tidx, textures) << "textures registered by later logins";
  EXPECT_TRUE(eq(client_state().widget.ecg_trace, ecg));
  EXPECT_TRUE(eq(client_state().widget.art_trace, art));
  ASSERT_EQ(list_length(client_state().ui.trend_traces), 19);
  for (int i = 0; i < 19; ++i) EXPECT_TRUE(eq(list_ref(client_state().ui.trend_traces, i), list_ref(trends, i))) << i;
#if !defined(TAVIMO_UNDER_ASAN)
  // The address sanitizer keeps freed memory in quarantine, resident, so only a build without it
  // shows what the logins hold on to.
  EXPECT_LT(after - first, 4096) << "KiB more after 50 logins";
#endif

  // A reused trace starts empty: the trends screen of the next login, before it loads, shows no
  // curve of the last one.
  login_quiet();
  client_state().timing.last_trend_update = sys::now;  // no load at the next event
  client_state().ui.mode = MODE_TRENDS;
  redraw();
  EXPECT_EQ(trend_chart_pixels(), 0);
}

}  // namespace
}  // namespace tavimo::sessiontest
