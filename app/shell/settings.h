// The client's constants (layout sizes, message ages, the RPC port and waveform timing) and its
// start-up; the process-wide state itself is in app/shell/client_state.h.
//
// app_definitions() is the application module's start-up: it builds the images and fonts, sets
// the client state (looking the two server names up on the way) and registers the five hooks.
// A malformed TAVIMO_RPC_KEY ends the process here with status EX_CONFIG (78), the reason on
// standard error and in the log; a server name that does not resolve is named in both.
// It runs once, while the first event is delivered and before the init hook.
#pragma once

#include <functional>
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

// The most seconds that the start-up waits for the look-up of the server names.
constexpr double LOOKUP_SECONDS = 3.0;

// The first IPv4 address of each host name as text ("127.0.0.1"), or false when the name does not
// resolve, has no address, the look-up fails in any way or does not end within `seconds`. The
// names are looked up at the same time, so the whole call waits at most `seconds`. Nothing is
// logged.
// The look-up that host_addresses runs for each name: the first IPv4 address of a host name as
// text, or the empty string (getaddrinfo; tests put another in its place).
extern std::function<std::string(const std::string&)> host_resolver;

std::vector<Value> host_addresses(const std::vector<Value>& names, double seconds = LOOKUP_SECONDS);
Value host_address(const Value& name);

// The application module's start-up (see above). Each run starts from scratch, apart from the
// textures, which are registered once per process.
void app_definitions();

}  // namespace tavimo
