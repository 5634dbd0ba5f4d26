/*
 * Sets up the client's start-up state and resolves the server names within a bounded wait.
 * app_definitions loads resources and reads the site settings, exiting on a key error. It then
 * fills client_state with defaults and starts a background HostLookup of the server and demo
 * hostnames. server_lookup_settle later copies the found addresses into the server settings and
 * rupi::addr, logging each name that did not resolve. HostLookup runs one detached thread per
 * name, each reporting through its own shared Lookup, so a lookup can be dropped while its threads
 * still run.
 */
#include "app/shell/settings.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sysexits.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "app/resources/app_resources.h"
#include "app/shell/hooks.h"
#include "app/shell/shell.h"
#include "app/shell/site.h"
#include "colour/colour.h"
#include "comms/rpc_client.h"
#include "core/log.h"
#include "core/thread.h"
#include "platform/hooks.h"

namespace tavimo {

namespace {

// IPv4 only, first result only; any failure gives the empty string.
std::string resolve(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return {};
  std::string text;
  char buf[INET_ADDRSTRLEN];
  const auto* in = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
  if (inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) text = buf;
  freeaddrinfo(res);
  return text;
}

}  // namespace

// Each lookup thread copies the resolver when it starts, so a replacement affects later lookups
// only.
std::function<std::string(const std::string&)> host_resolver = resolve;

namespace {

// One name's look-up, on a thread of its own, so that a name server that never answers costs the
// caller no more than its wait. A look-up that outlives the wait finishes unobserved.
struct Lookup {
  // All fields are guarded by m; the shared_ptr keeps the record alive for its thread after the
  // HostLookup is gone.
  std::mutex m;
  std::condition_variable done_cv;
  bool done = false;
  std::string address;
};

}  // namespace

struct HostLookup::Names {
  std::vector<std::shared_ptr<Lookup>> lookups;
  std::chrono::steady_clock::time_point deadline;
};

// One deadline for all names: with seconds = 2.0, every wait ends at most 2 s after construction,
// however many names there are.
HostLookup::HostLookup(const std::vector<Value>& names, double seconds) : names_(std::make_unique<Names>()) {
  names_->deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                            std::chrono::duration<double>(seconds));
  for (const Value& name : names) {
    auto l = std::make_shared<Lookup>();
    names_->lookups.push_back(l);
    // A non-string name counts as done at once with no address, so it reads as false.
    if (!name.is_string()) {
      l->done = true;
      continue;
    }
    std::thread([l, host = name.utf8(), lookup = host_resolver] {
      std::string a = lookup(host);
      std::lock_guard<std::mutex> lock(l->m);
      l->address = a;
      l->done = true;
      l->done_cv.notify_all();
    }).detach();
  }
}

HostLookup::~HostLookup() = default;

// True at the deadline even while lookups are pending.
bool HostLookup::ended() const {
  if (std::chrono::steady_clock::now() >= names_->deadline) return true;
  for (auto& l : names_->lookups) {
    std::lock_guard<std::mutex> lock(l->m);
    if (!l->done) return false;
  }
  return true;
}

void HostLookup::wait() const {
  blocking([&] {
    for (auto& l : names_->lookups) {
      std::unique_lock<std::mutex> lock(l->m);
      // Every wait uses the shared deadline, so the whole loop is bounded by it, not by each
      // name's wait.
      l->done_cv.wait_until(lock, names_->deadline, [&] { return l->done; });
    }
  });
}

// One entry per name, in order; false for an unfinished, failed or non-string lookup.
std::vector<Value> HostLookup::addresses() const {
  std::vector<Value> out;
  for (auto& l : names_->lookups) {
    std::lock_guard<std::mutex> lock(l->m);
    out.push_back(l->done && !l->address.empty() ? Value(l->address) : Value(false));
  }
  return out;
}

std::vector<Value> host_addresses(const std::vector<Value>& names, double seconds) {
  HostLookup lookup(names, seconds);
  lookup.wait();
  return lookup.addresses();
}

Value host_address(const Value& name) { return host_addresses({name}).front(); }

namespace {

// The look-up of the two server names that the start-up began, until it is settled.
std::unique_ptr<HostLookup> server_lookup;
// The two names as the environment gave them.
std::array<std::string, 2> server_names;

}  // namespace

