// The reminder record, and the three buttons that start, save and abandon one.
#include "app/reminders/record.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/reminders/reminders.h"
#include "app/shell/comm.h"
#include "app/shell/door.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "comms/rpc_client.h"
#include "core/list.h"
#include "core/number.h"
#include "core/numtext.h"
#include "core/timetext.h"
#include "gui/frame/glgui.h"
#include "platform/events.h"

namespace tavimo {

using reminders::main_ref;

namespace {

// True when some element of lst is `equal` to x. A value that is not a list gives false, so a
// missing or malformed "myRooms" or "task-names" makes every room or task fail the check.
bool member(const Value& lst, const Value& x) {
  if (!is_list(lst)) return false;
  for (Value p = lst; p.is_pair(); p = p.cdr())
    if (equal(p.car(), x)) return true;
  return false;
}

// The number of element i of a list of decimal texts, or -1 when there is none.
int listed_number(const Value& texts, int64_t i) {
  // A wheel index of -1 from wheel_index, or any index past the end of the list, falls out here as
  // -1. The caller reads -1 as "nothing chosen".
  if (!is_list(texts) || i < 0 || i >= list_length(texts)) return -1;
  const Value& t = list_ref(texts, i);
  return t.is_string() ? std::stoi(t.utf8()) : -1;
}

// Whether `now` is the reminder `opened` as the server moved it on after it fell due: the same
// room, task and repeat, its time later by a whole number of repeats.
bool moved_on(const Value& opened, const Value& now) {
  // Room (element 0) and task (element 1) must be equal; the repeat is compared at the next check,
  // so only the time may differ. Example: opened at 1000 s with a 30-minute repeat gives step
  // 1800. A record now at 4600 s gives steps 2, so it matches. One at 1000 s gives steps 0, which
  // is below 0.5, so it does not match; a plain equality search already finds that case.
  if (!is_list(now) || list_length(now) != 3 || !equal(list_ref(now, 0), list_ref(opened, 0)) ||
      !equal(list_ref(now, 1), list_ref(opened, 1)))
    return false;
  const Value& was = list_ref(opened, 2);
  const Value& is = list_ref(now, 2);
  if (!valid_time(was) || !valid_time(is) || !num_eq(list_ref(was, 1), list_ref(is, 1))) return false;
  const double step = list_ref(was, 1).to_double() * 60.0;
  // A repeat of zero or less never moves on, and this test also keeps the division below from
  // dividing by zero.
  if (step <= 0) return false;
  const double steps = (is.car().to_double() - was.car().to_double()) / step;
  // The record must be at least one repeat later, and its time may be off a whole number of
  // repeats by less than one second.
  return steps >= 0.5 && std::fabs(steps - std::round(steps)) * step < 1.0;
}

// The wheel's value as an index, or -1.
int64_t wheel_index(const Value& g, const Value& id) {
  // Returns -1 for a value that is not a real number, is NaN, or does not fix to a fixnum.
  Value v = glgui_widget_get(g, id, sym("value"));
  if (!v.is_real() || num_is_nan(v)) return -1;
  Value i = fix(v);
  return i.is_fixnum() ? i.as_fixnum() : -1;
}

}  // namespace

// The repeat is only checked to be finite here; whether it is one of the listed intervals is left
// to reminder_problem.
bool valid_time(const Value& when) {
  if (!is_list(when) || list_length(when) != 2) return false;
  const Value& at = when.car();
  const Value& every = list_ref(when, 1);
  return seconds_formattable_p(at) && every.is_real() && std::isfinite(every.to_double());
}

bool valid_phase(const Value& when) { return when.is_fixnum() && when.as_fixnum() >= 0 && when.as_fixnum() <= 3; }

// Checks run in order and the first failure is returned. reminder_save_helper appends it to "This
// reminder cannot be saved: ". The repeat matches when its decimal text equals a listed string: 30
// matches "30", but a non-fixnum repeat such as 30.0 never matches.
std::string reminder_problem(const Value& record) {
  if (!is_list(record) || list_length(record) != 3) return "it is not a reminder.";
  if (!member(main_ref("myRooms"), list_ref(record, 0))) return "its room is not one of your rooms.";
  if (!member(main_ref("task-names"), list_ref(record, 1))) return "its task is not one of the tasks.";
  const Value& when = list_ref(record, 2);
  // Any pair is taken as a time reminder, so a malformed pair is reported by valid_time rather
  // than as a bad phase.
  if (reminder_is_time(when)) {
    if (!valid_time(when)) return "its time is not a time.";
    const Value& every = list_ref(when, 1);
    bool listed = false;
    for (Value p = client_state().look.reminder_repeat_minutes_list; p.is_pair(); p = p.cdr())
      if (p.car().is_string() && every.is_fixnum() && std::to_string(every.as_fixnum()) == p.car().utf8())
        listed = true;
    if (!listed) return "its repeat is not one of the intervals.";
  } else if (!valid_phase(when)) {
    return "its phase is not one of the phases.";
  }
  return "";
}

std::tm local_fields(double seconds) {
  // The fraction is dropped before conversion, so 59.9 s past a minute still reads as second 59.
  const std::time_t t = static_cast<std::time_t>(std::floor(seconds));
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

// Example: now is 10:30:15.4 local, asked for 09:00. Today's 09:00 is earlier, so tm_mday goes up
// by one and mktime normalises it to tomorrow 09:00; the .4 is added back. `today` is a separate
// copy because mktime rewrites its argument, and `day` must keep the asked hour for the next-day
// try. tm_isdst = -1 lets mktime choose daylight-saving time itself.
double next_occurrence(double now, int hour_of_day, int minute_of_hour) {
  const double whole = std::floor(now);
  const std::time_t t = static_cast<std::time_t>(whole);
  std::tm day{};
  localtime_r(&t, &day);
  day.tm_hour = hour_of_day;
  day.tm_min = minute_of_hour;
  day.tm_sec = 0;
  day.tm_isdst = -1;
  std::tm today = day;
  std::time_t at = std::mktime(&today);
  // Compared in whole seconds: an occurrence in the current second counts as today.
  if (at < t) {
    day.tm_mday += 1;
    at = std::mktime(&day);
  }
  return static_cast<double>(at) + (now - whole);
}

// Presets the wheels to the next five-minute step. At 14:37, step is 37/5+1 = 8, so the minute
// wheel gets value 8. At 14:57, step is 12, so the hour wheel gets 15 and the minute wheel 0. At
// 23:57 the hour wraps to 0. Row 0 of the rooms is lit and editing is cleared, so a save inserts a
// new record. time_change_button_callback puts the screen in time mode.
void reminder_add_button_callback(const Value& g, const Value&, int, const Value&, const Value&) {
  const Value& s = client_state().screen.reminder_setup;
  const std::tm t = local_fields(sys::now);
  const int step = t.tm_min / 5 + 1;
  glgui_widget_set(s, client_state().reminders.hour, sym("value"), Value(step > 11 ? (t.tm_hour + 1) % 24 : t.tm_hour));
  glgui_widget_set(s, client_state().reminders.minute, sym("value"), Value(step > 11 ? 0 : step));
  glgui_widget_set(s, client_state().reminders.repeat, sym("value"), Value(0));
  client_state().ui.reminder_task_list_pos = 0;
  refresh_reminder_room_list(0);
  glgui_widget_set(g, client_state().widget.reminder_list, sym("current"), Value(-1));
  client_state().reminders.reminder_editing = Value(false);
  time_change_button_callback(s, Value(false), 0, Value(0), Value(0));
  // With no rooms the screen is prepared but not entered.
  if (main_ref("myRooms").is_pair()) {
    log_remote(Value("Screen: ReminderSetup"));
    client_state().ui.mode = MODE_REMINDER_SETUP;
  }
}

Value reminder_save_helper(const Value& g) {
  // The room of the row that is lit, which must still be one of the user's rooms.
  const Value room = reminder_lit_room();
  Value tasks = main_ref("task-names");
  const int64_t tp = client_state().ui.reminder_task_list_pos;
  if (!room.truthy() || !member(main_ref("myRooms"), room)) {
    reminders::refuse("Reminder", "Please choose one of your rooms.");
    return Value(false);
  }
  if (!is_list(tasks) || tp < 0 || tp >= list_length(tasks)) {
    reminders::refuse("Reminder", "Please choose a task.");
    return Value(false);
  }
  Value when;
  // Time mode is read from the hour wheel's value colour. time_change_button_callback makes it
  // white; phase_button_callback dims it.
  if (reminders::is_white(glgui_widget_get(g, client_state().reminders.hour, sym("colorvalue")))) {
    const int H = listed_number(client_state().look.reminder_hours_list, wheel_index(g, client_state().reminders.hour));
    const int M =
        listed_number(client_state().look.reminder_minutes_list, wheel_index(g, client_state().reminders.minute));
    const int R = listed_number(client_state().look.reminder_repeat_minutes_list,
                                wheel_index(g, client_state().reminders.repeat));
    // Any wheel without a usable listed number gives -1 here and refuses the save.
    if (H < 0 || H > 23 || M < 0 || M > 59 || R < 0) {
      reminders::refuse("Reminder", "Please choose a time and a repeat.");
      return Value(false);
    }
    when = list({Value(next_occurrence(sys::now, H, M)), Value(R)});
  } else {
    // The phase is the index of the first white button in phase_selector. With none white, the
    // phase stays 0.
    int phase = 0;
    int i = 0;
    for (Value p = client_state().reminders.phase_selector; p.is_pair(); p = p.cdr(), ++i)
      if (reminders::is_white(glgui_widget_get(g, p.car(), sym("color")))) {
        phase = i;
        break;
      }
    when = Value(phase);
  }
  // Built from the screen's choices, then checked whole by reminder_problem, which also refuses a
  // repeat that is not listed.
  Value record = list({room, list_ref(tasks, tp), when});
  std::string problem = reminder_problem(record);
  if (!problem.empty()) {
    reminders::refuse("Reminder", "This reminder cannot be saved: " + problem);
    return Value(false);
  }
  return record;
}

void reminder_save_button_callback(const Value& g, const Value&, int, const Value&, const Value&) {
  const Value client = main_ref("RupiClient");
  Value stored = main_ref("Reminders");
  if (!is_list(stored)) {
    // Sending a list made without the user's reminders would replace them all on the server: the
    // list is fetched first.
    stored = door::reminders(rupi_cmd(client, Value("GETREMINDERS"), main_ref("Key")));
    if (!is_list(stored)) {
      reminders::refuse("Reminder", "Your reminders are not loaded yet. Please try again.");
      return;
    }
    reminders::store_main("Reminders", stored);
  }
  // The record is built only after a list is in hand, so a failed fetch refuses before any choice
  // is checked.
  Value record = reminder_save_helper(g);
  if (record.is_false()) return;
  // The opened record is first found by equality, then as the server moved it on. A match is
  // replaced where it stands, so the list keeps its order.
  std::vector<Value> next = list_to_vector(stored);
  const Value opened = client_state().reminders.reminder_editing;
  auto it = next.end();
  if (opened.truthy()) {
    it = std::find_if(next.begin(), next.end(), [&](const Value& r) { return equal(r, opened); });
    if (it == next.end())
      it = std::find_if(next.begin(), next.end(), [&](const Value& r) { return moved_on(opened, r); });
  }
  if (it != next.end())
    *it = record;
  else  // a new reminder, or one that left the list while it was being edited
    next.insert(next.begin(), record);
  ListBuilder out;
  for (const Value& r : next) out.push(r);
  // Stored before sending, so the list screen shows the change even when the exchange fails.
  reminders::store_main("Reminders", out.finish());
  client_state().reminders.reminder_editing = Value(false);
  if (client_state().screen.reminder.truthy())
    glgui_widget_set(client_state().screen.reminder, client_state().widget.reminder_list, sym("list"),
                     build_reminder_list());
  if (!rupi_send("UPDATEREMINDERS", {main_ref("Reminders")})) {
    // The server may or may not hold it: the set-up screen keeps it, and a second save replaces
    // it rather than adding it twice.
    client_state().reminders.reminder_editing = record;
    reminders::refuse("Reminder",
                      "No answer from the Velquor; the reminder may not have been saved. Please save it again.");
    return;
  }
  log_remote(Value("Screen: Reminder"));
  client_state().ui.mode = MODE_REMINDER;
}

// Clearing the opened record makes the next add start a new reminder.
void reminder_cancel_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  client_state().reminders.reminder_editing = Value(false);
  log_remote(Value("Screen: Reminder"));
  client_state().ui.mode = MODE_REMINDER;
}

}  // namespace tavimo
