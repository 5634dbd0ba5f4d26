/*
 * Builds the login screen once and handles its keys: each press masks one more character in the
 * PIN display and appends the key's digit to "Key" of store "main", and the press that finds three
 * digits already there calls login_attempt. The prompt and display labels are kept in
 * client_state().shell so that logout can rewrite the prompt later.
 */
#include "app/shell/login_screen.h"

#include <string>

#include "app/resources/app_resources.h"
#include "app/shell/login.h"
#include "app/shell/settings.h"
#include "colour/colour.h"
#include "core/number.h"
#include "gui/buttons/button.h"
#include "gui/frame/glgui.h"
#include "gui/frame/label.h"
#include "gui/frame/pixmap.h"
#include "platform/sysinfo.h"
#include "store/store.h"

namespace tavimo {

namespace {

// Anything that is not a string reads as empty, so an unset Key counts as no digits.
std::string text_of(const Value& v) { return v.is_string() ? v.utf8() : std::string(); }

}  // namespace

void init_gui_login() {
  int w = glgui_width_get(), h = glgui_height_get();
  Value g = make_glgui();
  Value logo = app_resource("Tavimo-logo.img");
  Value ascii16 = app_resource("ascii16.fnt"), ascii24 = app_resource("ascii24.fnt");
  Value num40 = app_resource("num40.fnt");
  glgui_pixmap(g, num_div(num_sub(Value(w), list_ref(logo, 0)), Value(2)),
               num_sub(num_sub(Value(h), list_ref(logo, 1)), Value(20)), logo);
  glgui_label(g, Value(w - 90), Value(63), Value(85), Value(16), Value("Build:"), ascii16, DarkGray);
  glgui_label(g, Value(w - 90), Value(45), Value(85), Value(16), system_builddate(), ascii16, DarkGray);
  client_state().shell.login_text =
      glgui_label(g, Value(50), Value(h - 150), Value(250), Value(25), Value("Please enter your pin:"), ascii24, White);
  client_state().shell.login_pin =
      glgui_label(g, Value(50), Value(h - 175), Value(250), Value(25), Value(""), ascii24, Green);
  Value callback = Value::procedure("login-callback", 5, 5, [](std::span<const Value> a) {
    login_callback(a[0], a[1], static_cast<int>(a[2].to_int()), a[3], a[4]);
    return Value::void_();
  });
  glgui_button_string(g, Value(120), Value(h - 445), Value(60), Value(60), Value("0"), num40, callback);
  // Rows 1–3, 4–6 and 7–9 run downward 70 pixels apart: i=1, j=2 gives key 6 at x 190, y h-305,
  // and the 0 key at x 120 sits under the middle column.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      glgui_button_string(g, Value(50 + 70 * j), Value(h - 235 - 70 * i), Value(60), Value(60),
                          Value(std::to_string(3 * i + j + 1)), num40, callback);
  glgui_pixmap(g, Value(10), Value(2), app_resource("copyright.img"));
  client_state().screen.login = g;
}

void login_callback(const Value& g, const Value& id, int, const Value&, const Value&) {
  Value shown = glgui_widget_get(g, client_state().shell.login_pin, sym("label"));
  glgui_widget_set(g, client_state().shell.login_pin, sym("label"), Value(text_of(shown) + "X "));
  Value image = glgui_widget_get(g, id, sym("image"));
  // A key whose image is not a pair headed by a string appends nothing to Key, though the display
  // has already gained "X ".
  std::string digit = image.is_pair() ? text_of(image.car()) : std::string();
  Value old = store_ref(Value("main"), Value("Key"), Value(""));
  store_set(Value("main"), Value("Key"), Value(text_of(old) + digit));
  // old does not hold this digit yet, so the fourth press attempts a login, and so does each later
  // press while Key holds more than three characters.
  if (text_of(old).size() >= 3) login_attempt();
}

}  // namespace tavimo
