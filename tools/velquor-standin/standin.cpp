/*
 * Wraps the simulation in the runtime's RPC server and bends its replies on demand. start()
 * installs handle() as the handler of every request. Each fault setter overwrites a count under
 * faults_mu_, and handle() uses up one count per request before it answers through velquor_answer.
 * flooded_reply splices flood messages into GETMESSAGES replies, and malform() rewrites a finished
 * reply by its command. The fault state is shared by all connections, so the counts run down
 * across them in order of arrival.
 */
#include "tools/velquor-standin/standin.h"

#include "comms/rpc_server.h"
#include "comms/rpc_tcp.h"
#include "core/thread.h"

namespace tavimo::velquor {

Standin::Standin(StandinOptions options) : options_(std::move(options)), sim_(std::make_unique<Sim>(options_.sim)) {}

Standin::~Standin() { stop(); }

bool Standin::start() {
  if (running()) return true;
  // The first argument is dropped and the rest is rebuilt as one list, which is the request that
  // handle() sees.
  Value handler = Value::procedure("velquor", 1, -1, [this](std::span<const Value> a) {
    return handle(list_from(std::vector<Value>(a.begin() + 1, a.end())));
  });
  Value key = Value::u8vector(std::vector<uint8_t>(options_.key.begin(), options_.key.end()));
  // port_ is set before the server starts, so port() and a later restart see it; success means
  // rupi_server answered a true value.
  auto serve = [&](int port) {
    port_ = port;
    server_ = rupi_server(Value("velquor"), Value(options_.slot), key, Value(options_.address), Value(port_), handler);
    return running();
  };
  // The port asked for, or the one of an earlier start: a server started again serves where its
  // clients knew it.
  if (options_.port != 0 || port_ != 0) return serve(options_.port != 0 ? options_.port : port_);
  // A free port, asked of the system; another program may take it before the server binds it, so
  // a failed start is tried again on another.
  for (int attempt = 0; attempt < 20; ++attempt) {
    int port = 0;
    try {
      // Binds port 0 only to learn a port the system has free, then releases it for the real
      // server.
      Value probe = tcp::listen(Value(options_.address), Value(0));
      port = tcp::local_port(probe);
      tcp::close(probe);
    } catch (const Error&) {
      // An address that cannot even be probed fails at once rather than after twenty tries.
      return false;
    }
    if (serve(port)) return true;
  }
  return false;
}

void Standin::stop() {
  if (!running()) return;
  Value server = server_;
  // server_ is cleared first, so running() turns false and a second stop() returns at once.
  server_ = Value(false);
  thread_terminate(server);
  try {
    thread_join(server, 10.0);
  } catch (const Error&) {
    // A terminated thread reports it when joined.
  }
}

// Each setter replaces the earlier count rather than adding to it: drop_next(3) then drop_next(1)
// drops one request.
void Standin::drop_next(int count) {
  std::lock_guard<std::mutex> lock(faults_mu_);
  drop_ = count;
}

void Standin::delay_next(double seconds, int count) {
  std::lock_guard<std::mutex> lock(faults_mu_);
  delay_seconds_ = seconds;
  delay_count_ = count;
}

void Standin::malformed_next(Malformed kind, int count) {
  std::lock_guard<std::mutex> lock(faults_mu_);
  malformed_kind_ = kind;
  malformed_count_ = count;
}

void Standin::refuse_next(const std::string& command, int count) {
  std::lock_guard<std::mutex> lock(faults_mu_);
  refused_command_ = command;
  refused_count_ = count;
}

void Standin::answer_next(const std::string& command, const Value& reply, int count) {
  std::lock_guard<std::mutex> lock(faults_mu_);
  answered_command_ = command;
  answer_ = reply;
  answered_count_ = count;
}

void Standin::flood(int count, int priority) {
  std::lock_guard<std::mutex> lock(faults_mu_);
  flood_count_ = count;
  flood_priority_ = priority;
}

int64_t Standin::flooded() {
  std::lock_guard<std::mutex> lock(faults_mu_);
  return flooded_;
}

// A request gets one fault at most, in this order: drop, then refuse, then a fixed answer. Only a
// request that none of these takes uses up a delay count and a malformed count, both together.
// With drop_next(1) and malformed_next(Element, 1), the first request is dropped and the second is
// malformed.
Value Standin::handle(const Value& request) {
  bool drop = false, malformed = false, refused = false, answered = false;
  Value answer(false);
  double delay = 0;
  Malformed kind = Malformed::Shape;
  {
    std::lock_guard<std::mutex> lock(faults_mu_);
    if (drop_ > 0) {
      --drop_;
      drop = true;
    } else if (refused_count_ > 0 && request.is_pair() && request.car().is_string() &&
               request.car().utf8() == refused_command_) {
      --refused_count_;
      refused = true;
    } else if (answered_count_ > 0 && request.is_pair() && request.car().is_string() &&
               request.car().utf8() == answered_command_) {
      --answered_count_;
      answered = true;
      answer = answer_;
    } else {
      if (delay_count_ > 0) {
        --delay_count_;
        delay = delay_seconds_;
      }
      if (malformed_count_ > 0) {
        --malformed_count_;
        malformed = true;
        kind = malformed_kind_;
      }
    }
  }
  // The request is recorded before any fault acts, so dropped, refused and answered requests are
  // still noted.
  sim_->note(request);
  if (drop) raise("velquor-standin: connection dropped");  // the RPC server closes the connection
  if (refused) return Value(false);
  // Fixed and refused answers never reach velquor_answer, so the simulation's clock and state do
  // not move for them.
  if (answered) return answer;
  if (delay > 0) thread_sleep(delay);
  Value reply = velquor_answer(*sim_, request);
  // Only a pair reply is flooded, so the false answer to a bad GETMESSAGES stays false.
  if (reply.is_pair() && request.is_pair() && request.car().is_string() && request.car().utf8() == "GETMESSAGES")
    reply = flooded_reply(reply);
  // Malforming comes last, so it breaks a flooded reply too.
  return malformed ? malform(request, reply, kind) : reply;
}

// Numbers run on from flooded_ and are written highest first: with flooded_ at 0, flood(3) gives
// #3, #2, #1 in one reply and #6, #5, #4 in the next, all at the time in the reply's car.
Value Standin::flooded_reply(const Value& reply) {
  int count = 0, priority = 2;
  int64_t last = 0;
  {
    std::lock_guard<std::mutex> lock(faults_mu_);
    count = flood_count_;
    priority = flood_priority_;
    flooded_ += count;
    last = flooded_;
  }
  // With count 0 the reply is left as it is, and flooded_ has not moved.
  if (count == 0) return reply;
  const Value time = reply.car(), p(priority);
  ListBuilder messages;
  for (int i = 0; i < count; ++i)
    messages.push(list({time, Value("OR1:Low SpO2 #" + std::to_string(last - i) + "|SpO2 87 %;HR 112 /min"), p}));
  return Value::cons(time, list_append(messages.finish(), reply.cdr()));
}

Value malform(const Value& request, const Value& reply, Malformed kind) {
  const Value shape("malformed reply");
  // A request without a string command gets the Shape text, whatever the kind.
  if (kind == Malformed::Shape || !request.is_pair() || !request.car().is_string()) return shape;
  if (kind == Malformed::Elements) {
    if (!reply.is_pair() || !is_list(reply)) return shape;
    ListBuilder zeros;
    // One zero per element: a reply of three messages becomes (0 0 0).
    for (Value p = reply; p.is_pair(); p = p.cdr()) zeros.push(Value(0));
    return zeros.finish();
  }
  const std::string cmd = request.car().utf8();
  if (cmd == "LOGIN" && is_list(reply) && list_length(reply) >= 3)
    return list({list_ref(reply, 0), list_ref(reply, 1), list_ref(reply, 2)});
  if (cmd == "GETMESSAGES" && reply.is_pair()) {
    const Value& t = reply.car();
    Value bad =
        list({list({t, Value("a message without a sender"), Value(2)}), list({t, Value("Velquor:no priority")})});
    return Value::cons(t, list_append(bad, reply.cdr()));
  }
  if (cmd == "GETUSERS" && reply.is_pair()) return list({reply.car()});
  if (cmd == "GETOVERVIEW" && is_list(reply))
    return Value::cons(Value(42), Value::cons(list({Value("OR1"), list({Value("phase"), Value(7)})}), reply));
  if (cmd == "GETROOMS" && is_list(reply)) return Value::cons(Value("OR9"), reply);
  // Commands that have no element to break fall back to the Shape text.
  return shape;
}

}  // namespace tavimo::velquor
