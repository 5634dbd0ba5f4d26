// The menu bar: a pixmap widget showing the toolkit's menu-bar image stretched over (x, y, w, h) and
// drawn in Gray. It has no callback; it is an ordinary pixmap in every other respect.
#pragma once

#include "core/value.h"

namespace tavimo {

Value glgui_menubar(const Value& g, const Value& x, const Value& y, const Value& w, const Value& h);

}  // namespace tavimo
