#pragma once
// Extended-precision arithmetic with its faults: where a fault arises the
// program ends with the run-time error report.

#include "common/real.hpp"

namespace rt {

inline constexpr int kDivisionByZero = 200;
inline constexpr int kOverflow = 205;
inline constexpr int kInvalidOperation = 207;

// Rounds x to the double it is stored as: 205 when a finite x is too large
// for a double, 207 when x is the result of an invalid operation.
double to_double(long double x);

// a / b, with 200 for a zero divisor.
long double divide(long double a, long double b);

}  // namespace rt
