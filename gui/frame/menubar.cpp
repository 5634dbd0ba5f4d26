/*
 * Builds a menu bar as a pixmap widget over the built-in menu-bar image stretched to the box, then
 * sets its colour to Gray.
 */
#include "gui/frame/menubar.h"

#include "colour/names.h"
#include "gui/frame/glgui.h"
#include "gui/frame/keys.h"
#include "gui/frame/pixmap.h"
#include "gui/frame/theme.h"

namespace tavimo {

Value glgui_menubar(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h) {
  Value id = glgui_pixmap(g, x, y, glgui_builtin("glgui_menubar_trim.img"), w, h);
  glgui_widget_set(g, id, key::color, Gray);
  return id;
}

}  // namespace tavimo
