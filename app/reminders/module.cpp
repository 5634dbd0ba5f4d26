// Hands the shell the builders of the reminder and phonebook screens and the rows of the reminder
// list.
#include "app/phonebook/phonebook.h"
#include "app/reminders/reminders.h"
#include "app/shell/screens.h"

namespace tavimo {

void reminders_module_register() {
  screens::init_gui_reminder = init_gui_reminder;
  screens::init_gui_reminder_setup = init_gui_reminder_setup;
  screens::init_gui_phonebook = init_gui_phonebook;
  screens::init_gui_phonebook_editor = init_gui_phonebook_editor;
  screens::build_reminder_list = build_reminder_list;
}

}  // namespace tavimo
