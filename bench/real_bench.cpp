// Write real: the fixed-point text of doubles, for the values ratiosum
// writes (below 10 in magnitude, six decimals) and for the long texts of
// large magnitudes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/source.hpp"
#include "common/write_number.hpp"

namespace {

constexpr std::size_t kValues = 1 << 16;

std::vector<double> values_between(double low, double high) {
  auto gen = bench::generator();
  std::uniform_real_distribution<double> pick(low, high);
  std::vector<double> values(kValues);
  for (double& v : values) v = pick(gen);
  return values;
}

// 10^e for e drawn from [low, high], with a random significand.
std::vector<double> magnitudes(int low, int high) {
  auto gen = bench::generator();
  std::uniform_real_distribution<double> significand(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(low, high);
  std::vector<double> values(kValues);
  for (double& v : values) v = significand(gen) * std::pow(10.0, exponent(gen));
  return values;
}

void format_all(benchmark::State& state, const std::vector<double>& values, int width, int decimals) {
  char text[rt::kRealChars];
  std::size_t chars = 0;
  for (auto _ : state) {
    for (const double v : values) {
      chars += rt::format_real(text, v, width, decimals);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(chars));
}

// What ratiosum writes: R from -1.7072 to 3.4143, width 2, six decimals.
void BM_FormatReal_Result(benchmark::State& state) { format_all(state, values_between(-1.7072, 3.4143), 2, 6); }
BENCHMARK(BM_FormatReal_Result);

void BM_FormatReal_Decimals17(benchmark::State& state) { format_all(state, values_between(-10.0, 10.0), 0, 17); }
BENCHMARK(BM_FormatReal_Decimals17);

void BM_FormatReal_Tiny(benchmark::State& state) { format_all(state, magnitudes(-300, -1), 0, 17); }
BENCHMARK(BM_FormatReal_Tiny);

void BM_FormatReal_Large(benchmark::State& state) { format_all(state, magnitudes(10, 308), 0, 6); }
BENCHMARK(BM_FormatReal_Large);

}  // namespace
