// The rooms module's place in the program: hands the shell the builders of the waveform, room
// subscription and trends screens, the rows of the room list, the refresh of every room list and
// the live-data procedures of the waveform and trends screens.
#pragma once

namespace tavimo {

// Fills the module's entries of ClientState::modules (app/shell/client_state.h). Runs in the application
// module's start-up, after app_definitions.
void rooms_module_register();

}  // namespace tavimo
