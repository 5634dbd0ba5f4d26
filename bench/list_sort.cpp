// Builds, sorts with `sort` and drops a list of a million fixnums; beside it, std::stable_sort on
// a vector of the same numbers as the reference for the cost of the list and of generic calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/list.h"
#include "core/number.h"

namespace {

using tavimo::Value;

constexpr size_t kCount = 1'000'000;

const std::vector<int64_t>& numbers() {
  static const std::vector<int64_t> v = [] {
    std::mt19937_64 rng(12345);
    std::vector<int64_t> out(kCount);
    for (auto& x : out) x = static_cast<int64_t>(rng() % 1'000'000'000);
    return out;
  }();
  return v;
}

void ListSort(benchmark::State& state) {
  Value less = Value::procedure("<", 2, 2, [](std::span<const Value> a) { return Value(tavimo::num_lt(a[0], a[1])); });
  for (auto _ : state) {
    tavimo::ListBuilder b;
    for (int64_t x : numbers()) b.push(Value::fixnum(x));
    Value lst = b.finish();
    Value sorted = tavimo::sort(lst, less);
    benchmark::DoNotOptimize(sorted);
    // Both lists are dropped here.
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

void VectorStableSort(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int64_t> v = numbers();
    std::stable_sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

BENCHMARK(ListSort)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorStableSort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
