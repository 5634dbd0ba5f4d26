/*
 * Stores the rooms module's screen builders, its room-row builder, its room-list refresh and its
 * waveform and trends loaders as function pointers in the shared client state's module table.
 */
#include "app/rooms/module.h"

#include "app/rooms/rooms.h"
#include "app/rooms/trends.h"
#include "app/rooms/waves.h"
#include "app/shell/screens.h"

namespace tavimo {

void rooms_module_register() {
  client_state().modules.init_gui_waves = init_gui_waves;
  client_state().modules.init_gui_rooms = init_gui_rooms;
  client_state().modules.init_gui_trends = init_gui_trends;
  client_state().modules.build_room_list = build_room_list;
  client_state().modules.update_room_lists = refresh_room_lists;
  client_state().modules.update_waves = update_waves;
  client_state().modules.load_trends = load_trends;
}

}  // namespace tavimo
