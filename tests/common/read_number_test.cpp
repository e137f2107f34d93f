/*
 * Checks the reading of integers and reals against tables of words and against independent
 * computations. Integers go straight from word to int32; reals go from word to an Extended value
 * and, through read_and_store, on to a double, where a fault code shows an overflow. Extended
 * values are compared bit for bit by has_bits, with exact integer arithmetic for powers of ten and
 * with the x87 unit where there is one. Stored doubles are compared with strtod, within one ulp or
 * for equality. Random words come from generators with fixed seeds.
 */
#include "common/read_number.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/extended.hpp"
#include "support/x87.hpp"

namespace {

// ---------------------------------------------------------- parse_integer

struct Case {
  const char* word;
  bool ok;
  std::int32_t value;
};

// GoogleTest finds this by argument-dependent lookup and shows the word for a failing parameter
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.word << '"'; }

class ParseInteger : public ::testing::TestWithParam<Case> {};

TEST_P(ParseInteger, Reads) {
  const Case& c = GetParam();
  const rt::Result<std::int32_t> r = rt::parse_integer(c.word);
  EXPECT_EQ(r.ok(), c.ok) << c.word;
  if (c.ok) {
    EXPECT_EQ(r.value, c.value) << c.word;
  } else {
    // A rejected word must give the fault and a value of 0, not the digits read before the bad
    // character: "12abc" may not yield 12.
    EXPECT_EQ(r.fault, rt::Fault::malformed_number) << c.word;
    EXPECT_EQ(r.value, 0) << c.word;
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
      w = std::to_string(v);
      if (gen() % 4 == 0 && v >= 0) w = "+" + w;
    } else if (i % 3 == 1) {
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
    const bool all_digits = !digits.empty() && digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string_view::npos;
    if (all_digits) {
      std::uint64_t v = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
      if (ec == std::errc() && p == digits.data() + digits.size()) {
        if (hex && v <= 0xFFFFFFFFull) {
          ok = true;
          std::uint32_t pattern = static_cast<std::uint32_t>(v);
          // Hex digits name a bit pattern, not a magnitude: "$FFFFFFFF" is -1, and its negation
          // modulo 2^32 is 1.
          if (negative) pattern = 0u - pattern;
          expect = static_cast<std::int32_t>(pattern);
        } else if (!hex) {
          const std::int64_t sv = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
          if (v <= 4294967296ull && sv >= INT32_MIN && sv <= INT32_MAX) {
            ok = true;
            expect = sv;
          }
        }
      }
    }
    const rt::Result<std::int32_t> r = rt::parse_integer(w);
    ASSERT_EQ(r.ok(), ok) << w;
    if (ok) {
      ASSERT_EQ(r.value, expect) << w;
    }
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// got is want or one of its two neighbours, with the same sign bit.
::testing::AssertionResult within_one_ulp(double got, double want) {
  // The neighbour of infinity is DBL_MAX, so either passes for the other here; a NaN fails both
  // comparisons. The sign bits are compared separately because -0.0 equals 0.0, and because the
  // neighbours of zero lie on both sides of it.
  const bool near = got >= std::nextafter(want, -kInf) &&
                    got <= std::nextafter(want, kInf);
  if (near && std::signbit(got) == std::signbit(want)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << std::hexfloat << got << " is not within one ulp of " << want;
}

// Parse, then store into a double: the code of the store's fault, 0 for none.
struct Stored {
  bool ok;
  double value;
  int code;
};

Stored read_and_store(std::string_view word) {
  const rt::Result<rt::Extended> r = rt::parse_real(word);
  // The code starts at -1, which no store has set, so a word that failed to parse matches neither
  // 0 nor 205.
  Stored s{r.ok(), 0.0, -1};
  if (r.ok()) {
    const rt::Result<double> stored = rt::round_to_double(r.value);
    s.value = stored.value;
    s.code = rt::code_of(stored.fault);
  }
  return s;
}

// ------------------------------------------------------------- parse_real

struct ParseCase {
  std::string word;
  double stored;  // the double after round_to_double; exact for 0 and Inf
  // 205 when a finite extended value is too large for a double; 0 when the parsed value was
  // already infinite.
  int code;
};

// Must stay above kParseCases, whose entries are built from it: objects in one file are
// initialised in the order of their definitions.
const std::string kDigits64 = "1234567890123456789012345678901234567890123456789012345678901234";

// The rows for large exponents tell two kinds of infinity apart. Up to a power of 5119 the parsed
// value stays finite and the store overflows with 205; from 5120 on it is infinite already and
// stores with code 0. The power counts the digits after the point, so "0.1e5120" is 1e5119 and
// gives 205.
const ParseCase kParseCases[] = {
    {"0", 0.0, 0},
    {"100", 100.0, 0},
    {"-2.5e-1", -0.25, 0},
    {"+1.5E+2", 150.0, 0},
    {"5e3", 5000.0, 0},
    {"5.", 5.0, 0},
    {".5", 0.5, 0},
    {"-.5e1", -5.0, 0},
    {"1.2", 1.2, 0},
    {".", 0.0, 0},
    {"+.", 0.0, 0},
    {"-.", -0.0, 0},
    {".e5", 0.0, 0},
    {"-.E-5", -0.0, 0},
    {"-0", -0.0, 0},
    {"0.0000000001e10", 1.0, 0},
    {"1e000000000000000000000000000000000000000000000000000000000003", 1000.0, 0},
    {"1e300", 1e300, 0},
    {"1e-320", 1e-320, 0},  // subnormal, silently
    {"1e-400", 0.0, 0},
    {"-1e-400", -0.0, 0},
    {"1.7976931348623157e308", DBL_MAX, 0},
    {"1.7976931348623158e308", DBL_MAX, 0},  // just below the halfway point
    {"1.7976931348623159e308", kInf, 205},   // just above it
    {"1e309", kInf, 205},
    {"-1e309", -kInf, 205},
    {"1e9999", kInf, 0},
    {"-1e9999", -kInf, 0},
    {"1e450", kInf, 205},  // finite in extended precision
    {"1e4932", kInf, 205},
    {"-1e5119", -kInf, 205},  // past the extended range, below the limit
    {kDigits64 + "e4900", kInf, 205},
    {"0.1e5120", kInf, 205},
    {"1e5120", kInf, 0},
    {"-1e5120", -kInf, 0},
    {"1e-4950", 0.0, 0},
    {"1e-5119", 0.0, 0},
    {"1e99999999999999999999999999999999999999", kInf, 0},
    {"1e-9999", 0.0, 0},
    {"-1e-9999", -0.0, 0},
    {"-1e-99999999999999999999999999999999999", -0.0, 0},
    {"0e9999", 0.0, 0},
    {"-0e9999", -0.0, 0},
    {"000.000e99999999999", 0.0, 0},
    {kDigits64, 1.234567890123456789012345678901234567890123456789012345678901234e63, 0},
    {"." + kDigits64.substr(1), 0.234567890123456789012345678901234567890123456789012345678901234, 0},
};

TEST(ParseReal, AcceptsWordsOfTheGrammar) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(std::string(c.word));
    const Stored s = read_and_store(c.word);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.code, c.code);
    // Compared exactly, since within_one_ulp would take the smallest subnormal for 0 and DBL_MAX
    // for infinity.
    if (c.stored == 0.0 || std::isinf(c.stored)) {
      EXPECT_EQ(s.value, c.stored);
      EXPECT_EQ(std::signbit(s.value), std::signbit(c.stored));
    } else {
      EXPECT_TRUE(within_one_ulp(s.value, c.stored));
    }
  }
}

