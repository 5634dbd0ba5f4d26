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

int mode = MODE_LOGIN;
Value message_texts;
Value selected_alert_number(false);
Value trend_traces;

namespace gui {
Value active_color, inactive_color, toggle_normal_color, toggle_selected_color;
Value reminder_hours_list, reminder_minutes_list, reminder_repeat_minutes_list;
Value login(false), overview(false), messaging(false), messaging_quicktext(false), users(false), trends(false),
    waves(false), rooms(false), reminder(false), reminder_setup(false), phonebook(false), phonebook_editor(false),
    menu(false), empty(false), popup(false);
Value chat(false), alert(false), messaging_keyboard(false);
Value messaging_detail_shown(false);
Value phonebook_editor_shown(false);
int reminder_room_list_pos = 0;
int reminder_task_list_pos = 0;
Value battery_tstamp(false);
}  // namespace gui

namespace rupi {
Value hostname, demo_hostname;
Value zelh_addr(false), demo_addr(false);
Value key;
Value demo_threshold;
double last_wave_request = 0.0;
double last_wave_update = 0.0;
double last_trend_update = 0.0;
}  // namespace rupi

namespace {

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

std::function<std::string(const std::string&)> host_resolver = resolve;

namespace {

// One name's look-up, on a thread of its own, so that a name server that never answers costs the
// caller no more than its wait. A look-up that outlives the wait finishes unobserved.
struct Lookup {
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

HostLookup::HostLookup(const std::vector<Value>& names, double seconds) : names_(std::make_unique<Names>()) {
  names_->deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                            std::chrono::duration<double>(seconds));
  for (const Value& name : names) {
    auto l = std::make_shared<Lookup>();
    names_->lookups.push_back(l);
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
      l->done_cv.wait_until(lock, names_->deadline, [&] { return l->done; });
    }
  });
}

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

bool server_lookup_settle(bool wait) {
  if (!server_lookup) return true;
  if (wait)
    server_lookup->wait();
  else if (!server_lookup->ended())
    return false;
  std::vector<Value> found = server_lookup->addresses();
  server_lookup.reset();
  rupi::zelh_addr = found[0];
  rupi::demo_addr = found[1];
  rupi::addr = rupi::zelh_addr;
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
  // Images and fonts first: their texture indices follow the order of the bitmaps.
  app_resources_load();
  message_texts = strings({"Can you help?", "Thanks", "Are you okay?", "I'm okay", "Had lunch?", "Food in Lounge",
                           "I'm leaving", "Go home", "Meet in Storage", "Meet in Office", "Yes", "No"});

  SiteSettings site = site_settings();
  for (const std::string& problem : site.problems) {
    log_warning(problem);
    fprintf(stderr, "tavimo: %s\n", problem.c_str());
  }
  if (!site.key_error.empty()) {
    log_error(site.key_error);
    fprintf(stderr, "tavimo: %s\n", site.key_error.c_str());
    sys::exit_process(EX_CONFIG);
  }
  rupi::on_undecodable = [](const char* what) { log_error(std::string(what) + ": is TAVIMO_RPC_KEY the server's?"); };
  rupi::hostname = Value(site.server);
  mode = MODE_LOGIN;
  rupi::port = Value(8031);
  rupi::demo_hostname = Value(site.demo_server);
  rupi::demo_threshold = Value(site.demo_below);

  // Both names at once, in the background: the window opens without waiting for them.
  server_lookup = std::make_unique<HostLookup>(std::vector<Value>{rupi::hostname, rupi::demo_hostname});
  server_names = {site.server, site.demo_server};
  rupi::zelh_addr = Value(false);
  rupi::demo_addr = Value(false);
  rupi::addr = rupi::zelh_addr;

  rupi::key = Value::u8vector(site.key.data(), site.key.size());
  rupi::last_wave_request = 0.0;
  rupi::last_wave_update = 0.0;
  rupi::last_trend_update = 0.0;
  gui::active_color = White;
  gui::inactive_color = DimGray;
  gui::toggle_normal_color = DimGray;
  gui::toggle_selected_color = color::shuffle(Value(0x2A4475FFLL));

  ListBuilder hours;
  for (int h = 0; h < 24; ++h) hours.push(Value(std::to_string(h)));
  gui::reminder_hours_list = hours.finish();
  gui::reminder_minutes_list = strings({"00", "05", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55"});
  gui::reminder_repeat_minutes_list = strings({"0", "15", "30", "60", "90", "120", "300"});

  for (Value* g : {&gui::login, &gui::overview, &gui::messaging, &gui::messaging_quicktext, &gui::users, &gui::trends,
                   &gui::waves, &gui::rooms, &gui::reminder, &gui::reminder_setup, &gui::phonebook,
                   &gui::phonebook_editor, &gui::menu, &gui::empty, &gui::popup})
    *g = Value(false);
  selected_alert_number = Value(false);
  gui::messaging_detail_shown = Value(false);
  gui::phonebook_editor_shown = Value(false);
  trend_traces = Value::null();
  gui::reminder_room_list_pos = 0;
  gui::reminder_task_list_pos = 0;
  shell::reset();

  app_hooks_register();
}

}  // namespace tavimo
