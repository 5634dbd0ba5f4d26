// The shared phonebook: the phonebook screen (screen.phonebook, mode 1) and its entry editor
// (screen.phonebook_editor, shown in its place while ui.phonebook_editor_shown is true).
//
// An entry is (name number), two texts. "Phonebook" of store "main" holds the list as the server
// sent it: an element of another shape stays in its place, shows "?" where it has no text, can be
// deleted but not edited, and goes back as it came. The screen shows it; "Modify Phonebook" fetches it anew and enters
// edit mode, where rows can be deleted or opened in the editor, "Add Entry" opens the editor on a new entry and "Save
// Update" sends the whole list with "SETPHONEBOOK". Edit mode is entered only with a freshly fetched list, so a
// phonebook that could not be loaded is never sent over the shared one; a list the server did not
// take keeps the screen in edit mode with the changes, and the user is told.
#pragma once

#include "core/value.h"

namespace tavimo {

void init_gui_phonebook();
Value build_phonebook_list();
Value phonebook_list_element(const Value& entry);
void phonebook_edit_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void phonebook_modify_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void phonebook_add_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void phonebook_save_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

void init_gui_phonebook_editor();
void phonebook_editor_name_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void phonebook_editor_number_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
// Writes the entry into "Phonebook" (replacing the entry opened, or appending a new one), sorts
// it by name and closes the editor. An entry opened whose index no longer lies in the list is
// appended.
void phonebook_editor_save_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void phonebook_editor_cancel_button_callback(const Value& g, const Value& wgt, int type, const Value& x,
                                             const Value& y);

}  // namespace tavimo
