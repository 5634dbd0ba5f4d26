// One RPC exchange end to end: the client serialises, compresses and enciphers a realistic
// request, frames it and sends it over loopback to the RPC server in the same process, which
// undoes all of it, calls its handler and sends a realistic reply (the overview of twelve rooms
// with ten values each) back the same way; beside it the same exchange with an empty reply, for
// the cost of the transport alone. Reports the median and 99th percentile of single exchanges and the
// exchanges per second on one connection.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "comms/rpc_client.h"
#include "comms/rpc_server.h"
#include "comms/rpc_tcp.h"
#include "core/thread.h"

namespace {

using namespace tavimo;

// The shape of a "GETOVERVIEW" reply: for each of twelve rooms its name followed by ten
// (key value) lists of vital signs.
Value overview_reply() {
  ListBuilder rooms;
  for (int r = 0; r < 12; r++) {
    ListBuilder room;
    room.push(Value("OR" + std::to_string(r + 1)));
    room.push(list({Value("phase"), Value(r % 4)}));
    room.push(list({Value("hr"), Value(60.0 + r)}));
    room.push(list({Value("hr_source"), Value(r % 2 ? "ECG" : "SpO2")}));
    room.push(list({Value("spo2"), Value(95.0 + r * 0.25)}));
    room.push(list({Value("co2_et"), Value(35.0 + r * 0.5)}));
    room.push(list({Value("nibp"), Value(std::to_string(110 + r) + "/" + std::to_string(70 + r))}));
    room.push(list({Value("temp"), Value(36.5 + r * 0.1)}));
    room.push(list({Value("rr"), Value(12 + r)}));
    room.push(list({Value("bis"), Value(40 + r)}));
    room.push(list({Value("surgeon"), Value("Dr. Example " + std::to_string(r))}));
    rooms.push(room.finish());
  }
  return rooms.finish();
}

void RoundTrip(benchmark::State& state, bool full) {
  rt::Lock runtime;
  Value key = Value::u8vector({0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0});
  Value probe = tcp::listen(Value("127.0.0.1"), Value(0));
  int port = tcp::local_port(probe);
  tcp::close(probe);
  Value reply = full ? overview_reply() : Value::null();
  Value server = rupi_server(Value(false), Value(0), key, Value("127.0.0.1"), Value(port),
                             Value::procedure("overview", 1, -1, [reply](std::span<const Value>) { return reply; }));
  if (server.is_false()) {
    state.SkipWithError("the server did not start");
    return;
  }
  Value client = rupi_client(Value(0), key, Value("127.0.0.1"), Value(port));
  Value session("4f1c2a9e");
  if (!equal(rupi_cmd(client, "GETOVERVIEW", session), reply)) {
    state.SkipWithError("no reply");
    return;
  }

  std::vector<double> micros;
  size_t failures = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Value r = rupi_cmd(client, "GETOVERVIEW", session);
    auto t1 = std::chrono::steady_clock::now();
    if (r.is_pair() != full) failures++;
    micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(micros.begin(), micros.end());
  double median = micros[micros.size() / 2];
  double p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  double total = 0;
  for (double m : micros) total += m;
  state.counters["median_us"] = median;
  state.counters["p99_us"] = p99;
  state.counters["failures"] = static_cast<double>(failures);
  state.counters["requests_per_s"] = 1e6 * static_cast<double>(micros.size()) / total;
  std::printf(
      "rpc round trip, %s reply, %zu exchanges: median %.1f us, p99 %.1f us, %.0f requests/s on one connection\n",
      full ? "overview" : "empty", micros.size(), median, p99, 1e6 * static_cast<double>(micros.size()) / total);

  tcp::close(table_ref(client, "CmdPort"));
  thread_terminate(server);
  try {
    thread_join(server, 10.0);
  } catch (const Error&) {
  }
  for (int i = 0; i < 500 && rupi::server_connections() > 0; i++) thread_sleep(0.01);
}
void RpcRoundTripOverview(benchmark::State& state) { RoundTrip(state, true); }
void RpcRoundTripEmpty(benchmark::State& state) { RoundTrip(state, false); }
BENCHMARK(RpcRoundTripOverview)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(RpcRoundTripEmpty)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
