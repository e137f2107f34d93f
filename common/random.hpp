#pragma once
// The random generator of a program: seeded once from the clock, then one
// uniformly distributed integer per call.
//
//   randomize();                  // the program's first step
//   A[i][j] = 10 - random_below(20);
//
// The pieces underneath, the word generator and the reduction of its words
// to a range, are here as well so that each can be checked on its own.

#include <cstdint>
#include <type_traits>

namespace rt {

// Seeds the program's generator from the clock (platform::clock_seed()).
// Called once, first.
void randomize();

// One draw: an integer from 0 to n - 1, each with the same probability.
// Yields 0, drawing nothing, when n is not positive.
std::int32_t random_below(std::int32_t n);

// A permuted congruential generator: a 64-bit linear congruential state,
// each 32-bit output a rotated xorshift of the state before the step.
class Pcg32 {
 public:
  static constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
  static constexpr std::uint64_t kStream = 0xda3e39cb94b95bdbULL;

  explicit constexpr Pcg32(std::uint64_t seed = 0, std::uint64_t stream = kStream) : inc_((stream << 1) | 1) {
    step();
    state_ += seed;
    step();
  }

  constexpr std::uint32_t operator()() {
    const std::uint64_t old = state_;
    step();
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rot = static_cast<std::uint32_t>(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
  }

 private:
  constexpr void step() { state_ = state_ * kMultiplier + inc_; }

  std::uint64_t state_ = 0;
  std::uint64_t inc_;
};

// Maps uniformly distributed words onto 0 to n - 1 uniformly (n at least 1):
// the word times n, as a fixed-point fraction, gives the value in its high
// half; the few words whose low half falls below 2^w mod n are the ones that
// would favour some values, and are replaced by the next word from `next`.
// Written for any unsigned word width so that a narrow one can be checked
// over all of its words.
template <class Word, class Source>
Word uniform_below(Word n, Source& next) {
  static_assert(std::is_unsigned_v<Word> && sizeof(Word) <= 4);
  using Wide = std::conditional_t<(sizeof(Word) < 4), std::uint32_t, std::uint64_t>;
  constexpr int kBits = 8 * sizeof(Word);
  Wide product = static_cast<Wide>(static_cast<Word>(next())) * n;
  auto low = static_cast<Word>(product);
  if (low < n) {
    // 2^w mod n, computed in the word's own arithmetic.
    const auto threshold = static_cast<Word>(static_cast<Word>(static_cast<Word>(0) - n) % n);
    while (low < threshold) {
      product = static_cast<Wide>(static_cast<Word>(next())) * n;
      low = static_cast<Word>(product);
    }
  }
  return static_cast<Word>(product >> kBits);
}

}  // namespace rt
