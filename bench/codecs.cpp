// The wire codecs beside their reference libraries, in one run: FastLZ against LZ4, Blowfish
// against OpenSSL, Rabbit against Crypto++, the CRC against zlib, and the time to serialise and
// read back an overview reply and message replies of 100 and 1000 rows. Prints the speed ratios
// and their goals at the end, from CPU time, so that time spent waiting for a shared core does
// not count; with --benchmark_repetitions the ratios use the medians. On a busy machine:
//   taskset -c 3 bench_codecs --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <crypto++/rabbit.h>
#include <lz4.h>
#include <openssl/blowfish.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "comms/blowfish.h"
#include "comms/crc.h"
#include "comms/fastlz.h"
#include "comms/rabbit.h"
#include "comms/serialize.h"

using namespace tavimo;

namespace {

// Real text: the licence texts that every Debian system carries.
const std::vector<uint8_t>& text() {
  // Built once, on the first call, which the namespace-scope rabbit_key already makes before main;
  // every benchmark copies from these same bytes.
  static std::vector<uint8_t> all = [] {
    std::string s;
    for (const char* name : {"GPL-3", "GPL-2", "LGPL-3", "Apache-2.0", "Artistic", "MPL-2.0"}) {
      // A file that cannot be opened streams nothing, so the text is whatever of the six exists.
      std::ifstream f(std::string("/usr/share/common-licenses/") + name);
      std::stringstream ss;
      ss << f.rdbuf();
      s += ss.str();
    }
    while (s.size() < 65536) s += s;
    return std::vector<uint8_t>(s.begin(), s.end());
  }();
  return all;
}

// The first n bytes of the text, so n must not exceed its length; equal sizes always get equal
// contents.
std::vector<uint8_t> block(size_t n) { return {text().begin(), text().begin() + static_cast<std::ptrdiff_t>(n)}; }

void fastlz_compress_bench(benchmark::State& st) {
  auto in = block(static_cast<size_t>(st.range(0)));
  std::vector<uint8_t> out(fastlz::max_compressed_size(in.size()));
  size_t k = 0;
  for (auto _ : st) benchmark::DoNotOptimize(k = fastlz::compress(in, out.data()));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * in.size()));
  // Compressed size over input size from the last iteration: 0.4 means the output is 40 % of the
  // input.
  st.counters["ratio"] = static_cast<double>(k) / static_cast<double>(in.size());
}

void lz4_compress_bench(benchmark::State& st) {
  auto in = block(static_cast<size_t>(st.range(0)));
  // LZ4_compressBound is LZ4's worst-case output size, so compression into out never runs short of
  // room.
  std::vector<char> out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(in.size()))));
  int k = 0;
  for (auto _ : st)
    benchmark::DoNotOptimize(k = LZ4_compress_default(reinterpret_cast<const char*>(in.data()), out.data(),
                                                      static_cast<int>(in.size()), static_cast<int>(out.size())));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * in.size()));
  st.counters["ratio"] = static_cast<double>(k) / static_cast<double>(in.size());
}

void fastlz_decompress_bench(benchmark::State& st) {
  auto in = block(static_cast<size_t>(st.range(0)));
  std::vector<uint8_t> stream(fastlz::max_compressed_size(in.size()));
  // Trimmed to the length actually written, so decompress is handed only the stream.
  stream.resize(fastlz::compress(in, stream.data()));
  std::vector<uint8_t> out(in.size());
  for (auto _ : st) benchmark::DoNotOptimize(fastlz::decompress(stream, out));
  // out holds the last iteration's result; a mismatch marks the benchmark failed rather than
  // reporting a speed.
  if (out != in) st.SkipWithError("round trip failed");
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * in.size()));
}

void lz4_decompress_bench(benchmark::State& st) {
  auto in = block(static_cast<size_t>(st.range(0)));
  std::vector<char> stream(static_cast<size_t>(LZ4_compressBound(static_cast<int>(in.size()))));
  // k, the compressed length, tells LZ4_decompress_safe where the stream ends.
  int k = LZ4_compress_default(reinterpret_cast<const char*>(in.data()), stream.data(), static_cast<int>(in.size()),
                               static_cast<int>(stream.size()));
  std::vector<char> out(in.size());
  for (auto _ : st)
    benchmark::DoNotOptimize(LZ4_decompress_safe(stream.data(), out.data(), k, static_cast<int>(out.size())));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * in.size()));
}

