// The cost of replies that a hostile server can send within the frame budget, each taken the way
// the client takes it, after a login against the stand-in server (in this process, on a loopback
// port of its own):
//   - MessageFlood: one "GETMESSAGES" reply of range(0) chat messages, poll after poll, with the
//     lists as the polls leave them (counter "held": the chat records held afterwards);
//   - TrendsLoad: one "GETTRENDS" reply whose nineteen trends are one vector of range(0) samples,
//     stored and drawn into the trend traces as the trends screen's reload does;
//   - PhonebookSave: "Save" in the phonebook editor over a "GETPHONEBOOK" reply of range(0)
//     entries that share one name of range(1) characters (counter "entries": what the reply
//     left in the phonebook); PhonebookSaveUnchecked the same with the entries stored as given;
//   - PhonebookFrame: one frame of the phonebook screen in edit mode over such a phonebook, whose
//     rows show the long name; the names of 8 characters are the reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/phonebook/phonebook.h"
#include "app/reminders/reminders.h"
#include "app/rooms/module.h"
#include "app/rooms/trends.h"
#include "app/shell/comm.h"
#include "app/shell/door.h"
#include "app/shell/messages.h"
#include "app/shell/settings.h"
#include "app/shell/shell.h"
#include "bench/client_setup.h"
#include "core/thread.h"
#include "gui/frame/glgui.h"
#include "gui/frame/theme.h"
#include "platform/gl_core.h"
#include "store/store.h"
#include "tools/velquor-standin/standin.h"

namespace {

using namespace tavimo;

constexpr double T0 = 1765699200.0;

std::unique_ptr<velquor::Standin> standin;

bool setup() {
  if (!bench::open_client_window("hostile_replies")) return false;

  const velquor::StandinOptions o = bench::standin_options(T0);
  standin = std::make_unique<velquor::Standin>(o);
  if (!standin->start()) return false;
  sys::now = T0;
  standin->sim().set_clock(T0);

  app_definitions();
  rooms_module_register();
  reminders_module_register();
  bench::connect_client(o);
  return bench::log_in("4711");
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
// The phonebook's sizes, the same for the checked and the unchecked save so that the two compare.
void phonebook_sizes(benchmark::internal::Benchmark* b) {
  b->Args({30000, 1000})->Args({3000, 200000})->Args({30000, 200000})->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PhonebookSave)->Apply(phonebook_sizes);
BENCHMARK(BM_PhonebookSaveUnchecked)->Apply(phonebook_sizes);

void BM_PhonebookFrame(benchmark::State& state) {
  rt::Lock runtime;
  const Value name = Value::string(std::u32string(static_cast<size_t>(state.range(1)), U'A'));
  ListBuilder entries;
  for (int64_t i = 0; i < state.range(0); ++i) entries.push(list({name, Value("1")}));
  const Value reply = entries.finish();
  client_state().modules.init_gui_phonebook();
  client_state().modules.init_gui_phonebook_editor();
  // Edit mode (the rows draw their icons too), then the phonebook of the reply.
  phonebook_modify_button_callback(client_state().screen.phonebook, Value(false), 0, Value(0), Value(0));
  store_set(Value("main"), Value("Phonebook"), door::phonebook(reply));
  glgui_widget_set(client_state().screen.phonebook, client_state().phonebook.phonebook_list, sym("list"),
                   build_phonebook_list());
  client_state().ui.mode = MODE_PHONEBOOK;
  auto frame = [] {
    glCoreInit();
    app_event(EVENT_REDRAW, 0, 0);
    glCore::flush();
    glFinish();
  };
  for (int i = 0; i < 3; ++i) frame();
  for (auto _ : state) frame();
  client_state().ui.mode = MODE_OVERVIEW;
}

BENCHMARK(BM_PhonebookFrame)
    ->Args({30000, 8})
    ->Args({30000, 1100})
    ->Args({30000, 200000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tavimo::bench::run_benchmarks(argc, argv, setup, standin); }
