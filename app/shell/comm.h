// The communication thread: after a login it keeps the client's copy of the server's state
// current. One lightweight thread, `communication-thread`, repeats a turn of requests through the
// client handle under "RupiClient" and stores what comes back in store "main" and in one store per
// room; the screens read what it stored at their next event. A turn is
//   "GETMESSAGES" (then "GETREMINDERS" when it answered), unless the client is suspended
//   "GETOVERVIEW", "GETUSERS" and "GETROOMS", then one "LOG" per queued line, oldest first,
// followed by a pause of 2 s (a wait for a message to the thread, which nothing sends).
//
// Every reply passes through the door (app/shell/door.h) before it is stored: a reply that is not
// the list a request expects counts as a failed request, keeping what was stored, and an element
// that lacks its shape is skipped with a WARNING line. Queued log lines leave the queue once their
// exchange went through, whatever the server answered; only a failed exchange keeps a line, so
// lines queued while the server is unreachable go out later, once, in their order; the queue holds
// at most LOG_BUFFER_LIMIT lines.
#pragma once

#include <cstddef>
#include <string>

#include "core/value.h"

namespace tavimo {

namespace comm {

// Seconds between the end of one turn and the start of the next.
constexpr double PAUSE = 2.0;
// The most lines that wait under "LogBuffer"; beyond it the oldest is dropped.
constexpr size_t LOG_BUFFER_LIMIT = 1000;

// Takes in the reply of one request of the thread or of the start of communication ("GETMESSAGES",
// "GETREMINDERS", "GETOVERVIEW", "GETUSERS", "GETROOMS", "GETMYROOMS", "GETPHONEBOOK") through the
// door: stores what it holds and rebuilds the lists that show it. Answers whether the reply was
// used; a refused reply changes nothing.
bool take_reply(const Value& store, const std::string& command, const Value& reply);

// One turn of the thread for the store of that name (without the pause).
void turn(const Value& store);

// Appends a line to "LogBuffer" of store "main", dropping the oldest beyond LOG_BUFFER_LIMIT with
// one WARNING line each time the queue overflows.
void log_buffer_push(const Value& line);

}  // namespace comm

// The start of communication at a login, on the GUI thread (store: "main"): a new client handle
// for key slot 0, server.key, rupi::addr and rupi::port under "RupiClient"; "GETMYROOMS" into
// "myRoomsGiven" and "myRooms" (when the request failed, "myRooms" false and no "myRoomsGiven"),
// "GETROOMS" into "Rooms" (false when the request failed), a store for every room of "Rooms"; "GETPHONEBOOK" into
// "Phonebook" when it answered. The rooms without a store that overviews named in the log, and the
// unread reminder elements named, are forgotten, so that this login's log names them again. The
// communication thread is made and stored under "Thread" but not started: the login starts it
// once every screen is built, so that no turn touches a screen before it exists.
void init_server_communication(const Value& store);

// Writes the (key value) pairs into the named room store as an element of a "GETOVERVIEW" reply
// would (door::store_overview): only into room stores of the client, only checked values.
void store_update_list(const Value& store, const Value& pairs);

// Writes a "GETOVERVIEW" reply, (room-name (key value) ...) per room, through the door.
void store_update_data(const Value& data);

// The index of the first element of the list equal to the string; false when there is none.
Value find_list_pos(const Value& lst, const Value& s);

}  // namespace tavimo