// One fixed 8-byte key for both Blowfish benchmarks, so both encipher under the same key.
const std::vector<uint8_t> key = {0x6b, 0x65, 0x79, 0x20, 0x62, 0x79, 0x74, 0x65};

void blowfish_bench(benchmark::State& st) {
  blowfish::Context ctx;
  blowfish::setkey(ctx, key);
  auto buf = block(16384);
  for (auto _ : st) {
    // 16384 bytes are 2048 blocks of 8; only buf is passed, so each pass works on what the
    // previous one left there, and ClobberMemory keeps those writes from being optimised away.
    blowfish::encipher_blocks(ctx, buf.data(), buf.size() / 8);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * buf.size()));
}

void openssl_blowfish_bench(benchmark::State& st) {
  BF_KEY k;
  BF_set_key(&k, static_cast<int>(key.size()), key.data());
  auto buf = block(16384);
  for (auto _ : st) {
    // The same 2048 blocks, one BF_ecb_encrypt call each, in place, to match the work of
    // encipher_blocks.
    for (size_t at = 0; at < buf.size(); at += 8) BF_ecb_encrypt(buf.data() + at, buf.data() + at, &k, BF_ENCRYPT);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * buf.size()));
}

// The first 16 bytes of the text serve as the key of both Rabbit benchmarks.
const std::vector<uint8_t> rabbit_key = block(16);

void rabbit_bench(benchmark::State& st) {
  auto master = rabbit::key_setup(std::span<const uint8_t, 16>(rabbit_key.data(), 16));
  auto buf = block(static_cast<size_t>(st.range(0)));
  // Both Rabbit benchmarks derive the IV from the same length, so one size gets one IV on each
  // side.
  auto iv = rabbit::derived_iv(buf.size());
  for (auto _ : st) {
    // IV set-up sits inside the timed loop, as Resynchronize does for Crypto++, so each side pays
    // a restart of the key stream per pass.
    auto work = rabbit::iv_setup(master, iv);
    rabbit::crypt(work, buf.data(), buf.size());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * buf.size()));
}

void cryptopp_rabbit_bench(benchmark::State& st) {
  auto buf = block(static_cast<size_t>(st.range(0)));
  std::vector<uint8_t> out(buf.size());
  auto iv = rabbit::derived_iv(buf.size());
  CryptoPP::RabbitWithIV::Encryption e;
  e.SetKeyWithIV(rabbit_key.data(), 16, iv.data(), 8);
  for (auto _ : st) {
    e.Resynchronize(iv.data(), 8);
    // Crypto++ writes to a separate buffer, so buf and every pass's input stay unchanged.
    e.ProcessData(out.data(), buf.data(), buf.size());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * buf.size()));
}

void crc_bench(benchmark::State& st) {
  auto buf = block(static_cast<size_t>(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(crc32(std::span<const uint8_t>(buf)));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * buf.size()));
}

void zlib_crc_bench(benchmark::State& st) {
  auto buf = block(static_cast<size_t>(st.range(0)));
  // The leading :: selects zlib's crc32 in the global namespace; 0 starts a fresh checksum.
  for (auto _ : st) benchmark::DoNotOptimize(::crc32(0, buf.data(), static_cast<uInt>(buf.size())));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * buf.size()));
}