// Without waiting, this answers false while lookups are pending. Once settled, the lookup is
// released, so later calls answer true and change nothing.
bool server_lookup_settle(bool wait) {
  if (!server_lookup) return true;
  if (wait)
    server_lookup->wait();
  else if (!server_lookup->ended())
    return false;
  std::vector<Value> found = server_lookup->addresses();
  server_lookup.reset();
  ServerSettings& server = client_state().server;
  // Index 0 is the server and index 1 the demo server, the order app_definitions gave the names.
  server.zelh_addr = found[0];
  server.demo_addr = found[1];
  rupi::addr = server.zelh_addr;
  const char* what[] = {"TAVIMO_SERVER", "TAVIMO_DEMO_SERVER"};
  for (size_t i = 0; i < 2; ++i) {
    if (found[i].truthy()) continue;
    std::string line = "the Velquor host " + server_names[i] + " (" + what[i] + ") does not resolve";
    log_error(line);
    fprintf(stderr, "tavimo: %s\n", line.c_str());
  }
  return true;
}

namespace {

Value strings(std::initializer_list<const char*> texts) {
  ListBuilder b;
  for (const char* t : texts) b.push(Value(t));
  return b.finish();
}

}  // namespace

void app_definitions() {
  ClientState& cs = client_state();
  // Images and fonts first: their texture indices follow the order of the bitmaps.
  app_resources_load();
  cs.ui.message_texts = strings({"Can you help?", "Thanks", "Are you okay?", "I'm okay", "Had lunch?", "Food in Lounge",
                                 "I'm leaving", "Go home", "Meet in Storage", "Meet in Office", "Yes", "No"});

  SiteSettings site = site_settings();
  for (const std::string& problem : site.problems) {
    log_warning(problem);
    fprintf(stderr, "tavimo: %s\n", problem.c_str());
  }
  // Other problems only warn; a key error is logged and ends the program with EX_CONFIG.
  if (!site.key_error.empty()) {
    log_error(site.key_error);
    fprintf(stderr, "tavimo: %s\n", site.key_error.c_str());
    sys::exit_process(EX_CONFIG);
  }
  rupi::on_undecodable = [](const char* what) { log_error(std::string(what) + ": is TAVIMO_RPC_KEY the server's?"); };
  rupi::on_refused = [](const char* what) { log_error(std::string("a reply was refused: ") + what); };
  cs.server.hostname = Value(site.server);
  cs.ui.mode = MODE_LOGIN;
  rupi::port = Value(8031);
  cs.server.demo_hostname = Value(site.demo_server);
  cs.server.demo_threshold = Value(site.demo_below);

  // Both names at once, in the background: the window opens without waiting for them.
  server_lookup = std::make_unique<HostLookup>(std::vector<Value>{cs.server.hostname, cs.server.demo_hostname});
  server_names = {site.server, site.demo_server};
  // The addresses stay false until server_lookup_settle fills them, and rupi::addr follows the
  // server address.
  cs.server.zelh_addr = Value(false);
  cs.server.demo_addr = Value(false);
  rupi::addr = cs.server.zelh_addr;

  cs.server.key = Value::u8vector(site.key.data(), site.key.size());
  cs.timing.last_wave_request = 0.0;
  cs.timing.last_wave_update = 0.0;
  cs.timing.last_trend_update = 0.0;
  cs.look.active_color = White;
  cs.look.inactive_color = DimGray;
  cs.look.toggle_normal_color = DimGray;
  cs.look.toggle_selected_color = color::shuffle(Value(0x2A4475FFLL));

  ListBuilder hours;
  for (int h = 0; h < 24; ++h) hours.push(Value(std::to_string(h)));
  cs.look.reminder_hours_list = hours.finish();
  cs.look.reminder_minutes_list = strings({"00", "05", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55"});
  cs.look.reminder_repeat_minutes_list = strings({"0", "15", "30", "60", "90", "120", "300"});

  ScreenContainers& sc = cs.screen;
  // False marks each container as not built; the pop-up, for one, checks screen.menu this way
  // before touching it.
  for (Value* g :
       {&sc.login, &sc.overview, &sc.messaging, &sc.messaging_quicktext, &sc.users, &sc.trends, &sc.waves, &sc.rooms,
        &sc.reminder, &sc.reminder_setup, &sc.phonebook, &sc.phonebook_editor, &sc.menu, &sc.empty, &sc.popup})
    *g = Value(false);
  cs.ui.selected_alert_number = Value(false);
  cs.ui.messaging_detail_shown = Value(false);
  cs.ui.phonebook_editor_shown = Value(false);
  cs.ui.trend_traces = Value::null();
  cs.ui.reminder_room_list_pos = 0;
  cs.ui.reminder_task_list_pos = 0;
  shell::reset();

  app_hooks_register();
}

}  // namespace tavimo
