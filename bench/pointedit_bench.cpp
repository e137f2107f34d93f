// The line editing of pointedit on long lines. The edit works in place, so
// every iteration first copies the line afresh; BM_CopyLine is that copy
// alone. BM_DropCommas times each form of the comma pass on its own, side by
// side, on a head with commas the way bench/pointedit-vs-cat makes them.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "text/pointedit/edit.hpp"

namespace {

using text::edit_detail::CommaPass;

// n bytes of digits, letters, commas and "3"s, with the first point at
// `point` (none when point >= n).
std::string line_of(std::size_t n, std::size_t point) {
  static constexpr char kPattern[] = "12,345;3a3b,3c 7,8";
  std::string line;
  line.reserve(n + 1);
  for (std::size_t i = 0; i < n; ++i) line += kPattern[i % (sizeof kPattern - 1)];
  if (point < n) line[point] = '.';
  return line;
}

void edit_lines(benchmark::State& state, const std::string& original) {
  std::string line;
  line.reserve(original.size() + 1);
  for (auto _ : state) {
    line.assign(original);
    const text::EditedLine r = text::point_edit(line);
    benchmark::DoNotOptimize(r.head.data());
    benchmark::DoNotOptimize(r.tail.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * original.size()));
}

void BM_PointEdit_MiddlePoint(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  edit_lines(state, line_of(n, n / 2));
}
BENCHMARK(BM_PointEdit_MiddlePoint)->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20);

// Commas all the way: the head is the whole line.
void BM_PointEdit_PointLast(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  edit_lines(state, line_of(n, n - 1));
}
BENCHMARK(BM_PointEdit_PointLast)->Arg(1 << 20)->Arg(64 << 20);

// No point: the whole line is the tail.
void BM_PointEdit_NoPoint(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  edit_lines(state, line_of(n, n));
}
BENCHMARK(BM_PointEdit_NoPoint)->Arg(1 << 20)->Arg(64 << 20);

void BM_CopyLine(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string original = line_of(n, n / 2);
  std::string line;
  line.reserve(n + 1);
  for (auto _ : state) {
    line.assign(original);
    benchmark::DoNotOptimize(line.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_CopyLine)->Arg(1 << 20)->Arg(64 << 20);

// A head of n random symbols, one in 32 of them a comma (bench/pointedit-vs-cat's
// mix), copied afresh before each iteration (not timed) and then passed over
// by one form.
void drop_commas_by(benchmark::State& state, CommaPass form) {
  if (!text::edit_detail::runs_here(form)) {
    state.SkipWithError("not built, or not on this processor");
    return;
  }
  const auto n = static_cast<std::size_t>(state.range(0));
  std::mt19937 gen(7);
  std::string original(n, ' ');
  for (char& c : original) c = gen() % 32 == 0 ? ',' : static_cast<char>('a' + gen() % 26);
  std::string head;
  for (auto _ : state) {
    state.PauseTiming();
    head.assign(original);
    state.ResumeTiming();
    benchmark::DoNotOptimize(text::edit_detail::drop_commas(form, head.data(), n));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK_CAPTURE(drop_commas_by, Scalar, CommaPass::scalar)->Name("BM_DropCommas/Scalar")->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK_CAPTURE(drop_commas_by, Sse2, CommaPass::sse2)->Name("BM_DropCommas/Sse2")->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK_CAPTURE(drop_commas_by, Ssse3, CommaPass::ssse3)->Name("BM_DropCommas/Ssse3")->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK_CAPTURE(drop_commas_by, Simd128, CommaPass::simd128)->Name("BM_DropCommas/Simd128")->Arg(1 << 20)->Arg(64 << 20);

}  // namespace
