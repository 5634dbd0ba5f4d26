// The client's constants (layout sizes, message ages, the RPC port and waveform timing) and its
// start-up; the process-wide state itself is in app/shell/client_state.h.
//
// app_definitions() is the application module's start-up: it builds the images and fonts, sets
// the client state (starting the look-up of the two server names on the way) and registers the
// five hooks. A malformed TAVIMO_RPC_KEY ends the process here with status EX_CONFIG (78), the
// reason on standard error and in the log.
// It runs once, while the first event is delivered and before the init hook.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/client_state.h"
#include "comms/rpc_client.h"
#include "core/value.h"

namespace tavimo {

namespace gui {

// Layout sizes in pixels.
constexpr int row_height = 40;
constexpr int detail_height = 120;
constexpr int menu_height = 32;
constexpr int navigation_height = 64;

// Ages in seconds at which the login drops alerts and chat messages of its reply.
constexpr int alert_max_age = 21600;
constexpr int chat_max_age = 604800;

}  // namespace gui

namespace rupi {

inline Value& addr = clientaddr;  // the address every RPC client of the client connects to
inline Value& port = clientport;  // 8031
constexpr int pin_length = 4;

constexpr double wave_request_frequency = 1.0;
constexpr double wave_update_frequency = 0.1;

}  // namespace rupi

// The most seconds that the look-up of the server names may take.
constexpr double LOOKUP_SECONDS = 3.0;

// The look-up that each name gets: the first IPv4 address of a host name as text, or the empty
// string (getaddrinfo; tests put another in its place).
extern std::function<std::string(const std::string&)> host_resolver;

// Host names looked up at the same time, each on a thread of its own; the constructor returns at
// once. The look-up has ended when every name has answered or `seconds` have passed, whichever
// comes first. A look-up that outlives its wait finishes unobserved. Nothing is logged.
class HostLookup {
 public:
  HostLookup(const std::vector<Value>& names, double seconds = LOOKUP_SECONDS);
  ~HostLookup();
  HostLookup(const HostLookup&) = delete;
  HostLookup& operator=(const HostLookup&) = delete;
  // Whether the look-up has ended; never waits.
  bool ended() const;
  // Waits until it has ended, without holding the runtime lock meanwhile.
  void wait() const;
  // The first IPv4 address of each name as text ("127.0.0.1"), in the order given, or false for a
  // name that is not a string, does not resolve, has no address, fails in any way or has not
  // answered yet.
  std::vector<Value> addresses() const;

 private:
  struct Names;
  std::unique_ptr<Names> names_;
};

// The addresses of a HostLookup of `names` once it has ended.
std::vector<Value> host_addresses(const std::vector<Value>& names, double seconds = LOOKUP_SECONDS);
Value host_address(const Value& name);

// The look-up of the two server names, which app_definitions starts without waiting for it.
// Whether it is settled: true once the look-up has ended (waiting for that first when `wait`), and
// when no look-up was started. The call that finds it ended sets the server addresses of client_state()
// and rupi::addr (all false until then) and names each host that did not resolve on standard
// error and in the log.
bool server_lookup_settle(bool wait);

// The application module's start-up (see above). Each run starts from scratch, apart from the
// textures, which are registered once per process.
void app_definitions();

}  // namespace tavimo
