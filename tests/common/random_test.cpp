#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "common/random.hpp"

namespace {

using rt::Pcg32;
using rt::uniform_below;

// Words handed out in order; counts how many were asked for.
struct Words {
  std::vector<std::uint32_t> words;
  std::size_t taken = 0;
  std::uint32_t operator()() { return words.at(taken++); }
};

// The chi-square statistic's bound for `cells` - 1 degrees of freedom that a
// uniform sample exceeds with probability about 1e-9 (Wilson-Hilferty).
double chi_square_bound(int cells) {
  const double df = cells - 1;
  const double z = 6.0;
  const double c = 2.0 / (9.0 * df);
  return df * std::pow(1.0 - c + z * std::sqrt(c), 3.0);
}

double chi_square(const std::vector<long>& counts, double expected) {
  double sum = 0;
  for (const long c : counts) sum += (c - expected) * (c - expected) / expected;
  return sum;
}

TEST(Pcg32, PublishedSequence) {
  Pcg32 g(42, 54);
  const std::uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (const std::uint32_t e : expected) EXPECT_EQ(g(), e);
}

TEST(Pcg32, NeighbouringSeedsGiveUnrelatedSequences) {
  // The seeds are clock readings a few microseconds apart.
  std::set<std::uint32_t> firsts;
  for (std::uint64_t seed = 1000; seed < 1100; ++seed) {
    Pcg32 g(seed);
    firsts.insert(g());
  }
  EXPECT_EQ(firsts.size(), 100U);
}

// Over all 256 words of an 8-bit word, for every n: each value comes from
// exactly floor(256 / n) accepted words, and the other 256 mod n words are
// rejected, each of them replaced by exactly one more word.
TEST(UniformBelow, ExactlyUniformOverEveryNarrowWord) {
  for (unsigned n = 1; n <= 255; ++n) {
    std::vector<int> hits(n, 0);
    unsigned rejected = 0;
    for (unsigned x = 0; x < 256; ++x) {
      // Word x first; should it be rejected, a word that no n rejects: the
      // top word, whose product's low half is 256 - n >= 256 mod n.
      Words words{{x, 255}};
      auto next = [&] { return static_cast<std::uint8_t>(words()); };
      const std::uint8_t value = uniform_below<std::uint8_t>(static_cast<std::uint8_t>(n), next);
      ASSERT_LT(value, n);
      if (words.taken == 1) {
        ++hits[value];
      } else {
        ASSERT_EQ(words.taken, 2U) << "n " << n << " word " << x;
        ASSERT_EQ(value, n - 1) << "n " << n;  // what the top word gives
        ++rejected;
      }
    }
    EXPECT_EQ(rejected, 256 % n) << "n " << n;
    for (unsigned v = 0; v < n; ++v) ASSERT_EQ(hits[v], static_cast<int>(256 / n)) << "n " << n << " value " << v;
  }
}

TEST(UniformBelow, ExactlyUniformOverEvery16BitWord) {
  for (const unsigned n : {1U, 2U, 3U, 7U, 20U, 100U, 2000U, 40000U, 65535U}) {
    std::vector<int> hits(n, 0);
    unsigned rejected = 0;
    for (unsigned x = 0; x < 65536; ++x) {
      Words words{{x, 65535}};
      auto next = [&] { return static_cast<std::uint16_t>(words()); };
      const std::uint16_t value = uniform_below<std::uint16_t>(static_cast<std::uint16_t>(n), next);
      if (words.taken == 1) {
        ++hits[value];
      } else {
        ++rejected;
      }
    }
    EXPECT_EQ(rejected, 65536 % n) << "n " << n;
    for (unsigned v = 0; v < n; ++v) ASSERT_EQ(hits[v], static_cast<int>(65536 / n)) << "n " << n << " value " << v;
  }
}

struct Draw {
  std::uint32_t n;
  std::vector<std::uint32_t> words;
  std::uint32_t value;
  std::size_t taken;
};

void PrintTo(const Draw& d, std::ostream* os) {
  *os << "n " << d.n << " words";
  for (const auto w : d.words) *os << ' ' << w;
}

class UniformBelowWords : public ::testing::TestWithParam<Draw> {};

TEST_P(UniformBelowWords, TakesTheHighHalfOfTheProduct) {
  const Draw& d = GetParam();
  Words words{d.words};
  EXPECT_EQ(uniform_below<std::uint32_t>(d.n, words), d.value);
  EXPECT_EQ(words.taken, d.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Words32, UniformBelowWords,
    ::testing::Values(
        // The smallest and largest words map to the ends of the range.
        Draw{20, {0x0000'0001}, 0, 1}, Draw{20, {0xFFFF'FFFF}, 19, 1}, Draw{2000, {0x8000'0001}, 1000, 1},
        // 2^32 mod 20 = 16: word 0 and word 214748365 (20 times it is 2^32 + 4) are rejected,
        // words 214748364 and 214748366 (20 times them is 2^32 - 16 and 2^32 + 24) are not.
        Draw{20, {0, 0xFFFF'FFFF}, 19, 2}, Draw{20, {214748365, 1}, 0, 2},
        Draw{20, {214748365, 0, 0x8000'0001}, 10, 3}, Draw{20, {214748364}, 0, 1}, Draw{20, {214748366}, 1, 1},
        // n = 1 rejects nothing; a power of two rejects nothing, word 0 included.
        Draw{1, {0}, 0, 1}, Draw{1, {0xFFFF'FFFF}, 0, 1}, Draw{64, {0}, 0, 1}, Draw{64, {0x0400'0000}, 1, 1},
        // The largest n.
        Draw{0x7FFF'FFFF, {0xFFFF'FFFF}, 0x7FFF'FFFE, 1}, Draw{0x7FFF'FFFF, {0, 0, 2}, 0, 3}));

TEST(UniformBelow, FixedSeedIsUniformAndDrawsIndependently) {
  // Single values for three ranges, and pairs of consecutive values.
  Pcg32 g(12345);
  for (const std::uint32_t n : {20U, 100U, 2000U}) {
    const long per_cell = 500;
    std::vector<long> counts(n, 0);
    for (long k = 0; k < per_cell * static_cast<long>(n); ++k) ++counts[uniform_below(n, g)];
    EXPECT_LT(chi_square(counts, per_cell), chi_square_bound(static_cast<int>(n))) << "n " << n;
  }
  std::vector<long> pairs(400, 0);
  for (long k = 0; k < 400 * 500; ++k) {
    const std::uint32_t first = uniform_below(20U, g);
    ++pairs[first * 20 + uniform_below(20U, g)];
  }
  EXPECT_LT(chi_square(pairs, 500), chi_square_bound(400));
}

TEST(RandomBelow, ClockSeededDrawsAreUniform) {
  rt::randomize();
  for (const std::int32_t n : {20, 100, 2000}) {
    const long per_cell = 500;
    std::vector<long> counts(static_cast<std::size_t>(n), 0);
    for (long k = 0; k < per_cell * n; ++k) {
      const std::int32_t v = rt::random_below(n);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, n);
      ++counts[static_cast<std::size_t>(v)];
    }
    EXPECT_LT(chi_square(counts, per_cell), chi_square_bound(n)) << "n " << n;
  }
}

TEST(RandomBelow, NoRangeYieldsZero) {
  rt::randomize();
  EXPECT_EQ(rt::random_below(0), 0);
  EXPECT_EQ(rt::random_below(-5), 0);
  EXPECT_EQ(rt::random_below(1), 0);
}

TEST(RandomBelow, EachSeedingStartsAnotherSequence) {
  std::vector<std::int32_t> first;
  std::vector<std::int32_t> second;
  rt::randomize();
  for (int k = 0; k < 20; ++k) first.push_back(rt::random_below(1000000));
  rt::randomize();
  for (int k = 0; k < 20; ++k) second.push_back(rt::random_below(1000000));
  EXPECT_NE(first, second);
}

}  // namespace
