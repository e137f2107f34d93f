#pragma once
// Unsigned 128-bit integers for the extended arithmetic and the exact digits
// of a double: a pair of 64-bit halves, the same type on every compiler.
//
// Only the multiply and the divide have two forms. The portable one works on
// the halves; where the compiler has a 128-bit integer (RT_HAVE_INT128) the
// native one goes through it, and multiply() and divide() take it. Both
// forms are built side by side there, so that the tests hold them against
// each other on one machine.

#include <bit>
#include <cstdint>

#include "common/config.hpp"

namespace rt::wide {

struct Wide {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;

  friend constexpr bool operator==(Wide, Wide) noexcept = default;
};

constexpr Wide make(std::uint64_t high, std::uint64_t low) noexcept { return {high, low}; }
constexpr std::uint64_t high(Wide w) noexcept { return w.hi; }
constexpr std::uint64_t low(Wide w) noexcept { return w.lo; }

// a * b from four products of 32-bit halves; the middle column cannot
// overflow.
constexpr Wide multiply_portable(std::uint64_t a, std::uint64_t b) noexcept {
  constexpr std::uint64_t kHalf = 0xFFFFFFFF;
  const std::uint64_t a0 = a & kHalf, a1 = a >> 32, b0 = b & kHalf, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & kHalf) + (p10 & kHalf);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & kHalf)};
}

// w / d with its remainder; high(w) < d, so the quotient fits 64 bits. One
// quotient bit a step: the partial remainder stays below d, and the bit
// shifted out of its top counts as 2^64.
constexpr std::uint64_t divide_portable(Wide w, std::uint64_t d, std::uint64_t& remainder) noexcept {
  std::uint64_t rest = w.hi;
  std::uint64_t quotient = 0;
  for (int i = 63; i >= 0; --i) {
    const bool carry = (rest >> 63) != 0;
    rest = (rest << 1) | ((w.lo >> i) & 1);
    quotient <<= 1;
    if (carry || rest >= d) {
      rest -= d;
      quotient |= 1;
    }
  }
  remainder = rest;
  return quotient;
}

#if RT_HAVE_INT128

constexpr Wide multiply_native(std::uint64_t a, std::uint64_t b) noexcept {
  __extension__ using U128 = unsigned __int128;
  const U128 p = static_cast<U128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

constexpr std::uint64_t divide_native(Wide w, std::uint64_t d, std::uint64_t& remainder) noexcept {
  __extension__ using U128 = unsigned __int128;
  const U128 n = (static_cast<U128>(w.hi) << 64) | w.lo;
  remainder = static_cast<std::uint64_t>(n % d);
  return static_cast<std::uint64_t>(n / d);
}

constexpr Wide multiply(std::uint64_t a, std::uint64_t b) noexcept { return multiply_native(a, b); }
constexpr std::uint64_t divide(Wide w, std::uint64_t d, std::uint64_t& remainder) noexcept {
  return divide_native(w, d, remainder);
}

#else

constexpr Wide multiply(std::uint64_t a, std::uint64_t b) noexcept { return multiply_portable(a, b); }
constexpr std::uint64_t divide(Wide w, std::uint64_t d, std::uint64_t& remainder) noexcept {
  return divide_portable(w, d, remainder);
}

#endif

constexpr Wide add(Wide a, Wide b) noexcept {
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}

constexpr Wide subtract(Wide a, Wide b) noexcept { return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo}; }

// 0 <= n < 128.
constexpr Wide shift_left(Wide w, int n) noexcept {
  if (n == 0) return w;
  if (n >= 64) return {w.lo << (n - 64), 0};
  return {(w.hi << n) | (w.lo >> (64 - n)), w.lo << n};
}

constexpr Wide shift_right(Wide w, int n) noexcept {
  if (n == 0) return w;
  if (n >= 64) return {0, w.hi >> (n - 64)};
  return {w.hi >> n, (w.lo >> n) | (w.hi << (64 - n))};
}

constexpr bool is_zero(Wide w) noexcept { return w.hi == 0 && w.lo == 0; }

// 128 for zero.
constexpr int leading_zeros(Wide w) noexcept {
  return w.hi != 0 ? std::countl_zero(w.hi) : 64 + std::countl_zero(w.lo);
}

// w / 2^n rounded to odd: whatever is shifted out leaves its trace in the
// lowest bit, which keeps the value's place among the rounding boundaries
// above that bit. Any n >= 0.
constexpr Wide shift_right_jam(Wide w, int n) noexcept {
  if (n == 0) return w;
  if (n >= 128) return make(0, is_zero(w) ? 0 : 1);
  const Wide kept = shift_right(w, n);
  const bool lost = !is_zero(subtract(w, shift_left(kept, n)));
  return make(kept.hi, kept.lo | (lost ? 1 : 0));
}

}  // namespace rt::wide
