// The client's constants and process-wide state: screen ids, layout sizes, message ages, colours,
// quick texts, reminder wheel values, the server settings, the waveform and trend timing, and the
// screen containers (false until their screen is built).
//
// app_definitions() is the application module's start-up: it builds the images and fonts, sets
// every value here (starting the look-up of the two server names on the way) and registers the
// five hooks. A malformed TAVIMO_RPC_KEY ends the process here with status EX_CONFIG (78), the
// reason on standard error and in the log.
// It runs once, while the first event is delivered and before the init hook.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comms/rpc_client.h"
#include "core/value.h"

namespace tavimo {

// Screen ids: the value of `mode` names the screen shown. 0 to 4 are also the navigation buttons.
constexpr int MODE_MESSAGING = 0;
constexpr int MODE_PHONEBOOK = 1;
constexpr int MODE_OVERVIEW = 2;
constexpr int MODE_ROOMS = 3;
constexpr int MODE_REMINDER = 4;
constexpr int MODE_USERS = 5;
constexpr int MODE_CHAT = 6;
constexpr int MODE_ALERT = 7;
constexpr int MODE_WAVES = 8;
constexpr int MODE_REMINDER_SETUP = 9;
constexpr int MODE_TRENDS = 10;
constexpr int MODE_LOGIN = 99;

// The screen shown; written by the screens' callbacks, the login, the logout and the suspend hook.
extern int mode;

// The twelve quick texts of the chat screen, in button order.
extern Value message_texts;
// The alert chosen on the messaging screen (false: none).
extern Value selected_alert_number;
// The traces of the trends screen (the empty list until it is built).
extern Value trend_traces;

namespace gui {

// Layout sizes in pixels.
constexpr int row_height = 40;
constexpr int detail_height = 120;
constexpr int menu_height = 32;
constexpr int navigation_height = 64;

// Ages in seconds at which the login drops alerts and chat messages of its reply.
constexpr int alert_max_age = 21600;
constexpr int chat_max_age = 604800;

extern Value active_color;
extern Value inactive_color;
extern Value toggle_normal_color;
extern Value toggle_selected_color;  // red 0x2A, green 0x44, blue 0x75, opaque

// Wheel values of the reminder set-up.
extern Value reminder_hours_list;           // "0" .. "23"
extern Value reminder_minutes_list;         // "00", "05", .. "55"
extern Value reminder_repeat_minutes_list;  // "0", "15", "30", "60", "90", "120", "300"

// Screen containers, false until their screen is built. The init hook builds menu, empty, popup
// and login; a login builds the others.
extern Value login, overview, messaging, messaging_quicktext, users, trends, waves, rooms, reminder, reminder_setup,
    phonebook, phonebook_editor, menu, empty, popup;
// Made by the screens that own them (false before).
extern Value chat, alert, messaging_keyboard;

// The chat panel that is open (a container) or false; whether the phonebook editor is shown.
extern Value messaging_detail_shown;
extern Value phonebook_editor_shown;
// Selections of the reminder set-up.
extern int reminder_room_list_pos;
extern int reminder_task_list_pos;

// Time of the last battery log line; false keeps battery logging off.
extern Value battery_tstamp;

}  // namespace gui

namespace rupi {

extern Value hostname;            // the production server's host name
extern Value demo_hostname;       // the demo server's host name
extern Value zelh_addr;           // the production server's address, false when its name did not resolve
extern Value demo_addr;           // the demo server's address, false likewise
inline Value& addr = clientaddr;  // the address every RPC client of the client connects to
inline Value& port = clientport;  // 8031
extern Value key;                 // the 8-byte RPC key (a u8vector); never logged or shown
extern Value demo_threshold;      // four digits: a PIN that sorts below them logs in at the demo server
constexpr int pin_length = 4;

extern double last_wave_request;
extern double last_wave_update;
extern double last_trend_update;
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
// when no look-up was started. The call that finds it ended sets rupi::zelh_addr, rupi::demo_addr
// and rupi::addr (all false until then) and names each host that did not resolve on standard
// error and in the log.
bool server_lookup_settle(bool wait);

// The application module's start-up (see above). Each run starts from scratch, apart from the
// textures, which are registered once per process.
void app_definitions();

}  // namespace tavimo
