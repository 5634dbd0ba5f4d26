// Reminders and the phonebook end to end, through XTEST taps and drags on the client's real window:
// Chen (OR6, OR7, P2) sets a time reminder on the wheels and a phase reminder, sees both listed and
// held by the server; the server raises the phase reminder when OR7 enters the phase and the time
// reminder when its clock is moved past the time, and the client shows each in its pop-up and
// plays the alert sound. Then Chen adds a phonebook entry, saves it, logs out and in again, and
// finds it. The server runs without scheduled events, so that every message is one the test
// causes; the client's sounds hold one sample value each and its output goes into a pipe.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <ctime>
#include <filesystem>

#include "harness.h"
#include "own_server_fixture.h"
#include "own_session.h"

namespace tavimo::e2e::reminders_e2e_test {
namespace {

namespace fs = std::filesystem;

// The index of each recorded request that begins with `prefix`, from index `from` on.
std::vector<long> request_indices(const std::string& prefix, long from = 0) {
  std::vector<long> out;
  for (const std::string& l : control("requests " + std::to_string(from))) {
    size_t at = l.find(" (");
    if (at != std::string::npos && l.compare(at + 1, prefix.size(), prefix) == 0)
      out.push_back(std::strtol(l.c_str(), nullptr, 10));
  }
  return out;
}

// The number of requests recorded so far.
long request_total() {
  std::vector<std::string> lines = control("requests");
  return lines.empty() || lines.back().rfind("ok ", 0) != 0 ? -1 : std::strtol(lines.back().c_str() + 3, nullptr, 10);
}

// The nav bar's button i (0 Messaging, 1 Phonebook, 2 Overview, 3 Rooms, 4 Reminders).
std::pair<int, int> nav(int i) { return {static_cast<int>(1 + (i + 0.5) * 319 / 5), 30}; }

// The local hour and minute that the set-up screen proposes at `t` (the next five minutes).
std::pair<int, int> proposed(double t) {
  std::time_t s = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&s, &tm);
  int step = tm.tm_min / 5 + 1;
  return step > 11 ? std::pair{(tm.tm_hour + 1) % 24, 0} : std::pair{tm.tm_hour, 5 * step};
}

std::tm local(double t) {
  std::time_t s = static_cast<std::time_t>(std::floor(t));
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

// The nav bar's button i is the lit one: its dark blue background.
bool selected(const Frame& f, int i) { return f.count(i * 64 + 4, 2, 56, 6, {33, 54, 93}, 12) > 250; }
// Two buttons side by side above the nav bar ("Cancel" and "Save", "Add Entry" and "Save Update"),
// not one across ("Add Reminder", "Modify Phonebook"): the black gap between them.
bool two_buttons(const Frame& f) { return f.count(152, 78, 16, 22, {0, 0, 0}, 8) > 300; }
bool reminder_list_screen(const Frame& f) { return selected(f, 4) && f.count(152, 78, 16, 22, {0, 0, 0}, 8) == 0; }
bool reminder_setup_screen(const Frame& f) { return selected(f, 4) && two_buttons(f); }
// The phonebook editor hides the nav bar: black between its "Cancel" and "Save" at the bottom.
bool phonebook_editor_screen(const Frame& f) { return f.count(152, 5, 16, 25, {0, 0, 0}, 8) > 350; }
// The phonebook editor: its "Cancel" and "Save" at the bottom, where the nav bar is elsewhere, and
// the dark grey keys of its keypad above them.
bool editor_buttons(const Frame& f) {
  return phonebook_editor_screen(f) && f.ink(20, 8, 110, 20) > 30 && f.ink(190, 8, 110, 20) > 30 &&
         f.count(0, 40, 320, 160, {52, 52, 52}, 6) > 15000;
}
// White text in a box (the selected row of a list, a lit phase button).
bool white_in(const Frame& f, int x, int y, int w, int h) { return f.ink(x, y, w, h, 200) > 50; }

class RemindersEndToEnd : public OwnServerEndToEnd {
 protected:
  RemindersEndToEnd() : OwnServerEndToEnd("reminders") {}

  // On the set-up screen: a drag turns the repeat wheel on; waits until it has turned and stands
  // still.
  void turn_repeat_wheel() {
    Frame wheels = screen->frame();
    screen->drag(175, 265, 175, 155);
    ASSERT_TRUE(wait_for([&] { return changed(wheels, screen->frame(), 150, 142, 50, 135) > 100; }, 5.0))
        << "the repeat wheel turns";
    ASSERT_TRUE(wait_for(
        [&] {
          Frame f = screen->frame();
          bool still = changed(wheels, f, 150, 142, 50, 135) == 0;
          wheels = f;
          return still;
        },
        5.0, 0.2))
        << "the repeat wheel stops";
  }

  // What the client logged (a sound output that does not open shows there).
  std::string client_log() const {
    std::string text;
    for (const auto& e : fs::directory_iterator(folder + "/log")) text += file_text(e.path().string());
    return text;
  }

  // The next sound that plays from now on: waits for it to end and answers every run since.
  std::vector<SoundCapture::Run> next_sounds(uint64_t from) {
    wait_for([&] { return !sound.ended_runs_from(from).empty(); }, 20.0);
    return sound.ended_runs_from(from);
  }
};

TEST_F(RemindersEndToEnd, RemindersRaisedByTheServerAndAPhonebookEntryAcrossALogin) {
  const std::string pin = pins["Chen"];
  ASSERT_EQ(pin, "6393");
  log_in(pin);

  // The reminder list: nothing but the header and "Add Reminder".
  screen->tap(nav(4).first, nav(4).second);
  ASSERT_TRUE(wait_for([&] { return reminder_list_screen(screen->frame()); }, 5.0)) << "the reminder list";
  picture("list-empty");
  EXPECT_EQ(screen->frame().ink(5, 364, 70, 60), 0) << "no reminder yet";

  // A time reminder for OR6: "Draw ABG", an hour after the proposed time, repeating.
  const double before = static_cast<double>(std::time(nullptr));
  screen->tap(160, 89);  // "Add Reminder"
  ASSERT_TRUE(wait_for([&] { return reminder_setup_screen(screen->frame()); }, 5.0)) << "the set-up screen";
  picture("setup-new");
  screen->tap(60, 409);   // OR6
  screen->tap(240, 369);  // "Draw ABG"
  ASSERT_TRUE(wait_for([&] { return white_in(screen->frame(), 170, 355, 130, 28); }, 5.0)) << "Draw ABG chosen";
  Frame wheels = screen->frame();
  screen->tap(44, 250);  // the hour wheel's upper part: one hour on
  ASSERT_TRUE(wait_for([&] { return changed(wheels, screen->frame(), 17, 142, 55, 135) > 100; }, 5.0))
      << "the hour wheel turns";
  ASSERT_NO_FATAL_FAILURE(turn_repeat_wheel());
  picture("setup-time");
  screen->tap(240, 89);  // "Save"
  const double after = static_cast<double>(std::time(nullptr));
  std::vector<std::string> sent;
  ASSERT_TRUE(wait_for([&] { return !(sent = recorded_requests("(\"UPDATEREMINDERS\" \"6393\"")).empty(); }, 10.0));
  ASSERT_EQ(sent.size(), 1u);
  Value held = ask(list({Value("GETREMINDERS"), Value(pin)}), 7);
  ASSERT_EQ(list_length(held), 1) << write(held);
  EXPECT_EQ(sent[0], "(\"UPDATEREMINDERS\" \"6393\" " + write(held) + ")") << "the server holds what was sent";
  const Value time_reminder = held.car();
  EXPECT_EQ(list_ref(time_reminder, 0).utf8(), "OR6");
  EXPECT_EQ(list_ref(time_reminder, 1).utf8(), "Draw ABG");
  const Value when = list_ref(time_reminder, 2);
  ASSERT_TRUE(is_list(when) && list_length(when) == 2) << write(when);
  const double due = when.car().to_double();
  const int64_t every = list_ref(when, 1).to_int();
  // The proposed time an hour on, as the wheels showed it, at the next such local time.
  const std::tm at = local(due);
  bool matches = false;
  for (double t : {before, after}) {
    auto [h, m] = proposed(t);
    matches |= at.tm_hour == (h + 1) % 24 && at.tm_min == m;
  }
  EXPECT_TRUE(matches) << "due at " << at.tm_hour << ":" << at.tm_min << " for a proposal at " << proposed(before).first
                       << ":" << proposed(before).second;
  EXPECT_EQ(at.tm_sec, 0);
  EXPECT_GT(due, before + 3600);
  EXPECT_LE(due, after + 3600 + 5 * 60);
  EXPECT_TRUE(every == 15 || every == 30 || every == 60 || every == 90 || every == 120 || every == 300)
      << "the drag turned the repeat wheel to " << every;
  // Its row: the room's name at the left of the list's first row.
  ASSERT_TRUE(wait_for([&] { return screen->frame().ink(5, 364, 70, 60) > 30; }, 5.0)) << "the reminder's row";
  EXPECT_EQ(screen->frame().ink(5, 304, 70, 60), 0) << "one row only";

  // A phase reminder for OR7: "Meeting" when the room enters emergence. The room is put into
  // induction first, two phases away.
  ASSERT_EQ(control("phase OR7 1"), (std::vector<std::string>{"ok"}));
  screen->tap(160, 89);  // "Add Reminder"
  ASSERT_TRUE(wait_for([&] { return reminder_setup_screen(screen->frame()); }, 5.0)) << "the set-up screen";
  screen->tap(60, 369);   // OR7
  screen->tap(267, 127);  // "EMERG"
  ASSERT_TRUE(wait_for([&] { return white_in(screen->frame(), 240, 115, 55, 25); }, 5.0)) << "EMERG lit";
  screen->tap(240, 329);  // "Meeting": a phase chosen sets the task back to the first
  ASSERT_TRUE(wait_for(
      [&] {
        Frame f = screen->frame();
        return white_in(f, 170, 315, 130, 28) && white_in(f, 10, 355, 100, 28);
      },
      5.0))
      << "OR7 and Meeting chosen";
  picture("setup-phase");
  screen->tap(240, 89);  // "Save"
  ASSERT_TRUE(wait_for([&] { return recorded_requests("(\"UPDATEREMINDERS\" \"6393\"").size() == 2; }, 10.0));
  held = ask(list({Value("GETREMINDERS"), Value(pin)}), 7);
  const Value phase_reminder = list({Value("OR7"), Value("Meeting"), Value(3)});
  EXPECT_EQ(write(held), write(list({phase_reminder, time_reminder})));
  EXPECT_EQ(recorded_requests("(\"UPDATEREMINDERS\" \"6393\"").at(1),
            "(\"UPDATEREMINDERS\" \"6393\" " + write(held) + ")");
  ASSERT_TRUE(wait_for([&] { return screen->frame().ink(5, 304, 70, 60) > 30; }, 5.0)) << "the second row";
  picture("list-two");

  // OR7 enters emergence: the server raises the phase reminder, the client pops it up and plays
  // the alert sound, once.
  ASSERT_TRUE(wait_for([&] { return !popup_shown(screen->frame()); }, 6.0)) << "an earlier pop-up goes first";
  uint64_t mark = sound.position();
  ASSERT_EQ(control("phase OR7 3"), (std::vector<std::string>{"ok"}));
  Frame popup;
  ASSERT_TRUE(wait_for([&] { return popup_shown(popup = screen->frame()); }, 10.0)) << "the phase reminder's pop-up";
  popup.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/reminders-popup-phase.ppm");
  std::vector<SoundCapture::Run> heard = next_sounds(mark);
  ASSERT_EQ(heard.size(), 1u) << "one sound\n" << client_log();
  EXPECT_EQ(heard[0].value, kAlertSample) << "the alert sound";
  EXPECT_EQ(heard[0].count, kSoundSamples) << "played whole";
  ASSERT_TRUE(wait_for([&] { return screen->frame().ink(5, 304, 70, 60) == 0; }, 10.0))
      << "the raised phase reminder leaves the list";
  EXPECT_EQ(write(ask(list({Value("GETREMINDERS"), Value(pin)}), 7)), write(list({time_reminder})));

  // The server's clock moved past the time reminder: it is raised, and moved on by its repeat.
  ASSERT_TRUE(wait_for([&] { return !popup_shown(screen->frame()); }, 10.0)) << "the phase pop-up goes first";
  std::vector<std::string> clock = control("clock");
  ASSERT_EQ(clock.size(), 1u);
  const double server_now = std::strtod(clock[0].c_str() + 3, nullptr);
  mark = sound.position();
  ASSERT_EQ(control("clock +" + std::to_string(static_cast<long long>(std::ceil(due - server_now)) + 1))
                .at(0)
                .rfind("ok ", 0),
            0u);
  ASSERT_TRUE(wait_for([&] { return popup_shown(popup = screen->frame()); }, 10.0)) << "the time reminder's pop-up";
  popup.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/reminders-popup-time.ppm");
  heard = next_sounds(mark);
  ASSERT_EQ(heard.size(), 1u) << "one sound\n" << client_log();
  EXPECT_EQ(heard[0].value, kAlertSample) << "the alert sound";
  EXPECT_EQ(heard[0].count, kSoundSamples) << "played whole";
  EXPECT_EQ(write(ask(list({Value("GETREMINDERS"), Value(pin)}), 7)),
            write(list({list({Value("OR6"), Value("Draw ABG"),
                              list({Value(due + static_cast<double>(every) * 60), Value(every)})})})));

  // The phonebook: a new entry, typed on the keyboard, saved on the server.
  const Value book = ask(list({Value("GETPHONEBOOK"), Value(pin)}), 7);
  ASSERT_EQ(list_length(book), 8);
  ASSERT_TRUE(wait_for([&] { return !popup_shown(screen->frame()); }, 10.0)) << "the time pop-up goes first";
  screen->tap(nav(1).first, nav(1).second);
  ASSERT_TRUE(wait_for([&] { return selected(screen->frame(), 1); }, 5.0)) << "the phonebook";
  screen->tap(160, 89);  // "Modify Phonebook"
  ASSERT_TRUE(wait_for([&] { return two_buttons(screen->frame()); }, 5.0)) << "edit mode";
  picture("phonebook-edit");
  screen->tap(80, 89);  // "Add Entry"
  ASSERT_TRUE(wait_for([&] { return phonebook_editor_screen(screen->frame()); }, 5.0)) << "the editor";
  screen->type("porter\n");
  ASSERT_TRUE(wait_for([&] { return screen->frame().ink(150, 300, 150, 24) > 100; }, 5.0)) << "the name typed";
  screen->type("5555");
  ASSERT_TRUE(wait_for([&] { return screen->frame().ink(150, 270, 150, 24) > 100; }, 5.0)) << "the number typed";
  picture("phonebook-editor");
  screen->tap(240, 18);  // the editor's "Save"
  // Back in edit mode, the new entry in the ninth row (rows of 30 pixels from y 424 down), kept
  // on the client alone so far.
  ASSERT_TRUE(wait_for(
      [&] {
        Frame f = screen->frame();
        return selected(f, 1) && two_buttons(f) && f.ink(5, 154, 140, 30) > 30;
      },
      5.0))
      << "the new entry's row";
  EXPECT_TRUE(recorded_requests("(\"SETPHONEBOOK\"").empty());
  screen->tap(240, 89);  // "Save Update"
  std::vector<std::string> saved;
  ASSERT_TRUE(wait_for([&] { return !(saved = recorded_requests("(\"SETPHONEBOOK\" \"6393\"")).empty(); }, 10.0));
  const Value new_book = list_append(book, list({list({Value("porter"), Value("5555")})}));
  EXPECT_EQ(saved, (std::vector<std::string>{"(\"SETPHONEBOOK\" \"6393\" " + write(new_book) + ")"}));
  EXPECT_EQ(write(ask(list({Value("GETPHONEBOOK"), Value(pin)}), 7)), write(new_book));
  // The list out of edit mode.
  Frame edited;
  ASSERT_TRUE(wait_for([&] { return !two_buttons(edited = screen->frame()); }, 5.0)) << "edit mode ends";
  EXPECT_GT(edited.ink(5, 154, 140, 30), 30) << "the new entry's row";
  picture("phonebook-saved");

  // Out and in again: the phonebook shows the entry as before. Three taps on the Overview button
  // while the overview shows log out.
  screen->tap(nav(2).first, nav(2).second);
  ASSERT_TRUE(wait_for([&] { return overview_screen(screen->frame()); }, 5.0)) << "the overview";
  for (int i = 0; i < 3; ++i) screen->tap(nav(2).first, nav(2).second);
  ASSERT_TRUE(wait_for([&] { return login_screen(screen->frame()); }, 5.0)) << "logged out";
  EXPECT_EQ(recorded_requests("(\"LOGOUT\" \"6393\"").size(), 1u);
  log_in(pin);
  screen->tap(nav(1).first, nav(1).second);
  Frame again;
  EXPECT_TRUE(wait_for([&] { return changed(edited, again = screen->frame(), 0, 124, 320, 300) == 0; }, 10.0))
      << changed(edited, again, 0, 124, 320, 300) << " pixels of the list differ";
  again.save(std::string(TAVIMO_BINARY_DIR) + "/tests/e2e/reminders-phonebook-again.ppm");
  EXPECT_EQ(recorded_requests("(\"LOGIN\" \"6393\"").size(), 2u);
}

// A new message's pop-up tapped while the phonebook editor is open is dismissed there: the typed
// entry stays, and "Save" brings back the nav bar. On the phonebook list the same tap opens the
// messaging screen with its nav bar.
TEST_F(RemindersEndToEnd, APopupTapInThePhonebookEditorKeepsTheEntry) {
  log_in(pins["Chen"]);
  screen->tap(nav(1).first, nav(1).second);
  ASSERT_TRUE(wait_for([&] { return selected(screen->frame(), 1); }, 5.0)) << "the phonebook";
  screen->tap(160, 89);  // "Modify Phonebook"
  ASSERT_TRUE(wait_for([&] { return two_buttons(screen->frame()); }, 5.0)) << "edit mode";
  screen->tap(80, 89);  // "Add Entry"
  ASSERT_TRUE(wait_for([&] { return editor_buttons(screen->frame()); }, 5.0)) << "the editor";
  screen->type("porter");
  ASSERT_TRUE(wait_for([&] { return screen->frame().ink(150, 300, 150, 24) > 100; }, 5.0)) << "the name typed";
  const Frame typed = screen->frame();

  ASSERT_TRUE(wait_for([&] { return !popup_shown(screen->frame()); }, 6.0)) << "an earlier pop-up goes first";
  ASSERT_EQ(control("inject Chen 1 Berg:Are you free?").back(), "ok 1");
  ASSERT_TRUE(wait_for([&] { return popup_shown(screen->frame()); }, 10.0)) << "the message's pop-up";
  picture("editor-popup");
  screen->tap(160, 300);
  Frame after;
  ASSERT_TRUE(wait_for([&] { return !popup_shown(after = screen->frame()); }, 2.0)) << "the tap hides the pop-up";
  ASSERT_TRUE(wait_for([&] { return editor_buttons(after = screen->frame()); }, 2.0)) << "still the editor";
  picture("editor-after-popup-tap");
  // The typed name stays (its blinking cursor aside), and the number field stays empty.
  EXPECT_EQ(changed(typed, after, 150, 300, 50, 24), 0) << "the typed name";
  EXPECT_GT(after.ink(150, 300, 50, 24), 100) << "the typed name";
  EXPECT_EQ(after.ink(150, 270, 150, 24), 0) << "the empty number";

  screen->tap(240, 18);  // the editor's "Save"
  ASSERT_TRUE(wait_for(
      [&] {
        Frame f = screen->frame();
        return selected(f, 1) && two_buttons(f);
      },
      5.0))
      << "the phonebook in edit mode, with the nav bar";

  // The same message's pop-up on the phonebook list leads to the messaging screen and its nav bar.
  ASSERT_TRUE(wait_for([&] { return !popup_shown(screen->frame()); }, 6.0));
  ASSERT_EQ(control("inject Chen 1 Berg:Still there?").back(), "ok 1");
  ASSERT_TRUE(wait_for([&] { return popup_shown(screen->frame()); }, 10.0)) << "the second pop-up";
  screen->tap(160, 300);
  EXPECT_TRUE(wait_for([&] { return selected(screen->frame(), 0); }, 5.0)) << "the messaging screen";
  picture("messaging-after-popup-tap");
}

// A repeating reminder opened for editing falls due on the server, which moves it on by its
// repeat; the client fetches the moved list. Saving the edit replaces the moved reminder: the
// server holds one reminder, not the edit beside the moved one.
TEST_F(RemindersEndToEnd, AnEditOfARepeatingReminderTheServerMovedOnReplacesIt) {
  const std::string pin = pins["Chen"];
  log_in(pin);
  screen->tap(nav(4).first, nav(4).second);
  ASSERT_TRUE(wait_for([&] { return reminder_list_screen(screen->frame()); }, 5.0)) << "the reminder list";
  screen->tap(160, 89);  // "Add Reminder"
  ASSERT_TRUE(wait_for([&] { return reminder_setup_screen(screen->frame()); }, 5.0)) << "the set-up screen";
  screen->tap(60, 409);  // OR6
  ASSERT_NO_FATAL_FAILURE(turn_repeat_wheel());
  screen->tap(240, 89);  // "Save"
  const std::string update = "(\"UPDATEREMINDERS\" \"" + pin + "\"";
  ASSERT_TRUE(wait_for([&] { return recorded_requests(update).size() == 1; }, 10.0));
  Value held = ask(list({Value("GETREMINDERS"), Value(pin)}), 7);
  ASSERT_EQ(list_length(held), 1) << write(held);
  const Value when = list_ref(held.car(), 2);
  ASSERT_TRUE(is_list(when) && list_length(when) == 2) << write(when);
  const double due = when.car().to_double();
  const int64_t every = list_ref(when, 1).to_int();
  ASSERT_GT(every, 0) << "a repeating reminder";

  // Opened for editing; meanwhile the server's clock passes its time.
  ASSERT_TRUE(
      wait_for([&] { return reminder_list_screen(screen->frame()) && screen->frame().ink(5, 364, 70, 60) > 30; }, 5.0))
      << "its row";
  screen->tap(247, 394);  // the row's edit icon
  ASSERT_TRUE(wait_for([&] { return reminder_setup_screen(screen->frame()); }, 5.0)) << "the set-up screen";
  ASSERT_TRUE(wait_for([&] { return !popup_shown(screen->frame()); }, 6.0)) << "an earlier pop-up goes first";
  const long mark = request_total();
  ASSERT_GE(mark, 0);
  std::vector<std::string> clock = control("clock");
  ASSERT_EQ(clock.size(), 1u);
  const double server_now = std::strtod(clock[0].c_str() + 3, nullptr);
  ASSERT_EQ(control("clock +" + std::to_string(static_cast<long long>(std::ceil(due - server_now)) + 1))
                .at(0)
                .rfind("ok ", 0),
            0u);
  const Value moved = list({list({list_ref(held.car(), 0), list_ref(held.car(), 1),
                                  list({Value(due + static_cast<double>(every) * 60), Value(every)})})});
  ASSERT_EQ(write(ask(list({Value("GETREMINDERS"), Value(pin)}), 7)), write(moved)) << "the server moved it on";
  // The client fetched the moved list: a request after its "GETREMINDERS" shows that its reply
  // was taken.
  ASSERT_TRUE(wait_for(
      [&] {
        std::vector<long> fetched = request_indices("(\"GETREMINDERS\" \"" + pin + "\"", mark);
        return !fetched.empty() && request_total() > fetched.front() + 1;
      },
      15.0))
      << "the client fetched the moved list";
  ASSERT_TRUE(wait_for([&] { return !popup_shown(screen->frame()); }, 10.0)) << "the reminder's pop-up goes";
  ASSERT_TRUE(reminder_setup_screen(screen->frame())) << "still the set-up screen";

  screen->tap(240, 89);  // "Save"
  ASSERT_TRUE(wait_for([&] { return recorded_requests(update).size() == 2; }, 10.0));
  // The edit sent alone. The server's clock is past its time of day, so the server may move it on
  // at once: its time is not compared.
  const std::string sent = recorded_requests(update).at(1);
  size_t rooms = 0;
  for (size_t at = sent.find("\"OR6\""); at != std::string::npos; at = sent.find("\"OR6\"", at + 1)) ++rooms;
  EXPECT_EQ(rooms, 1u) << sent;
  held = ask(list({Value("GETREMINDERS"), Value(pin)}), 7);
  EXPECT_EQ(list_length(held), 1) << write(held);
}

// What the server holds that the screens cannot show goes back whole: a reminder dated in year 3000
// beside an ordinary one survives the save of a new reminder, and a phonebook entry whose number
// is 1100 characters long survives a Save Update with no edit. The server holds afterwards
// everything it held before, with the new reminder; the rows show the long number cut and the
// odd time as "?".
TEST_F(RemindersEndToEnd, WhatTheScreensCannotShowSurvivesASave) {
  const std::string pin = pins["Chen"];
  const Value far = list({Value("OR6"), Value("Meeting"), list({Value(32503680000.0), Value(0)})});
  const Value phase = list({Value("OR7"), Value("Check Room"), Value(2)});
  ASSERT_TRUE(ask(list({Value("UPDATEREMINDERS"), Value(pin), list({far, phase})}), 7).truthy());
  const Value book = ask(list({Value("GETPHONEBOOK"), Value(pin)}), 7);
  ASSERT_EQ(list_length(book), 8);
  const Value long_number = Value(std::string(1100, '7'));
  const Value long_book = list_append(book, list({list({Value("Long"), long_number})}));
  // A colleague's session puts the entry into the shared phonebook.
  ASSERT_TRUE(ask(list({Value("SETPHONEBOOK"), Value(pins["Berg"]), long_book}), 7).truthy());
  log_in(pin);

  // Both reminders are listed, the one in year 3000 without a time.
  screen->tap(nav(4).first, nav(4).second);
  ASSERT_TRUE(
      wait_for([&] { return reminder_list_screen(screen->frame()) && screen->frame().ink(5, 304, 70, 60) > 30; }, 10.0))
      << "two rows";
  picture("odd-reminder");
  screen->tap(160, 89);  // "Add Reminder"
  ASSERT_TRUE(wait_for([&] { return reminder_setup_screen(screen->frame()); }, 5.0)) << "the set-up screen";
  screen->tap(60, 409);  // OR6
  screen->tap(240, 89);  // "Save"
  std::vector<std::string> sent;
  // The first is the test's own, which put the two reminders there.
  ASSERT_TRUE(
      wait_for([&] { return (sent = recorded_requests("(\"UPDATEREMINDERS\" \"" + pin + "\"")).size() == 2; }, 10.0));
  Value held = ask(list({Value("GETREMINDERS"), Value(pin)}), 7);
  ASSERT_EQ(list_length(held), 3) << write(held);
  EXPECT_EQ(write(held.cdr()), write(list({far, phase}))) << "the new reminder first, then the server's two";
  EXPECT_EQ(sent.back(), "(\"UPDATEREMINDERS\" \"" + pin + "\" " + write(held) + ")");
  ASSERT_TRUE(
      wait_for([&] { return reminder_list_screen(screen->frame()) && screen->frame().ink(5, 244, 70, 60) > 30; }, 10.0))
      << "three rows";
  picture("odd-reminder-saved");

  // The phonebook: the long entry in the ninth row; a Save Update with no edit.
  screen->tap(nav(1).first, nav(1).second);
  ASSERT_TRUE(wait_for([&] { return selected(screen->frame(), 1); }, 5.0)) << "the phonebook";
  screen->tap(160, 89);  // "Modify Phonebook"
  ASSERT_TRUE(wait_for([&] { return two_buttons(screen->frame()) && screen->frame().ink(5, 154, 140, 30) > 30; }, 5.0))
      << "edit mode, with the ninth row";
  picture("phonebook-long");
  EXPECT_TRUE(recorded_requests("(\"SETPHONEBOOK\" \"" + pin + "\"").empty());
  screen->tap(240, 89);  // "Save Update"
  std::vector<std::string> saved;
  ASSERT_TRUE(
      wait_for([&] { return !(saved = recorded_requests("(\"SETPHONEBOOK\" \"" + pin + "\"")).empty(); }, 10.0));
  ASSERT_EQ(saved.size(), 1u);
  // The server's record of a request cuts texts after 1024 characters; the phonebook it keeps is
  // what the request carried.
  EXPECT_NE(saved[0].find("(\"Long\" \"" + std::string(1024, '7')), std::string::npos) << saved[0];
  EXPECT_TRUE(equal(ask(list({Value("GETPHONEBOOK"), Value(pin)}), 7), long_book));
  ASSERT_TRUE(wait_for([&] { return !two_buttons(screen->frame()); }, 5.0)) << "edit mode ends";
  picture("phonebook-long-saved");
}

}  // namespace
}  // namespace tavimo::e2e::reminders_e2e_test
