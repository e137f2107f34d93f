// Read real: the extended value of answers, short ones as typed and long
// ones of 17 to 20 digits. Write real: the fixed-point text of doubles, for
// the values ratiosum writes (below 10 in magnitude, six decimals) and for
// the long texts of large magnitudes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/source.hpp"
#include "common/read_number.hpp"
#include "common/write_number.hpp"

namespace {

constexpr std::size_t kValues = 1 << 16;

// Answers of `digits` random digits (the first not zero) with a point after
// the first and an exponent from -max_exponent to max_exponent.
std::vector<std::string> answers(int min_digits, int max_digits, int max_exponent) {
  auto gen = bench::generator();
  std::uniform_int_distribution<int> length(min_digits, max_digits);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exponent(-max_exponent, max_exponent);
  std::vector<std::string> words(kValues);
  for (std::string& w : words) {
    const int n = length(gen);
    w = std::to_string(1 + digit(gen) % 9);
    if (n > 1) w += '.';
    for (int i = 1; i < n; ++i) w += static_cast<char>('0' + digit(gen));
    w += 'e' + std::to_string(exponent(gen));
  }
  return words;
}

void parse_all(benchmark::State& state, const std::vector<std::string>& words) {
  for (auto _ : state) {
    for (const std::string& w : words) benchmark::DoNotOptimize(rt::parse_real(w));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}

// Answers as typed: one to six digits, exponents within a double's range.
void BM_ParseReal_Short(benchmark::State& state) { parse_all(state, answers(1, 6, 300)); }
BENCHMARK(BM_ParseReal_Short);

void BM_ParseReal_Digits17to20(benchmark::State& state) { parse_all(state, answers(17, 20, 300)); }
BENCHMARK(BM_ParseReal_Digits17to20);

// The whole range of the powers, up to 4932.
void BM_ParseReal_LargePowers(benchmark::State& state) { parse_all(state, answers(1, 20, 4900)); }
BENCHMARK(BM_ParseReal_LargePowers);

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