// An overview reply as the server sends it: 12 rooms, each with its name, state and 10 values
// (label, value, unit, time stamp).
Value overview_reply() {
  static const char* labels[] = {"HR", "SpO2", "NIBPsys", "NIBPdia", "NIBPmean", "etCO2", "RR", "Temp", "BIS", "MAC"};
  static const char* units[] = {"bpm", "%", "mmHg", "mmHg", "mmHg", "mmHg", "/min", "C", "", ""};
  ListBuilder rooms;
  for (int r = 0; r < 12; r++) {
    ListBuilder values;
    for (int v = 0; v < 10; v++)
      values.push(list({Value(labels[v]), Value(v % 3 == 0 ? Value(60 + r + v) : Value(36.5 + r * 0.1 + v)),
                        Value(units[v]), Value(1765700000.25 + r * 7 + v)}));
    // State is "induction" for rooms 0, 4 and 8 and the third field cycles 0 to 4, so the twelve
    // rooms are not all alike.
    rooms.push(list({Value("OR " + std::to_string(r + 1)), Value(r % 4 == 0 ? "induction" : "maintenance"),
                     Value(r % 5), values.finish()}));
  }
  return rooms.finish();
}

void serialize_overview_bench(benchmark::State& st) {
  Value reply = overview_reply();
  size_t n = 0;
  // Each pass serialises afresh; bytes reports the size of the last result.
  for (auto _ : st) benchmark::DoNotOptimize(n = object_to_u8vector(reply).bytes().size());
  st.counters["bytes"] = static_cast<double>(n);
}

void deserialize_overview_bench(benchmark::State& st) {
  // Serialised once, outside the timing; only the reading is measured.
  Value bytes = object_to_u8vector(overview_reply());
  for (auto _ : st) benchmark::DoNotOptimize(u8vector_to_object(bytes));
}

// A message reply as the server sends it: the update time, then one row per message (time, text,
// priority), the texts repeating as alarms do.
Value message_reply(int rows) {
  static const char* texts[] = {"OR 3:SpO2 low 85",     "OR 1:HR high 142", "Amsel:Can you take OR 2?",
                                "OR 5:NIBP sys low 72", "OR 7:Apnoea",      "Demo:Transfer accepted"};
  ListBuilder out;
  for (int r = 0; r < rows; r++)
    out.push(list({Value(1765700000.25 + r * 1.5), Value(std::string(texts[r % 6]) + " #" + std::to_string(r % 50)),
                   Value(r % 4)}));
  // The update time is one 1.5 s step past the last row: for 100 rows, 1765700000.25 + 150.
  return Value::cons(Value(1765700000.25 + rows * 1.5), out.finish());
}

void serialize_rows_bench(benchmark::State& st) {
  Value reply = message_reply(static_cast<int>(st.range(0)));
  size_t n = 0;
  for (auto _ : st) benchmark::DoNotOptimize(n = object_to_u8vector(reply).bytes().size());
  st.counters["bytes"] = static_cast<double>(n);
}

// Reading, as writing, is timed without building or dropping the value handled: the values read
// are dropped outside the timed part, eight at a time, so that stopping the clock costs little.
// drop_rows_bench times the dropping alone.
void deserialize_rows_bench(benchmark::State& st) {
  Value bytes = object_to_u8vector(message_reply(static_cast<int>(st.range(0))));
  std::array<Value, 8> batch;
  size_t k = 0;
  for (auto _ : st) {
    // Each value read is kept in the batch, so its release does not fall inside the timed read.
    batch[k++] = u8vector_to_object(bytes);
    if (k == batch.size()) {
      st.PauseTiming();
      // Releasing eight values under one pause costs one stop of the clock per eight reads.
      batch.fill(Value());
      k = 0;
      st.ResumeTiming();
    }
  }
}

void drop_rows_bench(benchmark::State& st) {
  Value bytes = object_to_u8vector(message_reply(static_cast<int>(st.range(0))));
  std::array<Value, 8> batch;
  size_t k = 0;
  for (auto _ : st) {
    // Every eighth pass refills the batch while paused; each pass then times overwriting one
    // value, which drops it.
    if (k == 0) {
      st.PauseTiming();
      for (auto& v : batch) v = u8vector_to_object(bytes);
      st.ResumeTiming();
    }
    batch[k++] = Value();
    if (k == batch.size()) k = 0;
  }
}

}  // namespace

