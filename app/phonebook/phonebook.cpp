// The phonebook screen: names and numbers in rows of 30 pixels; edit and delete icons on the rows
// in edit mode.
#include "app/phonebook/phonebook.h"

#include "app/reminders/reminders.h"
#include "app/resources/app_resources.h"
#include "app/shell/door.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "comms/rpc_client.h"
#include "core/list.h"
#include "core/number.h"
#include "core/numtext.h"
#include "gui/buttons/button.h"
#include "gui/buttons/list.h"
#include "gui/frame/draw.h"
#include "gui/frame/glgui.h"
#include "gui/frame/label.h"
#include "gui/frame/text.h"

namespace tavimo {

using reminders::main_ref;

namespace {

// The shape the editor can show and write back: exactly two elements, both texts.
bool is_entry(const Value& e) {
  return is_list(e) && list_length(e) == 2 && e.car().is_string() && list_ref(e, 1).is_string();
}

// The text a row shows for field i of an element of "Phonebook": the field itself when it is a
// text, else "?" (an element the server sent in another shape is kept, and shown, as it came).
Value shown_field(const Value& e, int64_t i) {
  static const Value unknown("?");
  Value field = list_ref_or(e, i);
  return field.is_string() ? field : unknown;
}

// Edit mode is read from the edit button being hidden, not from a flag of its own; before
// init_gui_phonebook has made the button it is off.
bool edit_mode(const Value& g) {
  return client_state().phonebook.phonebook_edit_button.truthy() &&
         glgui_widget_get(g, client_state().phonebook.phonebook_edit_button, sym("hidden")).truthy();
}

// The edit button and the pair Add/Save take turns on the same row at y 74.
void set_edit_mode(const Value& g, bool on) {
  glgui_widget_set(g, client_state().phonebook.phonebook_edit_button, sym("hidden"), Value(on));
  glgui_widget_set(g, client_state().phonebook.phonebook_add_button, sym("hidden"), Value(!on));
  glgui_widget_set(g, client_state().phonebook.phonebook_save_button, sym("hidden"), Value(!on));
}

// The list's `current` when it names an entry of "Phonebook", else -1.
int64_t entry_index(const Value& g) {
  Value book = main_ref("Phonebook");
  Value c = glgui_widget_get(g, client_state().phonebook.phonebook_list, sym("current"));
  // Also -1 when "Phonebook" is not a list or current is not a number.
  if (!is_list(book) || !c.is_real() || num_is_nan(c)) return -1;
  Value i = fix(c);
  // Example: current 4.7 becomes 4, which names an entry only when the list holds at least five.
  if (!i.is_fixnum() || i.as_fixnum() < 0 || i.as_fixnum() >= list_length(book)) return -1;
  return i.as_fixnum();
}

// Writes into the editor's widgets, so init_gui_phonebook_editor must have run. Focus goes to the
// name field; the number field loses it first.
void open_editor(const Value& name, const Value& number) {
  const Value& e = client_state().screen.phonebook_editor;
  glgui_widget_set(e, client_state().phonebook.phonebook_name, sym("label"), name);
  glgui_widget_set(e, client_state().phonebook.phonebook_number, sym("focus"), Value(false));
  glgui_widget_set(e, client_state().phonebook.phonebook_name, sym("focus"), Value(true));
  glgui_widget_set(e, client_state().phonebook.phonebook_number, sym("label"), number);
  reminders::menu_navigation_hidden(true);
  client_state().ui.phonebook_editor_shown = Value(true);
}

}  // namespace

// Called as (g id x y w h selected); a[0] is the list's screen, so edit mode is checked on every
// draw. The icons sit where phonebook_edit_callback takes taps: 255 to 280 edit, 285 to 310
// delete.
Value phonebook_list_element(const Value& entry) {
  return Value::procedure("phonebook-list-element", 7, 7, [entry](std::span<const Value> a) {
    static const Value ascii24 = app_resource("ascii24.fnt");
    const Value &x = a[2], &y = a[3], &h = a[5];
    // Centres 24-pixel text in the row: with h 30, ty is y + 3.
    Value ty = y + (h - Value(24)) / Value(2);
    glgui::draw_text_left(x + Value(5), ty, Value(145), Value(24), shown_field(entry, 0), ascii24, White);
    glgui::draw_text_left(x + Value(155), ty, Value(glgui_width_get() - 165), Value(24), shown_field(entry, 1), ascii24,
                          White);
    if (edit_mode(a[0])) {
      glgui::draw_pixmap_left(num_add(x, Value(255)), num_add(y, Value(2)), Value(24), Value(24),
                              app_resource("edit-small.img"), White);
      glgui::draw_pixmap_left(num_add(x, Value(285)), num_add(y, Value(2)), Value(24), Value(24),
                              app_resource("delete-small.img"), White);
    }
    return Value::void_();
  });
}

Value build_phonebook_list() {
  Value book = main_ref("Phonebook");
  ListBuilder rows;
  // A "Phonebook" that is not a list gives no rows.
  for (Value p = is_list(book) ? book : Value::null(); p.is_pair(); p = p.cdr())
    rows.push(phonebook_list_element(p.car()));
  return rows.finish();
}

void init_gui_phonebook() {
  const int H = glgui_height_get(), W = glgui_width_get();
  // The header labels sit 51 pixels below the top, and the 300-pixel list below them holds ten
  // rows of 30.
  const int top = H - 51;
  client_state().screen.phonebook = make_glgui();
  const Value& g = client_state().screen.phonebook;
  const Value ascii16 = app_resource("ascii16.fnt"), ascii24 = app_resource("ascii24.fnt");
  glgui_label(g, Value(5), Value(top), Value(70), Value(16), Value("Name"), ascii16, White);
  glgui_label(g, Value(155), Value(top), Value(105), Value(16), Value("Number/Pager"), ascii16, White);
  client_state().phonebook.phonebook_list =
      glgui_list(g, Value(0), Value(top - 305), Value(W), Value(300), Value(30), build_phonebook_list(),
                 reminders::callback("phonebook-edit-callback", phonebook_edit_callback));
  client_state().phonebook.phonebook_edit_button =
      glgui_button_string(g, Value(10), Value(74), Value(W - 20), Value(30), Value("Modify Phonebook"), ascii24,
                          reminders::callback("phonebook-modify-button-callback", phonebook_modify_button_callback));
  client_state().phonebook.phonebook_add_button =
      glgui_button_string(g, Value(10), Value(74), Value(W / 2 - 20), Value(30), Value("Add Entry"), ascii24,
                          reminders::callback("phonebook-add-button-callback", phonebook_add_button_callback));
  client_state().phonebook.phonebook_save_button =
      glgui_button_string(g, Value(W / 2 + 10), Value(74), Value(W / 2 - 20), Value(30), Value("Save Update"), ascii24,
                          reminders::callback("phonebook-save-button-callback", phonebook_save_button_callback));
  // The screen starts outside edit mode: only "Modify Phonebook" is visible.
  glgui_widget_set(g, client_state().phonebook.phonebook_add_button, sym("hidden"), Value(true));
  glgui_widget_set(g, client_state().phonebook.phonebook_save_button, sym("hidden"), Value(true));
}

void phonebook_edit_callback(const Value& g, const Value&, int, const Value& x, const Value&) {
  // Taps count only in edit mode, with a numeric x, on a row that names an entry.
  if (!edit_mode(g) || !x.is_real()) return;
  const int64_t i = entry_index(g);
  if (i < 0) return;
  if (num_gt(x, Value(285)) && num_lt(x, Value(310))) {
    Value book = main_ref("Phonebook");
    // The shortened list is stored locally only; it reaches the server with "Save Update".
    reminders::store_main("Phonebook", list_delete_item(book, list_ref(book, i)));
    glgui_widget_set(g, client_state().phonebook.phonebook_list, sym("list"), build_phonebook_list());
    return;
  }
  if (num_gt(x, Value(255)) && num_lt(x, Value(280))) {
    const Value& entry = list_ref(main_ref("Phonebook"), i);
    // An element of another shape can be deleted but is refused for editing, with a notice.
    if (!is_entry(entry)) {
      reminders::refuse("Phonebook", "This entry cannot be edited: it is not a name and a number.");
      return;
    }
    open_editor(entry.car(), list_ref(entry, 1));
  }
}

void phonebook_modify_button_callback(const Value& g, const Value&, int, const Value&, const Value&) {
  // A fetch that fails leaves the screen out of edit mode, so the stored list is not replaced and
  // cannot be sent.
  Value book = door::phonebook(rupi_cmd(main_ref("RupiClient"), Value("GETPHONEBOOK"), main_ref("Key")));
  if (book.is_false()) {
    reminders::refuse("Phonebook", "The phonebook could not be loaded. Please try again.");
    return;
  }
  reminders::store_main("Phonebook", book);
  glgui_widget_set(g, client_state().phonebook.phonebook_list, sym("list"), build_phonebook_list());
  set_edit_mode(g, true);
}

void phonebook_add_button_callback(const Value&, const Value&, int, const Value&, const Value&) {
  Value book = main_ref("Phonebook");
  // With four entries current becomes 4, one past the last row, so the editor's save appends.
  open_editor(Value(""), Value(""));
  glgui_widget_set(client_state().screen.phonebook, client_state().phonebook.phonebook_list, sym("current"),
                   Value(is_list(book) ? list_length(book) : 0));
}

void phonebook_save_button_callback(const Value& g, const Value&, int, const Value&, const Value&) {
  Value book = main_ref("Phonebook");
  // Nothing is sent while "Phonebook" is not a list, and edit mode stays on.
  if (!is_list(book)) return;
  // Whatever the server answers, it has the phonebook; only a failed exchange leaves that in doubt,
  // and the edit stays open with the user's changes.
  if (!rupi_send("SETPHONEBOOK", {book})) {
    reminders::refuse("Phonebook", no_answer_text);
    return;
  }
  // After a successful exchange the screen leaves edit mode, and the row icons disappear at the
  // next draw.
  set_edit_mode(g, false);
}

}  // namespace tavimo
