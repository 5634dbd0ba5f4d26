/*
 * Builds the menu bar screen and an empty container, and handles taps on the navigation bar. The
 * tap callback changes client_state().ui.mode, which picks the screen shown. It also counts
 * consecutive Overview taps in "LogoutCount" of store "main" and calls logout at the third. logout
 * empties the PIN under "Key", stops the communication thread and sets the login prompt to say
 * whether the lists were saved. badge_text and screen_name supply the badge texts and the "Screen:
 * " log lines.
 */
#include "app/shell/menu.h"

#include "app/resources/app_resources.h"
#include "app/shell/popup.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "core/number.h"
#include "core/thread.h"
#include "gui/buttons/button.h"
#include "gui/display/battery.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/label.h"
#include "gui/frame/menubar.h"
#include "gui/frame/text.h"
#include "gui/frame/theme.h"
#include "store/store.h"

namespace tavimo {

std::string badge_text(int64_t count, const Value& width, const Value& font) {
  auto fits = [&](const std::string& text) { return glgui::stringwidth(Value(text), font) <= width; };
  std::string whole = std::to_string(count);
  if (fits(whole)) return whole;
  // The nines start at one fewer than the count has digits, so a shortened badge is never as long
  // as the whole count; a one-digit count that does not fit skips the loop and shows only "+".
  for (size_t nines = whole.size() - 1; nines > 0; --nines) {
    std::string most = std::string(nines, '9') + "+";
    if (fits(most)) return most;
  }
  return "+";
}

std::string screen_name(int m) {
  switch (m) {
    case MODE_MESSAGING:
      return "Messaging";
    case MODE_PHONEBOOK:
      return "Phonebook";
    case MODE_OVERVIEW:
      return "Overview";
    case MODE_ROOMS:
      return "RoomSubscription";
    case MODE_REMINDER:
      return "Reminder";
    case MODE_USERS:
      return "Users";
    default:
      return "Unknown";
  }
}

void init_gui_menu() {
  int w = glgui_width_get(), h = glgui_height_get();
  client_state().screen.menu = make_glgui();
  client_state().screen.empty = make_glgui();
  Value ascii24 = app_resource("ascii24.fnt");
  glgui_menubar(client_state().screen.menu, Value(0), Value(h - 32), Value(w), Value(32));
  client_state().shell.title = glgui_label(client_state().screen.menu, Value(5), Value(h - 28), Value(200), Value(24),
                                           Value(""), ascii24, White);
  client_state().shell.clock_ = glgui_label(client_state().screen.menu, Value(w - 60), Value(h - 24), Value(60),
                                            Value(16), Value(""), app_resource("ascii16.fnt"), White);
  client_state().shell.battery =
      glgui_battery(client_state().screen.menu, Value(w - 100), Value(h - 25), Value(40), Value(18), Value(100));
  Value icons = app_resource("icon-list");
  client_state().shell.navigation_bar =
      glgui_button(client_state().screen.menu, Value(1), Value(1), Value(w - 1), Value(64), icons,
                   Value::procedure("navigation-callback", 5, 5, [](std::span<const Value> a) {
                     navigation_callback(a[0], a[1], static_cast<int>(a[2].to_int()), a[3], a[4]);
                     return Value::void_();
                   }));
  // The bar's value is the selected button; setting it to the current mode makes the highlighted
  // button match the screen shown when the menu is built.
  glgui_widget_set(client_state().screen.menu, client_state().shell.navigation_bar, sym("value"),
                   Value(client_state().ui.mode));
  glgui_widget_set(client_state().screen.menu, client_state().shell.navigation_bar, sym("toggle-normal-color"),
                   DimGray);
  glgui_widget_set(client_state().screen.menu, client_state().shell.navigation_bar, sym("toggle-selected-color"),
                   client_state().look.toggle_selected_color);
  // Badges over the first and the last button; one button is w / n wide (exact division).
  Value button_w = num_div(Value(w), Value(list_length(icons)));
  // The button width times a button's index gives that button's left edge: 0 for the message
  // badge, and 4 × w / n for the reminder badge.
  client_state().shell.message_number = glgui_label(client_state().screen.menu, num_mul(Value(0), button_w), Value(22),
                                                    Value(64), Value(24), Value("0"), ascii24, White);
  glgui_widget_set(client_state().screen.menu, client_state().shell.message_number, sym("align"),
                   Value(GUI_ALIGNCENTER));
  client_state().shell.reminder_number = glgui_label(client_state().screen.menu, num_mul(Value(4), button_w), Value(19),
                                                     Value(64), Value(24), Value(""), ascii24, DimGray);
  glgui_widget_set(client_state().screen.menu, client_state().shell.reminder_number, sym("align"),
                   Value(GUI_ALIGNCENTER));
}

void logout() {
  // The result of the "LOGOUT" call is used only to choose the prompt text and colour below.
  const bool saved = rupi_logout();
  // The login screen's prompt tells when the server may not have the lists of this session.
  if (client_state().screen.login.truthy()) {
    glgui_widget_set(client_state().screen.login, client_state().shell.login_text, key::label,
                     Value(saved ? "Please enter your pin:" : "Messages not saved!"));
    glgui_widget_set(client_state().screen.login, client_state().shell.login_text, key::color, saved ? White : Orange);
  }
  // Emptying Key makes the next key press start a new PIN, because login_callback relies on Key's
  // length to know when to attempt a login.
  store_set(Value("main"), Value("Key"), Value(""));
  Value thread = store_ref(Value("main"), Value("Thread"));
  if (thread_p(thread)) thread_terminate(thread);
  store_set(Value("main"), Value("LogoutCount"), Value(0));
  client_state().session.login_active = false;
  popup_drop_waiting();
}

void navigation_callback(const Value& g, const Value& id, int, const Value&, const Value&) {
  Value v = glgui_widget_get(g, id, sym("value"));
  // A value that is not a number keeps the current mode.
  int next = v.is_real() ? static_cast<int>(v.to_int()) : client_state().ui.mode;
  // Trace of the count: the first and second Overview taps on the Overview raise it from 0 to 1
  // and then 2. The third tap finds 2, which is above 1, and logs out; logout's reset to 0 comes
  // after the stored 3. Any other tap clears the count, so only consecutive taps add up.
  if (client_state().ui.mode == MODE_OVERVIEW && next == MODE_OVERVIEW) {
    Value old = store_ref(Value("main"), Value("LogoutCount"), Value(0));
    store_set(Value("main"), Value("LogoutCount"), num_add(old, Value(1)));
    if (num_gt(old, Value(1))) {
      logout();
      next = MODE_LOGIN;
    }
  } else {
    store_clear(Value("main"), Value("LogoutCount"));
  }
  // Only an actual change of screen hides the pop-up and logs the screen name; a tap on the
  // current screen's own button does neither.
  if (next != client_state().ui.mode) {
    client_state().ui.mode = next;
    hide_popup();
    log_remote(Value("Screen: " + screen_name(next)));
  }
}

}  // namespace tavimo
