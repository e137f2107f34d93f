#include "common/random.hpp"

#include <ctime>
#include <sys/times.h>
#include <unistd.h>

namespace rt {
namespace {

Pcg32 generator;

// The generator's words, one per call, for uniform_below.
std::uint32_t next_word() { return generator(); }

}  // namespace

std::uint32_t clock_seed() {
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC, &now) == 0) {
    const auto nanoseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000000000U + static_cast<std::uint64_t>(now.tv_nsec);
    return static_cast<std::uint32_t>(nanoseconds);
  }
  // Clock ticks since system start, in milliseconds.
  tms unused{};
  const clock_t ticks = ::times(&unused);
  const long per_second = ::sysconf(_SC_CLK_TCK);
  if (ticks == static_cast<clock_t>(-1) || per_second <= 0) return 0;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) * 1000U / static_cast<std::uint64_t>(per_second));
}

void randomize() { generator = Pcg32(clock_seed()); }

std::int32_t random_below(std::int32_t n) {
  if (n <= 0) return 0;
  return static_cast<std::int32_t>(uniform_below(static_cast<std::uint32_t>(n), next_word));
}

}  // namespace rt
