// The reminder list screen: one row of 60 pixels per record of "Reminders", with an edit and a
// delete icon, and "Add Reminder" below the list.
#include "core/list.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "app/reminders/record.h"
#include "app/reminders/reminders.h"
#include "app/resources/app_resources.h"
#include "app/shell/comm.h"
#include "app/shell/screens.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "comms/rpc_client.h"
#include "core/log.h"
#include "core/number.h"
#include "core/numtext.h"
#include "core/timetext.h"
#include "gui/buttons/button.h"
#include "gui/buttons/list.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/label.h"
#include "gui/frame/text.h"
#include "platform/events.h"

namespace tavimo {

using reminders::main_ref;

namespace {

// The records the rows show, in row order, taken with the rows: a tap acts on the record of the
// row tapped, whatever "Reminders" holds by then.
std::vector<Value> shown_records;

// The row's index in shown_records from the list's `current`, or -1.
int64_t shown_index(const Value& g, const Value& wgt) {
  Value current = glgui_widget_get(g, wgt, sym("current"));
  if (!current.is_real() || num_is_nan(current)) return -1;
  Value i = fix(current);
  if (!i.is_fixnum() || i.as_fixnum() < 0 || i.as_fixnum() >= static_cast<int64_t>(shown_records.size())) return -1;
  return i.as_fixnum();
}

// Draws a record as far as it can be read: a field that is not what it should be shows "?", so
// that an element the server sent in another shape still has its row.
void draw_reminder_row(const Value& record, const Value& x, const Value& y, const Value& h) {
  static const Value ascii24 = app_resource("ascii24.fnt"), ascii16 = app_resource("ascii16.fnt");
  static const Value unknown("?");
  auto at = [&](int dx) { return x + Value(dx); };
  auto up = [&](int dy) { return y + Value(dy); };
  const Value room = list_ref_or(record, 0), task = list_ref_or(record, 1), when = list_ref_or(record, 2);
  glgui::draw_text_left(at(5), y + (h - Value(24)) / Value(2), Value(70), Value(24), room.is_string() ? room : unknown,
                        ascii24, White);
  if (reminder_is_time(when)) {
    // A time no formatter takes (year 3000, milliseconds) shows as "?"; a repeat of any length
    // shows the repeat icon.
    const std::string time = valid_time(when) ? reminder_time_text(when.car()) : "";
    glgui::draw_text_left(at(85), up(5), Value(140), Value(16), time.empty() ? unknown : Value(time), ascii16, White);
    const Value every = list_ref_or(when, 1);
    if (every.is_real() && num_gt(every, Value(0)))
      glgui::draw_pixmap_left(at(66), up(5), Value(16), Value(16), app_resource("repeat-small.img"), White);
  } else if (valid_phase(when)) {
    glgui::draw_pixmap_left(at(85), up(5), Value(50), Value(21),
                            list_ref(app_resource("phase-labels"), when.as_fixnum()), White);
  } else {
    glgui::draw_text_left(at(85), up(5), Value(50), Value(16), unknown, ascii16, White);
  }
  glgui::draw_text_left(at(85), up(30), Value(150), Value(24), task.is_string() ? task : unknown, ascii24, White);
  glgui::draw_pixmap_left(at(225), up(10), Value(40), Value(40), app_resource("edit.img"), White);
  glgui::draw_pixmap_left(at(270), up(10), Value(40), Value(43), app_resource("delete.img"), White);
}

// Opens the set-up screen on the record, when it is one the set-up screen can show and save.
void edit_record(const Value& record) {
  std::string problem = reminder_problem(record);
  if (!problem.empty()) {
    reminders::refuse("Reminder", "This reminder cannot be edited: " + problem);
    return;
  }
  Value rooms = main_ref("myRooms"), tasks = main_ref("task-names");
  refresh_reminder_room_list(static_cast<int>(find_list_pos(rooms, list_ref(record, 0)).to_int()));
  client_state().ui.reminder_task_list_pos = static_cast<int>(find_list_pos(tasks, list_ref(record, 1)).to_int());
  const Value& g = client_state().screen.reminder_setup;
  const Value& when = list_ref(record, 2);
  if (reminder_is_time(when)) {
    const std::tm t = local_fields(when.car().to_double());
    glgui_widget_set(g, client_state().reminders.hour, sym("value"), Value(t.tm_hour));
    glgui_widget_set(g, client_state().reminders.minute, sym("value"), Value(t.tm_min / 5));
    Value repeat_text(std::to_string(list_ref(when, 1).to_int()));
    glgui_widget_set(g, client_state().reminders.repeat, sym("value"),
                     find_list_pos(client_state().look.reminder_repeat_minutes_list, repeat_text));
    time_change_button_callback(g, Value(false), 0, Value(0), Value(0));
  } else {
    phase_button_unselect();
    glgui_widget_set(g, list_ref(client_state().reminders.phase_selector, when.as_fixnum()), sym("color"), White);
    time_selection_unselect();
  }
  client_state().reminders.reminder_editing = record;
  log_remote(Value("Screen: ReminderSetup"));
  client_state().ui.mode = MODE_REMINDER_SETUP;
}

// Takes the record out of "Reminders" and sends the list.
void delete_record(const Value& g, const Value& wgt, const Value& record) {
  Value stored = main_ref("Reminders");
  if (!is_list(stored)) return;
  std::vector<Value> kept = list_to_vector(stored);
  auto it = std::find_if(kept.begin(), kept.end(), [&](const Value& r) { return equal(r, record); });
  if (it == kept.end()) {
    // Gone already (a newer list came from the server): show that list and send nothing.
    glgui_widget_set(g, wgt, sym("list"), build_reminder_list());
    return;
  }
  kept.erase(it);
  ListBuilder out;
  for (const Value& r : kept) out.push(r);
  reminders::store_main("Reminders", out.finish());
  rupi_cmd(main_ref("RupiClient"), Value("UPDATEREMINDERS"), main_ref("Key"), main_ref("Reminders"));
  glgui_widget_set(g, wgt, sym("list"), build_reminder_list());
}

}  // namespace

std::string reminder_time_text(const Value& seconds) {
  if (!seconds_formattable_p(seconds)) return "";
  const double minutes = std::trunc((seconds.to_double() - sys::now) / 60.0);
  return seconds_to_string(seconds, "%H:%M") + " (in " + std::to_string(static_cast<long long>(minutes)) + "min)";
}

Value reminder_list_element(const Value& record) {
  return Value::procedure("reminder-list-element", 7, 7, [record](std::span<const Value> a) {
    draw_reminder_row(record, a[2], a[3], a[5]);
    return Value::void_();
  });
}

Value build_reminder_list() {
  Value stored = main_ref("Reminders");
  shown_records.clear();
  ListBuilder rows;
  if (!is_list(stored)) return rows.finish();
  for (Value p = stored; p.is_pair(); p = p.cdr()) {
    // Every element gets a row, whatever it holds: what it holds is checked where it is used.
    shown_records.push_back(p.car());
    rows.push(reminder_list_element(p.car()));
  }
  return rows.finish();
}

void init_gui_reminder() {
  const int h = glgui_height_get(), w = glgui_width_get();
  const int top = h - 32 - 16 - 3;
  client_state().screen.reminder = make_glgui();
  const Value& g = client_state().screen.reminder;
  const Value ascii16 = app_resource("ascii16.fnt"), ascii24 = app_resource("ascii24.fnt");
  glgui_label(g, Value(5), Value(top), Value(50), Value(16), Value("Room"), ascii16, White);
  glgui_label(g, Value(85), Value(top), Value(50), Value(16), Value("Action"), ascii16, White);
  glgui_label(g, Value(230), Value(top), Value(30), Value(16), Value("Edit"), ascii16, White);
  glgui_label(g, Value(268), Value(top), Value(50), Value(16), Value("Delete"), ascii16, White);
  client_state().widget.reminder_list =
      glgui_list(g, Value(0), Value(top - 5 - 300), Value(w), Value(300), Value(60), build_reminder_list(),
                 reminders::callback("reminder-list-callback", reminder_list_callback));
  glgui_button_string(g, Value(10), Value(74), Value(w - 20), Value(30), Value("Add Reminder"), ascii24,
                      reminders::callback("reminder-add-button-callback", reminder_add_button_callback));
}

void reminder_list_callback(const Value& g, const Value& wgt, int, const Value& x, const Value&) {
  const int64_t i = shown_index(g, wgt);
  if (i < 0 || !x.is_real()) return;
  const Value record = shown_records[static_cast<size_t>(i)];
  if (num_gt(x, Value(230)) && num_lt(x, Value(265))) edit_record(record);
  if (num_gt(x, Value(270)) && num_lt(x, Value(310))) delete_record(g, wgt, record);
}

}  // namespace tavimo
