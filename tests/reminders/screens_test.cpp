// The four screens drawn as the client shows them, against the stand-in, and compared with
// reference pictures in tests/reminders/reference (see tests/guiwidgets/screenshot_test.cpp for the
// tolerance). Run with TAVIMO_UPDATE_REFERENCES=1 to write new references, and look at each before
// committing it. A failing run leaves <name>_actual.png in the working directory.
#include <cstdlib>

#include "app/shell/room_replies.h"
#include "gui/buttons/list.h"
#include "reminders_fixture.h"
#include "tests/guiwidgets/png_io.h"

namespace tavimo::sessiontest {
namespace {

using tavimo::testing::read_png;
using tavimo::testing::RgbImage;
using tavimo::testing::write_png;

class Screens : public Reminders {
 protected:
  void matches_reference(const std::string& name) {
    redraw();
    RgbImage got = tavimo::testing::image_from_frame(ws_read_pixels(0, 0, 320, 480), 320, 480);
    EXPECT_TRUE(tavimo::testing::matches_reference(got, std::string(TAVIMO_REFERENCE_DIR) + "/" + name + ".png",
                                                   name + "_actual.png"));
  }
};

TEST_F(Screens, ReminderList) {
  // A repeating time reminder first, then the stand-in's two.
  store_set(Value("main"), Value("Reminders"),
            Value::cons(rec("OR3", "Meeting", at_time(T0 + 1500.0, 60)), main_ref("Reminders")));
  nav(4);
  glgui_list_reset(client_state().screen.reminder, client_state().widget.reminder_list, build_reminder_list());
  event();
  matches_reference("reminders");
}

TEST_F(Screens, ReminderSetUpInPhaseMode) {
  nav(4);
  tap(247, 334);  // edit the phase reminder of OR1
  ASSERT_EQ(client_state().ui.mode, MODE_REMINDER_SETUP);
  event();
  matches_reference("reminder-setup");
}

TEST_F(Screens, ReminderSetUpAfterTheRoomListsChanged) {
  nav(4);
  add_reminder();
  tap_room(2);  // OR3
  // The user's rooms change under the open set-up screen: OR3 is now the fifth, scrolled into view.
  set_main("myRooms", list({Value("OR1"), Value("OR2"), Value("OR21"), Value("OR22"), Value("OR3")}));
  update_room_lists();
  event();
  matches_reference("reminder-setup-rooms-changed");
}

TEST_F(Screens, PhonebookInEditMode) {
  nav(1);
  tap(160, 89);  // "Modify Phonebook"
  event();
  matches_reference("phonebook");
}

TEST_F(Screens, PhonebookEditor) {
  nav(1);
  tap(160, 89);
  tap(267, 349);  // the edit icon of "ICU"
  ASSERT_TRUE(client_state().ui.phonebook_editor_shown.truthy());
  event();
  matches_reference("phonebook-editor");
}

// Records the screens cannot show in full, as a server may hold them: a time in year 3000 and one in
// milliseconds show "?" for the time (the repeat icon where they repeat), a phase 7 shows "?" for
// the phase, a task of 1100 characters is cut at its box, a repeat of 5000 minutes shows the icon,
// and an element that is no record shows "?" for its room and task.
TEST_F(Screens, ReminderListWithWhatItCannotShow) {
  const Value long_task = Value::string(std::u32string(1100, U'T'));
  store_set(Value("main"), Value("Reminders"),
            list({rec("OR1", "Meeting", at_time(32503680000.0, 30)),
                  rec("OR2", "Draw ABG", at_time(1765699200000.0, 0)), list({Value("OR3"), long_task, Value(7)}),
                  rec("OR1", "Check Room", at_time(T0 + 600.0, 5000)), Value(42)}));
  nav(4);
  glgui_list_reset(client_state().screen.reminder, client_state().widget.reminder_list, build_reminder_list());
  event();
  matches_reference("reminders-odd");
}

// An entry whose name and number are 1100 characters long is cut at each box; an entry whose
// number is not a text and an element that is no entry show "?" where they have no text.
TEST_F(Screens, PhonebookWithWhatItCannotShow) {
  nav(1);
  tap(160, 89);  // "Modify Phonebook"
  const Value long_text = Value::string(std::u32string(1100, U'8'));
  set_main("Phonebook", list_append(list({list({Value::string(U"Long " + std::u32string(1100, U'n')), long_text}),
                                          list({Value("Pager"), Value(55)}), Value(42)}),
                                    main_ref("Phonebook")));
  glgui_widget_set(client_state().screen.phonebook, client_state().phonebook.phonebook_list, sym("list"),
                   build_phonebook_list());
  event();
  matches_reference("phonebook-odd");
}

// A room of the user's whose name is 1100 characters long is offered, cut at its row, and lit.
TEST_F(Screens, ReminderSetUpWithALongRoomName) {
  set_main("myRooms", list({Value("OR1"), Value::string(U"OR" + std::u32string(1100, U'9'))}));
  nav(4);
  add_reminder();
  tap_room(1);
  event();
  matches_reference("reminder-setup-long-room");
}

}  // namespace
}  // namespace tavimo::sessiontest
