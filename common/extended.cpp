#include "common/extended.hpp"

#include <bit>

#include "common/wide.hpp"

namespace rt {

namespace {

using wide::Wide;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuiet = std::uint64_t{1} << 62;

// --------------------------------------------------------------- unpacking

enum class Kind { zero, finite, infinite, nan, unsupported };

// A finite value is significand * 2^exponent with the significand's top bit
// set, subnormals included.
struct Parts {
  Kind kind;
  bool negative;
  int exponent;
  std::uint64_t significand;
};

constexpr int kExtendedBias = 16383;

Parts unpack(Extended x) noexcept {
  const bool negative = x.sign_bit();
  const int field = x.sign_exponent() & 0x7FFF;
  const std::uint64_t sig = x.significand();
  if (field != 0 && (sig & kTop) == 0) return {Kind::unsupported, negative, 0, sig};
  if (field == 0x7FFF) return {sig << 1 == 0 ? Kind::infinite : Kind::nan, negative, 0, sig};
  if (sig == 0) return {Kind::zero, negative, 0, 0};
  // Subnormals (and pseudo-denormals) have the exponent of field 1.
  const int shift = std::countl_zero(sig);
  const int exponent = (field == 0 ? 1 : field) - kExtendedBias - 63 - shift;
  return {Kind::finite, negative, exponent, sig << shift};
}

bool is_nan(const Parts& p) noexcept { return p.kind == Kind::nan || p.kind == Kind::unsupported; }

// ------------------------------------------------------- rounding, packing

// A binary format: significand digits, the integer bit counted, and
// exponent bias; its exponents of normal values run from 1 - bias to bias.
struct Format {
  int digits;
  int bias;
};

constexpr Format kExtendedFormat{64, kExtendedBias};
constexpr Format kDoubleFormat{53, 1023};

// A rounded value in a format's fields: the biased exponent (0 for
// subnormals and zero, 2 * bias + 1 when it overflowed) and the
// significand of `digits` bits, the integer bit included.
struct Rounded {
  int biased_exponent;
  std::uint64_t significand;
};

// m * 2^k for a nonzero m, rounded to nearest, ties to even, onto the
// format's grid: `digits` bits for normal values, the fixed grid of the
// smallest exponent below them. Every operation and the rounding to double
// end here.
Rounded round_to_format(Wide m, int k, Format f) noexcept {
  const int zeros = wide::leading_zeros(m);
  m = wide::shift_left(m, zeros);
  int exponent = k - zeros + 127;  // of the leading bit
  const int min_exponent = 1 - f.bias;
  const int below = exponent < min_exponent ? min_exponent - exponent : 0;

  // The kept bits in the high half, round bit and sticky bits in the low.
  const Wide kept = wide::shift_right_jam(m, 64 - f.digits + below);
  std::uint64_t q = wide::high(kept);
  const std::uint64_t rest = wide::low(kept);
  if (rest > kTop || (rest == kTop && (q & 1) != 0)) ++q;

  const std::uint64_t integer_bit = std::uint64_t{1} << (f.digits - 1);
  if (below > 0) return {(q & integer_bit) != 0 ? 1 : 0, q};  // may round up to the smallest normal
  if ((q & (~std::uint64_t{0} >> (64 - f.digits))) == 0) {    // carried out of the significand
    q = integer_bit;
    ++exponent;
  }
  if (exponent > f.bias) return {2 * f.bias + 1, integer_bit};
  return {exponent + f.bias, q};
}

Extended make_extended(bool negative, int field, std::uint64_t significand) noexcept {
  return Extended::from_bits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field), significand);
}

Extended zero(bool negative) noexcept { return make_extended(negative, 0, 0); }

// An overflow comes out as the infinity: the field 0x7FFF with the integer
// bit alone.
Extended pack(bool negative, Wide m, int k) noexcept {
  const Rounded r = round_to_format(m, k, kExtendedFormat);
  return make_extended(negative, r.biased_exponent, r.significand);
}

