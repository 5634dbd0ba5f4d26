// The cost of replies that a hostile server can send within the frame budget, each taken the way
// the client takes it, after a login against the stand-in server (in this process, on a loopback
// port of its own):
//   - MessageFlood: one "GETMESSAGES" reply of range(0) chat messages, poll after poll, with the
//     lists as the polls leave them (counter "held": the chat records held afterwards);
//   - TrendsLoad: one "GETTRENDS" reply whose nineteen trends are one vector of range(0) samples,
//     stored and drawn into the trend traces as the trends screen's reload does;
//   - PhonebookSave: "Save" in the phonebook editor over a "GETPHONEBOOK" reply of range(0)
//     entries that share one name of range(1) characters (counter "entries": what the reply
//     left in the phonebook); PhonebookSaveUnchecked the same with the entries stored as given.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/phonebook/phonebook.h"
#include "app/reminders/reminders.h"
#include "app/rooms/module.h"
#include "app/rooms/trends.h"
#include "app/shell/comm.h"
#include "app/shell/door.h"
#include "app/shell/event.h"
#include "app/shell/login.h"
#include "app/shell/login_screen.h"
#include "app/shell/menu.h"
#include "app/shell/messages.h"
#include "app/shell/popup.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "colour/colour.h"
#include "comms/rpc_tcp.h"
#include "core/log.h"
#include "core/thread.h"
#include "gui/frame/glgui.h"
#include "gui/frame/theme.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "platform/hooks.h"
#include "platform/host.h"
#include "platform/ws.h"
#include "store/store.h"
#include "tools/velquor-standin/standin.h"

namespace {

using namespace tavimo;

constexpr double T0 = 1765699200.0;

std::unique_ptr<velquor::Standin> standin;

bool setup() {
  host_keep_frame_memory();
  colour_init();
  glgui_load();
  if (!ws_open(WsFace::Offscreen) || !ws_register_class("DizozurClass", [](const WsMessage&) {}) ||
      !ws_create_window("Tavimo", 320, 480, false)) {
    std::fprintf(stderr, "hostile_replies: %s\n", ws_last_error().c_str());
    return false;
  }
  glCore::needsinit = true;
  glCore::drawing_size = [] { return std::pair<double, double>(320, 480); };
  events_init();
  app::width = app::screenwidth = Value(320);
  app::height = app::screenheight = Value(480);
  log_set_sink([](const std::string&, const std::string&) {});

  Value l = tcp::listen(Value("127.0.0.1"), Value(0));
  const int port = tcp::local_port(l);
  tcp::close(l);
  velquor::StandinOptions o;
  o.port = port;
  o.sim.seed = 7;
  o.sim.start = T0;
  o.sim.alert_every = o.sim.emergency_every = o.sim.chat_every = o.sim.offer_every = 0;
  standin = std::make_unique<velquor::Standin>(o);
  if (!standin->start()) return false;
  sys::now = T0;
  standin->sim().set_clock(T0);

  app_definitions();
  rooms_module_register();
  reminders_module_register();
  client_state().server.zelh_addr = client_state().server.demo_addr = rupi::addr = Value("127.0.0.1");
  rupi::port = Value(port);
  client_state().server.key = Value::u8vector(o.key.data(), o.key.size());
  make_store(Value("main"));
  shell::event_sleep = [](double) {};
  init_gui_menu();
  init_gui_popup();
  init_gui_login();
  app_event(EVENT_MOTION, 0, 0);
  store_set(Value("main"), Value("Key"), Value("4711"));
  login_attempt();
  if (client_state().ui.mode != MODE_OVERVIEW) return false;
  Value thread = store_ref(Value("main"), Value("Thread"));
  if (thread_p(thread)) thread_terminate(thread);
  return true;
}

void BM_MessageFlood(benchmark::State& state) {
  rt::Lock runtime;
  const Value main("main");
  store_set(main, Value("ChatMessages"), Value::null());
  store_set(main, Value("AlertMessages"), Value::null());
  const Value text("Berg:hi");
  double t = T0;
  for (auto _ : state) {
    state.PauseTiming();
    ListBuilder messages;
    for (int64_t i = 0; i < state.range(0); ++i) messages.push(list({Value(t), text, Value(1)}));
    Value reply = Value::cons(Value(t), messages.finish());
    t += 1;
    state.ResumeTiming();
    store_update_messages(reply);
  }
  state.counters["held"] = static_cast<double>(list_length(store_ref(main, Value("ChatMessages"))));
}

void BM_TrendsLoad(benchmark::State& state) {
  rt::Lock runtime;
  const Value room("OR1");
  Value v = Value::hvector(HKind::F32, static_cast<size_t>(state.range(0)));
  for (int64_t k = 0; k < state.range(0); ++k) {
    float x = static_cast<float>(60 + k % 50);
    std::memcpy(v.bytes().data() + k * sizeof(float), &x, sizeof x);
  }
  ListBuilder reply;
  for (const char* source : trend_source_names) reply.push(list({Value(std::string(source) + "-trend"), v}));
  const Value r = reply.finish();
  // load_trends draws from the store when its request fails: the reply is stored as it would be.
  Value client = store_ref(Value("main"), Value("RupiClient"));
  store_clear(Value("main"), Value("RupiClient"));
  for (auto _ : state) {
    trends_store_reply(room, r);
    load_trends(room);
  }
  store_set(Value("main"), Value("RupiClient"), client);
}

// With `checked` false the entries are stored as the reply gives them, so that the editor's own
// cost shows whatever the door leaves.
void phonebook_save(benchmark::State& state, bool checked) {
  rt::Lock runtime;
  const Value name = Value::string(std::u32string(static_cast<size_t>(state.range(1)), U'A'));
  ListBuilder entries;
  entries.push(list({Value("Zentrale"), Value("0")}));
  for (int64_t i = 0; i < state.range(0); ++i) entries.push(list({name, Value("1")}));
  const Value reply = entries.finish();
  client_state().modules.init_gui_phonebook();
  client_state().modules.init_gui_phonebook_editor();
  for (auto _ : state) {
    state.PauseTiming();
    Value book = checked ? door::phonebook(reply) : reply;
    store_set(Value("main"), Value("Phonebook"), book.truthy() ? book : Value::null());
    state.ResumeTiming();
    phonebook_editor_save_button_callback(Value(false), Value(false), 0, Value(0), Value(0));
  }
  state.counters["entries"] = static_cast<double>(list_length(store_ref(Value("main"), Value("Phonebook"))));
}

void BM_PhonebookSave(benchmark::State& state) { phonebook_save(state, true); }
void BM_PhonebookSaveUnchecked(benchmark::State& state) { phonebook_save(state, false); }

BENCHMARK(BM_MessageFlood)->Arg(20000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendsLoad)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhonebookSave)
    ->Args({30000, 1000})
    ->Args({3000, 200000})
    ->Args({30000, 200000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhonebookSaveUnchecked)
    ->Args({30000, 1000})
    ->Args({3000, 200000})
    ->Args({30000, 200000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "0", 1);
  {
    tavimo::rt::Lock runtime;
    if (!setup()) return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tavimo::rt::Lock runtime;
  standin->stop();
  return 0;
}
