#include "common/fpu.hpp"

#include <cmath>

#include "common/console.hpp"

namespace rt {

Result<double> round_to_double(long double x) noexcept {
  // Halfway between the largest finite double and 2^1024: (2^54 - 1) * 2^970.
  // The largest double has an odd significand, so this tie already rounds
  // to infinity.
  constexpr long double kOverflowBound = 0x1.fffffffffffff8p+1023L;
  if (std::isnan(x)) {
    return {std::copysign(std::numeric_limits<double>::quiet_NaN(), std::signbit(x) ? -1.0 : 1.0),
            Fault::invalid_operation};
  }
  const long double magnitude = std::fabs(x);
  const bool finite = magnitude != std::numeric_limits<long double>::infinity();
  if (!finite || magnitude >= kOverflowBound) {
    const double infinity = std::numeric_limits<double>::infinity();
    return {std::signbit(x) ? -infinity : infinity, finite ? Fault::overflow : Fault::none};
  }
  return {static_cast<double>(x)};
}

double to_double(long double x) {
  const CallSite here = RT_CALL_SITE();
  return checked(round_to_double(x), here);
}

long double divide(long double a, long double b) {
  const CallSite here = RT_CALL_SITE();
  if (b == 0.0L) fail(Fault::division_by_zero, here);
  return a / b;
}

}  // namespace rt
