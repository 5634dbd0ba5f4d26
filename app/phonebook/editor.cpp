// The phonebook editor: a name and a number typed on the on-screen keypad, "Cancel" and "Save".
// The entry it writes stays local until "Save Update" on the phonebook screen.
#include <algorithm>
#include <string>
#include <vector>

#include "app/phonebook/phonebook.h"
#include "app/reminders/reminders.h"
#include "app/resources/app_resources.h"
#include "app/shell/settings.h"
#include "colour/colour.h"
#include "core/list.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/buttons/button.h"
#include "gui/buttons/keypad.h"
#include "gui/frame/glgui.h"
#include "gui/frame/label.h"
#include "gui/frame/theme.h"

namespace tavimo {

using reminders::main_ref;

namespace {

// Reads a field's typed text from the editor's screen; a label that is not a string gives the
// empty text, so a saved entry always holds two strings.
Value text_of(const Value& id) {
  Value t = glgui_widget_get(client_state().screen.phonebook_editor, id, sym("label"));
  return t.is_string() ? t : Value("");
}

// Both Save and Cancel end here: the menu's navigation comes back and the flag that shows the
// editor in place of the phonebook screen is cleared.
void close_editor() {
  reminders::menu_navigation_hidden(false);
  client_state().ui.phonebook_editor_shown = Value(false);
}

}  // namespace

// Builds the editor's screen once; the widget ids go into client_state().phonebook, where
// open_editor and the save callback find them, so this must run before the editor is first opened.
void init_gui_phonebook_editor() {
  const int H = glgui_height_get(), W = glgui_width_get();
  client_state().screen.phonebook_editor = make_glgui();
  const Value& g = client_state().screen.phonebook_editor;
  const Value ascii16 = app_resource("ascii16.fnt"), ascii24 = app_resource("ascii24.fnt");
  glgui_label(g, Value(150), Value(330), Value(50), Value(16), Value("Value:"), ascii16, White);
  glgui_label(g, Value(5), Value(300), Value(70), Value(24), Value("Name"), ascii24, White);
  glgui_label(g, Value(5), Value(270), Value(145), Value(24), Value("Number/Pager"), ascii24, White);
  client_state().phonebook.phonebook_name =
      glgui_inputlabel(g, Value(150), Value(300), Value(150), Value(24), Value(""), ascii24, White);
  glgui_widget_set(g, client_state().phonebook.phonebook_name, sym("callback"),
                   reminders::callback("phonebook-editor-name-callback", phonebook_editor_name_callback));
  client_state().phonebook.phonebook_number =
      glgui_inputlabel(g, Value(150), Value(270), Value(150), Value(24), Value(""), ascii24, White);
  glgui_widget_set(g, client_state().phonebook.phonebook_number, sym("callback"),
                   reminders::callback("phonebook-editor-number-callback", phonebook_editor_number_callback));
  // The keypad spans the full width, a third of the screen height, from y 40.
  client_state().phonebook.phonebook_keyboard =
      glgui_keypad(g, Value(0), Value(40), Value(W), Value(H / 3), ascii24, keypad::simplified);
  glgui_button_string(
      g, Value(10), Value(3), Value(W / 2 - 20), Value(30), Value("Cancel"), ascii24,
      reminders::callback("phonebook-editor-cancel-button-callback", phonebook_editor_cancel_button_callback));
  glgui_button_string(
      g, Value(W / 2 + 10), Value(3), Value(W / 2 - 20), Value(30), Value("Save"), ascii24,
      reminders::callback("phonebook-editor-save-button-callback", phonebook_editor_save_button_callback));
}

// When input in the name field ends, focus moves to the number field and the keypad's toggle is
// set.
void phonebook_editor_name_callback(const Value& g, const Value&, int, const Value&, const Value&) {
  glgui_widget_set(g, client_state().phonebook.phonebook_name, sym("focus"), Value(false));
  glgui_widget_set(g, client_state().phonebook.phonebook_number, sym("focus"), Value(true));
  glgui_widget_set(g, client_state().phonebook.phonebook_keyboard, sym("toggle"), Value(true));
}

// Ending input in the number field clears the keypad's toggle and saves at once, exactly as the
// Save button does.
void phonebook_editor_number_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y) {
  glgui_widget_set(g, client_state().phonebook.phonebook_keyboard, sym("toggle"), Value(false));
  phonebook_editor_save_button_callback(g, wgt, type, x, y);
}

void phonebook_editor_save_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  Value stored = main_ref("Phonebook");
  std::vector<Value> book = is_list(stored) ? list_to_vector(stored) : std::vector<Value>{};
  Value entry =
      list({text_of(client_state().phonebook.phonebook_name), text_of(client_state().phonebook.phonebook_number)});
  // The entry opened is the phonebook list's current row; "Add Entry" sets it one past the last
  // row. Without the phonebook screen, -1 makes the entry a new one.
  Value c =
      client_state().screen.phonebook.truthy()
          ? glgui_widget_get(client_state().screen.phonebook, client_state().phonebook.phonebook_list, sym("current"))
          : Value(-1);
  // A non-real or NaN current becomes -1. With three entries, current 2 replaces the third and
  // current 3 appends.
  Value i = c.is_real() && !num_is_nan(c) ? fix(c) : Value(-1);
  if (i.is_fixnum() && i.as_fixnum() >= 0 && i.as_fixnum() < static_cast<int64_t>(book.size()))
    book[static_cast<size_t>(i.as_fixnum())] = entry;
  else  // a new entry, or one whose place left the list meanwhile
    book.push_back(entry);
  // By name in character-code order; equal names keep their order. The names are compared as
  // they are held, without a copy; one string shared by several entries compares equal at once.
  static const std::u32string none;
  // Elements that are not a list starting with a text share the empty string none, so they sort
  // before every named entry.
  auto name_of = [](const Value& e) -> const std::u32string* {
    if (!is_list(e) || !e.is_pair() || !e.car().is_string()) return &none;
    return &e.car().str();
  };
  // Equal pointers mean the same string and count as not less; stable_sort keeps equal names in
  // their previous order.
  std::stable_sort(book.begin(), book.end(), [&](const Value& a, const Value& b) {
    const std::u32string *na = name_of(a), *nb = name_of(b);
    return na != nb && *na < *nb;
  });
  // The sorted list is stored locally only; the phonebook rows are rebuilt because each row holds
  // its own entry.
  ListBuilder out;
  for (const Value& e : book) out.push(e);
  reminders::store_main("Phonebook", out.finish());
  if (client_state().screen.phonebook.truthy())
    glgui_widget_set(client_state().screen.phonebook, client_state().phonebook.phonebook_list, sym("list"),
                     build_phonebook_list());
  glgui_widget_set(client_state().screen.phonebook_editor, client_state().phonebook.phonebook_number, sym("focus"),
                   Value(false));
  close_editor();
}

// Nothing is stored; the next open_editor overwrites both fields, so the typed text is dropped.
void phonebook_editor_cancel_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  close_editor();
}

}  // namespace tavimo
