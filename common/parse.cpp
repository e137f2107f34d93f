/*
 * Turns one word into a 32-bit integer in a single pass: sign, base prefix, then digits gathered
 * in a 64-bit value that is range-checked after each one.
 */
#include "common/parse.hpp"

namespace rt {
namespace {

int hex_digit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

IntegerResult parse_integer(std::string_view word) noexcept {
  constexpr IntegerResult malformed{0, false};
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
  // No digits are left, as in an empty word, "-" or "0x".
  if (i == n) return malformed;

  std::uint64_t v = 0;
  if (hex) {
    for (; i < n; ++i) {
      const int d = hex_digit(word[i]);
      if (d < 0) return malformed;
      v = v * 16 + static_cast<unsigned>(d);
      // Checked at each digit, v stays below 36 bits, so a long word cannot wrap it.
      if (v > 0xFFFFFFFFu) return malformed;
    }
    std::uint32_t pattern = static_cast<std::uint32_t>(v);
    // Unsigned negation wraps: "-$1" gives FFFFFFFF, which is -1.
    if (negative) pattern = 0u - pattern;
    return {static_cast<std::int32_t>(pattern), true};
  }

  for (; i < n; ++i) {
    const char c = word[i];
    if (c < '0' || c > '9') return malformed;
    v = v * 10 + static_cast<unsigned>(c - '0');
    // 2147483648 passes here because "-2147483648" is valid; without the minus the check after the
    // loop rejects it.
    if (v > 2147483648u) return malformed;
  }
  if (!negative && v > 2147483647u) return malformed;
  const std::int64_t signed_value = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  return {static_cast<std::int32_t>(signed_value), true};
}

}  // namespace rt
