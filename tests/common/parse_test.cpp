/*
 * Pins down how rt::parse_integer reads a word, with a table of hand-picked words and a run of
 * generated ones. The table gives the verdict and value for each word, and the parameterised test
 * runs once per row. The generated run builds 200000 words in three styles, reads each a second
 * time with a small reference based on std::from_chars, and requires the two readings to agree.
 * Together they fix the grammar: an optional sign, then decimal digits within the int32 range or a
 * hex prefix with a pattern of at most 32 bits.
 */
#include "common/parse.hpp"

#include <charconv>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

struct Case {
  const char* word;
  bool ok;
  std::int32_t value;
};

class ParseInteger : public ::testing::TestWithParam<Case> {};

TEST_P(ParseInteger, Reads) {
  const Case& c = GetParam();
  const rt::IntegerResult r = rt::parse_integer(c.word);
  EXPECT_EQ(r.ok, c.ok) << c.word;
  // The 0 in the rows of rejected words is a filler; the value is compared for accepted words
  // alone.
  if (c.ok) {
    EXPECT_EQ(r.value, c.value) << c.word;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Words, ParseInteger,
    ::testing::Values(
        Case{"0", true, 0}, Case{"7", true, 7}, Case{"+250", true, 250}, Case{"-0", true, 0},
        Case{"2147483647", true, 2147483647}, Case{"-2147483648", true, INT32_MIN},
        Case{"00000000000000000000000000000042", true, 42},
        Case{"2147483648", false, 0}, Case{"-2147483649", false, 0}, Case{"99999999999999999999", false, 0},
        Case{"$FF", true, 255}, Case{"$ff", true, 255}, Case{"x1F", true, 31}, Case{"X1f", true, 31},
        Case{"0x1f", true, 31}, Case{"0X1F", true, 31}, Case{"$FFFFFFFF", true, -1},
        Case{"$7FFFFFFF", true, INT32_MAX}, Case{"$80000000", true, INT32_MIN},
        Case{"-$FFFFFFFF", true, 1}, Case{"-$80000000", true, INT32_MIN}, Case{"-0x10", true, -16},
        Case{"+$10", true, 16}, Case{"$000000000FF", true, 255},
        Case{"$100000000", false, 0}, Case{"$", false, 0}, Case{"0x", false, 0}, Case{"x", false, 0},
        Case{"-$", false, 0}, Case{"$G", false, 0}, Case{"0xx1", false, 0}, Case{"$-1", false, 0},
        Case{"", false, 0}, Case{"+", false, 0}, Case{"-", false, 0}, Case{"+-1", false, 0},
        Case{"--1", false, 0}, Case{"12.5", false, 0}, Case{"12abc", false, 0}, Case{"7x", false, 0},
        Case{"1,5", false, 0}, Case{"1e3", false, 0}, Case{"0$1", false, 0}, Case{"00x1", false, 0},
        Case{"1 2", false, 0}));

// Against an independent reading on many generated words.
TEST(ParseIntegerGenerated, MatchesReference) {
  std::mt19937_64 gen(12345);
  const std::string alphabet = "0123456789+-$xXabcdefABCDEFg.";
  for (int i = 0; i < 200000; ++i) {
    std::string w;
    if (i % 3 == 0) {
      // Mostly decimal numbers around the range limits.
      const std::int64_t v = static_cast<std::int64_t>(gen() % 8589934592ull) - 4294967296ll;
      // v runs from -2^32 to 2^32 - 1, twice the int32 range, so about half of these words must be
      // rejected.
      w = std::to_string(v);
      if (gen() % 4 == 0 && v >= 0) w = "+" + w;
    } else if (i % 3 == 1) {
      // Values reach past 2^32, so about half have nine hex digits and must be rejected.
      const std::uint64_t v = gen() % 0x1FFFFFFFFull;
      char buf[32];
      const char* prefixes[] = {"$", "x", "X", "0x", "0X"};
      auto end = std::to_chars(buf, buf + sizeof buf, v, 16).ptr;
      w = std::string(gen() % 2 ? "-" : "") + prefixes[gen() % 5] + std::string(buf, end);
    } else {
      const std::size_t n = gen() % 12;
      for (std::size_t k = 0; k < n; ++k) w += alphabet[gen() % alphabet.size()];
    }

    // Reference: sign, then decimal via from_chars, or a hex pattern.
    bool ok = false;
    std::int64_t expect = 0;
    std::string_view s = w;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
      negative = s[0] == '-';
      s.remove_prefix(1);
    }
    std::string_view digits;
    bool hex = false;
    if (s.starts_with("$") || s.starts_with("x") || s.starts_with("X")) {
      hex = true;
      digits = s.substr(1);
    } else if (s.starts_with("0x") || s.starts_with("0X")) {
      hex = true;
      digits = s.substr(2);
    } else {
      digits = s;
    }
    // A bare prefix or sign, as in "$" or "+", leaves no digits and ends here as rejected.
    const bool all_digits = !digits.empty() && digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string_view::npos;
    if (all_digits) {
      std::uint64_t v = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
      if (ec == std::errc() && p == digits.data() + digits.size()) {
        if (hex && v <= 0xFFFFFFFFull) {
          ok = true;
          std::uint32_t pattern = static_cast<std::uint32_t>(v);
          // Negation wraps modulo 2^32, so "-$FFFFFFFF" reads as 1 and "-$80000000" stays
          // INT32_MIN.
          if (negative) pattern = 0u - pattern;
          expect = static_cast<std::int32_t>(pattern);
        } else if (!hex) {
          const std::int64_t sv = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
          // The bound on v itself keeps out a value whose cast wrapped into range: 2^64 - 1 would
          // turn into -1.
          if (v <= 4294967296ull && sv >= INT32_MIN && sv <= INT32_MAX) {
            ok = true;
            expect = sv;
          }
        }
      }
    }
    const rt::IntegerResult r = rt::parse_integer(w);
    ASSERT_EQ(r.ok, ok) << w;
    if (ok) {
      ASSERT_EQ(r.value, expect) << w;
    }
  }
}

}  // namespace
