/*
 * Builds a PIN pane container from a keypad, a masked entry field and two images. The field's
 * callback runs the caller's check and shows its answer. The keypad's id is stored in the
 * container because the callback receives only the container and the field.
 */
#include "gui/panes/lockpane.h"

#include "colour/colour.h"
#include "colour/names.h"
#include "core/number.h"
#include "gui/buttons/keypad.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/label.h"
#include "gui/frame/pixmap.h"
#include "gui/frame/theme.h"

namespace tavimo {

namespace {
const Value& keypad_key() {
  static const Value k = key::LockPane_keypadw;
  return k;
}
}  // namespace

Value lockpane::callback(const Value& check) {
  return Value::procedure("lockpane:callback", 5, 5, [check](std::span<const Value> a) {
    const Value& g = a[0];
    const Value& id = a[1];
    // A check that is false counts as a rejection. The check receives all five callback arguments
    // unchanged.
    Value accepted = check.truthy() ? check(a[0], a[1], a[2], a[3], a[4]) : Value(false);
    Value pad = glgui_get(g, keypad_key());
    glgui_widget_set(g, id, key::bgcolor, accepted.truthy() ? lockpane::focuscolor : color_shade(Red, Value(0.7)));
    glgui_widget_set(g, id, key::label, Value(false));
    // Returns the result of taking away the keypad's highlight, not the check's answer.
    return Value(glgui_widget_set(g, pad, key::highlight, Value(false)));
  });
}

Value make_glgui_lockpane(const Value& x, const Value& y, const Value& w, const Value& h, const Value& image,
                          const Value& font, const Value& check) {
  Value g = make_glgui(x, y);
  Value pad = glgui_keypad(g, Value(0), Value(0), w, Value(160), font, lockpane::keypad);
  Value field = glgui_label(g, Value(8), Value(168), w - 16, Value(32), Value(""), font, White, lockpane::focuscolor);
  glgui_image(g, Value(0), Value(208), w, Value(16), glgui_builtin("glgui_lockpane_message.img"), White);
  glgui_image(g, Value(0), Value(224), w, h - 224, image, White);
  // Stored before the callback is installed, so every run of the callback finds the keypad here.
  glgui_set(g, keypad_key(), pad);
  glgui_widget_set(g, field, key::focus, Value(true));
  glgui_widget_set(g, field, key::password, Value(4));
  glgui_widget_set(g, field, key::callback, lockpane::callback(check));
  glgui_widget_set(g, field, key::align, Value(GUI_ALIGNCENTER));
  glgui_widget_set(g, pad, key::floatinghighlight, Value(false));
  return g;
}

}  // namespace tavimo
