#include "common/checked_real.hpp"

#include "common/console.hpp"

namespace rt {

double to_double(Extended x) {
  const CallSite here = RT_CALL_SITE();
  return checked(round_to_double(x), here);
}

Extended divide(Extended a, Extended b) {
  const CallSite here = RT_CALL_SITE();
  if (b.is_zero()) fail(Fault::division_by_zero, here);
  return a / b;
}

}  // namespace rt
