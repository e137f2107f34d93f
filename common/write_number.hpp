#pragma once
// How a number is written: the decimal text of integers and the fixed-point
// text of reals, each written into a caller's buffer. Nothing is written past the returned count and no
// terminating zero is added.

#include <cstddef>
#include <cstdint>

namespace rt {

// Enough room for any 32-bit value, sign included.
inline constexpr std::size_t kIntegerChars = 11;
// Enough room for any unsigned 64-bit value.
inline constexpr std::size_t kUnsignedChars = 20;

// Writes the digits of an unsigned value of up to 64 bits (a 32-bit one
// converts to it), no sign, no blanks and no leading zeros. Returns the
// number of characters written: at most kUnsignedChars, at most 10 for a
// 32-bit value.
std::size_t format_unsigned(char* out, std::uint64_t v) noexcept;

// Writes the digits of a signed 32-bit value, "-" first when negative.
// Returns the number of characters written, at most kIntegerChars.
std::size_t format_signed(char* out, std::int32_t v) noexcept;

// Room for the longest text format_real writes: a width up to kRealChars,
// or a sign, 309 integer digits (310 after a carry), a point and 17
// decimals.
inline constexpr std::size_t kRealChars = 400;

// Writes v in fixed-point form: "-" whenever the sign bit is set (negative
// zero and values printed as all zeros included), the integer digits (at
// least one), then "." and `decimals` digits when decimals > 0; blanks in
// front fill the text up to `width` characters and a longer text is never
// cut. decimals is clamped to 0..17 and width to 0..kRealChars.
//
// The digits come from two roundings of the exact value: to 17 decimals,
// to nearest with ties to even, then half up at the last written decimal
// (a first dropped digit of 5 or more adds one, carrying left).
// Infinities are written "Inf" / "-Inf" and not-a-number "NaN", padded too.
//
// out needs room for kRealChars. Returns the number of characters.
std::size_t format_real(char* out, double v, int width, int decimals) noexcept;

}  // namespace rt
