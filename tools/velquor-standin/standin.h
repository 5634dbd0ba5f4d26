// The stand-in Velquor server: the simulation (tools/velquor) behind the system's RPC server, with
// faults that tests switch on for the next requests: a dropped connection, a reply delayed past
// the client's deadline, a malformed reply; and a flood of new alerts in every message reply.
//
// It runs under the runtime's lightweight threads: create, start and stop it, and call its
// members, from a thread that holds the runtime lock (core/thread.h). The RPC server's settings
// are global to the program, so one stand-in runs at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "core/value.h"
#include "tools/velquor-standin/key.h"
#include "tools/velquor/sim.h"

namespace tavimo::velquor {

struct StandinOptions {
  std::string address = "127.0.0.1";
  int port = 8031;  // 0: a free port, see Standin::port
  // The key slot of the server. Not the client's slot 0, so that a client in the same process
  // may key its own slot differently (a wrong-key test) without breaking the server's.
  int slot = 1;
  RpcKey key = kDevelopmentKey;
  SimConfig sim;
};

// A malformed reply: `Shape` answers a text where the command's reply is a list or a pair;
// `Element` keeps the reply's kind but breaks it inside: a "LOGIN" reply of three elements, a
// message without ':' and one of two elements before the real messages, a "GETUSERS" reply
// without its second list, an overview element that is not a list and one whose phase is 7, a
// room entry that is not a list. Commands without such an element get the `Shape` reply.
// `Elements` keeps a non-empty list reply a list of as many elements, each of them the number 0,
// so that none has its shape; any other reply gets the `Shape` reply.
enum class Malformed { Shape, Element, Elements };

class Standin {
 public:
  explicit Standin(StandinOptions options = {});
  ~Standin();
  Standin(const Standin&) = delete;
  Standin& operator=(const Standin&) = delete;

  // Starts listening; false (with an ERROR line in the log) when the address cannot be bound. With
  // port 0 in the options the first start takes a free port, and a start after stop() the same.
  bool start();
  // Stops listening and ends every connection.
  void stop();
  bool running() const { return server_.truthy(); }
  int port() const { return port_; }

  Sim& sim() { return *sim_; }

  // Faults, each for the next `count` requests that arrive (on any connection). Every request
  // is recorded as it arrives; a dropped one is not handled, and its connection is closed
  // without a reply.
  void drop_next(int count = 1);
  void delay_next(double seconds, int count = 1);
  void malformed_next(Malformed kind, int count = 1);
  // The next `count` requests of one command are answered false without being handled.
  void refuse_next(const std::string& command, int count = 1);
  // The next `count` requests of one command are answered with `reply` as it is given, so that a
  // test can send any reply a server might.
  void answer_next(const std::string& command, const Value& reply, int count = 1);
  // From now on every "GETMESSAGES" reply carries `count` new server messages of `priority` ahead
  // of the simulation's own, until a flood of 0: alerts from OR1 with vital signs as their extra,
  // (time "OR1:Low SpO2 #N|SpO2 87 %;HR 112 /min" priority), numbered on from 1 across replies,
  // the highest number first, at the reply's update time.
  void flood(int count, int priority = 2);
  // How many flood messages the replies have carried so far.
  int64_t flooded();

  // The reply to one request as the RPC handler gives it, faults applied.
  Value handle(const Value& request);

 private:
  Value flooded_reply(const Value& reply);

  StandinOptions options_;
  std::unique_ptr<Sim> sim_;
  Value server_{false};
  int port_ = 0;
  std::mutex faults_mu_;
  int drop_ = 0;
  int delay_count_ = 0;
  double delay_seconds_ = 0;
  int malformed_count_ = 0;
  Malformed malformed_kind_ = Malformed::Shape;
  std::string refused_command_;
  int refused_count_ = 0;
  std::string answered_command_;
  Value answer_{false};
  int answered_count_ = 0;
  int flood_count_ = 0;
  int flood_priority_ = 2;
  int64_t flooded_ = 0;
};

// The reply of `reply` broken the given way for the command of `request`.
Value malform(const Value& request, const Value& reply, Malformed kind);

}  // namespace tavimo::velquor