BENCHMARK(fastlz_compress_bench)->Arg(16384)->Arg(65536);
BENCHMARK(lz4_compress_bench)->Arg(16384)->Arg(65536);
BENCHMARK(fastlz_decompress_bench)->Arg(16384)->Arg(65536);
BENCHMARK(lz4_decompress_bench)->Arg(16384)->Arg(65536);
// No argument: Blowfish always works on 16384 bytes.
BENCHMARK(blowfish_bench);
BENCHMARK(openssl_blowfish_bench);
BENCHMARK(rabbit_bench)->Arg(16384)->Arg(65536);
BENCHMARK(cryptopp_rabbit_bench)->Arg(16384)->Arg(65536);
BENCHMARK(crc_bench)->Arg(16384)->Arg(65536);
BENCHMARK(zlib_crc_bench)->Arg(16384)->Arg(65536);
BENCHMARK(serialize_overview_bench)->Unit(benchmark::kMicrosecond);
BENCHMARK(deserialize_overview_bench)->Unit(benchmark::kMicrosecond);
BENCHMARK(serialize_rows_bench)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(deserialize_rows_bench)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(drop_rows_bench)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

namespace {

// Keeps every benchmark's CPU time per iteration, to print ratios after the table: the median
// when runs are repeated, else the single run's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      std::string name = r.run_name.str();
      // Keeps the median aggregate, and plain runs only when there is no repetition, so repeated
      // runs never overwrite the median.
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") times[name] = r.GetAdjustedCPUTime();
      } else if (r.repetitions <= 1) {
        times[name] = r.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  auto ratio = [&](const char* what, const std::string& ours, const std::string& ref, double goal) {
    // A pair with either side missing, as when a filter leaves it out, prints nothing.
    if (!t.count(ours) || !t.count(ref)) return;
    // Reference time over ours, so above 1 means ours is faster: reference 10 us and ours 8 us
    // give 1.25x.
    double r = t[ref] / t[ours];
    // A goal below 1 allows ours to be slower: 0.7 accepts up to 1/0.7, about 1.43 times the
    // reference's time.
    std::printf("%-40s %5.2fx the reference (goal at least %.2fx)%s\n", what, r, goal, r >= goal ? "" : "  below goal");
  };
  std::printf("\nSpeed against the reference libraries:\n");
  for (const char* n : {"16384", "65536"}) {
    std::string s(n);
    // Names built here must match Google Benchmark's run names, the function name then "/" and the
    // argument.
    ratio(("FastLZ compress " + s + " vs LZ4").c_str(), "fastlz_compress_bench/" + s, "lz4_compress_bench/" + s, 0.7);
    ratio(("FastLZ decompress " + s + " vs LZ4").c_str(), "fastlz_decompress_bench/" + s, "lz4_decompress_bench/" + s,
          0.35);
  }
  ratio("Blowfish per block vs OpenSSL", "blowfish_bench", "openssl_blowfish_bench", 1.2);
  for (const char* n : {"16384", "65536"}) {
    std::string s(n);
    ratio(("Rabbit " + s + " vs Crypto++").c_str(), "rabbit_bench/" + s, "cryptopp_rabbit_bench/" + s, 0.8);
    ratio(("CRC " + s + " vs zlib crc32").c_str(), "crc_bench/" + s, "zlib_crc_bench/" + s, 0.5);
  }
  if (t.count("serialize_overview_bench") && t.count("deserialize_overview_bench"))
    std::printf("Overview reply (12 rooms x 10 values): serialise %.1f us, deserialise %.1f us\n",
                t["serialize_overview_bench"], t["deserialize_overview_bench"]);
  for (const char* n : {"100", "1000"}) {
    std::string w = std::string("serialize_rows_bench/") + n, r = std::string("deserialize_rows_bench/") + n,
                d = std::string("drop_rows_bench/") + n;
    if (!t.count(w) || !t.count(r)) continue;
    // Read over write: read 30 us and write 20 us give 1.50x, within the goal of 2.
    double q = t[r] / t[w];
    std::printf("Message reply of %s rows: write %.1f us, read %.1f us, read/write %.2fx (goal at most 2.00x)%s\n", n,
                t[w], t[r], q, q <= 2.0 ? "" : "  below goal");
    // Dropping was timed apart, so it is shown beside the read time, not added into it.
    if (t.count(d)) std::printf("  dropping the value read: %.1f us more\n", t[d]);
  }
  benchmark::Shutdown();
  return 0;
}
