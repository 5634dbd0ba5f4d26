/*
 * Sets every screen module entry back to empty and the shared widget ids back to false, so that
 * screens built afterwards start without earlier entries or ids.
 */
#include "app/shell/screens.h"

namespace tavimo {

namespace screens {

void reset() {
  client_state().modules = ScreenModules{};
  SharedWidgets& w = client_state().widget;
  for (Value* v : {&w.alert_list, &w.chat_user_list, &w.chat_list, &w.user_list, &w.room_list, &w.pacu_button,
                   &w.reminder_list, &w.ecg_trace, &w.pleth_trace, &w.co2_trace, &w.art_trace})
    *v = Value(false);
}

}  // namespace screens

}  // namespace tavimo
