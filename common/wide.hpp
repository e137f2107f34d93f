#pragma once
// Unsigned 128-bit integers for the extended arithmetic and the exact digits
// of a double: the compiler's own type where it has one, else a pair of
// 64-bit halves. Defining
// RT_EXTENDED_PORTABLE takes the halves on every compiler, so that both
// forms are built and tested on one machine.
//
// Both forms offer the same free functions; their users touch nothing else
// of the type.

#include <bit>
#include <cstdint>

#include "common/config.hpp"

namespace rt::wide {

#if RT_HAVE_INT128 && !defined(RT_EXTENDED_PORTABLE)

inline constexpr bool kNative = true;

__extension__ using Wide = unsigned __int128;

constexpr Wide make(std::uint64_t high, std::uint64_t low) noexcept { return (Wide{high} << 64) | low; }
constexpr std::uint64_t high(Wide w) noexcept { return static_cast<std::uint64_t>(w >> 64); }
constexpr std::uint64_t low(Wide w) noexcept { return static_cast<std::uint64_t>(w); }

constexpr Wide multiply(std::uint64_t a, std::uint64_t b) noexcept { return Wide{a} * b; }
constexpr Wide add(Wide a, Wide b) noexcept { return a + b; }
constexpr Wide subtract(Wide a, Wide b) noexcept { return a - b; }

// 0 <= n < 128.
constexpr Wide shift_left(Wide w, int n) noexcept { return w << n; }
constexpr Wide shift_right(Wide w, int n) noexcept { return w >> n; }

// w / d with its remainder; high(w) < d, so the quotient fits 64 bits.
constexpr std::uint64_t divide(Wide w, std::uint64_t d, std::uint64_t& remainder) noexcept {
  remainder = static_cast<std::uint64_t>(w % d);
  return static_cast<std::uint64_t>(w / d);
}

#else

inline constexpr bool kNative = false;

struct Wide {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
};

constexpr Wide make(std::uint64_t high, std::uint64_t low) noexcept { return {high, low}; }
constexpr std::uint64_t high(Wide w) noexcept { return w.hi; }
constexpr std::uint64_t low(Wide w) noexcept { return w.lo; }

// Four products of 32-bit halves; the middle column cannot overflow.
constexpr Wide multiply(std::uint64_t a, std::uint64_t b) noexcept {
  constexpr std::uint64_t kHalf = 0xFFFFFFFF;
  const std::uint64_t a0 = a & kHalf, a1 = a >> 32, b0 = b & kHalf, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & kHalf) + (p10 & kHalf);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & kHalf)};
}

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

// w / d with its remainder; high(w) < d, so the quotient fits 64 bits. One
// quotient bit a step: the partial remainder stays below d, and the bit
// shifted out of its top counts as 2^64.
constexpr std::uint64_t divide(Wide w, std::uint64_t d, std::uint64_t& remainder) noexcept {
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

#endif

// The same in both forms, on the functions above.

constexpr bool is_zero(Wide w) noexcept { return high(w) == 0 && low(w) == 0; }

// 128 for zero.
constexpr int leading_zeros(Wide w) noexcept {
  return high(w) != 0 ? std::countl_zero(high(w)) : 64 + std::countl_zero(low(w));
}

// w / 2^n rounded to odd: whatever is shifted out leaves its trace in the
// lowest bit, which keeps the value's place among the rounding boundaries
// above that bit. Any n >= 0.
constexpr Wide shift_right_jam(Wide w, int n) noexcept {
  if (n == 0) return w;
  if (n >= 128) return make(0, is_zero(w) ? 0 : 1);
  const Wide kept = shift_right(w, n);
  const bool lost = !is_zero(subtract(w, shift_left(kept, n)));
  return make(high(kept), low(kept) | (lost ? 1 : 0));
}

}  // namespace rt::wide
