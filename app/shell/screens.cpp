#include "app/shell/screens.h"

namespace tavimo {

Value alert_list(false), chat_user_list(false), chat_list(false), user_list(false), room_list(false),
    pacu_button(false), reminder_list(false);
Value ecg_trace(false), pleth_trace(false), co2_trace(false), art_trace(false);

namespace screens {

Builder init_gui_waves, init_gui_rooms, init_gui_users, init_gui_messaging, init_gui_chat, init_gui_alert,
    init_gui_reminder, init_gui_reminder_setup, init_gui_phonebook, init_gui_phonebook_editor, init_gui_trends;
Rows build_alert_list, build_chat_user_list, build_user_list, build_room_list, build_reminder_list;
std::function<Value(const Value&)> build_chat_list;
Callback alert_select;
std::function<int()> unanswered_message_number_get;
std::function<int()> unanswered_message_highest_priority_value_get;
Callback send_message_callback;
Builder leave_chat;
std::function<void(const Value&)> update_waves;
std::function<void(const Value&)> load_trends;
Builder update_room_lists;

void reset() {
  for (Builder* b : {&init_gui_waves, &init_gui_rooms, &init_gui_users, &init_gui_messaging, &init_gui_chat,
                     &init_gui_alert, &init_gui_reminder, &init_gui_reminder_setup, &init_gui_phonebook,
                     &init_gui_phonebook_editor, &init_gui_trends, &update_room_lists, &leave_chat})
    *b = nullptr;
  for (Rows* r : {&build_alert_list, &build_chat_user_list, &build_user_list, &build_room_list, &build_reminder_list})
    *r = nullptr;
  build_chat_list = nullptr;
  alert_select = nullptr;
  send_message_callback = nullptr;
  unanswered_message_number_get = nullptr;
  unanswered_message_highest_priority_value_get = nullptr;
  update_waves = nullptr;
  load_trends = nullptr;
  for (Value* v : {&alert_list, &chat_user_list, &chat_list, &user_list, &room_list, &pacu_button, &reminder_list,
                   &ecg_trace, &pleth_trace, &co2_trace, &art_trace})
    *v = Value(false);
}

}  // namespace screens

}  // namespace tavimo
