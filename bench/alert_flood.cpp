// A flood of unanswered alerts, after a login against the stand-in server (in this process, on a
// loopback port of its own), poll after poll, none of them ever answered:
//   - FloodPoll: one "GETMESSAGES" reply of range(0) new alerts taken as the communication thread
//     takes it (the lists of the messaging screen rebuilt), then one frame of the overview, which
//     counts the badge and the rooms' alerts anew; 40 polls in a row, so that the lists the
//     earlier polls leave weigh on the later ones. Counter "held": the alert records held after
//     the last poll.
//   - DecodeReply, the reference: reading the same reply from its bytes on the wire, which every
//     client pays for such a reply.
// After the table: a poll's CPU time as a multiple of the reference's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/messaging/messaging.h"
#include "app/overview/overview.h"
#include "app/rooms/module.h"
#include "app/shell/event.h"
#include "app/shell/messages.h"
#include "app/shell/settings.h"
#include "bench/client_setup.h"
#include "comms/serialize.h"
#include "core/thread.h"
#include "gui/frame/glgui.h"
#include "platform/events.h"
#include "platform/gl_core.h"
#include "store/store.h"
#include "tools/velquor-standin/standin.h"

namespace {

using namespace tavimo;

constexpr double T0 = 1765699200.0;

std::unique_ptr<velquor::Standin> standin;

bool setup() {
  return bench::set_up_client(
      "alert_flood", T0, standin,
      [] {
        register_messaging_screens();
        rooms_module_register();
      },
      "0042");  // Demo: all eight rooms
}

// A reply of n new alerts from OR1 at update time t, as the stand-in's flood sends them.
Value flood_reply(int64_t n, double t, int64_t* number) {
  ListBuilder messages;
  for (int64_t i = 0; i < n; ++i)
    messages.push(
        list({Value(t), Value("OR1:Low SpO2 #" + std::to_string(++*number) + "|SpO2 87 %;HR 112 /min"), Value(2)}));
  return Value::cons(Value(t), messages.finish());
}

void BM_FloodPoll(benchmark::State& state) {
  rt::Lock runtime;
  const Value main("main");
  store_set(main, Value("AlertMessages"), Value::null());
  store_set(main, Value("ChatMessages"), Value::null());
  client_state().ui.mode = MODE_OVERVIEW;
  double t = T0;
  int64_t number = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Value reply = flood_reply(state.range(0), ++t, &number);
    state.ResumeTiming();
    store_update_messages(reply);
    bench::draw_frame();
  }
  state.counters["held"] = static_cast<double>(list_length(store_ref(main, Value("AlertMessages"))));
  store_set(main, Value("AlertMessages"), Value::null());
}

void BM_DecodeReply(benchmark::State& state) {
  rt::Lock runtime;
  int64_t number = 0;
  const Value bytes = object_to_u8vector(flood_reply(state.range(0), T0, &number));
  for (auto _ : state) benchmark::DoNotOptimize(u8vector_to_object(bytes));
}

BENCHMARK(BM_DecodeReply)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodPoll)->Arg(20000)->Iterations(40)->Unit(benchmark::kMillisecond);

// Keeps every benchmark's CPU time per iteration, for the ratio after the table.
class Times : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type != Run::RT_Aggregate) times[r.run_name.str()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "0", 1);
  {
    rt::Lock runtime;
    if (!setup()) return 1;
  }
  benchmark::Initialize(&argc, argv);
  Times reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  const std::string poll = "BM_FloodPoll/20000/iterations:40", decode = "BM_DecodeReply/20000";
  if (t.count(poll) && t.count(decode))
    std::printf("\nA poll of 20000 new unanswered alerts and its frame: %.1f ms, %.2fx reading the reply (%.1f ms)\n",
                t[poll], t[poll] / t[decode], t[decode]);
  benchmark::Shutdown();
  rt::Lock runtime;
  standin->stop();
  return 0;
}
