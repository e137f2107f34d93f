#include "common/write_number.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// ------------------------------------------ format_signed, format_unsigned

std::string integer(std::int32_t v) {
  char buf[rt::kIntegerChars];
  return {buf, rt::format_signed(buf, v)};
}

std::string unsigned_integer(std::uint32_t v) {
  char buf[rt::kIntegerChars];
  return {buf, rt::format_unsigned(buf, v)};
}

TEST(FormatInteger, Extremes) {
  EXPECT_EQ(integer(0), "0");
  EXPECT_EQ(integer(-1), "-1");
  EXPECT_EQ(integer(10), "10");
  EXPECT_EQ(integer(INT32_MAX), "2147483647");
  EXPECT_EQ(integer(INT32_MIN), "-2147483648");
  EXPECT_EQ(unsigned_integer(0), "0");
  EXPECT_EQ(unsigned_integer(4294967295u), "4294967295");
  EXPECT_EQ(unsigned_integer(2147483648u), "2147483648");
  const auto decimal = [](std::uint64_t v) {
    char buf[rt::kUnsignedChars];
    return std::string(buf, rt::format_unsigned(buf, v));
  };
  EXPECT_EQ(decimal(9), "9");
  EXPECT_EQ(decimal(10), "10");
  EXPECT_EQ(decimal(9999999999999999999u), "9999999999999999999");
  EXPECT_EQ(decimal(10000000000000000000u), "10000000000000000000");
  EXPECT_EQ(decimal(~std::uint64_t{0}), "18446744073709551615");
}

TEST(FormatInteger, AgreesWithPrintf) {
  std::mt19937 gen(7);
  for (int i = 0; i < 100000; ++i) {
    const std::uint32_t bits = gen();
    char ref[16];
    std::snprintf(ref, sizeof ref, "%d", static_cast<std::int32_t>(bits));
    ASSERT_EQ(integer(static_cast<std::int32_t>(bits)), ref);
    std::snprintf(ref, sizeof ref, "%u", bits);
    ASSERT_EQ(unsigned_integer(bits), ref);
  }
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
  if (std::signbit(v)) text.push_back('-');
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
  if (decimals > 0) {
    text.push_back('.');
    text.append(out, out_int);
  }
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
