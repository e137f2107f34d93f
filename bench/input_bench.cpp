// The input side of the console dialogue on large inputs: read integer and
// read real as the read statements do them (skip blanks, cut the word,
// parse, skip line), the parsers alone on words already cut, and read line
// on one long line.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/source.hpp"
#include "common/extended.hpp"
#include "common/input.hpp"
#include "common/read_number.hpp"

namespace {

constexpr std::size_t kAnswers = 1 << 20;

// Integer answers in every form the grammar has, one per line; some lines
// carry words after the answer and some end with CR LF.
std::vector<std::string> integer_words() {
  auto gen = bench::generator();
  std::uniform_int_distribution<std::int64_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int> small(0, 9999);
  std::uniform_int_distribution<int> form(0, 9);
  std::vector<std::string> words;
  words.reserve(kAnswers);
  char hex[16];
  for (std::size_t i = 0; i < kAnswers; ++i) {
    const auto v = any(gen);
    switch (form(gen)) {
      case 0:
        std::snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(v));
        words.emplace_back(hex);
        break;
      case 1:
        std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(v));
        words.emplace_back(hex);
        break;
      case 2:
      {
        std::string word(1, '+');
        word += std::to_string(small(gen));
        words.push_back(word);
        break;
      }
      case 3:
      case 4:
        words.push_back(std::to_string(small(gen)));
        break;
      default:
        words.push_back(std::to_string(v));
    }
  }
  return words;
}

std::vector<std::string> real_words() {
  auto gen = bench::generator();
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-300, 300);
  std::uniform_int_distribution<int> form(0, 5);
  std::vector<std::string> words;
  words.reserve(kAnswers);
  char text[64];
  for (std::size_t i = 0; i < kAnswers; ++i) {
    switch (form(gen)) {
      case 0:
        std::snprintf(text, sizeof text, "%.17e", unit(gen) * 10);
        break;
      case 1:
        std::snprintf(text, sizeof text, "%.6e", std::ldexp(unit(gen), exponent(gen)));
        break;
      case 2:
        std::snprintf(text, sizeof text, "%.3f", unit(gen) * 1000);
        break;
      case 3:
        std::snprintf(text, sizeof text, "%dE%d", static_cast<int>(unit(gen) * 100), exponent(gen));
        break;
      default:
        std::snprintf(text, sizeof text, "%.15g", unit(gen) * 100);
    }
    words.emplace_back(text);
  }
  return words;
}

// The answers as an input text: one per line, with blanks in front of some,
// words after some and CR LF at the end of some.
std::string answer_lines(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i % 7 == 0) text += "  ";
    text += words[i];
    if (i % 5 == 0) text += " and the rest";
    text += i % 3 == 0 ? "\r\n" : "\n";
  }
  return text;
}

void BM_ReadInteger(benchmark::State& state) {
  const bench::MemoryFile file(answer_lines(integer_words()));
  std::int64_t sum = 0;
  for (auto _ : state) {
    file.rewind();
    rt::Input in;
    while (in.skip_blanks()) {
      const rt::Result<std::int32_t> r = rt::parse_integer(in.word(32));
      in.skip_line();
      sum += r.value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kAnswers));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadInteger)->Unit(benchmark::kMillisecond);

void BM_ParseInteger(benchmark::State& state) {
  const std::vector<std::string> words = integer_words();
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (const std::string& w : words) sum += rt::parse_integer(w).value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_ParseInteger)->Unit(benchmark::kMillisecond);

void BM_ReadReal(benchmark::State& state) {
  const bench::MemoryFile file(answer_lines(real_words()));
  double sum = 0;
  for (auto _ : state) {
    file.rewind();
    rt::Input in;
    while (in.skip_blanks()) {
      const rt::Result<rt::Extended> r = rt::parse_real(in.word(64));
      in.skip_line();
      const rt::Result<double> stored = rt::round_to_double(r.value);
      if (stored.ok()) sum += stored.value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kAnswers));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadReal)->Unit(benchmark::kMillisecond);

void BM_ParseReal(benchmark::State& state) {
  const std::vector<std::string> words = real_words();
  for (auto _ : state) {
    for (const std::string& w : words) {
      const rt::Result<rt::Extended> r = rt::parse_real(w);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_ParseReal)->Unit(benchmark::kMillisecond);

// One line of state.range(0) bytes read whole: the input side of pointedit.
void BM_ReadLine(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::string text;
  text.reserve(n + 2);
  while (text.size() < n) text += "12,345.67;3a3b,3c";
  text.resize(n);
  text += "\r\n";
  const bench::MemoryFile file(text);
  for (auto _ : state) {
    file.rewind();
    rt::Input in;
    rt::Line line;
    in.read_line(line);
    in.skip_line();
    benchmark::DoNotOptimize(line.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadLine)->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
