// The reminder set-up screen: a room, a task, and either a time of day with a repeat interval
// (time mode) or an operating phase (phase mode). The mode lives in the widgets' colours: the
// hour wheel's value is white in time mode, and the selected phase's button is white.
#include "app/reminders/reminders.h"
#include "app/resources/app_resources.h"
#include "app/shell/comm.h"
#include "app/shell/settings.h"
#include "colour/colour.h"
#include "core/list.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/buttons/button.h"
#include "gui/buttons/list.h"
#include "gui/frame/glgui.h"
#include "gui/frame/label.h"
#include "gui/frame/pixmap.h"
#include "gui/frame/text.h"
#include "gui/wheels/vwheel.h"

namespace tavimo {

using reminders::main_ref;

namespace {

// The row procedure takes seven arguments. It draws the name 5 pixels right of argument 2, with a
// 24-pixel box centred in the height given by argument 5 above argument 3. The row is white when
// its index equals *pos, read at each draw, so changing the position field relights a row without
// rebuilding the list. A name that is not a string keeps its row but draws nothing.
Value name_row(const char* proc, const Value& name, int index, int width, const int* pos) {
  return Value::procedure(proc, 7, 7, [name, index, width, pos](std::span<const Value> a) {
    static const Value ascii24 = app_resource("ascii24.fnt");
    if (!name.is_string()) return Value::void_();
    glgui::draw_text_left(num_add(a[2], Value(5)), num_add(a[3], num_div(num_sub(a[5], Value(24)), Value(2))),
                          Value(width), Value(24), name, ascii24, index == *pos ? White : DimGray);
    return Value::void_();
  });
}

Value name_rows(const Value& names, const char* proc, int width, const int* pos) {
  ListBuilder rows;
  int i = 0;
  // A value that is not a list gives no rows. i counts every element, so row indices match list
  // positions even for skipped names.
  for (Value p = is_list(names) ? names : Value::null(); p.is_pair(); p = p.cdr(), ++i)
    rows.push(name_row(proc, p.car(), i, width, pos));
  return rows.finish();
}

// The list's `current` as an int, or -1.
int current_of(const Value& g, const Value& wgt) {
  Value c = glgui_widget_get(g, wgt, sym("current"));
  if (!c.is_real() || num_is_nan(c)) return -1;
  Value i = fix(c);
  return i.is_fixnum() && i.as_fixnum() >= -1 && i.as_fixnum() < (1 << 30) ? static_cast<int>(i.as_fixnum()) : -1;
}

// The three wheels share y 142 and height 135; only x, width, big-number font and value list
// differ.
Value wheel(const Value& g, int x, int w, const char* big, const Value& values) {
  return glgui_vwheel(g, Value(x), Value(142), Value(w), Value(135), Value(false), Value(false), Value(false),
                      Value(false), White, DimGray, app_resource(big), app_resource("num24.fnt"), Value(false), values);
}

}  // namespace

Value build_reminder_room_list() {
  return name_rows(main_ref("myRooms"), "reminder-room-list-element", 100, &client_state().ui.reminder_room_list_pos);
}

Value build_reminder_task_list() {
  return name_rows(main_ref("task-names"), "reminder-task-list-element", 130,
                   &client_state().ui.reminder_task_list_pos);
}

void refresh_reminder_room_list(int lit) {
  const Value rooms = main_ref("myRooms");
  // A snapshot of the room names the rows show, so reminder_lit_room resolves the lit index
  // against these rows even if "myRooms" changes later.
  client_state().reminders.reminder_room_names = is_list(rooms) ? rooms : Value::null();
  client_state().ui.reminder_room_list_pos = lit;
  const Value& g = client_state().screen.reminder_setup;
  const Value& id = client_state().reminders.reminder_room_list;
  // The position and snapshot are updated even before the screen exists; only the widget work is
  // skipped.
  if (!g.truthy() || !id.truthy()) return;
  glgui_list_reset(g, id, build_reminder_room_list());
  // The rows start at the top; a lit row below the last one shown becomes the last one shown.
  const Value h = glgui_widget_get(g, id, sym("h")), dh = glgui_widget_get(g, id, sym("dh"));
  // Example: h 120 and dh 40 give 3 rows shown. Lighting row 4 sets offset 2, so rows 2 to 4 are
  // visible. If the sizes are not usable, one row is assumed.
  const int shown =
      h.is_real() && dh.is_real() && num_gt(dh, Value(0)) ? static_cast<int>(fix(num_div(h, dh)).to_int()) : 1;
  if (lit >= shown) glgui_widget_set(g, id, sym("offset"), Value(lit - shown + 1));
}

void reset_reminder_room_list() {
  const Value lit = reminder_lit_room();
  // The lit room's place in the current "myRooms". When it is gone, or nothing was lit, -1 lights
  // no row.
  const Value at = lit.truthy() ? find_list_pos(main_ref("myRooms"), lit) : Value(false);
  refresh_reminder_room_list(at.is_fixnum() ? static_cast<int>(at.as_fixnum()) : -1);
}

Value reminder_lit_room() {
  const Value& names = client_state().reminders.reminder_room_names;
  const int pos = client_state().ui.reminder_room_list_pos;
  return is_list(names) && pos >= 0 && pos < list_length(names) ? list_ref(names, pos) : Value(false);
}

void init_gui_reminder_setup() {
  const int h = glgui_height_get(), w = glgui_width_get();
  client_state().screen.reminder_setup = make_glgui();
  const Value& g = client_state().screen.reminder_setup;
  const Value ascii16 = app_resource("ascii16.fnt"), ascii24 = app_resource("ascii24.fnt");
  glgui_label(g, Value(5), Value(h - 51), Value(40), Value(16), Value("Room"), ascii16, White);
  client_state().reminders.reminder_room_list =
      glgui_list(g, Value(5), Value(h - 171), Value(w / 2 - 10), Value(120), Value(40), build_reminder_room_list(),
                 reminders::callback("reminder-room-list-callback", reminder_room_list_callback));
  // Task names are stored before the task list is built, which reads them. Each build of the
  // screen replaces any stored task names.
  reminders::store_main("task-names", list({Value("Check Room"), Value("Draw ABG"), Value("Meeting")}));
  glgui_label(g, Value(w / 2 + 5), Value(h - 51), Value(40), Value(16), Value("Task"), ascii16, White);
  client_state().reminders.reminder_task_list = glgui_list(
      g, Value(w / 2 + 5), Value(h - 171), Value(w / 2 - 10), Value(120), Value(40), build_reminder_task_list(),
      reminders::callback("reminder-task-list-callback", reminder_task_list_callback));
  glgui_label(g, Value(17), Value(283), Value(110), Value(16), Value("Reminder Time"), ascii16, White);
  client_state().reminders.hour = wheel(g, 17, 55, "num40.fnt", client_state().look.reminder_hours_list);
  client_state().reminders.minute = wheel(g, 77, 45, "num40.fnt", client_state().look.reminder_minutes_list);
  glgui_label(g, Value(155), Value(283), Value(50), Value(16), Value("Repeat"), ascii16, White);
  client_state().reminders.repeat = wheel(g, 150, 50, "num24.fnt", client_state().look.reminder_repeat_minutes_list);
  client_state().reminders.repeat_line = glgui_pixmap(g, Value(150), Value(185), app_resource("repeat.img"));
  glgui_label(g, Value(235), Value(283), Value(100), Value(16), Value("Phase"), ascii16, White);
  ListBuilder buttons;
  int i = 0;
  // Buttons are stacked down from y 245, 45 apart, in "phase-labels" order. A button's index in
  // phase_selector is the phase number a save records.
  for (Value p = app_resource("phase-labels"); p.is_pair(); p = p.cdr(), ++i)
    buttons.push(glgui_button(g, Value(235), Value(245 - 45 * i), Value(65), Value(35), p.car(),
                              reminders::callback("phase-button-callback", phase_button_callback)));
  client_state().reminders.phase_selector = buttons.finish();
  Value change = reminders::callback("time-change-button-callback", time_change_button_callback);
  // Turning any wheel switches the screen to time mode.
  for (const Value* wh :
       {&client_state().reminders.hour, &client_state().reminders.minute, &client_state().reminders.repeat})
    glgui_widget_set(g, *wh, sym("callback"), change);
  // Hour and minute wheels wrap around; the repeat wheel does not.
  glgui_widget_set(g, client_state().reminders.hour, sym("cycle"), Value(true));
  glgui_widget_set(g, client_state().reminders.minute, sym("cycle"), Value(true));
  glgui_button_string(g, Value(10), Value(74), Value(w / 2 - 20), Value(30), Value("Cancel"), ascii24,
                      reminders::callback("reminder-cancel-button-callback", reminder_cancel_button_callback));
  glgui_button_string(g, Value(w / 2 + 10), Value(74), Value(w / 2 - 20), Value(30), Value("Save"), ascii24,
                      reminders::callback("reminder-save-button-callback", reminder_save_button_callback));
}

void reminder_room_list_callback(const Value& g, const Value& wgt, int, const Value&, const Value&) {
  // A list with no current row stores -1, so reminder_lit_room returns false and a save asks for a
  // room.
  client_state().ui.reminder_room_list_pos = current_of(g, wgt);
}

void reminder_task_list_callback(const Value& g, const Value& wgt, int, const Value&, const Value&) {
  client_state().ui.reminder_task_list_pos = current_of(g, wgt);
}

void time_change_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  const Value& g = client_state().screen.reminder_setup;
  glgui_widget_set(g, client_state().reminders.hour, sym("colorvalue"), White);
  glgui_widget_set(g, client_state().reminders.minute, sym("colorvalue"), White);
  Value r = glgui_widget_get(g, client_state().reminders.repeat, sym("value"));
  // A repeat wheel at value 0 dims the repeat and its line, but the hour stays white, so the
  // screen is still in time mode.
  const bool none = r.is_real() && num_is_zero(r);
  glgui_widget_set(g, client_state().reminders.repeat, sym("colorvalue"), none ? DimGray : White);
  glgui_widget_set(g, client_state().reminders.repeat_line, sym("color"), none ? DimGray : White);
  phase_button_unselect();
}

void phase_button_unselect() {
  for (Value p = client_state().reminders.phase_selector; p.is_pair(); p = p.cdr())
    glgui_widget_set(client_state().screen.reminder_setup, p.car(), sym("color"), DimGray);
}

// Dimming the hour wheel is what makes a save take the phase branch.
void time_selection_unselect() {
  const Value& g = client_state().screen.reminder_setup;
  for (const Value* wh :
       {&client_state().reminders.hour, &client_state().reminders.minute, &client_state().reminders.repeat})
    glgui_widget_set(g, *wh, sym("colorvalue"), DimGray);
  glgui_widget_set(g, client_state().reminders.repeat_line, sym("color"), DimGray);
}

void phase_button_callback(const Value& g, const Value& wgt, int, const Value&, const Value&) {
  Value colour = glgui_widget_get(g, wgt, sym("color"));
  // Only a dim button reacts, so pressing the lit phase changes nothing and one phase stays
  // selected.
  if (!(colour.is_real() && num_eq(colour, DimGray))) return;
  phase_button_unselect();
  time_selection_unselect();
  glgui_widget_set(g, wgt, sym("color"), White);
  client_state().ui.reminder_task_list_pos = 0;
}

}  // namespace tavimo
