// The overview's entries, which the shell calls without including it, and the reset of the
// screen modules' entries (ClientState::modules, app/shell/client_state.h).
#pragma once

#include "app/shell/client_state.h"
#include "core/value.h"

namespace tavimo {

namespace screens {

// Empties every entry of ClientState::modules and sets the shared widget ids of those screens
// back to false (tests).
void reset();

}  // namespace screens

// The overview (app/overview), the screen that follows every login, is part of every program: it
// defines these two, and the shell calls them without including it.
//
// Builds screen.overview anew: the header below the menu bar and the list of 40-pixel rows from
// build_numeric_list, eight of them visible.
void init_gui_overview();
// Gives the overview's room list fresh rows (build_numeric_list), scrolled to the top with none
// selected; nothing while the overview is not built.
void overview_rows_reset();

}  // namespace tavimo
