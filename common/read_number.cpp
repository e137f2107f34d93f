#include "common/read_number.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

#include "common/wide.hpp"

namespace rt {
namespace {

int hex_digit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exponents and counts of digits stop growing here; any value this large
// already lies far past the 5120 limits, and nothing can overflow.
constexpr int kCountCap = 100000;
constexpr int kPowerLimit = 5120;

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

int saturating_push(int acc, char digit) noexcept {
  return std::min(acc * 10 + (digit - '0'), kCountCap);
}

// Any 64-bit integer, exactly.
constexpr Extended from_integer(std::uint64_t v) noexcept {
  if (v == 0) return Extended();
  const int zeros = std::countl_zero(v);
  return Extended::from_bits(static_cast<std::uint16_t>(0x3FFF + 63 - zeros), v << zeros);
}

// The digits and the factor of the mantissa past 64 bits, built at compile
// time, with no conversion per digit.
constexpr Extended kDigitValues[] = {from_integer(0), from_integer(1), from_integer(2), from_integer(3),
                                     from_integer(4), from_integer(5), from_integer(6), from_integer(7),
                                     from_integer(8), from_integer(9)};
constexpr Extended kTen = from_integer(10);

// v * 10 + the digit c.
Extended push_digit(Extended v, char c) noexcept { return v * kTen + kDigitValues[c - '0']; }

// ------------------------------------------------------------ powers of ten
//
// 10^k = 5^k * 2^k, and with k = 27 j + r, 5^k = 5^(27 j) * 5^r. 5^r is below
// 2^63 and exact; kCoarse holds the leading 128 bits of each 5^(27 j), cut
// (not rounded), with the place of its leading bit. Their product, of 191
// or 192 bits, falls short of 5^k by less than 2 * 5^r < 2^64 units of its
// lowest bit, while the 64 bits kept begin 127 or 128 bits above it: the
// product rounds as 5^k does unless 5^k's bits below the kept ones lie
// within 2^-63 units of one half. For no k up to 4932 do they, which the tests
// check for every k against 10^k computed exactly.

constexpr int kLargestPower = 4932;  // 10^4933 is past the extended range
constexpr int kStep = 27;            // 5^27 < 2^63
constexpr int kCoarseCount = kLargestPower / kStep + 1;

constexpr std::array<std::uint64_t, kStep> kFivePowers = [] {
  std::array<std::uint64_t, kStep> t{};
  std::uint64_t p = 1;
  for (std::uint64_t& v : t) {
    v = p;
    p *= 5;
  }
  return t;
}();
constexpr std::uint64_t kFiveToTheStep = kFivePowers[kStep - 1] * 5;

// 5^(27 j) lies in [hi:lo, hi:lo + 2) * 2^(log2 - 127), hi's top bit set;
// exact when nothing below the 128 bits was ever cut.
struct CoarsePower {
  std::uint64_t hi;
  std::uint64_t lo;
  int log2;
  bool exact;
};

// The powers kept to 256 bits as they are built, 5^27 a step, each product
// cut back to 256 bits: a few hundred units of the 256th bit lost in all.
constexpr std::array<CoarsePower, kCoarseCount> kCoarse = [] {
  std::array<CoarsePower, kCoarseCount> t{};
  std::uint64_t a[4] = {0, 0, 0, std::uint64_t{1} << 63};  // a * 2^(log2 - 255), lowest limb first
  int log2 = 0;
  bool exact = true;
  for (CoarsePower& c : t) {
    c = {a[3], a[2], log2, exact && a[1] == 0 && a[0] == 0};
    std::uint64_t p[5];
    std::uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
      const wide::Wide m = wide::add(wide::multiply(a[i], kFiveToTheStep), wide::make(0, carry));
      p[i] = wide::low(m);
      carry = wide::high(m);
    }
    p[4] = carry;
    // Back to 256 bits: the leading bit of p[4] to bit 63 of a[3].
    const int shift = 64 - std::countl_zero(p[4]);
    if (shift == 64) {
      exact = exact && p[0] == 0;
      for (int i = 0; i < 4; ++i) a[i] = p[i + 1];
    } else {
      exact = exact && (p[0] & ((std::uint64_t{1} << shift) - 1)) == 0;
      for (int i = 0; i < 4; ++i) a[i] = (p[i] >> shift) | (p[i + 1] << (64 - shift));
    }
    log2 += shift;
  }
  return t;
}();

// 10^k rounded once to the nearest extended value, ties to even; infinity
// past the extended range. 0 <= k.
Extended power_of_ten(int k) noexcept {
  if (k > kLargestPower) return Extended::infinity();
  const CoarsePower& c = kCoarse[static_cast<std::size_t>(k / kStep)];
  const std::uint64_t f = kFivePowers[static_cast<std::size_t>(k % kStep)];
  // (hi:lo) * f as p2:p1:p0, its leading bit in p2, or at the top of p1 when
  // f is 1.
  const wide::Wide low = wide::multiply(c.lo, f);
  const wide::Wide high = wide::add(wide::multiply(c.hi, f), wide::make(0, wide::high(low)));
  const std::uint64_t p2 = wide::high(high), p1 = wide::low(high), p0 = wide::low(low);
  const int zeros = p2 == 0 ? 64 : std::countl_zero(p2);
  // The leading 64 bits, and the 128 below them.
  std::uint64_t significand = p1;
  std::uint64_t below_hi = p0;
  std::uint64_t below_lo = 0;
  if (zeros == 0) {
    significand = p2;
    below_hi = p1;
    below_lo = p0;
  } else if (zeros < 64) {
    significand = (p2 << zeros) | (p1 >> (64 - zeros));
    below_hi = (p1 << zeros) | (p0 >> (64 - zeros));
    below_lo = p0 << zeros;
  }
  // What was cut from an inexact power lies above: it counts in the sticky
  // bit.
  const bool half = (below_hi >> 63) != 0;
  const bool sticky = (below_hi << 1) != 0 || below_lo != 0 || !c.exact;
  int log2 = c.log2 + 64 - zeros + k;
  if (half && (sticky || (significand & 1) != 0)) {
    if (++significand == 0) {
      significand = std::uint64_t{1} << 63;
      ++log2;
    }
  }
  return Extended::from_bits(static_cast<std::uint16_t>(0x3FFF + log2), significand);
}

}  // namespace

