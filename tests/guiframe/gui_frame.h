// An offscreen 320 x 480 surface with the toolkit loaded: widgets are drawn through glgui_event
// and the pixels read back.
#pragma once

#include "tests/support/offscreen_gui.h"

namespace tavimo::testing {

using GuiFrame = OffscreenGui;

}  // namespace tavimo::testing
