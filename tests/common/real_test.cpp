#include "common/real.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// got is want or one of its two neighbours, with the same sign bit.
::testing::AssertionResult within_one_ulp(double got, double want) {
  const bool near = got >= std::nextafter(want, -kInf) &&
                    got <= std::nextafter(want, kInf);
  if (near && std::signbit(got) == std::signbit(want)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << std::hexfloat << got << " is not within one ulp of " << want;
}

// Parse, then store into a double.
struct Stored {
  bool ok;
  double value;
  int code;
};

Stored read_and_store(std::string_view word) {
  const rt::RealResult r = rt::parse_real(word);
  Stored s{r.ok, 0.0, -1};
  if (r.ok) s.code = rt::store_double(r.value, &s.value);
  return s;
}

// ------------------------------------------------------------- parse_real

struct ParseCase {
  std::string word;
  double stored;  // the double after store_double; exact for 0 and Inf
  int code;
};

TEST(ParseReal, AcceptsWordsOfTheGrammar) {
  const std::string digits64 =
      "1234567890123456789012345678901234567890123456789012345678901234";
  const ParseCase cases[] = {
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
      {digits64 + "e4900", kInf, 205},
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
      {digits64, 1.234567890123456789012345678901234567890123456789012345678901234e63, 0},
      {"." + digits64.substr(1), 0.234567890123456789012345678901234567890123456789012345678901234, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(std::string(c.word));
    const Stored s = read_and_store(c.word);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.code, c.code);
    if (c.stored == 0.0 || std::isinf(c.stored)) {
      EXPECT_EQ(s.value, c.stored);
      EXPECT_EQ(std::signbit(s.value), std::signbit(c.stored));
    } else {
      EXPECT_TRUE(within_one_ulp(s.value, c.stored));
    }
  }
}

TEST(ParseReal, ValueIsBuiltFromExactPowersOfTen) {
  // 10^27 is the largest power of ten a 64-bit significand holds exactly.
  EXPECT_EQ(rt::parse_real("1e27").value, 1e27L);
  EXPECT_EQ(rt::parse_real("1e-27").value, 1e-27L);
  EXPECT_EQ(rt::parse_real("123.456e1").value, 123456.0L / 100.0L);
  EXPECT_EQ(rt::parse_real("-0.000000000000000000000000003").value, -3.0L / 1e27L);
  // 19 digits stay exact in extended precision, where a double loses them.
  EXPECT_EQ(rt::parse_real("9007199254740993").value, 9007199254740993.0L);
  EXPECT_EQ(rt::parse_real("1234567890123456789").value, 1234567890123456789.0L);
}

TEST(ParseReal, RejectsEverythingElse) {
  const std::string_view words[] = {
      "",     "+",     "-",     "1,5",   "1e",   "1e+",   "1e-",  "0x10",
      "$10",  "x10",   "inf",   "-inf",  "nan",  "NaN",   "1.2.3", "--1",
      "+-1",  "-+1",   "e5",    "+e5",   "-E5",  "1e5.",  "1e5e5", "1e1.5",
      "1.5f", "1d5",   "1 ",    " 1",    "1_000", "\xff", "1\xb2", "12a",
      std::string_view("1\0", 2),
  };
  for (std::string_view w : words) {
    SCOPED_TRACE(std::string(w));
    const rt::RealResult r = rt::parse_real(w);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, 0.0L);
  }
}

std::string random_word(std::mt19937_64& gen) {
  auto pick = [&gen](int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(gen);
  };
  std::string w;
  const int sign = pick(3);
  if (sign == 1) w += '+';
  if (sign == 2) w += '-';
  const int before = pick(21);
  const int after = pick(3) == 0 ? -1 : pick(21);  // -1: no point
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
    const int e = pick(700) - 350;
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
    ASSERT_EQ(s.code, std::isinf(s.value) ? 205 : 0) << w;
  }
}

// ----------------------------------------------------------- store_double

