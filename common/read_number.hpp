#pragma once
// How a number is read: the grammar and value of an answer, over one word
// already cut from the input. A word outside the grammar is a malformed
// number, with value 0.

#include <cstdint>
#include <string_view>

#include "common/extended.hpp"
#include "common/faults.hpp"

namespace rt {

// An optional "+" or "-", then either decimal digits whose signed value lies
// in the 32-bit range, or "$", "x", "X", "0x" or "0X" and hexadecimal digits
// whose value fits in 32 bits. A hexadecimal value is a 32-bit pattern
// (FFFFFFFF is -1) and a "-" negates it with wrap-around.
Result<std::int32_t> parse_integer(std::string_view word) noexcept;

// An optional "+" or "-", decimal digits, optionally "." and more digits,
// optionally "E" or "e" with an optional sign and at least one digit. The
// word must hold a point or at least one mantissa digit, so "." and "-." read
// as 0 and -0 while "", "+" and "e5" are rejected.
//
// The value is built in extended precision: every mantissa digit is
// accumulated as v * 10 + digit, then with p = exponent - digits after the
// point the result is v * 10^p (or v / 10^-p), where 10^k is the extended
// value nearest to it (ties to even), rounded once, and infinity for k past
// the extended range (4933 and more). p >= 5120 gives infinity and
// p <= -5120 gives zero, both with the word's sign; a mantissa of zeros only
// is a signed zero whatever p is. Only the 5120 limit yields an infinity: a
// smaller p whose value passes the extended range gives the largest finite
// extended value with the word's sign, so that round_to_double reports it
// like any value too large for a double. The result is bit for bit what the
// x87 unit computes in the same steps from that power.
Result<Extended> parse_real(std::string_view word) noexcept;

}  // namespace rt