::testing::AssertionResult has_bits(const rt::Result<rt::Extended>& r, std::uint16_t sign_exponent,
                                    std::uint64_t significand) {
  if (!r.ok()) return ::testing::AssertionFailure() << "fault " << rt::code_of(r.fault);
  // The first word holds the sign in its top bit and the exponent plus 0x3FFF below it; the
  // significand keeps its leading one explicit. For 1e27 the word is 0x4058, an exponent of 89, as
  // 2^89 <= 10^27 < 2^90. Comparing bits also tells -0 from 0.
  if (r.value.sign_exponent() == sign_exponent && r.value.significand() == significand) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hex << r.value.sign_exponent() << ':' << r.value.significand()
                                       << " is not " << sign_exponent << ':' << significand;
}

// The extended values themselves, as sign and exponent word and significand.
TEST(ParseReal, ValueIsBuiltFromExactPowersOfTen) {
  // 10^27 is the largest power of ten a 64-bit significand holds exactly.
  EXPECT_TRUE(has_bits(rt::parse_real("1e27"), 0x4058, 0xCECB8F27F4200F3A));
  EXPECT_TRUE(has_bits(rt::parse_real("1e-27"), 0x3FA5, 0x9E74D1B791E07E48));  // 1 / 10^27, rounded
  EXPECT_TRUE(has_bits(rt::parse_real("123.456e1"), 0x4009, 0x9A51EB851EB851EC));  // 123456 / 100
  // The zeros add nothing to the mantissa, so this is 3 / 10^27 with a single rounding.
  EXPECT_TRUE(has_bits(rt::parse_real("-0.000000000000000000000000003"), 0xBFA6, 0xEDAF3A935AD0BD6D));
  // 19 digits stay exact in extended precision, where a double loses them.
  EXPECT_TRUE(has_bits(rt::parse_real("9007199254740993"), 0x4034, 0x8000000000000400));
  // Below 2^64, so the digits are held exactly: the significand is the number itself shifted left
  // by 3, its exponent being 60.
  EXPECT_TRUE(has_bits(rt::parse_real("1234567890123456789"), 0x403B, 0x891087A3EF4C08A8));
  // Where the digits pass 2^64 the steps round: ties to even.
  EXPECT_TRUE(has_bits(rt::parse_real("18446744073709551615"), 0x403E, 0xFFFFFFFFFFFFFFFF));
  EXPECT_TRUE(has_bits(rt::parse_real("18446744073709551616"), 0x403F, 0x8000000000000000));
  // Above 2^64 the representable values are 2 apart. 2^64 + 1 lies halfway and goes down to the
  // even significand.
  EXPECT_TRUE(has_bits(rt::parse_real("18446744073709551617"), 0x403F, 0x8000000000000000));
  EXPECT_TRUE(has_bits(rt::parse_real("1844674407370955161.9"), 0x403B, 0xCCCCCCCCCCCCCCD0));  // (2^64 + 4) / 10
  // 2^64 + 3 is halfway too, between significands ending in 1 and 2, and goes up to 2^64 + 4.
  EXPECT_TRUE(has_bits(rt::parse_real("18446744073709551619"), 0x403F, 0x8000000000000002));
  EXPECT_TRUE(has_bits(rt::parse_real("184467440737095516190"), 0x4042, 0xA000000000000002));
}