TEST(StoreDouble, RoundsToNearestAndCatchesOverflow) {
  constexpr long double kHalfway = 0x1.fffffffffffff8p+1023L;  // (2^54-1)*2^970
  struct Case {
    long double x;
    double stored;
    int code;
  };
  const Case cases[] = {
      {1.5L, 1.5, 0},
      {0x1.00000000000008p0L, 1.0, 0},  // tie, to even
      {0x1.00000000000018p0L, 0x1.0000000000002p0, 0},  // tie, to even
      {0x1.0000000000000802p0L, 0x1.0000000000001p0, 0},
      {0x1.8p-1074L, 0x1p-1073, 0},  // subnormal tie, to even
      {0x1p-1075L, 0.0, 0},
      {0x1.0000000000000002p-1075L, 0x1p-1074, 0},
      {-1e-4000L, -0.0, 0},
      {std::nextafter(kHalfway, 0.0L), DBL_MAX, 0},
      {-std::nextafter(kHalfway, 0.0L), -DBL_MAX, 0},
      {kHalfway, kInf, 205},
      {-kHalfway, -kInf, 205},
      {1e4000L, kInf, 205},
      {-LDBL_MAX, -kInf, 205},
      {std::numeric_limits<long double>::infinity(), kInf, 0},
      {-std::numeric_limits<long double>::infinity(), -kInf, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hexfloat << c.x);
    double out = 12345.0;
    EXPECT_EQ(rt::store_double(c.x, &out), c.code);
    EXPECT_EQ(out, c.stored);
    EXPECT_EQ(std::signbit(out), std::signbit(c.stored));
  }
}

TEST(StoreDouble, NotANumberIsAnInvalidOperation) {
  double out = 0.0;
  EXPECT_EQ(rt::store_double(std::numeric_limits<long double>::quiet_NaN(), &out), 207);
  EXPECT_TRUE(std::isnan(out));
}

// ------------------------------------------------------------ format_real

std::string format(double v, int width, int decimals) {
  char buf[rt::kRealChars];
  const std::size_t n = rt::format_real(buf, v, width, decimals);
  return std::string(buf, n);
}

// Adds one to a string of decimal digits, growing it on a carry out.
void increment(std::string& digits) {
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[i - 1];
  }
}