// A finite value as it is, but in its one encoding: a pseudo-denormal
// comes out normal.
Extended pack(const Parts& p) noexcept { return pack(p.negative, wide::make(0, p.significand), p.exponent); }

// --------------------------------------------------------- special values

// The result when a or b is a NaN.
Extended propagate(Extended a, const Parts& x, Extended b, const Parts& y) noexcept {
  if (x.kind == Kind::unsupported || y.kind == Kind::unsupported) return Extended::quiet_nan();
  Extended pick = x.kind == Kind::nan ? a : b;
  if (x.kind == Kind::nan && y.kind == Kind::nan) {
    const bool a_quiet = (x.significand & kQuiet) != 0;
    const bool b_quiet = (y.significand & kQuiet) != 0;
    if (a_quiet != b_quiet) {
      pick = a_quiet ? a : b;
    } else if (x.significand != y.significand) {
      pick = x.significand > y.significand ? a : b;
    } else {
      pick = x.negative ? b : a;
    }
  }
  return Extended::from_bits(pick.sign_exponent(), pick.significand() | kQuiet);
}

// a + b, or a - b: the NaN rules see b as given, the rest its negation.
Extended sum(Extended a, Extended b, bool subtract) noexcept {
  const Parts x = unpack(a);
  Parts y = unpack(b);
  if (is_nan(x) || is_nan(y)) return propagate(a, x, b, y);
  y.negative = y.negative != subtract;

  if (x.kind == Kind::infinite && y.kind == Kind::infinite && x.negative != y.negative) {
    return Extended::quiet_nan();
  }
  if (x.kind == Kind::infinite) return Extended::infinity(x.negative);
  if (y.kind == Kind::infinite) return Extended::infinity(y.negative);
  if (x.kind == Kind::zero && y.kind == Kind::zero) return zero(x.negative && y.negative);
  if (x.kind == Kind::zero) return pack(y);
  if (y.kind == Kind::zero) return pack(x);

  // The larger magnitude first; both significands two bits below the top
  // so that a carry has room, the smaller one aligned with a jam.
  const bool swap = x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand);
  const Parts& big = swap ? y : x;
  const Parts& small = swap ? x : y;
  const Wide m_big = wide::make(big.significand >> 2, big.significand << 62);
  const Wide m_small = wide::shift_right_jam(wide::make(small.significand >> 2, small.significand << 62),
                                             big.exponent - small.exponent);
  if (big.negative == small.negative) return pack(big.negative, wide::add(m_big, m_small), big.exponent - 62);
  const Wide difference = wide::subtract(m_big, m_small);
  if (wide::is_zero(difference)) return zero(false);
  return pack(big.negative, difference, big.exponent - 62);
}

}  // namespace

// ------------------------------------------------------------ the type

Extended::Extended(double value) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (field == 0x7FF) {
    *this = make_extended(negative, 0x7FFF, kTop | (fraction << 11) | (fraction != 0 ? kQuiet : 0));
  } else if (field == 0 && fraction == 0) {
    *this = zero(negative);
  } else {
    const std::uint64_t sig = field == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    *this = pack(negative, wide::make(0, sig), (field == 0 ? 1 : field) - 1075);
  }
}

Extended::Extended(int value) noexcept {
  const bool negative = value < 0;
  // The magnitude of the most negative int too.
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                           : static_cast<std::uint64_t>(value);
  *this = magnitude == 0 ? zero(false) : pack(negative, wide::make(0, magnitude), 0);
}

Extended operator+(Extended a, Extended b) noexcept { return sum(a, b, false); }
Extended operator-(Extended a, Extended b) noexcept { return sum(a, b, true); }

Extended operator*(Extended a, Extended b) noexcept {
  const Parts x = unpack(a);
  const Parts y = unpack(b);
  if (is_nan(x) || is_nan(y)) return propagate(a, x, b, y);
  const bool negative = x.negative != y.negative;
  const bool zero_factor = x.kind == Kind::zero || y.kind == Kind::zero;
  if (x.kind == Kind::infinite || y.kind == Kind::infinite) {
    return zero_factor ? Extended::quiet_nan() : Extended::infinity(negative);
  }
  if (zero_factor) return zero(negative);
  return pack(negative, wide::multiply(x.significand, y.significand), x.exponent + y.exponent);
}

