// The reminder list and set-up screens: the "UPDATEREMINDERS" requests of adding, editing and
// deleting, taps that act on the record their row shows while the list changes underneath,
// records that cannot be edited or saved, and the next occurrence of a time of day across the
// daylight-saving changes of Europe/Berlin.
#include "app/shell/comm.h"
#include "app/shell/login.h"
#include "app/shell/room_replies.h"
#include "comms/rpc_client.h"
#include "core/exact.h"
#include "gui/buttons/list.h"
#include "reminders_fixture.h"

namespace tavimo::sessiontest {
namespace {

class ReminderScreens : public Reminders {
 protected:
  void SetUp() override {
    Reminders::SetUp();
    nav(4);
    ASSERT_EQ(client_state().ui.mode, MODE_REMINDER);
  }
  // Amsel's reminders as the stand-in gives them at the login.
  static Value abg() { return rec("OR2", "Draw ABG", at_time(T0 + 2400.0, 0)); }
  static Value phase3() { return rec("OR1", "Check Room", Value(3)); }
  static std::string sent(const Value& reminders) { return write(update(reminders)); }
  static Value update(const Value& reminders) { return list({Value("UPDATEREMINDERS"), Value("4711"), reminders}); }
};

TEST_F(ReminderScreens, ATimeReminderAddedGoesFirstAndTheWholeListIsSent) {
  ASSERT_EQ(main_written("Reminders"), write(list({abg(), phase3()})));
  add_reminder();
  ASSERT_EQ(client_state().ui.mode, MODE_REMINDER_SETUP);
  // 09:00:00 proposes 09:05 in time mode, without repeat.
  EXPECT_EQ(wget(client_state().screen.reminder_setup, client_state().reminders.hour, "value").to_int(), 9);
  EXPECT_EQ(wget(client_state().screen.reminder_setup, client_state().reminders.minute, "value").to_int(), 1);
  EXPECT_TRUE(white(wget(client_state().screen.reminder_setup, client_state().reminders.hour, "colorvalue")));
  EXPECT_FALSE(white(wget(client_state().screen.reminder_setup, client_state().reminders.repeat_line, "color")));
  EXPECT_EQ(lit_phase(), -1);

  tap_room(2);                                                                                     // OR3
  wset(client_state().screen.reminder_setup, client_state().reminders.repeat, "value", Value(6));  // "300"
  at(10);
  size_t from = request_count();
  save_reminder();
  Value added = rec("OR3", "Check Room", at_time(T0 + 300.0, 300));
  EXPECT_EQ(requests(from), (std::vector<std::string>{sent(list({added, abg(), phase3()}))}));
  EXPECT_EQ(main_written("Reminders"), write(list({added, abg(), phase3()})));
  EXPECT_EQ(client_state().ui.mode, MODE_REMINDER);
  EXPECT_EQ(list_length(wget(client_state().screen.reminder, client_state().widget.reminder_list, "list")), 3);
  // The server keeps it.
  EXPECT_EQ(write(rupi_cmd(main_ref("RupiClient"), Value("GETREMINDERS"), Value("4711"))),
            write(list({added, abg(), phase3()})));
}

TEST_F(ReminderScreens, APhaseReminderSavesThePhaseLitAndTheFirstTask) {
  add_reminder();
  tap_room(1);
  tap(240, 369);  // "Draw ABG"
  EXPECT_EQ(client_state().ui.reminder_task_list_pos, 1);
  tap_phase(2);
  EXPECT_EQ(lit_phase(), 2);
  EXPECT_EQ(client_state().ui.reminder_task_list_pos, 0);
  EXPECT_FALSE(white(wget(client_state().screen.reminder_setup, client_state().reminders.hour, "colorvalue")));
  tap_phase(2);  // the lit button changes nothing
  EXPECT_EQ(lit_phase(), 2);
  size_t from = request_count();
  save_reminder();
  EXPECT_EQ(requests(from),
            (std::vector<std::string>{sent(list({rec("OR2", "Check Room", Value(2)), abg(), phase3()}))}));
}

TEST_F(ReminderScreens, ADeleteRemovesTheRecordItsRowShowsAfterANewerListArrived) {
  Value other = rec("OR3", "Meeting", Value(1));
  // A list stored by the communication thread after the rows were built: the row 0 record is now second.
  set_main("Reminders", list({phase3(), abg(), other}));
  size_t from = request_count();
  delete_reminder(0);  // the row shows OR2 "Draw ABG"
  EXPECT_EQ(requests(from), (std::vector<std::string>{sent(list({phase3(), other}))}));
  EXPECT_EQ(main_written("Reminders"), write(list({phase3(), other})));
  EXPECT_EQ(list_length(wget(client_state().screen.reminder, client_state().widget.reminder_list, "list")), 2);

  // A record that has left the list meanwhile is not deleted again, and nothing is sent.
  set_main("Reminders", list({other}));
  from = request_count();
  delete_reminder(0);
  EXPECT_TRUE(commands(from).empty());
  EXPECT_EQ(main_written("Reminders"), write(list({other})));
  EXPECT_EQ(list_length(wget(client_state().screen.reminder, client_state().widget.reminder_list, "list")), 1);
}

TEST_F(ReminderScreens, AnEditReplacesTheRecordOpenedWhereverItIsNow) {
  edit_reminder(1);  // OR1, phase 3
  ASSERT_EQ(client_state().ui.mode, MODE_REMINDER_SETUP);
  EXPECT_EQ(lit_phase(), 3);
  EXPECT_EQ(client_state().ui.reminder_room_list_pos, 0);
  Value other = rec("OR3", "Meeting", Value(1));
  set_main("Reminders", list({other, abg(), phase3()}));
  tap_phase(1);
  size_t from = request_count();
  save_reminder();
  Value edited = rec("OR1", "Check Room", Value(1));
  EXPECT_EQ(requests(from), (std::vector<std::string>{sent(list({other, abg(), edited}))}));
  EXPECT_EQ(client_state().ui.mode, MODE_REMINDER);
}

TEST_F(ReminderScreens, EditingATimeReminderSetsTheWheelsFromItsLocalTime) {
  edit_reminder(0);  // OR2 at 09:40 local, no repeat
  ASSERT_EQ(client_state().ui.mode, MODE_REMINDER_SETUP);
  EXPECT_EQ(wget(client_state().screen.reminder_setup, client_state().reminders.hour, "value").to_int(), 9);
  EXPECT_EQ(wget(client_state().screen.reminder_setup, client_state().reminders.minute, "value").to_int(), 8);
  EXPECT_EQ(wget(client_state().screen.reminder_setup, client_state().reminders.repeat, "value").to_int(), 0);
  EXPECT_EQ(client_state().ui.reminder_room_list_pos, 1);
  EXPECT_EQ(client_state().ui.reminder_task_list_pos, 1);
  EXPECT_EQ(lit_phase(), -1);
  // Unchanged and saved at 09:50 it is 09:40 tomorrow, in the same row.
  at(3000);
  size_t from = request_count();
  save_reminder();
  Value moved = rec("OR2", "Draw ABG", at_time(T0 + 2400.0 + 86400.0, 0));
  EXPECT_EQ(requests(from), (std::vector<std::string>{sent(list({moved, phase3()}))}));
}

struct Unfit {
  const char* name;
  Value record;
  const char* message;
};

TEST_F(ReminderScreens, AReminderTheSetUpCannotShowIsNotOpened) {
  const Unfit cases[] = {
      {"RoomNotMine", rec("OR7", "Check Room", Value(1)), "its room is not one of your rooms."},
      {"UnknownTask", rec("OR1", "Feed cat", Value(1)), "its task is not one of the tasks."},
      {"UnlistedRepeat", rec("OR1", "Meeting", at_time(T0 + 60, 45)), "its repeat is not one of the intervals."},
      {"PhaseOutOfRange", rec("OR1", "Meeting", Value(7)), "its phase is not one of the phases."},
      {"TimeWithoutNumbers", rec("OR1", "Meeting", list({Value("soon"), Value(0)})), "its time is not a time."},
      {"TimeBeyondTheClock", rec("OR1", "Meeting", at_time(1e300, 0)), "its time is not a time."},
  };
  for (const Unfit& c : cases) {
    SCOPED_TRACE(c.name);
    set_main("Reminders", list({c.record}));
    glgui_list_reset(client_state().screen.reminder, client_state().widget.reminder_list, build_reminder_list());
    size_t from = request_count();
    edit_reminder(0);
    EXPECT_EQ(client_state().ui.mode, MODE_REMINDER);
    EXPECT_EQ(main_written("popup-text"),
              write(list({Value("Reminder"), Value(std::string("This reminder cannot be edited: ") + c.message)})));
    EXPECT_TRUE(commands(from).empty());
    EXPECT_EQ(main_written("Reminders"), write(list({c.record})));
  }
}

TEST_F(ReminderScreens, ASaveWithARoomNoLongerMineIsRefused) {
  add_reminder();
  tap_room(2);
  set_main("myRooms", list({Value("OR1")}));  // the user's rooms shrank meanwhile
  size_t from = request_count();
  save_reminder();
  EXPECT_TRUE(commands(from).empty());
  EXPECT_EQ(client_state().ui.mode, MODE_REMINDER_SETUP);
  EXPECT_EQ(main_written("popup-text"), R"(("Reminder" "Please choose one of your rooms."))");
  EXPECT_EQ(main_written("Reminders"), write(list({abg(), phase3()})));
}

TEST_F(ReminderScreens, TheRoomRowsShowTheRoomsASaveTakes) {
  set_main("myRooms", list({Value("OR3"), Value("OR4")}));  // the user's rooms changed since the login
  add_reminder();
  ASSERT_EQ(
      list_length(wget(client_state().screen.reminder_setup, client_state().reminders.reminder_room_list, "list")), 2);
  tap_room(1);
  size_t from = request_count();
  save_reminder();
  ASSERT_EQ(commands(from), (std::vector<std::string>{"UPDATEREMINDERS"}));
  EXPECT_EQ(write(list_ref(list_ref(main_ref("Reminders"), 0), 0)), R"("OR4")");
}

// A save without a loaded list fetches the server's list first, so that the new reminder joins
// it; when the fetch fails too, nothing is sent.
TEST_F(ReminderScreens, ASaveWithoutALoadedListFetchesItFirst) {
  add_reminder();
  set_main("Reminders", Value(false));
  standin->drop_next(1);
  size_t from = request_count();
  save_reminder();
  EXPECT_EQ(commands(from), (std::vector<std::string>{"GETREMINDERS"}));
  EXPECT_FALSE(main_ref("Reminders").truthy());
  EXPECT_EQ(main_written("popup-text"), R"(("Reminder" "Your reminders are not loaded yet. Please try again."))");
  EXPECT_EQ(client_state().ui.mode, MODE_REMINDER_SETUP);

  from = request_count();
  save_reminder();
  Value added = rec("OR1", "Check Room", at_time(T0 + 300.0, 0));
  ASSERT_EQ(commands(from), (std::vector<std::string>{"GETREMINDERS", "UPDATEREMINDERS"}));
  EXPECT_EQ(requests(from).back(), sent(list({added, abg(), phase3()})));
  EXPECT_EQ(client_state().ui.mode, MODE_REMINDER);
}

// Reminders in a "LOGIN" reply that are not a list are not loaded: the next
// save sends the server's whole list with the new reminder, never the new reminder alone.
TEST_F(ReminderScreens, ALoginWithMalformedRemindersLoadsNone) {
  ASSERT_TRUE(login_take(list({Value("Amsel"), Value(100), Value::null(), Value("no reminders"), Value::null()})));
  EXPECT_FALSE(main_ref("Reminders").truthy());
  add_reminder();
  size_t from = request_count();
  save_reminder();
  Value added = rec("OR1", "Check Room", at_time(T0 + 300.0, 0));
  ASSERT_EQ(commands(from), (std::vector<std::string>{"GETREMINDERS", "UPDATEREMINDERS"}));
  EXPECT_EQ(requests(from).back(), sent(list({added, abg(), phase3()})));
}

// The server moves a repeating reminder on by its repeat when it falls due. An edit opened before
// the move replaces the moved reminder instead of adding a second one.
TEST_F(ReminderScreens, AnEditOfARepeatingReminderTheServerMovedOnReplacesIt) {
  const Value every30 = rec("OR3", "Meeting", at_time(T0 + 600.0, 30));
  set_main("Reminders", list({every30, abg()}));
  glgui_list_reset(client_state().screen.reminder, client_state().widget.reminder_list, build_reminder_list());
  edit_reminder(0);
  ASSERT_EQ(client_state().ui.mode, MODE_REMINDER_SETUP);
  // It fell due twice meanwhile, and the server moved it on by two repeats.
  set_main("Reminders", list({abg(), rec("OR3", "Meeting", at_time(T0 + 600.0 + 2 * 1800.0, 30))}));
  tap(240, 329);  // "Meeting" stays; the task list is tapped as a user would
  size_t from = request_count();
  save_reminder();
  Value edited = rec("OR3", "Meeting", at_time(T0 + 600.0, 30));  // 09:10, still to come
  EXPECT_EQ(requests(from), (std::vector<std::string>{sent(list({abg(), edited}))}));

  // A reminder of the same room and task whose time is not a whole number of repeats on is
  // another reminder: the edit is added.
  set_main("Reminders", list({every30}));
  glgui_list_reset(client_state().screen.reminder, client_state().widget.reminder_list, build_reminder_list());
  edit_reminder(0);
  const Value other = rec("OR3", "Meeting", at_time(T0 + 600.0 + 900.0, 30));
  set_main("Reminders", list({other}));
  from = request_count();
  save_reminder();
  EXPECT_EQ(requests(from), (std::vector<std::string>{sent(list({edited, other}))}));
}

// An "UPDATEREMINDERS" without an answer keeps the reminder on the set-up screen and says it may
// not have been saved; saving again sends it once.
TEST_F(ReminderScreens, AReminderWhoseSaveGotNoAnswerIsKeptAndSaidSo) {
  add_reminder();
  tap_room(2);  // OR3
  standin->drop_next(1);
  size_t from = request_count();
  save_reminder();
  Value added = rec("OR3", "Check Room", at_time(T0 + 300.0, 0));
  EXPECT_EQ(commands(from), (std::vector<std::string>{"UPDATEREMINDERS"}));
  EXPECT_EQ(
      main_written("popup-text"),
      R"(("Reminder" "No answer from the Velquor; the reminder may not have been saved. Please save it again."))");
  EXPECT_EQ(client_state().ui.mode, MODE_REMINDER_SETUP);
  EXPECT_EQ(main_written("Reminders"), write(list({added, abg(), phase3()})));

  from = request_count();
  save_reminder();
  EXPECT_EQ(requests(from), (std::vector<std::string>{sent(list({added, abg(), phase3()}))}));
  EXPECT_EQ(client_state().ui.mode, MODE_REMINDER);

  // A server that answers false has the exchange all the same: the save is done.
  add_reminder();
  standin->refuse_next("UPDATEREMINDERS");
  save_reminder();
  EXPECT_EQ(client_state().ui.mode, MODE_REMINDER);
}

// When the room lists change under an open set-up screen its rows follow "myRooms"; the room that
// was lit stays lit and in view, and a save takes it.
TEST_F(ReminderScreens, TheSetUpKeepsItsLitRoomWhenTheRoomListsChange) {
  add_reminder();
  tap_room(2);  // OR3
  set_main("myRooms", list({Value("OR0"), Value("OR1"), Value("OR2"), Value("OR3"), Value("OR4")}));
  update_room_lists();
  const Value& g = client_state().screen.reminder_setup;
  const Value& rooms = client_state().reminders.reminder_room_list;
  EXPECT_EQ(list_length(wget(g, rooms, "list")), 5);
  EXPECT_EQ(client_state().ui.reminder_room_list_pos, 3);
  EXPECT_EQ(wget(g, rooms, "offset").to_int(), 1) << "rows 1 to 3 shown";
  size_t from = request_count();
  save_reminder();
  ASSERT_EQ(commands(from), (std::vector<std::string>{"UPDATEREMINDERS"}));
  EXPECT_EQ(write(list_ref(list_ref(main_ref("Reminders"), 0), 0)), R"("OR3")");

  // A lit room that left "myRooms" leaves none lit: the save asks for a room.
  add_reminder();
  tap_room(2);  // OR2
  set_main("myRooms", list({Value("OR1"), Value("OR3")}));
  update_room_lists();
  EXPECT_EQ(client_state().ui.reminder_room_list_pos, -1);
  from = request_count();
  save_reminder();
  EXPECT_TRUE(commands(from).empty());
  EXPECT_EQ(main_written("popup-text"), R"(("Reminder" "Please choose one of your rooms."))");
}

TEST_F(ReminderScreens, AddProposesTheNextFiveMinuteStep) {
  struct Case {
    const char* name;
    double local_offset;  // seconds after 09:00:00
    int hour, minute;
  };
  const Case cases[] = {
      {"At0903", 180, 9, 1},
      {"At0955", 3300, 10, 0},
      {"At0958", 3480, 10, 0},
      {"At2357", 14 * 3600 + 57 * 60, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    at(c.local_offset);
    add_reminder();
    EXPECT_EQ(wget(client_state().screen.reminder_setup, client_state().reminders.hour, "value").to_int(), c.hour);
    EXPECT_EQ(wget(client_state().screen.reminder_setup, client_state().reminders.minute, "value").to_int(), c.minute);
    tap(80, 89);  // Cancel
    EXPECT_EQ(client_state().ui.mode, MODE_REMINDER);
  }
  // Saved at 23:57, 0:00 is midnight of the next day.
  at(14 * 3600 + 57 * 60);
  add_reminder();
  save_reminder();
  EXPECT_EQ(write(list_ref(list_ref(main_ref("Reminders"), 0), 2)), write(at_time(T0 + 15 * 3600, 0)));
}

TEST_F(ReminderScreens, RowsShowTheTimeWithTheMinutesLeft) {
  at(2400 - 12 * 60 - 30);
  EXPECT_EQ(reminder_time_text(Value(T0 + 2400.0)), "09:40 (in 12min)");
  at(2400 - 30);
  EXPECT_EQ(reminder_time_text(Value(T0 + 2400.0)), "09:40 (in 0min)");
  at(2400 + 180);
  EXPECT_EQ(reminder_time_text(Value(T0 + 2400.0)), "09:40 (in -3min)");
}

// Times no formatter takes: year 3000, year 1900, before the epoch, far beyond any clock and an
// exact 2^200.
std::vector<Value> times_out_of_range() {
  return {Value(32503680000.0), Value(-2208988800.0), Value(-1.0), Value(1e300), exact_integer(mpz_class(1) << 200)};
}

// A reminder at such a time from the server is kept as it came; its row shows no time, and the
// screen goes on being drawn.
TEST_F(ReminderScreens, TimesOutOfRangeAreKeptAndDoNotEndTheScreen) {
  for (const Value& t : times_out_of_range()) {
    SCOPED_TRACE(write(t));
    Value bad = rec("OR1", "Draw ABG", list({t, Value(30)}));
    standin->answer_next("GETREMINDERS", list({bad, phase3()}));
    ASSERT_TRUE(comm::take_reply(Value("main"), "GETREMINDERS",
                                 rupi_cmd(main_ref("RupiClient"), Value("GETREMINDERS"), Value("4711"))));
    EXPECT_EQ(main_written("Reminders"), write(list({bad, phase3()})));
    EXPECT_EQ(list_length(wget(client_state().screen.reminder, client_state().widget.reminder_list, "list")), 2);
    EXPECT_EQ(reminder_time_text(t), "");
    EXPECT_NO_THROW(redraw());
    EXPECT_NO_THROW(redraw());
  }
}

// What the server sent that the screens cannot show or the set-up screen cannot edit (a time in
// year 3000 or in milliseconds, a phase 7, a repeat of 5000 minutes, a task of 1100 characters,
// elements that are not records) has its row, and goes back whole with the save of another
// reminder and with the edit of another: nothing but the reminder saved changes.
TEST_F(ReminderScreens, RemindersTheScreensCannotShowGoBackWhole) {
  const Value long_task = Value::string(std::u32string(1100, U'T'));
  const Value server_list = list({abg(), rec("OR1", "Meeting", at_time(32503680000.0, 0)),
                                  rec("OR2", "Meeting", at_time(1765699200000.0, 30)), rec("OR3", "Meeting", Value(7)),
                                  rec("OR1", "Check Room", at_time(T0 + 600.0, 5000)),
                                  list({Value("OR2"), long_task, at_time(T0 + 900.0, 0)}), Value(42),
                                  list({Value("OR1"), Value("Meeting")}), phase3()});
  standin->answer_next("GETREMINDERS", server_list);
  ASSERT_TRUE(comm::take_reply(Value("main"), "GETREMINDERS",
                               rupi_cmd(main_ref("RupiClient"), Value("GETREMINDERS"), Value("4711"))));
  EXPECT_EQ(main_written("Reminders"), write(server_list));
  EXPECT_EQ(list_length(wget(client_state().screen.reminder, client_state().widget.reminder_list, "list")), 9);
  EXPECT_NO_THROW(redraw());

  add_reminder();
  tap_room(2);  // OR3
  Value added = rec("OR3", "Check Room", at_time(T0 + 300.0, 0));
  std::vector<Value> got;
  {
    AnsweringServer server(Value(true));
    save_reminder();
    got = server.received();
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(equal(got[0], update(Value::cons(added, server_list)))) << write(got[0]);
  ASSERT_EQ(client_state().ui.mode, MODE_REMINDER);

  // The edit of the second row (the first of the server's) replaces it alone.
  edit_reminder(1);
  ASSERT_EQ(client_state().ui.mode, MODE_REMINDER_SETUP);
  tap_phase(1);
  {
    AnsweringServer server(Value(true));
    save_reminder();
    got = server.received();
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(
      equal(got[0], update(Value::cons(added, Value::cons(rec("OR2", "Check Room", Value(1)), server_list.cdr())))))
      << write(got[0]);

  // The odd ones in view are not opened, and say why.
  const std::pair<int, const char*> refused[] = {
      {2, "its time is not a time."}, {3, "its time is not a time."}, {4, "its phase is not one of the phases."}};
  for (const auto& [row, why] : refused) {
    SCOPED_TRACE(row);
    edit_reminder(row);
    EXPECT_EQ(client_state().ui.mode, MODE_REMINDER);
    EXPECT_EQ(main_written("popup-text"),
              write(list({Value("Reminder"), Value(std::string("This reminder cannot be edited: ") + why)})));
  }
}

// A room of the user's with a name of 1100 characters is one the set-up screen offers (cut in its
// row) and saves whole; its reminder has its row and opens again.
TEST_F(ReminderScreens, ARoomWithALongNameCanBeChosen) {
  const Value long_name = Value::string(std::u32string(1100, U'R'));
  ASSERT_TRUE(comm::take_reply(Value("main"), "GETMYROOMS", list({Value("OR1"), long_name})));
  add_reminder();
  tap_room(1);
  EXPECT_NO_THROW(redraw());
  std::vector<Value> got;
  {
    AnsweringServer server(Value(true));
    save_reminder();
    got = server.received();
  }
  const Value added = list({long_name, Value("Check Room"), at_time(T0 + 300.0, 0)});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(equal(got[0], update(list({added, abg(), phase3()})))) << write(got[0]);
  ASSERT_EQ(client_state().ui.mode, MODE_REMINDER);
  EXPECT_NO_THROW(redraw());
  edit_reminder(0);
  EXPECT_EQ(client_state().ui.mode, MODE_REMINDER_SETUP);
  EXPECT_EQ(client_state().ui.reminder_room_list_pos, 1);
}

// A "GETREMINDERS" reply of one reminder the set-up screen cannot show is the user's list all the
// same: the next save keeps it rather than the list of the login.
TEST_F(ReminderScreens, AListOfOneOddReminderIsTheListASaveKeeps) {
  const Value far = rec("OR1", "Meeting", at_time(32503680000.0, 0));
  standin->answer_next("GETREMINDERS", list({far}));
  ASSERT_TRUE(comm::take_reply(Value("main"), "GETREMINDERS",
                               rupi_cmd(main_ref("RupiClient"), Value("GETREMINDERS"), Value("4711"))));
  add_reminder();
  size_t from = request_count();
  save_reminder();
  const Value added = rec("OR1", "Check Room", at_time(T0 + 300.0, 0));
  EXPECT_EQ(requests(from), (std::vector<std::string>{sent(list({added, far}))}));
}

struct Occurrence {
  const char* name;
  double now;
  int hour, minute;
  double expected;
};

// GoogleTest prints a case by its name in its listing and in failure messages.
void PrintTo(const Occurrence& c, std::ostream* os) { *os << c.name; }

class NextOccurrence : public ::testing::TestWithParam<Occurrence> {};

TEST_P(NextOccurrence, FollowsTheCalendar) {
  const Occurrence& c = GetParam();
  EXPECT_DOUBLE_EQ(next_occurrence(c.now, c.hour, c.minute), c.expected);
}

INSTANTIATE_TEST_SUITE_P(BerlinDays, NextOccurrence,
                         ::testing::Values(
                             // Saturday 28 March 2026, 10:00 CET: 09:00 tomorrow is 09:00 CEST, 23 hours on.
                             Occurrence{"TomorrowIntoSummerTime", 1774688400.25, 9, 0, 1774767600.25},
                             // Saturday 24 October 2026, 10:00 CEST: 09:00 tomorrow is 09:00 CET, 25 hours on.
                             Occurrence{"TomorrowIntoWinterTime", 1792828800.0, 9, 0, 1792915200.0},
                             // 01:00 CET on the day of the change: 05:00 the same day is three hours on.
                             Occurrence{"LaterOnTheDayOfTheChange", 1774742400.0, 5, 0, 1774753200.0},
                             // 01:30 CEST on the last Sunday of October: 05:00 CET is four and a half hours on.
                             Occurrence{"LaterOnTheLongDay", 1792884600.0, 5, 0, 1792900800.0},
                             Occurrence{"ExactlyNowStaysToday", 1765699200.0 + 300, 9, 5, 1765699200.0 + 300},
                             Occurrence{"SecondsPastGoesToTomorrow", 1765699200.0 + 320, 9, 5,
                                        1765699200.0 + 300 + 86400}),
                         [](const ::testing::TestParamInfo<Occurrence>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tavimo::sessiontest
