#pragma once
// The statements of the real arithmetic that check their result. The type
// and its operations are rt::Extended (extended.hpp), pure and on every
// platform the same; these are the two steps of a program's arithmetic that
// can end the run with the run-time error report:
//
//   const Extended q = divide(a, b);    // 200 for a zero divisor
//   const double d = to_double(q);      // 205 (overflow) or 207 (NaN)

#include "common/call_site.hpp"
#include "common/extended.hpp"

namespace rt {

// Statements of the arithmetic (their entry points follow the rule of
// CallSite, call_site.hpp).
//
// x stored into a double (round_to_double); an overflow or invalid operation
// ends the program.
RT_NOINLINE double to_double(Extended x, Caller caller = Caller::here());

// a / b; a zero divisor of either sign ends the program with a division by
// zero.
RT_NOINLINE Extended divide(Extended a, Extended b, Caller caller = Caller::here());

}  // namespace rt
