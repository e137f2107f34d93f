#pragma once
// Extended precision in software: the 80-bit format of the x87 unit and its
// arithmetic as that unit does it with exceptions masked, rounding to
// nearest (ties to even) and precision control at 64 bits. Integer
// arithmetic only: no floating-point environment is read or changed, and
// the results are the same on every machine and compiler.
//
// A value is a sign, a 15-bit exponent field (bias 16383) and a 64-bit
// significand whose top bit is the integer bit. Exponent field 0 holds zero
// and the subnormals, 0x7FFF the infinities (significand 0x8000000000000000)
// and the not-a-numbers.
//
//   const Extended X = x, Y = y;                 // exact, from doubles
//   const Extended d = ((X * X + (2 * X) * Y) + (Y * Y) * 3) + 4;
//   Result<double> r = round_to_double(X / d);

#include <compare>
#include <cstdint>

#include "common/faults.hpp"

namespace rt {

class Extended {
 public:
  // +0.
  constexpr Extended() noexcept = default;

  // Exact. A NaN double keeps its sign and payload and becomes quiet.
  Extended(double value) noexcept;
  Extended(int value) noexcept;

  // Any pattern. Besides the regular ones the x87 unit knows patterns whose
  // integer bit disagrees with the exponent field: a pseudo-denormal
  // (field 0, integer bit set) counts as its value, and a pattern with a
  // nonzero field and the integer bit clear is unsupported: every operation
  // takes it as an invalid operand, and is_nan() holds for it.
  static constexpr Extended from_bits(std::uint16_t sign_exponent, std::uint64_t significand) noexcept {
    Extended x;
    x.sign_exponent_ = sign_exponent;
    x.significand_ = significand;
    return x;
  }

  constexpr std::uint16_t sign_exponent() const noexcept { return sign_exponent_; }
  constexpr std::uint64_t significand() const noexcept { return significand_; }

  static constexpr Extended infinity(bool negative = false) noexcept {
    return from_bits(sign(negative) | kMaxField, kIntegerBit);
  }
  static constexpr Extended max_finite(bool negative = false) noexcept {
    return from_bits(sign(negative) | (kMaxField - 1), ~std::uint64_t{0});
  }
  // What an invalid operation gives: negative, quiet, no payload.
  static constexpr Extended quiet_nan() noexcept { return from_bits(0xFFFF, kIntegerBit | kQuietBit); }

  constexpr bool is_nan() const noexcept {
    return unsupported() || (field() == kMaxField && (significand_ << 1) != 0);
  }
  constexpr bool is_inf() const noexcept { return field() == kMaxField && significand_ == kIntegerBit; }
  constexpr bool is_zero() const noexcept { return field() == 0 && significand_ == 0; }
  constexpr bool sign_bit() const noexcept { return (sign_exponent_ & kSignBit) != 0; }

  // Flips the sign bit, also of zeros and NaNs.
  constexpr Extended operator-() const noexcept { return from_bits(sign_exponent_ ^ kSignBit, significand_); }

  // Each correctly rounded. A NaN operand comes back quiet; of two NaNs the
  // quiet one wins over a signalling one, else the larger significand,
  // else the positive one. inf - inf, 0 * inf, 0 / 0, inf / inf and an
  // unsupported operand give quiet_nan(). A nonzero x / 0 is an infinity
  // (a zero divisor is the caller's to report). An exact zero sum is +0
  // unless both addends are -0.
  friend Extended operator+(Extended a, Extended b) noexcept;
  friend Extended operator-(Extended a, Extended b) noexcept;
  friend Extended operator*(Extended a, Extended b) noexcept;
  friend Extended operator/(Extended a, Extended b) noexcept;

  // By value: -0 == +0, and a NaN is unordered with everything, itself too.
  friend std::partial_ordering operator<=>(Extended a, Extended b) noexcept;
  friend bool operator==(Extended a, Extended b) noexcept { return (a <=> b) == 0; }

 private:
  static constexpr std::uint16_t kSignBit = 0x8000;
  static constexpr std::uint16_t kMaxField = 0x7FFF;
  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

  static constexpr std::uint16_t sign(bool negative) noexcept { return negative ? kSignBit : 0; }
  constexpr std::uint16_t field() const noexcept { return sign_exponent_ & kMaxField; }
  constexpr bool unsupported() const noexcept { return field() != 0 && (significand_ & kIntegerBit) == 0; }

  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

// x rounded to the nearest double, ties to even, subnormals included. A
// finite x that rounds past the largest double gives Fault::overflow with
// the infinity of x's sign; a NaN gives Fault::invalid_operation (the value
// is the NaN the x87 unit stores). An infinity stays itself without fault.
Result<double> round_to_double(Extended x) noexcept;

}  // namespace rt
