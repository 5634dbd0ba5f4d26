// Hands the shell the builders of the reminder and phonebook screens and the rows of the reminder
// list.
#include "app/phonebook/phonebook.h"
#include "app/reminders/reminders.h"
#include "app/shell/screens.h"

namespace tavimo {

void reminders_module_register() {
  client_state().modules.init_gui_reminder = init_gui_reminder;
  client_state().modules.init_gui_reminder_setup = init_gui_reminder_setup;
  client_state().modules.init_gui_phonebook = init_gui_phonebook;
  client_state().modules.init_gui_phonebook_editor = init_gui_phonebook_editor;
  client_state().modules.build_reminder_list = build_reminder_list;
  client_state().modules.reset_reminder_room_list = reset_reminder_room_list;
}

}  // namespace tavimo
