#include "common/fpu.hpp"

#include "common/console.hpp"
#include "common/real.hpp"

namespace rt {

[[gnu::noinline]] double to_double(long double x) {
  double stored = 0.0;
  if (const int fault = store_double(x, &stored); fault != 0) runtime_error(fault, __builtin_return_address(0));
  return stored;
}

[[gnu::noinline]] long double divide(long double a, long double b) {
  if (b == 0.0L) runtime_error(kDivisionByZero, __builtin_return_address(0));
  return a / b;
}

}  // namespace rt