Result<std::int32_t> parse_integer(std::string_view word) noexcept {
  constexpr Result<std::int32_t> malformed{0, Fault::malformed_number};
  std::size_t i = 0;
  const std::size_t n = word.size();
  bool negative = false;
  if (i < n && (word[i] == '+' || word[i] == '-')) {
    negative = word[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < n && (word[i] == '$' || word[i] == 'x' || word[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < n && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == n) return malformed;

  std::uint64_t v = 0;
  if (hex) {
    for (; i < n; ++i) {
      const int d = hex_digit(word[i]);
      if (d < 0) return malformed;
      v = v * 16 + static_cast<unsigned>(d);
      if (v > 0xFFFFFFFFu) return malformed;
    }
    std::uint32_t pattern = static_cast<std::uint32_t>(v);
    if (negative) pattern = 0u - pattern;
    return {static_cast<std::int32_t>(pattern)};
  }

  for (; i < n; ++i) {
    const char c = word[i];
    if (c < '0' || c > '9') return malformed;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > 2147483648u) return malformed;
  }
  if (!negative && v > 2147483647u) return malformed;
  const std::int64_t signed_value = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  return {static_cast<std::int32_t>(signed_value)};
}

Result<Extended> parse_real(std::string_view word) noexcept {
  constexpr Result<Extended> kMalformed{Extended(), Fault::malformed_number};
  const std::size_t n = word.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';

  // The digits are gathered in a 64-bit integer while v * 10 + digit fits
  // it: in extended precision every such step is exact too, so the value is
  // the same. From the first digit that would pass 2^64 on, each step is
  // the extended v * 10 + digit.
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  std::uint64_t gathered = 0;
  bool extended = false;
  Extended mantissa;
  auto push = [&](char c) {
    if (!extended) {
      const auto digit = static_cast<unsigned>(c - '0');
      if (gathered <= kMax / 10 && gathered * 10 <= kMax - digit) {
        gathered = gathered * 10 + digit;
        return;
      }
      mantissa = from_integer(gathered);
      extended = true;
    }
    mantissa = push_digit(mantissa, c);
  };
  bool any_digit = false;
  for (; i < n && is_digit(word[i]); ++i) {
    push(word[i]);
    any_digit = true;
  }
  bool point = false;
  int after_point = 0;
  if (i < n && word[i] == '.') {
    point = true;
    for (++i; i < n && is_digit(word[i]); ++i) {
      push(word[i]);
      after_point = std::min(after_point + 1, kCountCap);
    }
  }
  if (!any_digit && !point) return kMalformed;

  int exponent = 0;
  if (i < n && (word[i] == 'E' || word[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < n && (word[i] == '+' || word[i] == '-')) {
      exponent_negative = word[i++] == '-';
    }
    if (i == n || !is_digit(word[i])) return kMalformed;
    for (; i < n && is_digit(word[i]); ++i) {
      exponent = saturating_push(exponent, word[i]);
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != n) return kMalformed;

  if (!extended) mantissa = from_integer(gathered);
  const bool nonzero = extended || gathered != 0;
  const int power = exponent - after_point;
  Extended magnitude;
  if (!nonzero || power <= -kPowerLimit) {
    magnitude = Extended();
  } else if (power >= kPowerLimit) {
    magnitude = Extended::infinity();
  } else if (power >= 0) {
    magnitude = mantissa * power_of_ten(power);
    // Below the 5120 limit the value is finite however large: past the
    // extended range it stays the largest extended value, which no double
    // holds either.
    if (magnitude.is_inf()) magnitude = Extended::max_finite();
  } else {
    magnitude = mantissa / power_of_ten(-power);
  }
  return {negative ? -magnitude : magnitude};
}

}  // namespace rt
