#pragma once
// Real numbers of the console dialogue: the grammar and value of a real
// answer, its store into a double, and its fixed-point text.

#include <cstddef>
#include <limits>
#include <string_view>

namespace rt {

static_assert(std::numeric_limits<long double>::digits == 64,
              "real arithmetic needs the x87 80-bit extended long double "
              "(64-bit significand); build for x86 / x86-64 without "
              "-mlong-double-64 or -mlong-double-128");

struct RealResult {
  long double value;
  bool ok;
};

// One word already cut from the input: an optional "+" or "-", decimal
// digits, optionally "." and more digits, optionally "E" or "e" with an
// optional sign and at least one digit. The word must hold a point or at
// least one mantissa digit, so "." and "-." read as 0 and -0 while "", "+"
// and "e5" are rejected.
//
// The value is built in extended precision: every mantissa digit is
// accumulated as v * 10 + digit, then with p = exponent - digits after the
// point the result is v * 10^p (or v / 10^-p), 10^k taken by square and
// multiply. p >= 5120 gives infinity and p <= -5120 gives zero, both with
// the word's sign; a mantissa of zeros only is a signed zero whatever p is.
// Only the 5120 limit yields an infinity: a smaller p whose value passes the
// extended range gives the largest finite extended value with the word's
// sign, so that store_double reports it like any value too large for a
// double. Extreme exponents raise the floating-point status flags (overflow,
// underflow, inexact) along the way; no fault is meant by them.
//
// Rejected words give ok = false and value 0.
RealResult parse_real(std::string_view word) noexcept;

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
// out needs room for kRealChars; nothing is written past the returned
// count and no terminating zero is added. Returns the number of characters.
std::size_t format_real(char* out, double v, int width, int decimals) noexcept;

// Rounds x to the nearest double (ties to even) and writes it to *out.
// Returns 0 on success, 205 when a finite x rounds beyond the largest
// finite double (*out then holds the infinity of x's sign), 207 when x is
// not a number (*out then holds a quiet NaN). An infinite x is stored as
// that infinity with code 0.
int store_double(long double x, double* out) noexcept;

}  // namespace rt
