/*
 * Helpers shared by the reminder and phonebook screens: reading and writing keys of store "main",
 * wrapping a five-argument handler as a GUI callback, logging a refusal and showing it as a
 * notice, hiding the menu's navigation widgets, and testing for White.
 */
#include "app/reminders/reminders.h"
#include "app/shell/menu.h"
#include "app/shell/popup.h"
#include "app/shell/settings.h"
#include "colour/colour.h"
#include "core/log.h"
#include "core/number.h"
#include "gui/frame/glgui.h"
#include "store/store.h"

namespace tavimo::reminders {

namespace {
const Value& MAIN() {
  static const Value s("main");
  return s;
}
}  // namespace

Value main_ref(const char* key) { return store_ref(MAIN(), Value(key)); }

void store_main(const char* key, const Value& v) { store_set(MAIN(), Value(key), v); }

// The wrapped procedure takes exactly five arguments; a type that is not a fixnum reaches the
// handler as 0.
Value callback(const char* name, void (*f)(const Value&, const Value&, int, const Value&, const Value&)) {
  return Value::procedure(name, 5, 5, [f](std::span<const Value> a) {
    f(a[0], a[1], a[2].is_fixnum() ? static_cast<int>(a[2].as_fixnum()) : 0, a[3], a[4]);
    return Value::void_();
  });
}

void refuse(const char* title, const std::string& text) {
  log_warning(std::string(title) + ": " + text);
  popup_notice(list({Value(title), Value(text)}));
}

// Nothing happens before the menu screen exists, and any of the three widgets not yet made is
// skipped.
void menu_navigation_hidden(bool hidden) {
  if (!client_state().screen.menu.truthy()) return;
  for (const Value* id : {&client_state().shell.navigation_bar, &client_state().shell.message_number,
                          &client_state().shell.reminder_number})
    if (id->truthy()) glgui_widget_set(client_state().screen.menu, *id, sym("hidden"), Value(hidden));
}

bool is_white(const Value& colour) { return colour.is_real() && num_eq(colour, White); }

}  // namespace tavimo::reminders
