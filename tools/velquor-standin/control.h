// The control channel of the stand-in server: a plain text protocol on a TCP port of the loopback
// address, for tests and scripts that run the server as a process of its own. One command per
// line; the answer is zero or more data lines followed by one line that begins with "ok" or
// "error:".
//
//   inject TO PRIORITY TEXT     put the server message TEXT into mailboxes (TO: a user, a room's
//                               subscribers, or * for everyone)             -> ok USERS-REACHED
//   message TO TIME PRIORITY TEXT
//                               the same with the time and the priority that the message carries
//                               given in the data syntax, one value each: any TIME
//                               (1765699200000.0, 32503680000, +nan.0, "noon") and any
//                               PRIORITY (11, -12, 99999999999999999999, 3.0, 2.5); the mailbox
//                               orders it by the server's clock all the same -> ok USERS-REACHED
//   page ROOM PRIORITY BODY     an alert (2) or emergency (3) from ROOM with its vital signs
//                                                                           -> ok USERS-REACHED
//   drop [N]                    close the connection of each of the next N requests (1)
//   delay SECONDS [N]           hold each of the next N replies (1) for SECONDS first
//   malformed shape|element|elements [N]
//                               break the next N replies (1), see Malformed in standin.h
//   flood COUNT [PRIORITY]      from now on every GETMESSAGES reply carries COUNT new alerts
//                               (PRIORITY 2, or 1 to 10) from OR1, numbered across replies, ahead
//                               of the simulation's messages; flood 0 ends it (see Standin::flood)
//                                                                           -> ok
//   requests [FROM]             the recorded requests (those with a user's PIN, each a bounded
//                               summary) from index FROM (0) on, one a line:
//                               INDEX TIME REQUEST                          -> ok COUNT
//   users                       one line per user: NAME PIN ROOM...        -> ok COUNT
//   refuse COMMAND [N]          answer the next N requests (1) of COMMAND false, unhandled -> ok
//   offer FROM TO               the user FROM offers all its rooms to the user TO -> ok
//   received [FROM]             the alert answers and chat messages users sent, in order of
//                               arrival, from index FROM (0) on, one a line:
//                               INDEX answer USER TO ALERT-TIME ANSWER, or
//                               INDEX chat USER TO TEXT                    -> ok COUNT
//   clock [+SECONDS]            the server's clock, after moving it on by SECONDS (up to a week)
//                               when given; the time skipped is simulated, so reminders and
//                               other events of that time fall due     -> ok SECONDS-SINCE-EPOCH
//   phase ROOM PHASE            the operating room ROOM enters PHASE (0 empty, 1 induction,
//                               2 maintenance, 3 emergence) now, raising its phase reminders -> ok
//   dialect                     the ways of answering switched on, one a line:
//                               room-fields on, bare-offers on, answer VALUE -> ok COUNT
//   dialect NAME on|off         switches one latitude that the protocol gives a server
//                               (docs/velquor-protocol.md, Dialects):
//                                 room-fields  room entries with further fields after the
//                                              subscribers: ("OR1" ("Amsel") "bed 0" 0)
//                                 bare-offers  room offers "caller:Transfer rooms?" without the
//                                              "|OR1, OR2" part                         -> ok
//   dialect answer VALUE|off    SENDMESSAGE, SETMYROOMS, OFFERROOMS, TRANSFERROOMS and
//                               SETPHONEBOOK answer VALUE where they succeed (off: true
//                               again); VALUE is one value in the data syntax: #f, (), 0,
//                               2.5, "done"                                               -> ok
//   quit                        closes the control connection
#pragma once

#include <string>

#include "core/value.h"
#include "tools/velquor-standin/standin.h"

namespace tavimo::velquor {

// Runs one command line and answers the lines of its reply, each ending in '\n'; sets *quit for
// "quit".
std::string control_command(Standin& standin, const std::string& line, bool* quit = nullptr);

// Serves the control channel on address and port: a thread (named velquor-control) that accepts
// connections and serves each in a thread of its own. Answers the accept thread, or false when
// the address cannot be bound. End it with thread_terminate.
Value start_control(Standin& standin, const std::string& address, int port);

}  // namespace tavimo::velquor
