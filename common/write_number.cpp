#include "common/write_number.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/wide.hpp"

namespace rt {
namespace {

// The two-step rounding keeps this many decimals first.
constexpr int kExactDecimals = 17;
constexpr std::uint64_t kExactScale = 100000000000000000ULL;  // 10^17

// A double as sig * 2^exp2 with sig < 2^53.
struct Binary {
  std::uint64_t sig;
  int exp2;
};

Binary decompose(double magnitude) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) return {fraction, -1074};
  return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

// round(value / 2^shift) to nearest, ties to even, for a quotient below
// 2^61. Shifted two places up first, the value keeps below the quotient
// the bit worth one half and, jammed into the lowest bit, whether anything
// lies below that.
std::uint64_t shift_right_even(wide::Wide value, int shift) noexcept {
  const std::uint64_t bits = wide::low(wide::shift_right_jam(wide::shift_left(value, 2), shift));
  const std::uint64_t quotient = bits >> 2;
  const bool half = (bits & 2) != 0;
  const bool beyond = (bits & 1) != 0;
  return quotient + (half && (beyond || (quotient & 1) != 0) ? 1 : 0);
}

// Integer digits, then exactly kExactDecimals decimals, no point.
struct DigitText {
  char digits[kRealChars];
  std::size_t int_len;
  std::size_t len;
};

// Decimal digits of sig * 2^shift (shift >= 0, the integer doubles), in
// base 10^9 limbs: 2^1024 has 309 digits, so 35 limbs suffice.
std::size_t write_big_integer(char* out, std::uint64_t sig, int shift) noexcept {
  constexpr std::uint32_t kLimb = 1000000000;
  std::uint32_t limbs[36];
  std::size_t count = 0;
  do {
    limbs[count++] = static_cast<std::uint32_t>(sig % kLimb);
    sig /= kLimb;
  } while (sig != 0);
  while (shift > 0) {
    const int step = std::min(shift, 28);
    shift -= step;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t x = (std::uint64_t{limbs[i]} << step) + carry;
      limbs[i] = static_cast<std::uint32_t>(x % kLimb);
      carry = x / kLimb;
    }
    while (carry != 0) {
      limbs[count++] = static_cast<std::uint32_t>(carry % kLimb);
      carry /= kLimb;
    }
  }
  std::size_t n = format_unsigned(out, limbs[count - 1]);
  for (std::size_t i = count - 1; i-- > 0;) {
    std::uint32_t limb = limbs[i];
    for (int d = 8; d >= 0; --d) {
      out[n + static_cast<std::size_t>(d)] = static_cast<char>('0' + limb % 10);
      limb /= 10;
    }
    n += 9;
  }
  return n;
}

// The finite magnitude rounded to 17 decimals, ties to even, exactly.
DigitText exact_digits(double magnitude) noexcept {
  DigitText text{};
  const Binary b = decompose(magnitude);
  std::uint64_t fraction = 0;
  if (b.exp2 >= 0) {
    text.int_len = write_big_integer(text.digits, b.sig, b.exp2);
  } else {
    const int shift = -b.exp2;
    std::uint64_t integer = shift < 64 ? b.sig >> shift : 0;
    const std::uint64_t frac_bits =
        shift < 64 ? b.sig & ((std::uint64_t{1} << shift) - 1) : b.sig;
    // frac_bits < 2^shift, so the quotient stays below 10^17.
    fraction = shift_right_even(wide::multiply(frac_bits, kExactScale), shift);
    if (fraction == kExactScale) {
      fraction = 0;
      ++integer;
    }
    text.int_len = format_unsigned(text.digits, integer);
  }
  char* decimals = text.digits + text.int_len;
  for (int i = kExactDecimals - 1; i >= 0; --i) {
    decimals[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  text.len = text.int_len + kExactDecimals;
  return text;
}

// Keeps `decimals` decimals; a first dropped digit of 5 or more adds one to
// the kept part, carrying left (a new leading "1" when every digit was 9).
DigitText round_half_up(DigitText text, int decimals) noexcept {
  const std::size_t kept = text.int_len + static_cast<std::size_t>(decimals);
  const bool up = kept < text.len && text.digits[kept] >= '5';
  text.len = kept;
  if (!up) return text;
  std::size_t i = kept;
  while (i > 0 && text.digits[i - 1] == '9') text.digits[--i] = '0';
  if (i > 0) {
    ++text.digits[i - 1];
  } else {
    std::copy_backward(text.digits, text.digits + kept, text.digits + kept + 1);
    text.digits[0] = '1';
    ++text.int_len;
    ++text.len;
  }
  return text;
}

// Copies text to out behind enough blanks to make `width` characters.
std::size_t pad_to_width(char* out, const char* text, std::size_t len,
                         std::size_t width) noexcept {
  const std::size_t blanks = width > len ? width - len : 0;
  std::fill(out, out + blanks, ' ');
  std::copy(text, text + len, out + blanks);
  return blanks + len;
}

}  // namespace


// The digits are counted first and then written in place from the last,
// with no copy between buffers.
std::size_t format_unsigned(char* out, std::uint64_t v) noexcept {
  std::size_t n = 1;
  for (std::uint64_t rest = v; rest >= 10; rest /= 10) ++n;
  for (std::size_t i = n; i-- > 0; v /= 10) out[i] = static_cast<char>('0' + v % 10);
  return n;
}

std::size_t format_signed(char* out, std::int32_t v) noexcept {
  if (v >= 0) return format_unsigned(out, static_cast<std::uint32_t>(v));
  out[0] = '-';
  // The magnitude in unsigned arithmetic, so the most negative value is fine.
  return 1 + format_unsigned(out + 1, 0u - static_cast<std::uint32_t>(v));
}

std::size_t format_real(char* out, double v, int width, int decimals) noexcept {
  const auto field = static_cast<std::size_t>(
      std::clamp(width, 0, static_cast<int>(kRealChars)));
  const bool negative = std::signbit(v);
  if (std::isnan(v)) return pad_to_width(out, "NaN", 3, field);
  if (std::isinf(v)) {
    return negative ? pad_to_width(out, "-Inf", 4, field)
                    : pad_to_width(out, "Inf", 3, field);
  }

  const int kept = std::clamp(decimals, 0, kExactDecimals);
  const DigitText digits = round_half_up(exact_digits(std::fabs(v)), kept);

  char text[kRealChars];
  std::size_t len = 0;
  if (negative) text[len++] = '-';
  std::copy(digits.digits, digits.digits + digits.int_len, text + len);
  len += digits.int_len;
  if (kept > 0) {
    text[len++] = '.';
    std::copy(digits.digits + digits.int_len, digits.digits + digits.len,
              text + len);
    len += digits.len - digits.int_len;
  }
  return pad_to_width(out, text, len, field);
}

}  // namespace rt
