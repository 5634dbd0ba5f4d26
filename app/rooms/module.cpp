#include "app/rooms/module.h"

#include "app/rooms/rooms.h"
#include "app/rooms/trends.h"
#include "app/rooms/waves.h"
#include "app/shell/screens.h"

namespace tavimo {

void rooms_module_register() {
  screens::init_gui_waves = init_gui_waves;
  screens::init_gui_rooms = init_gui_rooms;
  screens::init_gui_trends = init_gui_trends;
  screens::build_room_list = build_room_list;
  screens::update_room_lists = refresh_room_lists;
  screens::update_waves = update_waves;
  screens::load_trends = load_trends;
}

}  // namespace tavimo
