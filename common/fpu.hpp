#pragma once
// The extended arithmetic and its faults: the store of an extended value
// into a double, and the steps of a program's extended arithmetic that end
// the program with the run-time error report where a fault arises.

#include <limits>

#include "common/faults.hpp"
#include "common/platform.hpp"

namespace rt {

static_assert(std::numeric_limits<long double>::digits == 64,
              "real arithmetic needs the x87 80-bit extended long double "
              "(64-bit significand); build for x86 / x86-64 without "
              "-mlong-double-64 or -mlong-double-128");

// Rounds x to the nearest double, ties to even. A finite x that rounds
// beyond the largest finite double is an overflow, and a not-a-number x an
// invalid operation; the value is then still the double the store gives (the
// infinity of x's sign, a quiet NaN). An infinite x stores as that infinity
// with no fault.
Result<double> round_to_double(long double x) noexcept;

// Statements of the arithmetic (their entry points follow the rule of
// CallSite, console.hpp).
//
// x stored into a double; an overflow or invalid operation ends the program.
RT_NOINLINE double to_double(long double x);

// a / b; a zero divisor ends the program with a division by zero.
RT_NOINLINE long double divide(long double a, long double b);

}  // namespace rt