// 10^k computed exactly, in 32-bit limbs, and rounded to 64 bits, ties to
// even: the bits "1e<k>" must read as, for every power up to the last in
// the extended range. "1e4933" is past it.
TEST(ParseReal, EveryPowerOfTenIsTheNearestExtendedValue) {
  std::vector<std::uint32_t> limbs{1};  // 10^k, lowest limb first
  for (int k = 0; k <= 4932; ++k) {
    const int top = std::bit_width(limbs.back());
    // Relies on the top limb being nonzero, which holds from the initial 1 onwards because a carry
    // is appended only when it is not 0.
    const int bits = static_cast<int>(limbs.size() - 1) * 32 + top;
    auto bit = [&limbs](int i) { return (limbs[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1; };
    std::uint64_t significand = 0;
    for (int i = bits - 1; i >= std::max(bits - 64, 0); --i) significand = significand << 1 | bit(i);
    // Moves the leading one to bit 63. For k = 1 the number 10 has 4 bits, is shifted by 60 to
    // 0xA000000000000000 and has the exponent 3.
    if (bits < 64) significand <<= 64 - bits;
    int exponent = bits - 1;
    if (bits > 64) {
      // half is the first bit below the 64 kept, and sticky tells whether anything lies below
      // that; half without sticky is an exact tie.
      const bool half = bit(bits - 65) != 0;
      bool sticky = false;
      for (int i = bits - 66; i >= 0 && !sticky; --i) sticky = bit(i) != 0;
      // The increment comes last in the condition, so it happens only when rounding up is due. A
      // significand of all ones then wraps to 0, meaning 2^64, which is put back as 2^63 with the
      // exponent one higher.
      if (half && (sticky || (significand & 1) != 0) && ++significand == 0) {
        significand = std::uint64_t{1} << 63;
        ++exponent;
      }
    }
    ASSERT_TRUE(has_bits(rt::parse_real("1e" + std::to_string(k)), static_cast<std::uint16_t>(0x3FFF + exponent),
                         significand))
        << "10^" << k;
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t v = std::uint64_t{limb} * 10 + carry;
      limb = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  // Past the range, yet not infinity: the largest finite value is expected, which a later store
  // into a double reports as 205.
  EXPECT_TRUE(has_bits(rt::parse_real("1e4933"), 0x7FFE, 0xFFFFFFFFFFFFFFFF));
}

TEST(ParseReal, ZerosInfinitiesAndTheLargestValue) {
  EXPECT_TRUE(has_bits(rt::parse_real("0e9999"), 0x0000, 0));
  EXPECT_TRUE(has_bits(rt::parse_real("-0e9999"), 0x8000, 0));
  EXPECT_TRUE(has_bits(rt::parse_real("-1e-5120"), 0x8000, 0));
  EXPECT_TRUE(has_bits(rt::parse_real("1e-5119"), 0x0000, 0));  // 1 / inf
  EXPECT_TRUE(has_bits(rt::parse_real("1e5120"), 0x7FFF, 0x8000000000000000));
  EXPECT_TRUE(has_bits(rt::parse_real("-1e5120"), 0xFFFF, 0x8000000000000000));
  EXPECT_TRUE(has_bits(rt::parse_real("1e5000"), 0x7FFE, 0xFFFFFFFFFFFFFFFF));
  EXPECT_TRUE(has_bits(rt::parse_real("-1e4933"), 0xFFFE, 0xFFFFFFFFFFFFFFFF));
  EXPECT_TRUE(has_bits(rt::parse_real("1e4932"), 0x7FFE, 0xD72CB2A95C7EF6CD));  // still in range
}

TEST(ParseReal, RejectsEverythingElse) {
  // Words that strtod would take, such as "inf", "nan" and "0x10", are outside this grammar. So is
  // "e5", although ".e5" reads as 0: the point is what makes the difference. The last word carries
  // its length because a C string would end before its zero byte.
  const std::string_view words[] = {
      "",     "+",     "-",     "1,5",   "1e",   "1e+",   "1e-",  "0x10",
      "$10",  "x10",   "inf",   "-inf",  "nan",  "NaN",   "1.2.3", "--1",
      "+-1",  "-+1",   "e5",    "+e5",   "-E5",  "1e5.",  "1e5e5", "1e1.5",
      "1.5f", "1d5",   "1 ",    " 1",    "1_000", "\xff", "1\xb2", "12a",
      std::string_view("1\0", 2),
  };
  for (std::string_view w : words) {
    SCOPED_TRACE(std::string(w));
    const rt::Result<rt::Extended> r = rt::parse_real(w);
    EXPECT_EQ(r.fault, rt::Fault::malformed_number);
    EXPECT_EQ(r.value.sign_exponent(), 0);
    EXPECT_EQ(r.value.significand(), 0u);
  }
}

// A word of the grammar with an exponent from -max_exponent to max_exponent,
// if any.
std::string random_word(std::mt19937_64& gen, int max_exponent = 350) {
  // The standard does not fix the algorithm of uniform_int_distribution, so the same seed may give
  // other words with another standard library.
  auto pick = [&gen](int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(gen);
  };
  std::string w;
  const int sign = pick(3);
  if (sign == 1) w += '+';
  if (sign == 2) w += '-';
  const int before = pick(21);
  const int after = pick(3) == 0 ? -1 : pick(21);  // -1: no point
  // Guarantees a digit. parse_real reads "-." as -0, but strtod converts nothing there and returns
  // +0, so the sign check would fail.
  if (before == 0 && after <= 0) w += '0';
  // Leading digits are often zeros, so small mantissas come up too.
  const bool zeros_first = pick(4) == 0;
  for (int i = 0; i < before; ++i) {
    w += static_cast<char>('0' + (zeros_first && i < before / 2 ? 0 : pick(10)));
  }
  if (after >= 0) {
    w += '.';
    for (int i = 0; i < after; ++i) w += static_cast<char>('0' + pick(10));
  }
  if (pick(4) != 0) {
    w += pick(2) == 0 ? 'e' : 'E';
    // Spans -max_exponent to max_exponent evenly: with 350, pick(701) - 350.
    const int e = pick(2 * max_exponent + 1) - max_exponent;
    if (e >= 0 && pick(2) == 0) w += '+';
    w += std::to_string(e);
  }
  return w;
}

TEST(ParseReal, StoredValueIsWithinOneUlpOfCorrectRounding) {
  std::mt19937_64 gen(20240611);
  for (int n = 0; n < 300000; ++n) {
    const std::string w = random_word(gen);
    const double want = std::strtod(w.c_str(), nullptr);
    const Stored s = read_and_store(w);
    ASSERT_TRUE(s.ok) << w;
    ASSERT_TRUE(within_one_ulp(s.value, want)) << w;
    // With at most 20 digits before the point and exponents up to 350, no word comes near the
    // power 5120, so an infinity here must come from the store and carry 205.
    ASSERT_EQ(s.code, std::isinf(s.value) ? 205 : 0) << w;
  }
}

// Long answers of 17 to 20 digits whose value lies among the normal
// doubles store as the correctly rounded double, save where the rule's own
// roundings decide otherwise: the extended value has up to three of them
// (the mantissa past 2^64, the power, the product or quotient), so it may
// land on, or two units from, a point halfway between two doubles and then
// round the other way.
TEST(ParseReal, LongAnswersStoreAsTheCorrectlyRoundedDouble) {
  EXPECT_EQ(read_and_store("37233106324274633e-33").value, std::strtod("37233106324274633e-33", nullptr));
  std::mt19937_64 gen(1720);
  // Counts the words passed over, so that the exception cannot swallow the test: 5 of 2048
  // patterns make about 732 of 300000 words, under the 1500 allowed below.
  int halfway = 0;
  for (int n = 0; n < 300000; ++n) {
    const int digits = 17 + static_cast<int>(gen() % 4);
    std::string w(1, static_cast<char>('1' + gen() % 9));
    for (int i = 1; i < digits; ++i) w += static_cast<char>('0' + gen() % 10);
    // Taking digits off the exponent puts the value between 10^-301 and 10^300 whatever the
    // length, clear of overflow and of subnormals.
    w += 'e' + std::to_string(static_cast<int>(gen() % 601) - 300 - digits);
    const rt::Extended x = rt::parse_real(w).value;
    // A double keeps 53 of the 64 significand bits. These are the 11 it drops, and 0x400 is
    // exactly half a unit of the double.
    const int below_double = static_cast<int>(x.significand() & 0x7FF);
    if (std::abs(below_double - 0x400) <= 2) {
      ++halfway;
      continue;
    }
    ASSERT_EQ(read_and_store(w).value, std::strtod(w.c_str(), nullptr)) << w;
  }
  // Five patterns of the eleven bits below a double's are passed over.
  EXPECT_LT(halfway, 300000 / 200);
}

#if RT_HAVE_X87

// A word of the grammar built on the x87 unit: its sign, its digits and its
// power of ten (the exponent, stopped far past the limits, less the digits
// after the point).
long double x87_parse(std::string_view word) {
  // The word must be one parse_real accepts: nothing is validated here, and an empty word would be
  // read out of bounds.
  std::size_t i = 0;
  const bool negative = word[0] == '-';
  if (word[0] == '+' || word[0] == '-') ++i;
  std::string digits;
  bool fraction = false;
  long long after_point = 0;
  for (; i < word.size() && word[i] != 'e' && word[i] != 'E'; ++i) {
    if (word[i] == '.') {
      fraction = true;
    } else {
      digits += word[i];
      // For "12.5e3" the digits are "125" and one is after the point, so the result is 125 * 10^(3
      // - 1).
      if (fraction) ++after_point;
    }
  }
  long long exponent = 0;
  bool exponent_negative = false;
  if (i < word.size()) {
    ++i;
    if (word[i] == '+' || word[i] == '-') exponent_negative = word[i++] == '-';
    // The cap keeps exponents of dozens of digits from overflowing, and is still far past the
    // limits once the few digits after the point are taken off.
    for (; i < word.size(); ++i) exponent = std::min(exponent * 10 + (word[i] - '0'), 1000000LL);
  }
  if (exponent_negative) exponent = -exponent;
  return support::x87_real(negative, digits, exponent - after_point);
}

#endif

TEST(ParseReal, ValuesAreTheX87UnitsBitForBit) {
  // The skip leaves the test at run time; the #if is needed as well, since x87_parse is not
  // defined without the unit.
  if (!support::kHaveX87) GTEST_SKIP() << "no x87 80-bit long double to compare with";
#if RT_HAVE_X87
  std::vector<std::string> words;
  for (const ParseCase& c : kParseCases) words.push_back(c.word);
  std::mt19937_64 gen(4933);
  // Alternates between exponents around the range of a double and exponents up to 5200 either way,
  // which cross both the extended range and the limit of 5120.
  for (int n = 0; n < 200000; ++n) words.push_back(random_word(gen, n % 2 == 0 ? 400 : 5200));
  for (const std::string& w : words) {
    const rt::Result<rt::Extended> r = rt::parse_real(w);
    ASSERT_TRUE(r.ok()) << w;
    const rt::Extended want = support::from_x87(x87_parse(w));
    // No tolerance here: every rounding step on the way must match the unit's, not just the final
    // value to within an ulp.
    ASSERT_TRUE(has_bits(r, want.sign_exponent(), want.significand())) << w;
  }
#endif
}

}  // namespace
