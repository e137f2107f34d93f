// The extended arithmetic in software against the x87 unit's long double
// where the compiler has one: one operation on each of kPairs operand pairs
// of doubles between 0.5 and 4, the values ratiosum computes with.

#include <benchmark/benchmark.h>

#include <cfloat>
#include <vector>

#include "bench/source.hpp"
#include "common/extended.hpp"

namespace {

// 4096 pairs, so each operand vector holds 8192 values; one pass of the timing loop performs 4096
// operations.
constexpr std::size_t kPairs = 1 << 12;

// Every value is drawn as a double and then converted to T, so T needs a conversion from double.
// The range excludes zero, which keeps the division benchmarks clear of a zero divisor.
template <class T>
std::vector<T> operands() {
  auto gen = bench::generator();
  std::uniform_real_distribution<double> pick(0.5, 4.0);
  std::vector<T> values(2 * kPairs);
  for (T& v : values) v = pick(gen);
  return values;
}

// Operands are built before the timed loop. Pair i sits at 2i and 2i + 1, so the last pair, i =
// 4095, reads 8190 and 8191.
template <class T, class Op>
void run(benchmark::State& state, Op op) {
  const std::vector<T> v = operands<T>();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPairs; ++i) {
      auto r = op(v[2 * i], v[2 * i + 1]);
      // Without this the unused result would let the compiler drop the operation being timed.
      benchmark::DoNotOptimize(r);
    }
  }
  // An item is one operation, so 10 iterations count as 40960 items.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPairs));
}

using rt::Extended;

void BM_Extended_Add(benchmark::State& s) { run<Extended>(s, [](Extended a, Extended b) { return a + b; }); }
void BM_Extended_Multiply(benchmark::State& s) { run<Extended>(s, [](Extended a, Extended b) { return a * b; }); }
void BM_Extended_Divide(benchmark::State& s) { run<Extended>(s, [](Extended a, Extended b) { return a / b; }); }
void BM_Extended_RoundToDouble(benchmark::State& s) {
  run<Extended>(s, [](Extended a, Extended) { return rt::round_to_double(a).value; });
}
BENCHMARK(BM_Extended_Add);
BENCHMARK(BM_Extended_Multiply);
BENCHMARK(BM_Extended_Divide);
BENCHMARK(BM_Extended_RoundToDouble);

#if LDBL_MANT_DIG == 64
using Hardware = long double;
// Built only where long double has a 64-bit significand.
void BM_X87_Add(benchmark::State& s) { run<Hardware>(s, [](Hardware a, Hardware b) { return a + b; }); }
void BM_X87_Multiply(benchmark::State& s) { run<Hardware>(s, [](Hardware a, Hardware b) { return a * b; }); }
void BM_X87_Divide(benchmark::State& s) { run<Hardware>(s, [](Hardware a, Hardware b) { return a / b; }); }
// The second operand is ignored. The first began as a double, so this cast loses no bits.
void BM_X87_RoundToDouble(benchmark::State& s) {
  run<Hardware>(s, [](Hardware a, Hardware) { return static_cast<double>(a); });
}
BENCHMARK(BM_X87_Add);
BENCHMARK(BM_X87_Multiply);
BENCHMARK(BM_X87_Divide);
BENCHMARK(BM_X87_RoundToDouble);
#endif

}  // namespace
