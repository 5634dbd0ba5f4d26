// Reminders saved through the set-up screen fall due on the stand-in server: the time reminder when
// the server's clock passes its time, the phase reminder when its room enters the phase. The
// client's communication thread fetches each as an alert, which shows its pop-up and plays the
// alert sound.
#include <filesystem>
#include <fstream>

#include "platform/sound.h"
#include "reminders_fixture.h"
#include "tests/support/test_sounds.h"

namespace tavimo::sessiontest {
namespace {

using testing::constant_sound;
using testing::next_sample;

class RemindersDue : public Reminders {
 protected:
  void SetUp() override {
    quiet = false;
    Reminders::SetUp();
    static const std::string dir = std::filesystem::current_path().string();
    static const int sounds[2] = {constant_sound(dir, "marker", 100), constant_sound(dir, "alert", 2000)};
    marker = sounds[0];
    client_state().sounds.alert = sounds[1];
  }
  void TearDown() override {
    client_state().sounds.alert = 0;
    Reminders::TearDown();
  }
  // Starts the marker sound, so that a sound played afterwards replaces it.
  void mark() {
    audio_play(marker);
    next_sample();
  }
  // The number of alerts from OR1 reading "Check Room".
  static int check_room_alerts() {
    int n = 0;
    for (Value a = main_ref("AlertMessages"); a.is_pair(); a = a.cdr())
      n += equal(list_ref(a.car(), 1), Value("OR1")) && equal(list_ref(a.car(), 2), Value("Check Room"));
    return n;
  }
  // Lets the events run until the pop-up shows the reminder's alert.
  void expect_reminder_popup() {
    for (int i = 0; i < 3 && popup_message() != "Check Room"; ++i) event();
    EXPECT_TRUE(popup_shown());
    EXPECT_EQ(popup_title(), "OR1 send:");
    EXPECT_EQ(popup_message(), "Check Room");
    EXPECT_EQ(next_sample(), 2000) << "the alert sound plays";
  }
  int marker = 0;
};

TEST_F(RemindersDue, TheServerRaisesBothRemindersAndTheClientShowsThem) {
  nav(4);
  add_reminder();  // OR1, "Check Room", 09:05
  save_reminder();
  Value on_server = rupi_cmd(main_ref("RupiClient"), Value("GETREMINDERS"), Value("4711"));
  ASSERT_TRUE(on_server.is_pair());
  ASSERT_EQ(write(on_server.car()), write(rec("OR1", "Check Room", at_time(T0 + 300.0, 0))));

  // 09:05:01: the time reminder is due.
  mark();
  at(301);
  wake_until("GETMESSAGES");
  ASSERT_TRUE(eventually([] { return check_room_alerts() == 1; })) << main_written("AlertMessages");
  expect_reminder_popup();
  // The server dropped the reminder it raised. A save hands back the list the client holds, so the
  // next one waits for the thread's poll to bring the list without it, as a user's would.
  wake_until("GETREMINDERS");
  const std::string raised = write(rec("OR1", "Check Room", at_time(T0 + 300.0, 0)));
  ASSERT_TRUE(eventually([&raised] {
    for (Value r = main_ref("Reminders"); r.is_pair(); r = r.cdr())
      if (write(r.car()) == raised) return false;
    return true;
  })) << main_written("Reminders");

  // A reminder for the phase after the room's present one.
  double t = 305;
  at(t);
  event();  // the pop-up's time is up
  const int next = (standin->sim().readings("OR1")->phase + 1) % 4;
  add_reminder();
  tap_phase(next);
  save_reminder();
  // The server's list (the thread may store an older reply of its own poll meanwhile).
  on_server = rupi_cmd(main_ref("RupiClient"), Value("GETREMINDERS"), Value("4711"));
  ASSERT_TRUE(on_server.is_pair());
  ASSERT_EQ(write(on_server.car()), write(rec("OR1", "Check Room", Value(next))));
  EXPECT_EQ(check_room_alerts(), 1);

  // The room goes on through its phases; the reminder comes when it enters that one.
  while (standin->sim().readings("OR1")->phase != next && t < 12 * 3600) at(t += 60);
  ASSERT_EQ(standin->sim().readings("OR1")->phase, next);
  mark();
  wake_until("GETMESSAGES");
  ASSERT_TRUE(eventually([] { return check_room_alerts() == 2; })) << main_written("AlertMessages");
  expect_reminder_popup();
}

}  // namespace
}  // namespace tavimo::sessiontest