// The expected text, worked out on the exact decimal expansion of v: the C
// library prints the exact digits when asked for at least as many decimals
// as the expansion has: M * 2^(e - 53) has at most 53 - e, and never more
// than 1074.
std::string reference(double v, int width, int decimals) {
  std::string text;
  if (std::signbit(v)) text = "-";
  int e = 0;
  std::frexp(v, &e);
  const int exact_decimals = std::clamp(53 - e, 20, 1074);
  static char exact[1500];
  std::snprintf(exact, sizeof exact, "%.*f", exact_decimals, std::fabs(v));
  const std::string_view s(exact);
  const std::size_t point = s.find('.');
  const std::string_view fraction = s.substr(point + 1);

  // To 17 decimals, to nearest with ties to even.
  std::string kept = std::string(s.substr(0, point)) + std::string(fraction.substr(0, 17));
  const char next = fraction[17];
  const bool beyond = fraction.find_first_not_of('0', 18) != std::string_view::npos;
  const bool odd = (kept.back() - '0') % 2 == 1;
  if (next > '5' || (next == '5' && (beyond || odd))) increment(kept);

  // Half up at the last written decimal.
  const std::size_t int_len = kept.size() - 17;
  std::string out = kept.substr(0, int_len + static_cast<std::size_t>(decimals));
  if (decimals < 17 && kept[int_len + static_cast<std::size_t>(decimals)] >= '5') {
    increment(out);
  }
  const std::size_t out_int = out.size() - static_cast<std::size_t>(decimals);
  text += out.substr(0, out_int);
  if (decimals > 0) text += "." + out.substr(out_int);
  if (text.size() < static_cast<std::size_t>(width)) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

struct FormatCase {
  double v;
  int width;
  int decimals;
  std::string_view text;
};

TEST(FormatReal, WritesFixedPointText) {
  const FormatCase cases[] = {
      {0.2250924, 2, 6, "0.225092"},
      {0.0, 2, 6, "0.000000"},
      {-0.0, 2, 6, "-0.000000"},
      {-1e-9, 2, 6, "-0.000000"},
      {-0x1p-1074, 2, 6, "-0.000000"},
      {0.9999995, 2, 6, "1.000000"},
      {9.9999996, 2, 6, "10.000000"},
      {-9.9999996, 2, 6, "-10.000000"},
      {-0.34601, 2, 6, "-0.346010"},
      {1.5, 6, 2, "  1.50"},
      {-1.5, 8, 2, "   -1.50"},
      {1.5, 4, 2, "1.50"},
      {123456.789, 2, 3, "123456.789"},
      {2.5, 0, 0, "3"},  // half up, not to even
      {0.49, 0, 0, "0"},
      {-0.5, 3, 0, " -1"},
      {9.5, 0, 0, "10"},
      {0.125, 0, 2, "0.13"},
      {1e22, 0, 1, "10000000000000000000000.0"},
      {9007199254740993.0, 0, 0, "9007199254740992"},
      {1.0 / 3.0, 0, 17, "0.33333333333333331"},
      {0.1, 0, 17, "0.10000000000000001"},
      // Exact ties at the 18th decimal go to even at the 17th.
      {0x1p-18, 0, 17, "0.00000381469726562"},
      {0x3p-18, 0, 17, "0.00001144409179688"},
      {0x1p-18, 0, 16, "0.0000038146972656"},
      // Exact digits ...4999999999999999562..., which round to ...5 at the
      // 17th decimal and then up at the 6th; correct rounding gives 1.000009.
      {0x1.00009f623076cp+0, 2, 6, "1.000010"},
      {-0x1.00009f623076cp+0, 2, 6, "-1.000010"},
      {0x1.999d451fc4c16p-4, 2, 6, "0.100004"},
      {kInf, 0, 6, "Inf"},
      {-kInf, 6, 6, "  -Inf"},
      {std::numeric_limits<double>::quiet_NaN(), 5, 6, "  NaN"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hexfloat << c.v << " " << c.width << " "
                                      << c.decimals);
    EXPECT_EQ(format(c.v, c.width, c.decimals), c.text);
  }
}

TEST(FormatReal, LongestTextsFitAndAreNeverCut) {
  const std::string max = format(-DBL_MAX, 2, 17);
  EXPECT_EQ(max.size(), 1 + 309 + 1 + 17u);
  EXPECT_EQ(max, reference(-DBL_MAX, 2, 17));
  EXPECT_EQ(max.substr(0, 18), "-17976931348623157");
  EXPECT_EQ(format(1e-300, 64, 17), reference(1e-300, 64, 17));
  EXPECT_EQ(format(1e-300, 64, 17).size(), 64u);
}

// Searches doubles next to the midpoints k/10^6 + 5/10^7 whose exact
// expansion lies just below the midpoint but rounds to it at the 17th
// decimal: a correctly rounded 6-decimal text goes down there, ours up.
TEST(FormatReal, TwoRoundingsDifferFromCorrectRounding) {
  std::vector<double> found;
  for (int k = 0; k < 10000000; k += 101) {
    double x = (k + 0.5) / 1e6;
    for (int step = 0; step < 4; ++step, x = std::nextafter(x, 0.0)) {
      char correct[64];
      std::snprintf(correct, sizeof correct, "%.6f", x);
      const std::string two_step = reference(x, 0, 6);
      if (two_step != correct) found.push_back(x);
    }
  }
  ASSERT_FALSE(found.empty());
  for (const double x : found) {
    SCOPED_TRACE(::testing::Message() << std::hexfloat << x);
    EXPECT_EQ(format(x, 2, 6), reference(x, 2, 6));
    EXPECT_EQ(format(-x, 2, 6), reference(-x, 2, 6));
  }
}

TEST(FormatReal, TiesAtTheEighteenthDecimalGoToEven) {
  // j / 2^18 with j odd has exactly 18 decimals, the last one a 5.
  for (std::uint32_t j = 1; j < 10u << 18; j += 2 * 37) {
    const double x = std::ldexp(static_cast<double>(j), -18);
    for (const int d : {17, 16, 6}) {
      SCOPED_TRACE(::testing::Message() << j << " " << d);
      ASSERT_EQ(format(x, 0, d), reference(x, 0, d));
    }
  }
}

TEST(FormatReal, MatchesExactReferenceOnRandomDoubles) {
  std::mt19937_64 gen(77031);
  std::uniform_int_distribution<int> decimals(0, 17);
  std::uniform_int_distribution<int> width(0, 64);
  std::uniform_real_distribution<double> small(-10.0, 10.0);
  for (int n = 0; n < 200000; ++n) {
    double x;
    if (n % 3 == 0) {
      do {
        x = std::bit_cast<double>(gen());
      } while (!std::isfinite(x));
    } else if (n % 3 == 1) {
      x = small(gen);
    } else {
      // Short decimal values, whose digits run into long strings of 0 or 9.
      x = static_cast<double>(static_cast<std::int64_t>(gen() % 20000000) - 10000000) / 1e6;
    }
    const int d = decimals(gen);
    const int w = width(gen);
    ASSERT_EQ(format(x, w, d), reference(x, w, d))
        << std::hexfloat << x << " " << w << " " << d;
  }
}

}  // namespace