Extended operator/(Extended a, Extended b) noexcept {
  const Parts x = unpack(a);
  const Parts y = unpack(b);
  if (is_nan(x) || is_nan(y)) return propagate(a, x, b, y);
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::infinite) return y.kind == Kind::infinite ? Extended::quiet_nan() : Extended::infinity(negative);
  if (y.kind == Kind::infinite) return zero(negative);
  if (y.kind == Kind::zero) return x.kind == Kind::zero ? Extended::quiet_nan() : Extended::infinity(negative);
  if (x.kind == Kind::zero) return zero(negative);

  // 127 quotient bits or more from x * 2^63 / y, two words of long
  // division; a remainder left over jams the lowest bit.
  std::uint64_t remainder = 0;
  const std::uint64_t q1 =
      wide::divide(wide::make(x.significand >> 1, x.significand << 63), y.significand, remainder);
  const std::uint64_t q0 = wide::divide(wide::make(remainder, 0), y.significand, remainder);
  return pack(negative, wide::make(q1, q0 | (remainder != 0 ? 1 : 0)), x.exponent - y.exponent - 127);
}

std::partial_ordering operator<=>(Extended a, Extended b) noexcept {
  const Parts x = unpack(a);
  const Parts y = unpack(b);
  if (is_nan(x) || is_nan(y)) return std::partial_ordering::unordered;
  if (x.kind == Kind::zero && y.kind == Kind::zero) return std::partial_ordering::equivalent;
  if (x.negative != y.negative) return x.negative ? std::partial_ordering::less : std::partial_ordering::greater;
  // Same sign: by magnitude, zero below the finite values below infinity.
  const auto rank = [](const Parts& p) { return p.kind == Kind::zero ? 0 : p.kind == Kind::finite ? 1 : 2; };
  std::partial_ordering magnitude = rank(x) <=> rank(y);
  if (magnitude == 0 && x.kind == Kind::finite) {
    magnitude = x.exponent != y.exponent ? x.exponent <=> y.exponent : x.significand <=> y.significand;
  }
  if (!x.negative) return magnitude;
  return magnitude == 0 ? magnitude : magnitude < 0 ? std::partial_ordering::greater : std::partial_ordering::less;
}

Result<double> round_to_double(Extended x) noexcept {
  const Parts p = unpack(x);
  const std::uint64_t sign = p.negative ? kTop : 0;
  const auto as_double = [sign](std::uint64_t magnitude_bits) { return std::bit_cast<double>(sign | magnitude_bits); };
  constexpr std::uint64_t kInfinityBits = std::uint64_t{0x7FF} << 52;
  switch (p.kind) {
    case Kind::unsupported:
      return {std::bit_cast<double>(std::uint64_t{0xFFF8000000000000}), Fault::invalid_operation};
    case Kind::nan:  // as the x87 unit stores it: quiet, the payload's top bits
      return {as_double(kInfinityBits | (std::uint64_t{1} << 51) | ((p.significand & ~kTop) >> 11)),
              Fault::invalid_operation};
    case Kind::infinite:
      return {as_double(kInfinityBits), Fault::none};
    case Kind::zero:
      return {as_double(0), Fault::none};
    case Kind::finite:
      break;
  }
  const Rounded r = round_to_format(wide::make(0, p.significand), p.exponent, kDoubleFormat);
  if (r.biased_exponent == 0x7FF) return {as_double(kInfinityBits), Fault::overflow};
  return {as_double((std::uint64_t{static_cast<std::uint32_t>(r.biased_exponent)} << 52) |
                    (r.significand & ((std::uint64_t{1} << 52) - 1))),
          Fault::none};
}

}  // namespace rt
