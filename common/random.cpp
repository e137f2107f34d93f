#include "common/random.hpp"

#include "common/platform.hpp"

namespace rt {
namespace {

Pcg32 generator;

// The generator's words, one per call, for uniform_below.
std::uint32_t next_word() { return generator(); }

}  // namespace

void randomize() { generator = Pcg32(platform::clock_seed()); }

std::int32_t random_below(std::int32_t n) {
  if (n <= 0) return 0;
  return static_cast<std::int32_t>(uniform_below(static_cast<std::uint32_t>(n), next_word));
}

}  // namespace rt
