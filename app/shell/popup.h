// The pop-up: a dark rounded box in the middle of the screen with a title, a wrapped message, the
// hint "Touch to see Message" and a white timer bar that shrinks over the 4 seconds it is shown. A
// tap on it hides it and opens the messaging screen (in the no-connection state it ends the
// program instead).
//
// Requests. A request is a list (title message), or any other value, shown as the message under
// an empty title. Any part of the client may store one under "popup-text" of store "main"; the
// event hook takes it up at the next event. popup_request does the same and also gives the
// request its rank, and it queues the request at once, so that several requests made between two
// events are all kept. No request is lost: one that comes while another is shown, or while the
// window thread is busy, waits until the pop-up is free. Waiting requests are shown one after the
// other, the highest rank first (4 the notice that alerts were dropped, 3 emergency, 2 alert, 1
// chat message and every other request), among equal ranks the newest first. At most
// `popup_queue_limit` requests wait; beyond that the oldest of the lowest rank is dropped.
#pragma once

#include <cstddef>

#include "core/value.h"

namespace tavimo {

constexpr size_t popup_queue_limit = 16;

// Builds screen.popup with its five widgets, all visible; the first event hides them.
void init_gui_popup();

// Shows the request stored under "popup-text" (the empty string when there is none) at once.
void show_popup();
// Hides the pop-up and withdraws its request ("popup-text" := false). Waiting requests stay.
void hide_popup();
// The box's callback: hides the pop-up, then ends the program in the no-connection state, or
// else switches to the messaging screen (mode 0, navigation bar on its first button, the menu
// bar and its badges shown) and queues "Screen: Messaging", also from a chat whose keyboard line
// holds typed text, which stays there. A notice (popup_notice), and any pop-up tapped while the
// phonebook editor is open, is only dismissed: the user stays where they are.
void hide_popup_click(const Value& g, const Value& id, int type, const Value& x, const Value& y);

// Stores the request under "popup-text" and queues it with its rank (the priority of the message
// it tells about). Safe from the communication thread.
void popup_request(const Value& request, int rank = 1);
// The same for a pop-up that reports one of the client's own failures (a refused save, a send
// without an answer): a tap on it only dismisses it.
void popup_notice(const Value& request, int rank = 1);

// The pop-up's share of every event: takes up a new request from "popup-text"; while the pop-up
// is hidden shows the first waiting request; while it is shown sets the timer bar to
// fix(w * (4.0 - age) * 0.25) of the message's width w, age being the seconds since it was shown,
// and hides it at the first event more than 4.0 s after it was shown, ending the program then
// in the no-connection state.
void popup_event();

// Waiting requests; dropping them all (the logout does, with the user's messages).
size_t popup_waiting();
void popup_drop_waiting();

// Back to the start: nothing waiting, the widgets due to be hidden at the first event.
void popup_reset();

}  // namespace tavimo
