#include "common/read_number.hpp"

#include <algorithm>
#include <bit>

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

// The integers 0 to 10 as extended values, built at compile time: the
// digits and the factor of the mantissa, with no conversion per digit.
constexpr Extended small_integer(unsigned n) noexcept {
  if (n == 0) return Extended();
  const int top = std::bit_width(n) - 1;
  return Extended::from_bits(static_cast<std::uint16_t>(0x3FFF + top), std::uint64_t{n} << (63 - top));
}

constexpr Extended kDigitValues[] = {small_integer(0), small_integer(1), small_integer(2), small_integer(3),
                                     small_integer(4), small_integer(5), small_integer(6), small_integer(7),
                                     small_integer(8), small_integer(9)};
constexpr Extended kTen = small_integer(10);

// v * 10 + the digit c.
Extended push_digit(Extended v, char c) noexcept { return v * kTen + kDigitValues[c - '0']; }

// 10^k in extended precision by square and multiply; exact for k <= 27.
Extended power_of_ten(int k) noexcept {
  Extended result = small_integer(1);
  Extended base = kTen;
  for (;;) {
    if (k & 1) result = result * base;
    k >>= 1;
    if (k == 0) return result;
    base = base * base;
  }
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

  Extended mantissa;
  bool any_digit = false;
  bool nonzero = false;
  for (; i < n && is_digit(word[i]); ++i) {
    mantissa = push_digit(mantissa, word[i]);
    any_digit = true;
    nonzero = nonzero || word[i] != '0';
  }
  bool point = false;
  int after_point = 0;
  if (i < n && word[i] == '.') {
    point = true;
    for (++i; i < n && is_digit(word[i]); ++i) {
      mantissa = push_digit(mantissa, word[i]);
      after_point = std::min(after_point + 1, kCountCap);
      nonzero = nonzero || word[i] != '0';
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
