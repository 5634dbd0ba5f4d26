// A logged-in client with the messaging screens against the stand-in server in this process. The
// communication thread is stopped after the login: the test polls the server itself (poll()), so
// every request reaches the server in a known order. The message lists start empty.
#pragma once

#include "app/messaging/alert_screen.h"
#include "app/messaging/chat.h"
#include "app/messaging/messaging.h"
#include "app/messaging/quicktext.h"
#include "app/messaging/reply.h"
#include "core/number.h"
#include "gui/buttons/list.h"
#include "tests/app_session/session_fixture.h"

namespace tavimo::sessiontest {

class Messaging : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    register_messaging_screens();
    at(10.0);
    login("4711");
    stop_thread();
    // The stand-in's history of earlier messages is left out, so that each test sees its own.
    store_set(Value("main"), Value("AlertMessages"), Value::null());
    store_set(Value("main"), Value("ChatMessages"), Value::null());
    glgui_list_reset(client_state().screen.messaging, client_state().widget.alert_list, Value::null());
    glgui_list_reset(client_state().screen.messaging, client_state().widget.chat_user_list, Value::null());
  }

  // One turn of the communication thread on this thread; the pop-up it raises is put away so
  // that it covers no widget the test taps.
  void poll(double t) {
    at(t);
    comm::turn(Value("main"));
    hide_popup();
    popup_drop_waiting();
  }

  static Value alerts() { return main_ref("AlertMessages", Value::null()); }
  static Value chats() { return main_ref("ChatMessages", Value::null()); }
  static Value widget(const Value& g, const Value& id, const char* key) { return glgui_widget_get(g, id, sym(key)); }
  static std::string label(const Value& g, const Value& id) { return display(widget(g, id, "label")); }

  // Light pixels in a box of the drawn screen (y from the bottom), as white text draws them.
  static int light_in(int x0, int y0, int w, int h) {
    auto p = ws_read_pixels(x0, y0, w, h);
    int n = 0;
    for (size_t i = 0; i + 3 < p.size(); i += 4) n += p[i] > 100 && p[i + 1] > 100 && p[i + 2] > 100;
    return n;
  }

  // Taps on the screens (y from the bottom of the 320 x 480 screen).
  static void tap_alert_row(int i) { tap(150, 404 - 40 * i); }
  static void tap_partner_row(int i) { tap(150, 264 - 40 * i); }
  static void tap_user_row(int i) { tap(150, 404 - 40 * i); }
  static void tap_okay() { tap(240, 89); }
  static void tap_ignore() { tap(80, 89); }
  static void tap_remove() { tap(240, 129); }
  static void tap_compose() { tap(160, 89); }
  static void tap_chat_back() { tap(80, 18); }
  static void tap_input_button() { tap(240, 18); }
  static void tap_send() { tap(282, 220); }
  // Quick text n of the list (0 "Can you help?" .. 11 "No").
  static void tap_quicktext(int n) { tap(n % 2 == 0 ? 85 : 235, 57 + 45 * (n / 2)); }
  static void key_release(int code) { event(EVENT_KEYRELEASE, code, 0); }
  static void type(const std::string& s) {
    for (char c : s) key_release(c);
  }

  // The requests from index `from` on whose command is one of the messaging ones.
  std::vector<std::string> sent(size_t from, std::initializer_list<const char*> cmds = {"SENDMESSAGE", "TRANSFERROOMS",
                                                                                        "GETMYROOMS"}) const {
    std::vector<std::string> out;
    auto r = standin->sim().requests();
    for (size_t i = from; i < r.size(); ++i)
      for (const char* c : cmds)
        if (r[i].request.car().utf8() == c) out.push_back(write(r[i].request));
    return out;
  }
};

}  // namespace tavimo::sessiontest
